// Sections:
//   Mixing, groups and handles
//   3D gain, speaker modes and outputs
//   Clocks, ends and positions
//   Sounds filled by readers
//   Signals, recording and units

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    const int kBlock = 1024;

    // A started system on the WAV writer, writing into the run's folder.
    struct MixerFixture
    {
        PythonScriptRun run;
        std::unique_ptr<AudioKitSystem> system{CreateAudioKitSystem()};

        explicit MixerFixture(int channels = 100, unsigned blockFrames = 0)
        {
            EXPECT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
            EXPECT_EQ(system->SetWavOutputPath(run.Path("mix.wav").c_str()), kAudioKitOk);
            if (blockFrames != 0)
            {
                EXPECT_EQ(system->SetDSPBufferSize(blockFrames, 4), kAudioKitOk);
            }
            EXPECT_EQ(system->Init(channels, kAudioKitInitNormal), kAudioKitOk);
        }
        // A mono sound of raw float samples at `rate`.
        AudioKitSound MakeSound(const std::vector<float>& samples, int rate, uint32_t extraMode = 0)
        {
            AudioKitCreateInfo info;
            info.length = uint32_t(samples.size() * sizeof(float));
            info.numChannels = 1;
            info.defaultFrequency = rate;
            info.format = kAudioKitFormatPcmFloat;
            AudioKitSound sound;
            EXPECT_EQ(system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | extraMode, &info, &sound),
                      kAudioKitOk);
            return sound;
        }
        AudioKitChannel Play(AudioKitSound sound, bool paused = false)
        {
            AudioKitChannel channel;
            EXPECT_EQ(system->PlaySound(sound, paused, &channel), kAudioKitOk);
            return channel;
        }
        // The mixed frames so far (stereo), after closing the file.
        std::vector<float> Finish()
        {
            system->Close();
            const std::vector<uint8_t> bytes = run.ReadBytes("mix.wav");
            std::vector<float> out;
            if (bytes.size() < 44)
            {
                ADD_FAILURE() << "no WAV output";
                return out;
            }
            out.resize((bytes.size() - 44) / 4);
            std::memcpy(out.data(), bytes.data() + 44, out.size() * 4);
            return out;
        }
    };

    std::vector<float> Ramp(int n, float scale)
    {
        std::vector<float> s(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            s[size_t(i)] = scale * std::sin(0.05F * float(i)) + 0.1F * float(i % 7) / 7.0F;
        return s;
    }

    void WriteFloats(const std::string& path, const std::vector<float>& v)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 4));
    }

    // A unit that adds 0.125 to every sample it reads.
    int AddOneEighth(AudioKitDSPState*, float* in, float* out, unsigned length, int inChannels, int)
    {
        for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
            out[i] = in[i] + 0.125F;
        return kAudioKitOk;
    }
    int PassThrough(AudioKitDSPState*, float* in, float* out, unsigned length, int inChannels, int)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
        return kAudioKitOk;
    }
}

// ---- Mixing, groups and handles

