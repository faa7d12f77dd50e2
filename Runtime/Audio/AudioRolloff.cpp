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

AudioRolloffPublisher::AudioRolloffPublisher() : m_Published(std::make_shared<const AudioRolloffSettings>())
{
    m_Mode = m_Published->mode;
    m_MinDistance = m_Published->minDistance;
    m_MaxDistance = m_Published->maxDistance;
}

void AudioRolloffPublisher::Publish(const AudioRolloffSettings& settings)
{
    std::shared_ptr<const AudioRolloffSettings> copy = std::make_shared<const AudioRolloffSettings>(settings);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Published.swap(copy);
        // A reader that sees any of the new values sees the count odd or moved on, and reads again.
        const uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
        m_Sequence.store(sequence + 1, std::memory_order_relaxed);
        m_Mode.store(settings.mode, std::memory_order_release);
        m_MinDistance.store(settings.minDistance, std::memory_order_release);
        m_MaxDistance.store(settings.maxDistance, std::memory_order_release);
        m_Sequence.store(sequence + 2, std::memory_order_release);
    }
    // The copy it replaces is freed here, outside the lock, unless the mixer still holds it.
}

std::shared_ptr<const AudioRolloffSettings> AudioRolloffPublisher::Read() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Published;
}

namespace
{
    // The rolloffs other than the custom curve's; gain 1 for an unknown mode.
    float PlainGain(int mode, float minDistance, float maxDistance, float rolloffScale, float distance)
    {
        switch (mode)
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
            default:
                return 1.0F;
        }
    }
} // namespace

float AudioRolloffPublisher::GainAt(float rolloffScale, float distance) const
{
    // A few tries while Publish writes; then, or for the custom curve, the copy under the lock.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const uint32_t sequence = m_Sequence.load(std::memory_order_acquire);
        if ((sequence & 1U) != 0)
            continue;
        const int mode = m_Mode.load(std::memory_order_acquire);
        const float minDistance = m_MinDistance.load(std::memory_order_acquire);
        const float maxDistance = m_MaxDistance.load(std::memory_order_acquire);
        if (m_Sequence.load(std::memory_order_relaxed) != sequence)
            continue;
        if (mode == int(AudioRolloffMode::Custom))
            break;
        return PlainGain(mode, minDistance, maxDistance, rolloffScale, distance);
    }
    const std::shared_ptr<const AudioRolloffSettings> settings = Read();
    return CalculateVolumeModifierForDistance(*settings, rolloffScale, distance);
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
    if (settings.mode != int(AudioRolloffMode::Custom))
        return PlainGain(settings.mode, settings.minDistance, settings.maxDistance, rolloffScale, distance);
    if (settings.maxDistance <= 0.0F || settings.curve.GetKeyCount() == 0)
        return 1.0F;
    return settings.curve.EvaluateClampWithoutCache(distance / settings.maxDistance);
}

float AudioRolloffCallback(AudioKitSystem& system, AudioKitChannel channel, float distance)
{
    void* userData = nullptr;
    system.ChannelGetUserData(channel, &userData);
    const AudioChannelOwner* owner = GetChannelOwnerFromUserData(userData);
    if (owner == nullptr)
        return 0.0F;
    return std::clamp(owner->GetRolloff().GainAt(GetPublishedRolloffScale(), distance), 0.0F, 1.0F);
}
