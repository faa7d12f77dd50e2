// 3D channels of the kit on the WAV writer's output: the pan law over the speaker layouts, the pan
// level and the spread, the cone gains against the formulas, the built-in distance gain; the Doppler
// shift of a 1 kHz tone as numpy's FFT measures it; each block's placement after settings changed between
// blocks; and the channel's wave data and spectra against the output and numpy.fft.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    const int kSpatialBlock = 1024;
    const int kSpatialRate = 48000;
    const float kHalf = 0.70710678F;

    struct SpatialFixture
    {
        PythonScriptRun run;
        std::unique_ptr<AudioKitSystem> system{CreateAudioKitSystem()};
        int outputs = 2;

        explicit SpatialFixture(int speakerMode = kAudioKitSpeakerStereo)
        {
            EXPECT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
            EXPECT_EQ(system->SetWavOutputPath(run.Path("mix.wav").c_str()), kAudioKitOk);
            EXPECT_EQ(system->SetSpeakerMode(speakerMode), kAudioKitOk);
            EXPECT_EQ(system->Init(32, kAudioKitInitNormal), kAudioKitOk);
            outputs = AudioKitSpeakerModeChannels(speakerMode);
            const AudioKitVector origin, forward{0.0F, 0.0F, 1.0F}, up{0.0F, 1.0F, 0.0F};
            EXPECT_EQ(system->Set3DListenerAttributes(0, &origin, &origin, &forward, &up), kAudioKitOk);
        }
        AudioKitSound MakeSound(const std::vector<float>& samples, uint32_t mode, int channels = 1)
        {
            AudioKitCreateInfo info;
            info.length = uint32_t(samples.size() * sizeof(float));
            info.numChannels = channels;
            info.defaultFrequency = kSpatialRate;
            info.format = kAudioKitFormatPcmFloat;
            AudioKitSound sound;
            EXPECT_EQ(system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | kAudioKitLoopNormal | mode,
                                          &info, &sound),
                      kAudioKitOk);
            return sound;
        }
        // A paused 3D channel at `position` whose distance gain is 1 up to 1000 units.
        AudioKitChannel Place(AudioKitSound sound, const AudioKitVector& position)
        {
            AudioKitChannel channel;
            EXPECT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOk);
            EXPECT_EQ(system->ChannelSet3DMinMaxDistance(channel, 1000.0F, 2000.0F), kAudioKitOk);
            EXPECT_EQ(system->ChannelSet3DAttributes(channel, &position, nullptr), kAudioKitOk);
            return channel;
        }
        std::vector<float> Finish()
        {
            system->Close();
            const std::vector<uint8_t> bytes = run.ReadBytes("mix.wav");
            std::vector<float> out(bytes.size() > 44 ? (bytes.size() - 44) / 4 : 0);
            if (out.empty())
                ADD_FAILURE() << "no WAV output";
            else
                std::memcpy(out.data(), bytes.data() + 44, out.size() * 4);
            return out;
        }
    };

    std::vector<float> ToneSamples(float frequency, int frames)
    {
        std::vector<float> s(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            s[size_t(i)] = 0.5F * float(std::sin(2.0 * 3.14159265358979323846 * frequency * i / kSpatialRate));
        return s;
    }

    void WriteFloatFile(const std::string& path, const float* v, size_t count)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v), std::streamsize(count * 4));
    }
}

