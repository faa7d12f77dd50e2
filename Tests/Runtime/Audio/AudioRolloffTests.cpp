// Distance rolloff: the gains of the three modes, the callback's owners, and the mixer reading a source's
// published copy while the main thread keeps changing the curve.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioRolloff.h"
#include "Runtime/AudioKit/AudioKit.h"

namespace
{
AudioRolloffSettings Settings(int mode, float minDistance, float maxDistance, const std::vector<Keyframe>& curve = {})
{
    AudioRolloffSettings s;
    s.mode = mode;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.curve.Assign(curve.data(), curve.data() + curve.size());
    return s;
}

std::unique_ptr<AudioKitSystem> StartedKit()
{
    std::unique_ptr<AudioKitSystem> kit(CreateAudioKitSystem());
    EXPECT_EQ(kit->SetOutput(kAudioKitOutputNoSound), kAudioKitOk);
    EXPECT_EQ(kit->Set3DRolloffCallback(&AudioRolloffCallback), kAudioKitOk);
    EXPECT_EQ(kit->Init(8, 0), kAudioKitOk);
    return kit;
}

AudioKitChannel PlayTone(AudioKitSystem& kit, void* userData)
{
    static const std::vector<float> kSamples(48000, 0.5F);
    AudioKitCreateInfo info;
    info.length = uint32_t(kSamples.size() * 4);
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    EXPECT_EQ(kit.CreateSound(kSamples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKit3D | kAudioKit3DCustomRolloff | kAudioKitLoopNormal,
                              &info, &sound),
              kAudioKitOk);
    AudioKitChannel channel;
    EXPECT_EQ(kit.PlaySound(sound, true, &channel), kAudioKitOk);
    kit.ChannelSetUserData(channel, userData);
    const AudioKitVector far{3.0F, 0.0F, 4.0F};
    kit.ChannelSet3DAttributes(channel, &far, nullptr);
    return channel;
}
} // namespace

TEST(AudioRolloff, GainsOfTheThreeModes)
{
    const std::vector<Keyframe> halfway = {Keyframe(0.0F, 1.0F), Keyframe(1.0F, 0.0F)};
    struct Case
    {
        AudioRolloffSettings settings;
        float scale;
        float distance;
        float gain; // after clamping, as the callback answers
    };
    const Case kCases[] = {
        {Settings(0, 1.0F, 500.0F), 1.0F, 0.5F, 1.0F},
        {Settings(0, 1.0F, 500.0F), 1.0F, 4.0F, 0.25F},
        {Settings(0, 1.0F, 500.0F), 2.0F, 4.0F, 1.0F / 7.0F},
        {Settings(1, 1.0F, 11.0F), 1.0F, 6.0F, 0.5F},
        {Settings(1, 1.0F, 11.0F), 1.0F, 20.0F, 0.0F},
        {Settings(1, 3.0F, 3.0F), 1.0F, 0.0F, 1.0F},
        {Settings(1, 3.0F, 3.0F), 1.0F, 100.0F, 1.0F},
        {Settings(2, 1.0F, 0.0F, halfway), 1.0F, 5.0F, 1.0F},
        {Settings(2, 1.0F, 10.0F, halfway), 1.0F, 5.0F, 0.5F},
        {Settings(2, 1.0F, 10.0F, halfway), 1.0F, 50.0F, 0.0F},
        {Settings(7, 1.0F, 10.0F), 1.0F, 5.0F, 1.0F},
    };
    AudioRolloffPublisher publisher;
    for (const Case& c : kCases)
    {
        const float gain = std::clamp(CalculateVolumeModifierForDistance(c.settings, c.scale, c.distance), 0.0F, 1.0F);
        EXPECT_NEAR(gain, c.gain, 1e-6F) << "mode " << c.settings.mode << " distance " << c.distance;
        // The mixer's read of the published settings (the plain modes without the lock) agrees.
        publisher.Publish(c.settings);
        EXPECT_NEAR(std::clamp(publisher.GainAt(c.scale, c.distance), 0.0F, 1.0F), c.gain, 1e-6F) << "published mode " << c.settings.mode << " distance " << c.distance;
    }
}