TEST(AudioKitMixer, MixOfGainsPansFrequenciesAndLoopsEqualsNumpysLinearInterpolation)
{
    MixerFixture f;
    struct Case
    {
        int length;
        int rate;
        float frequency; // 0: the sound's rate
        float volume;
        float groupVolume; // of the channel's group, itself under a group of volume 0.5
        float pan;
        bool loop;
    };
    const Case kCases[] = {
        {3000, 48000, 0.0F, 1.0F, 2.0F, 0.0F, false},     // at the output rate, ends inside the mix
        {500, 22050, 0.0F, 0.7F, 1.0F, -0.5F, true},      // resampled up, looping, panned left
        {4000, 44100, 61234.5F, 0.3F, 1.6F, 1.0F, false}, // an odd frequency, hard right
        {257, 48000, 12000.0F, 0.5F, 1.0F, 0.25F, true},  // slowed down four times, looping
    };
    AudioKitChannelGroup outer, master;
    ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
    ASSERT_EQ(f.system->CreateChannelGroup("outer", &outer), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupAddGroup(master, outer), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupSetVolume(outer, 0.5F), kAudioKitOk);
    const int blocks = 5;
    std::ostringstream mix;
    mix << 48000 << " " << blocks * kBlock << " " << 2 << "\n";
    int index = 0;
    for (const Case& c : kCases)
    {
        const std::vector<float> samples = Ramp(c.length, 0.4F);
        const std::string name = "sound" + std::to_string(index++) + ".f32";
        WriteFloats(f.run.Path(name), samples);
        AudioKitSound sound = f.MakeSound(samples, c.rate);
        AudioKitChannel channel = f.Play(sound, true);
        AudioKitChannelGroup group;
        ASSERT_EQ(f.system->CreateChannelGroup("inner", &group), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGroupAddGroup(outer, group), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGroupSetVolume(group, c.groupVolume), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetChannelGroup(channel, group), kAudioKitOk);
        const float frequency = c.frequency > 0.0F ? c.frequency : float(c.rate);
        if (c.frequency > 0.0F)
        {
            ASSERT_EQ(f.system->ChannelSetFrequency(channel, c.frequency), kAudioKitOk);
        }
        ASSERT_EQ(f.system->ChannelSetVolume(channel, c.volume), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPan(channel, c.pan), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetMode(channel, c.loop ? kAudioKitLoopNormal : kAudioKitLoopOff), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
        mix << f.run.Path(name) << " " << frequency << " " << c.volume * c.groupVolume * 0.5F << " " << c.pan << " " << (c.loop ? 1 : 0)
             << "\n";
    }
    ASSERT_EQ(f.system->MixOutputBlocks(blocks), kAudioKitOk);
    uint64_t clock = 0;
    ASSERT_EQ(f.system->GetDSPClock(&clock), kAudioKitOk);
    EXPECT_EQ(clock, uint64_t(blocks * kBlock)) << "the clock counts output sample frames";
    const std::vector<float> mixed = f.Finish();

    f.run.Write("mix.txt", mix.str());
    ASSERT_TRUE(f.run.Run(std::string(NERIN_AUDIO_KIT_TEST_SCRIPTS) + "/mix_reference.py",
                          f.run.Argument("mix.txt") + " " + f.run.Argument("reference.f32")));
    const std::vector<uint8_t> refBytes = f.run.ReadBytes("reference.f32");
    std::vector<float> reference(refBytes.size() / 4);
    std::memcpy(reference.data(), refBytes.data(), reference.size() * 4);
    ASSERT_EQ(mixed.size(), reference.size());
    int bad = 0;
    for (size_t i = 0; i < mixed.size() && bad < 10; ++i)
        if (std::fabs(mixed[i] - reference[i]) > 2e-6F)
        {
            ++bad;
            ADD_FAILURE() << "frame " << i / 2 << " channel " << i % 2 << ": " << mixed[i] << " against numpy's " << reference[i];
        }
}

TEST(AudioKitMixer, ACutGroupHangsLooseAndIsSilentUntilItIsHungAgain)
{
    MixerFixture f;
    AudioKitChannelGroup master, outer, inner, parent;
    ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
    ASSERT_EQ(f.system->CreateChannelGroup("outer", &outer), kAudioKitOk);
    ASSERT_EQ(f.system->CreateChannelGroup("inner", &inner), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupGetParentGroup(master, &parent), kAudioKitOk);
    EXPECT_FALSE(parent);
    ASSERT_EQ(f.system->ChannelGroupGetParentGroup(outer, &parent), kAudioKitOk);
    EXPECT_TRUE(parent == master);
    ASSERT_EQ(f.system->ChannelGroupAddGroup(outer, inner), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupGetParentGroup(inner, &parent), kAudioKitOk);
    EXPECT_TRUE(parent == outer);
    EXPECT_EQ(f.system->ChannelGroupDisconnect(master), kAudioKitErrInvalidParam);

    AudioKitChannel channel = f.Play(f.MakeSound(std::vector<float>(8 * kBlock, 0.25F), 48000));
    ASSERT_EQ(f.system->ChannelSetChannelGroup(channel, inner), kAudioKitOk);
    AudioKitChannelGroup group;
    ASSERT_EQ(f.system->ChannelGetChannelGroup(channel, &group), kAudioKitOk);
    EXPECT_TRUE(group == inner);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    // Cutting the outer group silences what hangs under it, which goes on playing.
    ASSERT_EQ(f.system->ChannelGroupDisconnect(outer), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupGetParentGroup(outer, &parent), kAudioKitOk);
    EXPECT_FALSE(parent);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    unsigned position = 0;
    ASSERT_EQ(f.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(position, unsigned(2 * kBlock));
    ASSERT_EQ(f.system->ChannelGroupAddGroup(master, outer), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(3 * kBlock * 2));
    for (int block = 0; block < 3; ++block)
        EXPECT_EQ(mixed[size_t(block * kBlock * 2 + 1)] != 0.0F, block != 1) << "block " << block;
    EXPECT_FALSE(f.system->ChannelGroupGetParentGroup(AudioKitChannelGroup(), &parent) == kAudioKitOk);
}

TEST(AudioKitMixer, EndedAndStoppedChannelsBecomeInvalidHandles)
{
    MixerFixture f;
    AudioKitSound shortSound = f.MakeSound(Ramp(100, 0.5F), 48000);
    AudioKitSound longSound = f.MakeSound(Ramp(48000, 0.5F), 48000);
    AudioKitChannel ending = f.Play(shortSound);
    AudioKitChannel stopped = f.Play(longSound);
    AudioKitChannel playing = f.Play(longSound);
    ASSERT_EQ(f.system->ChannelStop(stopped), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    bool isPlaying = true;
    EXPECT_EQ(f.system->ChannelIsPlaying(ending, &isPlaying), kAudioKitErrInvalidHandle);
    EXPECT_FALSE(isPlaying);
    EXPECT_EQ(f.system->ChannelSetVolume(ending, 1.0F), kAudioKitErrInvalidHandle);
    EXPECT_EQ(f.system->ChannelIsPlaying(stopped, &isPlaying), kAudioKitErrInvalidHandle);
    EXPECT_EQ(f.system->ChannelIsPlaying(playing, &isPlaying), kAudioKitOk);
    EXPECT_TRUE(isPlaying);
    // A new channel in the freed slot has a handle of its own.
    AudioKitChannel reused = f.Play(longSound);
    EXPECT_NE(reused, ending);
    EXPECT_NE(reused, stopped);
    EXPECT_EQ(f.system->ChannelIsPlaying(ending, &isPlaying), kAudioKitErrInvalidHandle);
    // A released sound's handle goes stale, and so do its channels.
    ASSERT_EQ(f.system->SoundRelease(longSound), kAudioKitOk);
    EXPECT_EQ(f.system->ChannelIsPlaying(playing, &isPlaying), kAudioKitErrInvalidHandle);
    EXPECT_EQ(f.system->SoundRelease(longSound), kAudioKitErrInvalidHandle);
    AudioKitChannel none;
    EXPECT_EQ(f.system->PlaySound(longSound, false, &none), kAudioKitErrInvalidHandle);
    EXPECT_FALSE(none);
}

// Every kind of object the kit hands out: released, its slot goes to the next one made, whose handle
// names the same slot in its low 16 bits with a new generation above them; the old handle is refused.
TEST(AudioKitMixer, AReleasedObjectsHandleGoesStaleWhenItsSlotIsReused)
{
    MixerFixture f;
    const std::vector<float> samples(64, 0.25F);
    struct Kind
    {
        const char* name;
        std::function<uint32_t()> make;
        std::function<int(uint32_t)> release;
        std::function<int(uint32_t)> use;
    };
    AudioKitSystem& kit = *f.system;
    const Kind kKinds[] = {
        {"sound", [&] { return f.MakeSound(samples, 48000).value; }, [&](uint32_t id) { return kit.SoundRelease(AudioKitSound{id}); },
         [&](uint32_t id) { uint32_t mode = 0; return kit.SoundGetMode(AudioKitSound{id}, &mode); }},
        {"channel", [&] { return f.Play(f.MakeSound(samples, 48000), true).value; }, [&](uint32_t id) { return kit.ChannelStop(AudioKitChannel{id}); },
         [&](uint32_t id) { return kit.ChannelSetPaused(AudioKitChannel{id}, true); }},
        {"group", [&] { AudioKitChannelGroup g; kit.CreateChannelGroup("g", &g); return g.value; },
         [&](uint32_t id) { return kit.ChannelGroupRelease(AudioKitChannelGroup{id}); },
         [&](uint32_t id) { return kit.ChannelGroupSetVolume(AudioKitChannelGroup{id}, 0.5F); }},
        {"unit", [&] { AudioKitDSP d; kit.CreateDSPByType(kAudioKitDSPEcho, &d); return d.value; },
         [&](uint32_t id) { return kit.DSPRelease(AudioKitDSP{id}); }, [&](uint32_t id) { return kit.DSPSetBypass(AudioKitDSP{id}, true); }},
        {"reverb", [&] { AudioKitReverb r; kit.CreateReverb(&r); return r.value; }, [&](uint32_t id) { return kit.ReverbRelease(AudioKitReverb{id}); },
         [&](uint32_t id) { return kit.ReverbSetActive(AudioKitReverb{id}, false); }},
    };
    for (const Kind& kind : kKinds)
    {
        const uint32_t first = kind.make();
        ASSERT_NE(first, 0U) << kind.name;
        EXPECT_EQ(kind.release(first), kAudioKitOk) << kind.name;
        const uint32_t second = kind.make();
        EXPECT_EQ(second & 0xFFFFU, first & 0xFFFFU) << kind.name << ": the freed slot is reused";
        EXPECT_NE(second >> 16, first >> 16) << kind.name;
        EXPECT_EQ(kind.use(first), kAudioKitErrInvalidHandle) << kind.name;
        EXPECT_EQ(kind.release(first), kAudioKitErrInvalidHandle) << kind.name;
        EXPECT_EQ(kind.use(second), kAudioKitOk) << kind.name;
    }
}

TEST(AudioKitMixer, PausedChannelIsSilentAndKeepsItsPosition)
{
    MixerFixture f;
    const std::vector<float> samples(4096, 0.25F);
    AudioKitSound sound = f.MakeSound(samples, 48000);
    AudioKitChannel channel = f.Play(sound, true);
    ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
    unsigned position = 99;
    ASSERT_EQ(f.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(position, 0U);
    ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(position, unsigned(kBlock));
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(3 * kBlock * 2));
    EXPECT_EQ(mixed[0], 0.0F);
    EXPECT_EQ(mixed[size_t(2 * kBlock * 2 - 1)], 0.0F);
    EXPECT_EQ(mixed[size_t(2 * kBlock * 2)], 0.25F);
}

TEST(AudioKitMixer, HundredChannelsMixAndTheNextIsRefused)
{
    MixerFixture f(100);
    AudioKitSound sound = f.MakeSound(std::vector<float>(2048, 0.001F), 48000);
    for (int i = 0; i < 100; ++i)
        f.Play(sound);
    AudioKitChannel extra;
    EXPECT_EQ(f.system->PlaySound(sound, false, &extra), kAudioKitErrChannelAlloc);
    EXPECT_FALSE(extra);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    const std::vector<float> mixed = f.Finish();
    ASSERT_FALSE(mixed.empty());
    EXPECT_NEAR(mixed[10], 0.1F, 1e-6F);
    EXPECT_NEAR(mixed[11], 0.1F, 1e-6F);
}

// ---- 3D gain, speaker modes and outputs

namespace
{
    float s_RolloffDistance = -1.0F;
    void* s_RolloffUserData = nullptr;
    float TestRolloff(AudioKitSystem& system, AudioKitChannel channel, float distance)
    {
        s_RolloffDistance = distance;
        system.ChannelGetUserData(channel, &s_RolloffUserData);
        return 0.25F;
    }
}

TEST(AudioKitMixer, ThreeDChannelGainComesFromTheRolloffCallback)
{
    MixerFixture f;
    ASSERT_EQ(f.system->Set3DRolloffCallback(&TestRolloff), kAudioKitOk);
    AudioKitVector listener{1.0F, 2.0F, 3.0F};
    ASSERT_EQ(f.system->Set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), kAudioKitOk);
    AudioKitSound custom = f.MakeSound(std::vector<float>(4096, 0.5F), 48000, kAudioKit3D | kAudioKit3DCustomRolloff);
    AudioKitChannel channel = f.Play(custom, true);
    int tag = 0;
    ASSERT_EQ(f.system->ChannelSetUserData(channel, &tag), kAudioKitOk);
    AudioKitVector position{4.0F, 6.0F, 3.0F};
    ASSERT_EQ(f.system->ChannelSet3DAttributes(channel, &position, nullptr), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    EXPECT_FLOAT_EQ(s_RolloffDistance, 5.0F);
    EXPECT_EQ(s_RolloffUserData, &tag);
    // The same channel set to 2D is not attenuated.
    ASSERT_EQ(f.system->ChannelSetMode(channel, kAudioKit2D), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(2 * kBlock * 2));
    // The listener looks along +z: the channel, 3 to its right, is heard on the right only.
    EXPECT_FLOAT_EQ(mixed[0], 0.0F);
    EXPECT_FLOAT_EQ(mixed[1], 0.125F);
    EXPECT_FLOAT_EQ(mixed[size_t(kBlock * 2)], 0.5F);
}

TEST(AudioKitMixer, SpeakerModesOutsideTheTableAreRefused)
{
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    EXPECT_EQ(system->SetSpeakerMode(7), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->SetSpeakerMode(-1), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->SetSpeakerMode(kAudioKitSpeaker7Point1), kAudioKitOk);
    int mode = 0;
    EXPECT_EQ(system->GetSpeakerMode(&mode), kAudioKitOk);
    EXPECT_EQ(mode, 6);
    EXPECT_STRNE(AudioKitErrorString(kAudioKitErrInvalidParam), AudioKitErrorString(kAudioKitErrInvalidHandle));
}

TEST(AudioKitMixer, NoSoundOutputClockRunsWithoutADevice)
{
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputNoSound), kAudioKitOk);
    ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    AudioKitCreateInfo info;
    const std::vector<float> samples(480, 0.5F);
    info.length = uint32_t(samples.size() * 4);
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    // The clock moves on its own; the 10 ms sound ends without anybody mixing it by hand.
    bool playing = true;
    uint64_t clock = 0;
    for (int i = 0; i < 400 && (clock < 2 * 1024 || playing); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        system->GetDSPClock(&clock);
        system->ChannelIsPlaying(channel, &playing);
    }
    EXPECT_GE(clock, uint64_t(2 * 1024));
    EXPECT_FALSE(playing);
    EXPECT_EQ(system->MixOutputBlocks(1), kAudioKitErrInvalidParam);
    EXPECT_EQ(system->Close(), kAudioKitOk);
}

// SDL's dummy driver lists one default device: the kit picks the SDL output by itself, and SDL's audio
// thread pulls the mix. This suite runs in a process of its own (one ctest entry per suite), so the
// driver is chosen before SDL's audio starts.
TEST(AudioKitSdlOutput, AutoDetectedSdlDevicePullsTheMix)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    int drivers = 0;
    ASSERT_EQ(system->GetNumDrivers(&drivers), kAudioKitOk);
    ASSERT_GE(drivers, 1);
    int speakerMode = -1;
    ASSERT_EQ(system->GetDriverCaps(0, nullptr, nullptr, &speakerMode), kAudioKitOk);
    EXPECT_EQ(speakerMode, kAudioKitSpeakerStereo);
    ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    int output = -1;
    system->GetOutput(&output);
    EXPECT_EQ(output, kAudioKitOutputSdl);
    AudioKitCreateInfo info;
    const std::vector<float> samples(480, 0.5F);
    info.length = uint32_t(samples.size() * 4);
    info.numChannels = 1;
    info.defaultFrequency = 48000;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    bool playing = true;
    uint64_t clock = 0;
    for (int i = 0; i < 400 && playing; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        system->ChannelIsPlaying(channel, &playing);
    }
    system->GetDSPClock(&clock);
    EXPECT_FALSE(playing) << "SDL's thread mixed the sound to its end";
    EXPECT_GE(clock, uint64_t(480));
    EXPECT_EQ(system->Update(), kAudioKitOk);
    EXPECT_EQ(system->Close(), kAudioKitOk);
    unsetenv("SDL_AUDIODRIVER");
}