TEST(AudioKitPanning, ConstantPowerGainsBetweenTheNeighbouringSpeakers)
{
    struct Case
    {
        int mode;
        float azimuth;
        std::vector<float> gains;
    };
    const float c45 = std::cos(0.375F * 3.14159265F), s45 = std::sin(0.375F * 3.14159265F);
    const Case kCases[] = {
        {kAudioKitSpeakerStereo, 0.0F, {kHalf, kHalf}},
        {kAudioKitSpeakerStereo, 90.0F, {0.0F, 1.0F}},
        {kAudioKitSpeakerStereo, -90.0F, {1.0F, 0.0F}},
        {kAudioKitSpeakerStereo, 45.0F, {c45, s45}},
        {kAudioKitSpeakerStereo, 180.0F, {kHalf, kHalf}},
        {kAudioKitSpeakerStereo, 135.0F, {c45, s45}},
        {kAudioKitSpeakerMono, 70.0F, {1.0F}},
        {kAudioKitSpeakerQuad, 180.0F, {0.0F, 0.0F, kHalf, kHalf}},
        {kAudioKitSpeaker5Point1, 0.0F, {0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F}},
        {kAudioKitSpeaker5Point1, 70.0F, {0.0F, kHalf, 0.0F, 0.0F, 0.0F, kHalf}},
        {kAudioKitSpeaker5Point1, 180.0F, {0.0F, 0.0F, 0.0F, 0.0F, kHalf, kHalf}},
        {kAudioKitSpeaker7Point1, -120.0F, {0.0F, 0.0F, 0.0F, 0.0F, kHalf, 0.0F, kHalf, 0.0F}},
        {kAudioKitSpeaker7Point1, 390.0F, {0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    };
    for (const Case& c : kCases)
    {
        float gains[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(AudioKitPanGains(c.mode, c.azimuth, gains));
        for (size_t i = 0; i < c.gains.size(); ++i)
            EXPECT_NEAR(gains[i], c.gains[i], 1e-5F) << "mode " << c.mode << " azimuth " << c.azimuth << " speaker " << i;
    }
    float gains[8];
    EXPECT_FALSE(AudioKitPanGains(7, 0.0F, gains));
}

TEST(AudioKitPanning, OutputGainsOfPositionsPanLevelsAndSpreads)
{
    // Each case mixes one block of a constant 0.5 from one channel; the first frame's left and right.
    struct Case
    {
        AudioKitVector position;
        float panLevel, spread, pan;
        bool turnListener; // the listener looks along +x instead of +z
        float left, right;
    };
    const float c45 = std::cos(0.375F * 3.14159265F), s45 = std::sin(0.375F * 3.14159265F);
    const Case kCases[] = {
        {{3.0F, 0.0F, 0.0F}, 1.0F, 0.0F, 0.0F, false, 0.0F, 1.0F},           // right
        {{-3.0F, 0.0F, 0.0F}, 1.0F, 0.0F, 0.0F, false, 1.0F, 0.0F},          // left
        {{0.0F, 0.0F, 3.0F}, 1.0F, 0.0F, 0.0F, false, kHalf, kHalf},         // ahead
        {{2.0F, 5.0F, 2.0F}, 1.0F, 0.0F, 0.0F, false, c45, s45},             // ahead right, above
        {{0.0F, 0.0F, 3.0F}, 1.0F, 0.0F, 0.0F, true, 1.0F, 0.0F},            // +z is left of a listener facing +x
        {{3.0F, 0.0F, 0.0F}, 0.0F, 0.0F, 0.0F, false, 1.0F, 1.0F},           // pan level 0: the 2D pan
        {{3.0F, 0.0F, 0.0F}, 0.0F, 0.0F, 0.5F, false, 0.5F, 1.0F},           // with a 2D pan to the right
        {{3.0F, 0.0F, 0.0F}, 0.5F, 0.0F, 0.0F, false, 0.5F, 1.0F},           // half and half
        {{0.0F, 0.0F, 3.0F}, 1.0F, 180.0F, 0.0F, false, 0.5F, 0.5F},         // halves at -90 and 90
        {{3.0F, 0.0F, 0.0F}, 1.0F, 90.0F, 0.0F, false, c45, s45},             // halves at 45 and 135, mirror images
    };
    SpatialFixture f;
    const AudioKitSound sound = f.MakeSound(std::vector<float>(4096, 0.5F), kAudioKit3D);
    for (const Case& c : kCases)
    {
        const AudioKitVector origin, forward{c.turnListener ? 1.0F : 0.0F, 0.0F, c.turnListener ? 0.0F : 1.0F}, up{0.0F, 1.0F, 0.0F};
        ASSERT_EQ(f.system->Set3DListenerAttributes(0, &origin, &origin, &forward, &up), kAudioKitOk);
        const AudioKitChannel channel = f.Place(sound, c.position);
        ASSERT_EQ(f.system->ChannelSet3DPanLevel(channel, c.panLevel), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSet3DSpread(channel, c.spread), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPan(channel, c.pan), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelStop(channel), kAudioKitOk);
    }
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), std::size(kCases) * kSpatialBlock * 2);
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        EXPECT_NEAR(mixed[i * kSpatialBlock * 2], 0.5F * kCases[i].left, 1e-5F) << "case " << i;
        EXPECT_NEAR(mixed[i * kSpatialBlock * 2 + 1], 0.5F * kCases[i].right, 1e-5F) << "case " << i;
        EXPECT_NEAR(mixed[i * kSpatialBlock * 2 + (kSpatialBlock - 1) * 2], 0.5F * kCases[i].left, 1e-5F) << "case " << i << ", last frame";
    }
    // Out-of-range values are refused.
    AudioKitChannel channel;
    SpatialFixture g;
    const AudioKitSound other = g.MakeSound(std::vector<float>(64, 0.5F), kAudioKit3D);
    ASSERT_EQ(g.system->PlaySound(other, true, &channel), kAudioKitOk);
    EXPECT_EQ(g.system->ChannelSet3DPanLevel(channel, 1.5F), kAudioKitErrInvalidParam);
    EXPECT_EQ(g.system->ChannelSet3DSpread(channel, 361.0F), kAudioKitErrInvalidParam);
    EXPECT_EQ(g.system->ChannelSet3DDopplerLevel(channel, 6.0F), kAudioKitErrInvalidParam);
    EXPECT_EQ(g.system->ChannelSetPriority(channel, 257), kAudioKitErrInvalidParam);
}

