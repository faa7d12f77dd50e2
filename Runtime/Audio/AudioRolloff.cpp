#include "Runtime/Audio/AudioRolloff.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "Runtime/AudioKit/AudioKit.h"

namespace
{
    std::atomic<float> s_RolloffScale{1.0F};
}

AudioRolloffPublisher::AudioRolloffPublisher() : m_Published(std::make_shared<const AudioRolloffSettings>()) {}

void AudioRolloffPublisher::Publish(const AudioRolloffSettings& settings)
{
    std::shared_ptr<const AudioRolloffSettings> copy = std::make_shared<const AudioRolloffSettings>(settings);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Published.swap(copy);
    }
    // The copy it replaces is freed here, outside the lock, unless the mixer still holds it.
}

std::shared_ptr<const AudioRolloffSettings> AudioRolloffPublisher::Read() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Published;
}

void* TagOneShotUserData(AudioOneShotRecord* record) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(record) | 1U); }

AudioChannelOwner* GetChannelOwnerFromUserData(void* userData)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(userData);
    if (bits == 0)
        return nullptr;
    if ((bits & 1U) != 0)
        return reinterpret_cast<AudioOneShotRecord*>(bits & ~uintptr_t(1))->owner;
    return static_cast<AudioChannelOwner*>(userData);
}

void PublishRolloffScale(float scale) { s_RolloffScale.store(scale); }
float GetPublishedRolloffScale() { return s_RolloffScale.load(); }

float CalculateVolumeModifierForDistance(const AudioRolloffSettings& settings, float rolloffScale, float distance)
{
    const float minDistance = settings.minDistance;
    const float maxDistance = settings.maxDistance;
    switch (settings.mode)
    {
        case int(AudioRolloffMode::Logarithmic):
        {
            float d = distance;
            if (d > minDistance && rolloffScale != 1.0F)
                d = (d - minDistance) * rolloffScale + minDistance;
            return minDistance / std::max(0.000001F, d);
        }
        case int(AudioRolloffMode::Linear):
            if (maxDistance - minDistance <= 0.0F)
                return 1.0F;
            return (maxDistance - distance) / (maxDistance - minDistance);
        case int(AudioRolloffMode::Custom):
            if (maxDistance <= 0.0F || settings.curve.GetKeyCount() == 0)
                return 1.0F;
            return settings.curve.EvaluateClampWithoutCache(distance / maxDistance);
        default:
            return 1.0F;
    }
}

float AudioRolloffCallback(AudioKitSystem& system, AudioKitChannel channel, float distance)
{
    void* userData = nullptr;
    system.ChannelGetUserData(channel, &userData);
    const AudioChannelOwner* owner = GetChannelOwnerFromUserData(userData);
    if (owner == nullptr)
        return 0.0F;
    const std::shared_ptr<const AudioRolloffSettings> settings = owner->GetRolloff().Read();
    const float gain = CalculateVolumeModifierForDistance(*settings, GetPublishedRolloffScale(), distance);
    return std::clamp(gain, 0.0F, 1.0F);
}