// ---- Clocks, ends and positions

TEST(MixerDelay, StartAndEndClocksAreExactToTheSample)
{
    MixerFixture mixer;
    // A constant, so the first and last sounding frames are easy to find.
    const std::vector<float> ones(size_t(48000), 0.5F);
    int rate = 0;
    mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
    AudioKitChannel channel = mixer.Play(mixer.MakeSound(ones, rate), true);
    const uint64_t start = 1500, end = 2 * kBlock + 77;
    ASSERT_EQ(mixer.system->ChannelSetDelay(channel, kAudioKitDelayDSPClockStart, start), kAudioKitOk);
    ASSERT_EQ(mixer.system->ChannelSetDelay(channel, kAudioKitDelayDSPClockEnd, end), kAudioKitOk);
    uint64_t read = 0;
    ASSERT_EQ(mixer.system->ChannelGetDelay(channel, kAudioKitDelayDSPClockEnd, &read), kAudioKitOk);
    EXPECT_EQ(read, end);
    EXPECT_EQ(mixer.system->ChannelSetDelay(channel, 7, 1), kAudioKitErrInvalidParam);
    mixer.system->ChannelSetPaused(channel, false);
    ASSERT_EQ(mixer.system->MixOutputBlocks(4), kAudioKitOk);
    bool playing = true;
    EXPECT_EQ(mixer.system->ChannelIsPlaying(channel, &playing), kAudioKitErrInvalidHandle);
    const std::vector<float> out = mixer.Finish();
    ASSERT_EQ(out.size(), size_t(4 * kBlock * 2));
    for (size_t frame = 0; frame < size_t(4 * kBlock); ++frame)
    {
        const bool sounding = frame >= start && frame < end;
        ASSERT_EQ(out[frame * 2] != 0.0F, sounding) << frame;
    }
}