TEST(AudioKitPanning, StereoSoundsSpreadTheirChannelsAroundTheDirection)
{
    SpatialFixture f;
    // Left input 0.25, right input 0.5, straight ahead, spread 180: the left input fully left, the right fully right.
    std::vector<float> frames(2 * 2048);
    for (size_t i = 0; i < frames.size(); i += 2)
    {
        frames[i] = 0.25F;
        frames[i + 1] = 0.5F;
    }
    const AudioKitSound sound = f.MakeSound(frames, kAudioKit3D, 2);
    const AudioKitChannel channel = f.Place(sound, AudioKitVector{0.0F, 0.0F, 5.0F});
    ASSERT_EQ(f.system->ChannelSet3DSpread(channel, 180.0F), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    // Spread 0: both inputs ahead, on both speakers at 1/sqrt(2).
    ASSERT_EQ(f.system->ChannelSet3DSpread(channel, 0.0F), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(2 * kSpatialBlock * 2));
    EXPECT_NEAR(mixed[0], 0.25F, 1e-6F);
    EXPECT_NEAR(mixed[1], 0.5F, 1e-6F);
    EXPECT_NEAR(mixed[kSpatialBlock * 2], 0.75F * kHalf, 1e-6F);
    EXPECT_NEAR(mixed[kSpatialBlock * 2 + 1], 0.75F * kHalf, 1e-6F);
}

TEST(AudioKitCone, GainBetweenTheInsideAndOutsideAngles)
{
    // The channel 3 ahead of the listener; the listener lies along -z from it.
    struct Case
    {
        AudioKitVector orientation;
        float inside, outside, outsideVolume;
        float gain;
    };
    const Case kCases[] = {
        {{0.0F, 0.0F, -1.0F}, 60.0F, 240.0F, 0.2F, 1.0F},                 // pointing at the listener
        {{1.0F, 0.0F, 0.0F}, 60.0F, 240.0F, 0.2F, 1.0F - 0.8F * 60.0F / 90.0F}, // 90 degrees off
        {{0.0F, 0.0F, 2.0F}, 60.0F, 240.0F, 0.2F, 0.2F},                  // pointing away (not unit length)
        {{1.0F, 0.0F, -1.0F}, 90.0F, 180.0F, 0.0F, 1.0F},                 // 45 degrees: on the inside edge
        {{0.0F, 0.0F, 0.0F}, 60.0F, 240.0F, 0.2F, 1.0F},                  // no orientation, no cone
        {{0.0F, 0.0F, 1.0F}, 360.0F, 360.0F, 0.0F, 1.0F},                 // full angles, no cone
    };
    SpatialFixture f;
    const AudioKitSound sound = f.MakeSound(std::vector<float>(4096, 0.5F), kAudioKit3D);
    for (const Case& c : kCases)
    {
        const AudioKitChannel channel = f.Place(sound, AudioKitVector{0.0F, 0.0F, 3.0F});
        ASSERT_EQ(f.system->ChannelSet3DConeSettings(channel, c.inside, c.outside, c.outsideVolume), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSet3DConeOrientation(channel, &c.orientation), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelStop(channel), kAudioKitOk);
    }
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), std::size(kCases) * kSpatialBlock * 2);
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_NEAR(mixed[i * kSpatialBlock * 2], 0.5F * kHalf * kCases[i].gain, 1e-5F) << "case " << i;
}

