#include "Runtime/Audio/AudioRolloff.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "Runtime/AudioKit/AudioKit.h"

namespace
{
    std::atomic<float> s_RolloffScale{1.0F};

    // The clamped Hermite evaluation of the keys: before the first and after the last key the end values;
    // a stepped key (an infinite slope) holds its value over its segment.
    float EvaluateClamped(const std::vector<AudioRolloffKey>& keys, float time)
    {
        if (keys.empty())
            return 1.0F;
        if (time <= keys.front().time)
            return keys.front().value;
        if (time >= keys.back().time)
            return keys.back().value;
        const auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AudioRolloffKey& k) { return t < k.time; });
        const AudioRolloffKey& a = *(next - 1);
        const AudioRolloffKey& b = *next;
        if (std::isinf(a.outSlope) || std::isinf(b.inSlope))
            return a.value;
        const float dx = std::max(b.time - a.time, 0.0001F);
        const float dv = b.value - a.value;
        const float c3 = (a.outSlope * dx + b.inSlope * dx - 2.0F * dv) / (dx * dx * dx);
        const float c2 = (3.0F * dv - 2.0F * a.outSlope * dx - b.inSlope * dx) / (dx * dx);
        const float x = time - a.time;
        return ((c3 * x + c2) * x + a.outSlope) * x + a.value;
    }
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
            return maxDistance > 0.0F ? EvaluateClamped(settings.curve, distance / maxDistance) : 1.0F;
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