// A channel is freed by the block that plays its last frame, also when that frame is the block's last:
// ended by its end clock or by the end of its sound, it plays every frame before its end and none after.
TEST(MixerDelay, AChannelEndingOnABlockBoundaryIsFreedByTheBlockThatPlaysItsLastFrame)
{
    struct Case
    {
        const char* name;
        uint64_t end;          // the first frame not played
        bool byEndClock;       // else the sound is that long
        int blocksWhilePlaying; // blocks after which the channel still plays
    };
    const Case cases[] = {
        {"end clock on the boundary", 2 * kBlock, true, 1},
        {"end clock a frame before it", 2 * kBlock - 1, true, 1},
        {"end clock a frame after it", 2 * kBlock + 1, true, 2},
        {"a sound as long as two blocks", 2 * kBlock, false, 1},
        {"a sound a frame longer", 2 * kBlock + 1, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MixerFixture mixer;
        int rate = 0;
        mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
        const std::vector<float> ones(c.byEndClock ? size_t(8 * kBlock) : size_t(c.end), 0.5F);
        AudioKitChannel channel = mixer.Play(mixer.MakeSound(ones, rate), true);
        if (c.byEndClock)
            ASSERT_EQ(mixer.system->ChannelSetDelay(channel, kAudioKitDelayDSPClockEnd, c.end), kAudioKitOk);
        ASSERT_EQ(mixer.system->ChannelSetPaused(channel, false), kAudioKitOk);
        bool playing = false;
        for (int block = 1; block <= 3; ++block)
        {
            ASSERT_EQ(mixer.system->MixOutputBlocks(1), kAudioKitOk);
            const int result = mixer.system->ChannelIsPlaying(channel, &playing);
            EXPECT_EQ(result == kAudioKitOk, block <= c.blocksWhilePlaying) << "after block " << block;
        }
        const std::vector<float> out = mixer.Finish();
        ASSERT_EQ(out.size(), size_t(3 * kBlock * 2));
        for (size_t frame = 0; frame < size_t(3 * kBlock); ++frame)
            ASSERT_EQ(out[frame * 2] != 0.0F, frame < c.end) << frame;
    }
}

// A looping sound's play position counts from 0 again after each wrap, decoded from its compressed form
// as read from memory.
TEST(MixerDelay, ALoopingSoundsPositionCountsFromZeroAfterItWraps)
{
    for (const uint32_t kind : {0u, uint32_t(kAudioKitCreateCompressedSample)})
    {
        SCOPED_TRACE(kind == 0 ? "a sample" : "a compressed sample");
        MixerFixture mixer;
        int rate = 0;
        mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
        const int length = 1500;
        AudioKitChannel channel = mixer.Play(mixer.MakeSound(Ramp(length, 0.5F), rate, kind | kAudioKitLoopNormal));
        for (int block = 1; block <= 3; ++block)
        {
            ASSERT_EQ(mixer.system->MixOutputBlocks(1), kAudioKitOk);
            unsigned position = 0;
            ASSERT_EQ(mixer.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm), kAudioKitOk);
            EXPECT_EQ(position, unsigned(block * kBlock % length)) << "after block " << block;
        }
    }
}