TEST(AudioKitPlacement, EachBlockFollowsTheChangesMadeBeforeIt)
{
    // One playing channel of a constant 0.5; each step changes one thing the placement is made of, then
    // mixes a block: its first frame's left and right, and how far the channel moved (Doppler).
    struct Step
    {
        const char* change;
        std::function<void(AudioKitSystem&, AudioKitChannel)> apply;
        float left, right;
        float advance; // source frames over the block
    };
    const AudioKitVector origin, up{0.0F, 1.0F, 0.0F}, ahead{0.0F, 0.0F, 1.0F}, alongX{1.0F, 0.0F, 0.0F};
    const AudioKitVector right{3.0F, 0.0F, 0.0F}, left{-3.0F, 0.0F, 0.0F}, away{1.0F, 0.0F, 0.0F}, closing{34.0F, 0.0F, 0.0F};
    const float block = float(kSpatialBlock), approaching = block * 340.0F / (340.0F - 34.0F);
    const Step kSteps[] = {
        {"to the right", [&](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DAttributes(c, &right, nullptr); }, 0.0F, 1.0F, block},
        {"to the left", [&](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DAttributes(c, &left, nullptr); }, 1.0F, 0.0F, block},
        {"the listener faces +x: the channel behind", [&](AudioKitSystem& s, AudioKitChannel) { s.Set3DListenerAttributes(0, nullptr, nullptr, &alongX, &up); },
         kHalf, kHalf, block},
        {"the listener faces +z again", [&](AudioKitSystem& s, AudioKitChannel) { s.Set3DListenerAttributes(0, nullptr, nullptr, &ahead, &up); }, 1.0F,
         0.0F, block},
        {"pan level 0", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DPanLevel(c, 0.0F); }, 1.0F, 1.0F, block},
        {"2D pan to the right", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSetPan(c, 0.5F); }, 0.5F, 1.0F, block},
        {"pan level 0.5", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DPanLevel(c, 0.5F); }, 0.75F, 0.5F, block},
        {"pan level 1", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DPanLevel(c, 1.0F); }, 1.0F, 0.0F, block},
        {"spread 180", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DSpread(c, 180.0F); }, kHalf, kHalf, block},
        {"spread 0", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DSpread(c, 0.0F); }, 1.0F, 0.0F, block},
        {"a cone pointing away", [&](AudioKitSystem& s, AudioKitChannel c) {
             s.ChannelSet3DConeSettings(c, 60.0F, 240.0F, 0.2F);
             s.ChannelSet3DConeOrientation(c, &left);
         }, 0.2F, 0.0F, block},
        {"the cone towards the listener", [&](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DConeOrientation(c, &away); }, 1.0F, 0.0F, block},
        {"approaching", [&](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DAttributes(c, &left, &closing); }, 1.0F, 0.0F, approaching},
        {"Doppler level 0", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DDopplerLevel(c, 0.0F); }, 1.0F, 0.0F, block},
        {"Doppler level 1", [](AudioKitSystem& s, AudioKitChannel c) { s.ChannelSet3DDopplerLevel(c, 1.0F); }, 1.0F, 0.0F, approaching},
        {"Doppler scale 0", [](AudioKitSystem& s, AudioKitChannel) { s.Set3DSettings(0.0F, 1.0F, 1.0F); }, 1.0F, 0.0F, block},
        {"Doppler scale 1", [](AudioKitSystem& s, AudioKitChannel) { s.Set3DSettings(1.0F, 1.0F, 1.0F); }, 1.0F, 0.0F, approaching},
        {"the listener follows", [&](AudioKitSystem& s, AudioKitChannel) { s.Set3DListenerAttributes(0, nullptr, &closing, nullptr, nullptr); }, 1.0F,
         0.0F, block},
    };
    SpatialFixture f;
    const int length = 8 * kSpatialBlock;
    const AudioKitSound sound = f.MakeSound(std::vector<float>(size_t(length), 0.5F), kAudioKit3D);
    const AudioKitChannel channel = f.Place(sound, origin);
    ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    float advances[std::size(kSteps)];
    for (size_t i = 0; i < std::size(kSteps); ++i)
    {
        unsigned before = 0, after = 0;
        ASSERT_EQ(f.system->ChannelGetPosition(channel, &before, kAudioKitTimeUnitPcm), kAudioKitOk);
        kSteps[i].apply(*f.system, channel);
        ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGetPosition(channel, &after, kAudioKitTimeUnitPcm), kAudioKitOk);
        advances[i] = float((after + unsigned(length) - before) % unsigned(length));
    }
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), (std::size(kSteps) + 1) * kSpatialBlock * 2);
    for (size_t i = 0; i < std::size(kSteps); ++i)
    {
        const float* first = &mixed[(i + 1) * kSpatialBlock * 2];
        EXPECT_NEAR(first[0], 0.5F * kSteps[i].left, 1e-5F) << kSteps[i].change;
        EXPECT_NEAR(first[1], 0.5F * kSteps[i].right, 1e-5F) << kSteps[i].change;
        EXPECT_NEAR(advances[i], kSteps[i].advance, 1.0F) << kSteps[i].change;
    }
}

