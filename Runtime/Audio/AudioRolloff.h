#pragma once
// Distance rolloff of 3D channels. The kit asks for a channel's gain on its mixer thread, while the main
// thread keeps changing the owning source's settings and curve. So the mixer never reads the source
// itself: the source publishes an immutable copy of its rolloff settings after each change
// (AudioRolloffPublisher::Publish, main thread), and the rolloff callback reads the latest copy, which
// stays alive for as long as the callback holds it. The logarithmic and linear rolloffs need only the
// mode and the two distances: those are published beside the copy under a sequence count as well, so
// that the mixer reads them without a lock or a reference to count (every 3D channel's every block asks).
// The manager's rolloff scale is published the same way.
//
// A kit channel's user data names its owner: null for a channel the engine did not tag (silent under
// the callback), an AudioChannelOwner, or an AudioOneShotRecord with the lowest address bit set.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Runtime/AudioKit/AudioKitHandles.h"
#include "Runtime/Curves/AnimationCurve.h"

class AudioKitSystem;

enum class AudioRolloffMode
{
    Logarithmic = 0,
    Linear = 1,
    Custom = 2
};

struct AudioRolloffSettings
{
    int mode = 0; // AudioRolloffMode; other values give gain 1
    float minDistance = 1.0F;
    float maxDistance = 500.0F;
    // The custom curve over distance / max distance, keys in time order, clamped before and after its
    // keys (EvaluateClampWithoutCache, so that the mixer never writes the published copy); gain 1 without
    // keys.
    AnimationCurve curve;
};

class AudioRolloffPublisher
{
public:
    AudioRolloffPublisher();
    // Main thread: the copy the mixer reads from now on.
    void Publish(const AudioRolloffSettings& settings);
    // Any thread: the latest published copy, never null.
    std::shared_ptr<const AudioRolloffSettings> Read() const;
    // Any thread: the gain at `distance` by the latest published settings, before clamping (as
    // CalculateVolumeModifierForDistance gives it for Read()'s copy).
    float GainAt(float rolloffScale, float distance) const;

private:
    // Held to swap or copy the pointer and to write the plain settings: a copy is made and dropped
    // outside it.
    mutable std::mutex m_Mutex;
    std::shared_ptr<const AudioRolloffSettings> m_Published;
    // The published mode and distances; odd while they are being written.
    std::atomic<uint32_t> m_Sequence{0};
    std::atomic<int> m_Mode;
    std::atomic<float> m_MinDistance, m_MaxDistance;
};

// What a tagged channel's user data points at.
class AudioChannelOwner
{
public:
    virtual ~AudioChannelOwner() {}
    const AudioRolloffPublisher& GetRolloff() const { return m_Rolloff; }
    AudioRolloffPublisher& GetRolloff() { return m_Rolloff; }

private:
    AudioRolloffPublisher m_Rolloff;
};

// A one-shot's record: tagged onto its channel with the lowest address bit set.
struct AudioOneShotRecord
{
    AudioChannelOwner* owner = nullptr;
};
void* TagOneShotUserData(AudioOneShotRecord* record);
// The owner a channel's user data names, or null.
AudioChannelOwner* GetChannelOwnerFromUserData(void* userData);

// The manager's rolloff scale as the mixer reads it.
void PublishRolloffScale(float scale);
float GetPublishedRolloffScale();

// The gain at `distance` for the settings, before clamping to [0, 1].
float CalculateVolumeModifierForDistance(const AudioRolloffSettings& settings, float rolloffScale, float distance);
// The kit's rolloff callback: the owner's published settings, clamped to [0, 1]; 0 for an untagged channel.
float AudioRolloffCallback(AudioKitSystem& system, AudioKitChannel channel, float distance);