// A sound decoded through the voice window ends as the same sound read where it lies does, at its own
// rate and resampled: the same last frames, interpolated towards silence for no longer, the channel
// freed after the same block, whatever its length against the blocks and the window.
TEST(AudioKitMixer, AResampledSoundsEndIsTheSameDecodedAsReadInPlace)
{
    for (const int length : {300, 511, 512, 513, 1023, 1500})
        for (const int divisor : {1, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << length << " frames at 1/" << divisor << " of the rate");
            std::vector<float> outs[2];
            std::vector<bool> playing[2];
            for (const uint32_t kind : {0u, uint32_t(kAudioKitCreateCompressedSample)})
            {
                MixerFixture mixer;
                int rate = 0;
                mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
                AudioKitChannel channel = mixer.Play(mixer.MakeSound(Ramp(length, 0.5F), rate / divisor, kind));
                for (int block = 0; block < 5; ++block)
                {
                    EXPECT_EQ(mixer.system->MixOutputBlocks(1), kAudioKitOk);
                    bool on = false;
                    playing[kind != 0].push_back(mixer.system->ChannelIsPlaying(channel, &on) == kAudioKitOk);
                }
                outs[kind != 0] = mixer.Finish();
            }
            EXPECT_EQ(playing[0], playing[1]) << "the blocks after which the channel still plays";
            ASSERT_EQ(outs[0].size(), outs[1].size());
            size_t last = 0;
            for (size_t i = 0; i < outs[0].size(); ++i)
            {
                ASSERT_NEAR(outs[0][i], outs[1][i], 1e-6F) << "frame " << i / 2;
                if (outs[0][i] != 0.0F)
                    last = i / 2;
            }
            EXPECT_GE(last, size_t((length - 2) * divisor));
            EXPECT_LE(last, size_t(length * divisor));
        }
}

// A channel's position is set and read in frames or in milliseconds of its sound's rate; a position at or
// past the sound's end is refused and leaves the position as it was.
TEST(AudioKitMixer, PositionsInFramesAndMillisecondsAndNoneAtTheEnd)
{
    MixerFixture mixer;
    AudioKitChannel channel = mixer.Play(mixer.MakeSound(std::vector<float>(8000, 0.25F), 8000), true);
    struct Step { unsigned position; uint32_t unit; int result; unsigned frames; unsigned milliseconds; };
    const Step steps[] = {
        {500, kAudioKitTimeUnitMs, kAudioKitOk, 4000, 500},
        {7999, kAudioKitTimeUnitPcm, kAudioKitOk, 7999, 999},
        {8000, kAudioKitTimeUnitPcm, kAudioKitErrInvalidPosition, 7999, 999},
        {1000, kAudioKitTimeUnitMs, kAudioKitErrInvalidPosition, 7999, 999},
        {250, kAudioKitTimeUnitMs, kAudioKitOk, 2000, 250},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.position << (s.unit == kAudioKitTimeUnitMs ? " ms" : " frames"));
        EXPECT_EQ(mixer.system->ChannelSetPosition(channel, s.position, s.unit), s.result);
        unsigned frames = 0, milliseconds = 0;
        ASSERT_EQ(mixer.system->ChannelGetPosition(channel, &frames, kAudioKitTimeUnitPcm), kAudioKitOk);
        ASSERT_EQ(mixer.system->ChannelGetPosition(channel, &milliseconds, kAudioKitTimeUnitMs), kAudioKitOk);
        EXPECT_EQ(frames, s.frames);
        EXPECT_EQ(milliseconds, s.milliseconds);
    }
}

// A streamed sound set to loop after it started plays on past its end, counting from 0 again.
TEST(AudioKitMixer, AStreamSetToLoopWhilePlayingWrapsAtItsEnd)
{
    for (const bool loop : {false, true})
    {
        SCOPED_TRACE(loop ? "set to loop" : "left alone");
        MixerFixture mixer;
        int rate = 0;
        mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
        AudioKitChannel channel = mixer.Play(mixer.MakeSound(Ramp(1500, 0.5F), rate, kAudioKitCreateStream));
        if (loop)
            ASSERT_EQ(mixer.system->ChannelSetMode(channel, kAudioKitLoopNormal), kAudioKitOk);
        ASSERT_EQ(mixer.system->MixOutputBlocks(3), kAudioKitOk);
        unsigned position = 0;
        const int result = mixer.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm);
        if (loop)
        {
            ASSERT_EQ(result, kAudioKitOk);
            EXPECT_EQ(position, unsigned(3 * kBlock % 1500));
        }
        else
            EXPECT_EQ(result, kAudioKitErrInvalidHandle);
    }
}