TEST(AudioKitRolloff, TheBuiltInInverseRolloffHoldsBelowTheMinAndBeyondTheMaxDistance)
{
    // A played unit (a script filter without a clip) set to 3D: its sound has no custom rolloff, so the
    // kit's own min / distance applies, with the distance held between min 2 and max 10.
    struct Constant
    {
        static int Read(AudioKitDSPState*, float*, float* out, unsigned length, int, int outChannels)
        {
            std::fill(out, out + length * unsigned(outChannels), 0.5F);
            return kAudioKitOk;
        }
    };
    struct Case
    {
        float distance, gain;
    };
    const Case kCases[] = {{1.0F, 1.0F}, {2.0F, 1.0F}, {4.0F, 0.5F}, {10.0F, 0.2F}, {40.0F, 0.2F}};
    SpatialFixture f;
    AudioKitDSPDescription description;
    description.read = &Constant::Read;
    AudioKitDSP unit;
    ASSERT_EQ(f.system->CreateDSP(&description, &unit), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(f.system->PlayDSP(unit, true, &channel), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSetMode(channel, kAudioKit3D), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSet3DMinMaxDistance(channel, 2.0F, 10.0F), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
    for (const Case& c : kCases)
    {
        const AudioKitVector position{0.0F, 0.0F, c.distance};
        ASSERT_EQ(f.system->ChannelSet3DAttributes(channel, &position, nullptr), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    }
    ASSERT_EQ(f.system->DSPRelease(unit), kAudioKitOk);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), std::size(kCases) * kSpatialBlock * 2);
    // The unit's two channels (0.5 each) both come from straight ahead: half the power of each on either side.
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        EXPECT_NEAR(mixed[i * kSpatialBlock * 2], 2.0F * 0.5F * kHalf * kCases[i].gain, 1e-5F) << "distance " << kCases[i].distance;
        EXPECT_NEAR(mixed[(i + 1) * kSpatialBlock * 2 - 1], 2.0F * 0.5F * kHalf * kCases[i].gain, 1e-5F) << "distance " << kCases[i].distance;
    }
}