// A reader never mixes the mode and distances of two publications: at distance 4 each of these settings
// gives its own gain, and a mode read with another's distances gives none of them.
TEST(AudioRolloff, GainReadWhileTheModeAndDistancesChangeIsAlwaysOnePublicationsGain)
{
    const std::vector<Keyframe> halfway = {Keyframe(0.0F, 1.0F), Keyframe(1.0F, 0.0F)};
    const AudioRolloffSettings kSettings[] = {Settings(0, 2.0F, 500.0F), Settings(1, 1.0F, 9.0F), Settings(2, 1.0F, 10.0F, halfway)};
    const float kGains[] = {0.5F, 0.625F, CalculateVolumeModifierForDistance(kSettings[2], 1.0F, 4.0F)};
    ASSERT_GT(std::fabs(kGains[2] - kGains[0]), 0.01F);
    ASSERT_GT(std::fabs(kGains[2] - kGains[1]), 0.01F);
    AudioRolloffPublisher publisher;
    publisher.Publish(kSettings[0]);
    std::atomic<bool> done{false};
    std::atomic<int> strays{0}, reads{0};
    std::thread reader([&] {
        while (!done.load() || reads.load() < 1000)
        {
            const float gain = publisher.GainAt(1.0F, 4.0F);
            if (std::fabs(gain - kGains[0]) > 1e-6F && std::fabs(gain - kGains[1]) > 1e-6F && std::fabs(gain - kGains[2]) > 1e-6F)
                ++strays;
            ++reads;
        }
    });
    for (int i = 0; i < 20000; ++i)
        publisher.Publish(kSettings[i % 3]);
    done = true;
    reader.join();
    EXPECT_EQ(strays.load(), 0) << "of " << reads.load() << " reads";
}

TEST(AudioRolloff, CallbackFindsTheOwnerOfSourceAndOneShotChannelsAndSilencesUntaggedOnes)
{
    std::unique_ptr<AudioKitSystem> kit = StartedKit();
    AudioChannelOwner owner;
    owner.GetRolloff().Publish(Settings(0, 2.5F, 500.0F));
    AudioOneShotRecord oneShot;
    oneShot.owner = &owner;
    const AudioKitChannel source = PlayTone(*kit, &owner);
    const AudioKitChannel shot = PlayTone(*kit, TagOneShotUserData(&oneShot));
    const AudioKitChannel untagged = PlayTone(*kit, nullptr);
    EXPECT_FLOAT_EQ(AudioRolloffCallback(*kit, source, 5.0F), 0.5F);
    EXPECT_FLOAT_EQ(AudioRolloffCallback(*kit, shot, 5.0F), 0.5F);
    EXPECT_EQ(AudioRolloffCallback(*kit, untagged, 5.0F), 0.0F);
    EXPECT_EQ(GetChannelOwnerFromUserData(TagOneShotUserData(&oneShot)), &owner);
    kit->Close();
}

// The mixer thread asks for the gain of a playing channel while the main thread replaces the source's
// curve again and again; the mixer only ever holds a published copy, never the curve being changed.
TEST(AudioRolloff, MixerReadsAPublishedCopyWhileTheCurveChanges)
{
    std::unique_ptr<AudioKitSystem> kit = StartedKit();
    auto owner = std::make_unique<AudioChannelOwner>();
    AudioRolloffSettings settings = Settings(2, 1.0F, 10.0F);
    owner->GetRolloff().Publish(settings);
    const AudioKitChannel channel = PlayTone(*kit, owner.get());
    ASSERT_EQ(kit->ChannelSetPaused(channel, false), kAudioKitOk);
    uint64_t start = 0, clock = 0;
    kit->GetDSPClock(&start);
    for (int i = 0; i < 20000 && clock < start + 8 * 1024; ++i)
    {
        std::vector<Keyframe> keys(size_t(1 + i % 50));
        for (size_t k = 0; k < keys.size(); ++k)
            keys[k] = Keyframe(float(k) / 50.0F, 1.0F - float(k) / 50.0F);
        settings.curve.Assign(keys.data(), keys.data() + keys.size());
        owner->GetRolloff().Publish(settings);
        if (i % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kit->GetDSPClock(&clock);
    }
    EXPECT_GE(clock, start + 8 * 1024) << "the mixer ran while the curve changed";
    kit->ChannelStop(channel);
    kit->Close();
    const float gain = CalculateVolumeModifierForDistance(*owner->GetRolloff().Read(), 1.0F, 5.0F);
    EXPECT_GT(gain, 0.0F);
}