// A muted channel is silent and plays on: unmuted, it sounds from where it has got to.
TEST(AudioKitMixer, AMutedChannelIsSilentAndPlaysOn)
{
    MixerFixture mixer;
    int rate = 0;
    mixer.system->GetSoftwareFormat(&rate, nullptr, nullptr);
    AudioKitChannel channel = mixer.Play(mixer.MakeSound(std::vector<float>(size_t(8 * kBlock), 0.5F), rate));
    ASSERT_EQ(mixer.system->ChannelSetMute(channel, true), kAudioKitOk);
    ASSERT_EQ(mixer.system->MixOutputBlocks(1), kAudioKitOk);
    unsigned position = 0;
    ASSERT_EQ(mixer.system->ChannelGetPosition(channel, &position, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(position, unsigned(kBlock));
    ASSERT_EQ(mixer.system->ChannelSetMute(channel, false), kAudioKitOk);
    ASSERT_EQ(mixer.system->MixOutputBlocks(1), kAudioKitOk);
    const std::vector<float> out = mixer.Finish();
    ASSERT_EQ(out.size(), size_t(2 * kBlock * 2));
    for (size_t frame = 0; frame < size_t(2 * kBlock); ++frame)
        ASSERT_EQ(out[frame * 2] != 0.0F, frame >= size_t(kBlock)) << frame;
}

// ---- Sounds filled by readers

namespace
{
    // A user sound's reader: silence refused (not ready) until `ready`, then `value` in every sample.
    struct UserReader
    {
        std::atomic<bool> ready{false};
        std::atomic<int> calls{0};
        std::atomic<unsigned> longest{0};
        std::atomic<int> restarts{0};
        float value = 0.5F;

        static int Read(void* self, void* data, unsigned bytes)
        {
            auto* r = static_cast<UserReader*>(self);
            ++r->calls;
            r->longest = std::max(r->longest.load(), bytes);
            if (!r->ready)
                return kAudioKitErrNotReady;
            float* out = static_cast<float*>(data);
            for (unsigned i = 0; i < bytes / 4; ++i)
                out[i] = r->value;
            return kAudioKitOk;
        }
        static int SetPosition(void* self, unsigned position, uint32_t unit)
        {
            if (position == 0 && unit == kAudioKitTimeUnitPcm)
                ++static_cast<UserReader*>(self)->restarts;
            return kAudioKitOk;
        }
        AudioKitCreateInfo Info(int channels, unsigned frames)
        {
            AudioKitCreateInfo info;
            info.numChannels = channels;
            info.defaultFrequency = 48000;
            info.format = kAudioKitFormatPcmFloat;
            info.length = frames * unsigned(channels) * 4U;
            info.pcmRead = &Read;
            info.pcmSetPosition = &SetPosition;
            info.userData = this;
            return info;
        }
    };
}

TEST(AudioKitUserSound, ASampleIsFilledByItsReaderWhenMade)
{
    MixerFixture f;
    UserReader reader;
    reader.ready = true;
    const AudioKitCreateInfo info = reader.Info(2, 44100);
    AudioKitSound sound;
    ASSERT_EQ(f.system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateSample, &info, &sound), kAudioKitOk);
    unsigned length = 0;
    ASSERT_EQ(f.system->SoundGetLength(sound, &length, kAudioKitTimeUnitPcm), kAudioKitOk);
    EXPECT_EQ(length, 44100U);
    int type = 0, format = 0, channels = 0, bits = 0;
    ASSERT_EQ(f.system->SoundGetFormat(sound, &type, &format, &channels, &bits), kAudioKitOk);
    EXPECT_EQ(type, kAudioKitTypeUser);
    EXPECT_EQ(format, kAudioKitFormatPcmFloat);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 32);
    // Parts of at most 4096 floats: 22 of them for 88200.
    EXPECT_EQ(reader.calls, 22);
    EXPECT_EQ(reader.longest, 4096U * 4U);
    void *part1 = nullptr, *part2 = nullptr;
    unsigned length1 = 0, length2 = 0;
    ASSERT_EQ(f.system->SoundLock(sound, 352792, 8, &part1, &part2, &length1, &length2), kAudioKitOk);
    ASSERT_EQ(length1, 8U);
    EXPECT_EQ(static_cast<float*>(part1)[1], 0.5F);
    f.system->SoundUnlock(sound, part1, part2, length1, length2);

    // Without a reader the sound is silence; without a length a sample is refused.
    AudioKitCreateInfo plain = info;
    plain.pcmRead = nullptr;
    EXPECT_EQ(f.system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateSample, &plain, &sound), kAudioKitOk);
    plain.length = 0;
    EXPECT_EQ(f.system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateSample, &plain, &sound), kAudioKitErrInvalidParam);
    plain.numChannels = 0;
    plain.length = 8;
    EXPECT_EQ(f.system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateSample, &plain, &sound), kAudioKitErrFormat);
}

TEST(AudioKitUserSound, AStreamIsSilentWhileItsReaderIsNotReadyAndPlaysAfter)
{
    MixerFixture f;
    UserReader reader;
    const AudioKitCreateInfo info = reader.Info(1, 0);
    AudioKitSound sound;
    ASSERT_EQ(f.system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateStream, &info, &sound), kAudioKitOk);
    AudioKitChannel channel = f.Play(sound);
    EXPECT_GE(reader.restarts, 1);
    ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
    bool playing = false;
    ASSERT_EQ(f.system->ChannelIsPlaying(channel, &playing), kAudioKitOk);
    EXPECT_TRUE(playing);
    reader.ready = true;
    ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
    EXPECT_GT(reader.calls, 1);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(4 * kBlock * 2));
    EXPECT_EQ(mixed[size_t(2 * kBlock * 2 - 1)], 0.0F);
    EXPECT_EQ(mixed.back(), 0.5F);
}