TEST(AudioKitDoppler, AnApproachingToneSoundsAtTheDopplerFrequency)
{
    // A 1 kHz tone 100 ahead; one second of output per case, measured by numpy's FFT.
    struct Case
    {
        AudioKitVector sourceVelocity, listenerVelocity;
        float dopplerLevel, dopplerScale;
        double frequency;
    };
    const Case kCases[] = {
        {{0.0F, 0.0F, -34.0F}, {}, 1.0F, 1.0F, 1000.0 * 340.0 / 306.0},   // the source approaches
        {{0.0F, 0.0F, 34.0F}, {}, 1.0F, 1.0F, 1000.0 * 340.0 / 374.0},    // it recedes
        {{}, {0.0F, 0.0F, 34.0F}, 1.0F, 1.0F, 1000.0 * 374.0 / 340.0},    // the listener approaches
        {{0.0F, 0.0F, -17.0F}, {}, 2.0F, 1.0F, 1000.0 * 340.0 / 306.0},   // level 2 doubles the speed
        {{0.0F, 0.0F, -17.0F}, {}, 1.0F, 2.0F, 1000.0 * 340.0 / 306.0},   // so does the system's scale
        {{30.0F, 0.0F, 0.0F}, {}, 1.0F, 1.0F, 1000.0},                    // crossing: no closing speed
        {{0.0F, 0.0F, -34.0F}, {}, 0.0F, 1.0F, 1000.0},                   // level 0: none
    };
    for (const Case& c : kCases)
    {
        SpatialFixture f;
        ASSERT_EQ(f.system->Set3DSettings(c.dopplerScale, 1.0F, 1.0F), kAudioKitOk);
        const AudioKitVector origin, forward{0.0F, 0.0F, 1.0F}, up{0.0F, 1.0F, 0.0F};
        ASSERT_EQ(f.system->Set3DListenerAttributes(0, &origin, &c.listenerVelocity, &forward, &up), kAudioKitOk);
        const AudioKitSound sound = f.MakeSound(ToneSamples(1000.0F, kSpatialRate), kAudioKit3D);
        const AudioKitChannel channel = f.Place(sound, AudioKitVector{0.0F, 0.0F, 100.0F});
        ASSERT_EQ(f.system->ChannelSet3DAttributes(channel, nullptr, &c.sourceVelocity), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSet3DDopplerLevel(channel, c.dopplerLevel), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(kSpatialRate / kSpatialBlock), kAudioKitOk);
        const std::vector<float> mixed = f.Finish();
        WriteFloatFile(f.run.Path("mixed.f32"), mixed.data(), mixed.size());
        ASSERT_TRUE(f.run.Run(std::string(NERIN_AUDIO_KIT_TEST_SCRIPTS) + "/peak_frequency.py", f.run.Argument("mixed.f32") + " 2 48000"));
        EXPECT_NEAR(std::stod(f.run.OutputText()), c.frequency, 0.5) << "level " << c.dopplerLevel << " scale " << c.dopplerScale;
    }
}