// While alive, every new thread asks for a stack larger than the address space, so that making one
// fails as it does under a huge stack limit (`ulimit -s`).
struct NoNewThreads
{
    pthread_attr_t saved;
    NoNewThreads()
    {
        pthread_getattr_default_np(&saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t(1) << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads()
    {
        pthread_setattr_default_np(&saved);
        pthread_attr_destroy(&saved);
    }
};

TEST(AudioKitThreads, WithoutThreadsTheNoSoundOutputMixesOnUpdatesAndStreamsDecodeThere)
{
    {
        NoNewThreads guard;
        try
        {
            std::thread([] {}).join();
            GTEST_SKIP() << "threads are still made with a huge stack";
        }
        catch (const std::system_error&)
        {
        }
    }
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputNoSound), kAudioKitOk);
    testing::internal::CaptureStderr();
    {
        NoNewThreads guard;
        ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    }
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_NE(notices.find("[audio kit] no thread for the no-sound output"), std::string::npos) << notices;
    EXPECT_NE(notices.find("[audio kit] no stream thread"), std::string::npos) << notices;
    EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 2) << notices;

    UserReader reader;
    reader.ready = true;
    const AudioKitCreateInfo info = reader.Info(1, 0);
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(nullptr, kAudioKitOpenUser | kAudioKitCreateStream, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    // Nothing mixes between updates; each update mixes the blocks due by the clock.
    uint64_t clock = 7;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(system->GetDSPClock(&clock), kAudioKitOk);
    EXPECT_EQ(clock, 0U);
    for (int i = 0; i < 400 && clock < 4 * 1024; ++i)
    {
        ASSERT_EQ(system->Update(), kAudioKitOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        system->GetDSPClock(&clock);
    }
    EXPECT_GE(clock, uint64_t(4 * 1024));
    std::vector<float> wave(1024, 7.0F);
    ASSERT_EQ(system->ChannelGetWaveData(channel, wave.data(), 1024, 0), kAudioKitOk);
    EXPECT_EQ(wave.front(), 0.5F);
    EXPECT_EQ(wave.back(), 0.5F);
    EXPECT_EQ(system->Close(), kAudioKitOk);
}

// ---- Signals, recording and units

TEST(AudioKitMixer, AChannelsSignalReadsAsWhatItPlayedAfterManyBlocksAndAfterItsSampleChanges)
{
    // A looping mono sound, 2D at the centre: the output's left channel is the channel's signal itself.
    struct Case
    {
        int rate;
        unsigned block;
        int blocks;   // mixed before the first read
        bool rewrite; // the sample is zeroed after the first read
    };
    // 3000-frame blocks: the first read follows the block that wraps the loop, through the window,
    // while an older block read in place still reaches into the kept frames.
    for (const Case c : {Case{44100, 1024, 49, false}, Case{48000, 1024, 49, true}, Case{44100, 64, 800, true}, Case{30000, 4096, 12, false},
                         Case{48000, 3000, 11, false}})
    {
        MixerFixture f(8, c.block);
        const std::vector<float> samples = Ramp(30011, 0.5F);
        const AudioKitSound sound = f.MakeSound(samples, c.rate, kAudioKitLoopNormal);
        const AudioKitChannel channel = f.Play(sound);
        const int count = 4096;
        std::vector<float> first(count), again(count, 7.0F), last(count);
        ASSERT_EQ(f.system->MixOutputBlocks(c.blocks), kAudioKitOk);
        uint64_t firstClock = 0, lastClock = 0;
        ASSERT_EQ(f.system->GetDSPClock(&firstClock), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGetWaveData(channel, first.data(), count, 0), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(int(3000 / c.block) + 1), kAudioKitOk);
        if (c.rewrite)
        {
            void *part1 = nullptr, *part2 = nullptr;
            unsigned length1 = 0, length2 = 0;
            ASSERT_EQ(f.system->SoundLock(sound, 0, unsigned(samples.size() * 4), &part1, &part2, &length1, &length2), kAudioKitOk);
            std::memset(part1, 0, length1);
            ASSERT_EQ(f.system->SoundUnlock(sound, part1, part2, length1, length2), kAudioKitOk);
        }
        ASSERT_EQ(f.system->GetDSPClock(&lastClock), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGetWaveData(channel, last.data(), count, 0), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGetWaveData(channel, again.data(), count, 0), kAudioKitOk);
        EXPECT_EQ(again, last);
        const std::vector<float> mixed = f.Finish();
        ASSERT_EQ(mixed.size(), size_t(lastClock) * 2);
        float peak = 0.0F;
        for (int j = 0; j < count; ++j)
        {
            const std::string where = "rate " + std::to_string(c.rate) + " block " + std::to_string(c.block) + " frame " + std::to_string(j);
            ASSERT_EQ(first[size_t(j)], mixed[size_t(firstClock - count + uint64_t(j)) * 2]) << where;
            ASSERT_EQ(last[size_t(j)], mixed[size_t(lastClock - count + uint64_t(j)) * 2]) << where;
            peak = std::max(peak, std::fabs(last[size_t(j)]));
        }
        EXPECT_GT(peak, 0.3F);
    }
}

TEST(AudioKitMixer, AChannelsSignalLeavesOutTheVolumesOfTheGroupsOnItsWay)
{
    // A channel at volume 0.8 in a group below one at volume 0.5 (as a source's groups hang below the
    // group of the global volume): its signal is the sound times 0.8 (times its distance gain in 3D)
    // whichever way it is mixed, and only the output carries the 0.5. A sample read in place is mixed
    // straight in, or rendered first when it also feeds a reverb; a stream goes through the voice window.
    const struct
    {
        const char* what;
        bool unitOnGroup, reverb, stream, threeD;
        float signal; // the sound's factor in the channel's signal
    } cases[] = {
        {"in place", false, false, false, false, 0.8F},
        {"in place, a unit on its group", true, false, false, false, 0.8F},
        {"in place, sending to a reverb", false, true, false, false, 0.8F},
        {"a stream", false, false, true, false, 0.8F},
        {"in 3D, its distance gain 0.25", false, false, false, true, 0.2F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MixerFixture f;
        AudioKitChannelGroup master, volumeGroup, own;
        ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
        ASSERT_EQ(f.system->CreateChannelGroup("volume", &volumeGroup), kAudioKitOk);
        ASSERT_EQ(f.system->CreateChannelGroup("own", &own), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGroupAddGroup(master, volumeGroup), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGroupAddGroup(volumeGroup, own), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelGroupSetVolume(volumeGroup, 0.5F), kAudioKitOk);
        AudioKitDSPDescription description;
        description.read = &PassThrough;
        AudioKitDSP unit;
        ASSERT_EQ(f.system->CreateDSP(&description, &unit), kAudioKitOk);
        if (c.unitOnGroup)
            ASSERT_EQ(f.system->ChannelGroupAddDSP(own, unit), kAudioKitOk);
        AudioKitReverb reverb;
        if (c.reverb)
            ASSERT_EQ(f.system->CreateReverb(&reverb), kAudioKitOk);
        if (c.threeD)
            ASSERT_EQ(f.system->Set3DRolloffCallback(&TestRolloff), kAudioKitOk);
        const std::vector<float> ramp = Ramp(8192, 0.5F);
        const uint32_t mode = (c.stream ? uint32_t(kAudioKitCreateStream) : 0u) | (c.threeD ? uint32_t(kAudioKit3D | kAudioKit3DCustomRolloff) : 0u);
        const AudioKitChannel channel = f.Play(f.MakeSound(ramp, 48000, mode), true);
        ASSERT_EQ(f.system->ChannelSetChannelGroup(channel, own), kAudioKitOk);
        ASSERT_EQ(f.system->ChannelSetVolume(channel, 0.8F), kAudioKitOk);
        if (c.reverb)
        {
            AudioKitReverbChannelProperties send;
            send.room = 0;
            ASSERT_EQ(f.system->ChannelSetReverbProperties(channel, &send), kAudioKitOk);
        }
        ASSERT_EQ(f.system->ChannelSetPaused(channel, false), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
        std::vector<float> wave(1024, 7.0F);
        ASSERT_EQ(f.system->ChannelGetWaveData(channel, wave.data(), 1024, 0), kAudioKitOk);
        const std::vector<float> mixed = f.Finish();
        ASSERT_EQ(mixed.size(), size_t(2 * kBlock * 2));
        for (int i = 0; i < 1024; ++i)
        {
            const size_t frame = size_t(2 * kBlock - 1024 + i);
            ASSERT_FLOAT_EQ(wave[size_t(i)], c.signal * ramp[frame]) << "frame " << i;
            // The reverb's wet signal and the 3D panning join the output; the others carry the group's 0.5.
            if (!c.reverb && !c.threeD)
                ASSERT_NEAR(mixed[frame * 2], 0.5F * wave[size_t(i)], 1e-6) << "frame " << i;
        }
    }
}

// A recording device the system does not list is refused with the recording error, not as a bad argument:
// the caller tells the author the recording device is missing.
TEST(AudioKitMixer, ARecordingDeviceThatIsNotListedFailsWithTheRecordingError)
{
    MixerFixture f;
    int count = -1;
    ASSERT_EQ(f.system->GetRecordNumDrivers(&count), kAudioKitOk);
    const AudioKitSound sound = f.MakeSound(std::vector<float>(4800, 0.0F), 48000);
    for (int id : {-1, count, count + 5})
    {
        SCOPED_TRACE(id);
        uint32_t caps = 0;
        EXPECT_EQ(f.system->GetRecordDriverCaps(id, &caps, nullptr, nullptr), kAudioKitErrRecord);
        EXPECT_EQ(f.system->RecordStart(id, sound, false), kAudioKitErrRecord);
        bool recording = true;
        f.system->IsRecording(id, &recording);
        EXPECT_FALSE(recording);
    }
}

TEST(AudioKitMixer, TheMasterGroupReadsTheWholeOutput)
{
    MixerFixture f;
    AudioKitChannelGroup master;
    ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
    std::vector<float> wave(1024, 7.0F);
    AudioKitSound sound = f.MakeSound(Ramp(4096, 0.5F), 48000);
    AudioKitChannel channel = f.Play(sound);
    ASSERT_EQ(f.system->ChannelSetPan(channel, 1.0F), kAudioKitOk);
    // Before the first mixed frame the history reads as silence.
    ASSERT_EQ(f.system->ChannelGroupGetWaveData(master, wave.data(), 1024, 1), kAudioKitOk);
    EXPECT_EQ(wave[1023], 0.0F);
    ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
    // The channel's first read already holds the frames it played (its own signal, before the pan).
    std::vector<float> own(1024, 7.0F);
    ASSERT_EQ(f.system->ChannelGetWaveData(channel, own.data(), 1024, 0), kAudioKitOk);
    const std::vector<float> ramp = Ramp(4096, 0.5F);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(own[size_t(i)], ramp[size_t(kBlock + i)]) << i;
    ASSERT_EQ(f.system->ChannelGroupGetWaveData(master, wave.data(), 1024, 1), kAudioKitOk);
    std::vector<float> spectrum(64);
    EXPECT_EQ(f.system->ChannelGroupGetSpectrum(master, spectrum.data(), 64, 0, kAudioKitWindowHanning), kAudioKitOk);
    // Other groups, bad sizes and channels are refused.
    AudioKitChannelGroup other;
    ASSERT_EQ(f.system->CreateChannelGroup("other", &other), kAudioKitOk);
    EXPECT_EQ(f.system->ChannelGroupGetWaveData(other, wave.data(), 16, 0), kAudioKitErrUnsupported);
    EXPECT_EQ(f.system->ChannelGroupGetWaveData(master, wave.data(), 16, 2), kAudioKitErrInvalidParam);
    EXPECT_EQ(f.system->ChannelGroupGetSpectrum(master, spectrum.data(), 63, 0, kAudioKitWindowRect), kAudioKitErrInvalidParam);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(2 * kBlock * 2));
    // The right channel of the second block, as written to the file.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(wave[size_t(i)], mixed[size_t((kBlock + i) * 2 + 1)]) << i;
}

TEST(AudioKitMixer, AUnitAddedBetweenBlocksRunsFromTheNextBlock)
{
    // The master group without a unit, with one, without it again and with it once more: each block
    // of silence is offset by 0.125 exactly while the unit is on the group.
    MixerFixture f;
    AudioKitDSPDescription description;
    description.read = &AddOneEighth;
    AudioKitDSP unit;
    ASSERT_EQ(f.system->CreateDSP(&description, &unit), kAudioKitOk);
    AudioKitChannelGroup master;
    ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
    const bool onGroup[] = {false, true, false, true};
    for (bool on : onGroup)
    {
        if (on)
            ASSERT_EQ(f.system->ChannelGroupAddDSP(master, unit), kAudioKitOk);
        ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
        if (on)
            ASSERT_EQ(f.system->DSPRemove(unit), kAudioKitOk);
    }
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), std::size(onGroup) * kBlock * 2);
    for (size_t b = 0; b < std::size(onGroup); ++b)
    {
        EXPECT_EQ(mixed[b * kBlock * 2], onGroup[b] ? 0.125F : 0.0F) << "block " << b;
        EXPECT_EQ(mixed[(b + 1) * kBlock * 2 - 1], onGroup[b] ? 0.125F : 0.0F) << "block " << b;
    }
}