TEST(AudioKitAnalysis, WaveDataIsTheChannelsSignalAndSpectraEqualNumpys)
{
    SpatialFixture f;
    // Two partials and a ramp, 2D: the output's left channel is the channel's signal itself.
    std::vector<float> samples(8192);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4F * float(std::sin(0.031 * double(i))) + 0.2F * float(std::sin(0.77 * double(i) + 1.0)) + 0.001F * float(i % 50);
    const AudioKitSound sound = f.MakeSound(samples, kAudioKit2D);
    AudioKitChannel channel;
    ASSERT_EQ(f.system->PlaySound(sound, false, &channel), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSetVolume(channel, 0.8F), kAudioKitOk);
    const int count = 1024;
    std::vector<float> wave(size_t(2 * count), 7.0F);
    // Nothing mixed yet: the history reads as 0.
    ASSERT_EQ(f.system->ChannelGetWaveData(channel, wave.data(), 2 * count, 0), kAudioKitOk);
    EXPECT_EQ(wave.front(), 0.0F);
    EXPECT_EQ(wave.back(), 0.0F);
    ASSERT_EQ(f.system->MixOutputBlocks(3), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGetWaveData(channel, wave.data(), 2 * count, 0), kAudioKitOk);
    std::vector<float> spectra(size_t(6 * count));
    for (int window = kAudioKitWindowRect; window <= kAudioKitWindowBlackmanHarris; ++window)
        ASSERT_EQ(f.system->ChannelGetSpectrum(channel, &spectra[size_t(window * count)], count, 0, window), kAudioKitOk);
    EXPECT_EQ(f.system->ChannelGetSpectrum(channel, spectra.data(), 1000, 0, kAudioKitWindowRect), kAudioKitErrInvalidParam);
    EXPECT_EQ(f.system->ChannelGetSpectrum(channel, spectra.data(), 32, 0, kAudioKitWindowRect), kAudioKitErrInvalidParam);
    EXPECT_EQ(f.system->ChannelGetSpectrum(channel, spectra.data(), count, 1, kAudioKitWindowRect), kAudioKitErrInvalidParam);
    EXPECT_EQ(f.system->ChannelGetSpectrum(channel, spectra.data(), count, 0, 6), kAudioKitErrInvalidParam);
    EXPECT_EQ(f.system->ChannelGetWaveData(channel, wave.data(), kAudioKitMaxWaveData + 1, 0), kAudioKitErrInvalidParam);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(3 * kSpatialBlock * 2));

    // The wave data are the last 2048 frames of the output's left channel.
    std::vector<float> left;
    for (size_t i = 0; i < mixed.size(); i += 2)
        left.push_back(mixed[i]);
    for (int j = 0; j < 2 * count; ++j)
        ASSERT_EQ(wave[size_t(j)], left[left.size() - size_t(2 * count) + size_t(j)]) << "frame " << j;

    WriteFloatFile(f.run.Path("left.f32"), left.data(), left.size());
    ASSERT_TRUE(f.run.Run(std::string(NERIN_AUDIO_KIT_TEST_SCRIPTS) + "/spectrum_reference.py",
                          f.run.Argument("left.f32") + " " + std::to_string(count) + " " + f.run.Argument("reference.f32")));
    const std::vector<uint8_t> bytes = f.run.ReadBytes("reference.f32");
    ASSERT_EQ(bytes.size(), spectra.size() * 4);
    std::vector<float> reference(spectra.size());
    std::memcpy(reference.data(), bytes.data(), bytes.size());
    for (int window = 0; window < 6; ++window)
    {
        int bad = 0;
        for (int k = 0; k < count && bad < 5; ++k)
        {
            const size_t i = size_t(window * count + k);
            if (std::fabs(spectra[i] - reference[i]) > 1e-5F)
            {
                ++bad;
                ADD_FAILURE() << "window " << window << " entry " << k << ": " << spectra[i] << " against numpy's " << reference[i];
            }
        }
    }
    // The strong partial stands out: 0.4 * 0.8 at 0.031 rad per sample.
    const int peak = int(std::lround(0.031 / (2.0 * 3.14159265358979323846) * 2 * count));
    EXPECT_GT(spectra[size_t(kAudioKitWindowHanning * count + peak)], 0.2F);
}