TEST(AudioKitMixer, APlayedUnitIsAChannelUntilItIsReleased)
{
    MixerFixture f;
    AudioKitDSPDescription description;
    description.read = &AddOneEighth;
    AudioKitDSP unit;
    ASSERT_EQ(f.system->CreateDSP(&description, &unit), kAudioKitOk);
    AudioKitChannelGroup master;
    ASSERT_EQ(f.system->GetMasterChannelGroup(&master), kAudioKitOk);
    ASSERT_EQ(f.system->ChannelGroupAddDSP(master, unit), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(f.system->PlayDSP(unit, false, &channel), kAudioKitOk);
    // Taken off the group it was on.
    int count = -1;
    ASSERT_EQ(f.system->ChannelGroupGetNumDSPs(master, &count), kAudioKitOk);
    EXPECT_EQ(count, 0);
    AudioKitSound sound{7};
    ASSERT_EQ(f.system->ChannelGetCurrentSound(channel, &sound), kAudioKitOk);
    EXPECT_FALSE(sound);
    ASSERT_EQ(f.system->MixOutputBlocks(2), kAudioKitOk);
    ASSERT_EQ(f.system->DSPRelease(unit), kAudioKitOk);
    ASSERT_EQ(f.system->MixOutputBlocks(1), kAudioKitOk);
    bool playing = true;
    EXPECT_EQ(f.system->ChannelIsPlaying(channel, &playing), kAudioKitErrInvalidHandle);
    AudioKitDSP builtIn;
    ASSERT_EQ(f.system->CreateDSPByType(kAudioKitDSPEcho, &builtIn), kAudioKitOk);
    EXPECT_EQ(f.system->PlayDSP(builtIn, false, &channel), kAudioKitErrUnsupported);
    const std::vector<float> mixed = f.Finish();
    ASSERT_EQ(mixed.size(), size_t(3 * kBlock * 2));
    EXPECT_EQ(mixed[0], 0.125F);
    EXPECT_EQ(mixed[size_t(2 * kBlock * 2 - 1)], 0.125F);
    EXPECT_EQ(mixed.back(), 0.0F);
}
