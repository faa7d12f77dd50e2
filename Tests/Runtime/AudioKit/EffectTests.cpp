#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    const int kFxBlock = 1024;
    const int kFxRate = 48000;
    const std::string kFxScript = std::string(NERIN_AUDIO_KIT_TEST_SCRIPTS) + "/effect_reference.py";

    struct FxParam
    {
        int index;
        float value;
    };

    // Mixes `samples` (mono, at the output rate, 2D, centred) for `blocks` blocks through a group that
    // carries one unit of `type` (none for 0) with `params`, into `file` of the run's folder; returns the
    // stereo frames.
    std::vector<float> FxRender(PythonScriptRun& run, const std::string& file, const std::vector<float>& samples, int blocks, int type,
                              const std::vector<FxParam>& params, bool bypass = false)
    {
        std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
        EXPECT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
        EXPECT_EQ(system->SetWavOutputPath(run.Path(file).c_str()), kAudioKitOk);
        EXPECT_EQ(system->Init(16, kAudioKitInitNormal), kAudioKitOk);
        AudioKitCreateInfo info;
        info.length = uint32_t(samples.size() * sizeof(float));
        info.numChannels = 1;
        info.defaultFrequency = kFxRate;
        info.format = kAudioKitFormatPcmFloat;
        AudioKitSound sound;
        EXPECT_EQ(system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | kAudioKit2D, &info, &sound),
                  kAudioKitOk);
        AudioKitChannelGroup master, group;
        EXPECT_EQ(system->GetMasterChannelGroup(&master), kAudioKitOk);
        EXPECT_EQ(system->CreateChannelGroup("effect", &group), kAudioKitOk);
        EXPECT_EQ(system->ChannelGroupAddGroup(master, group), kAudioKitOk);
        if (type != 0)
        {
            AudioKitDSP dsp;
            EXPECT_EQ(system->CreateDSPByType(type, &dsp), kAudioKitOk);
            for (const FxParam& p : params)
                EXPECT_EQ(system->DSPSetParameter(dsp, p.index, p.value), kAudioKitOk);
            EXPECT_EQ(system->DSPSetBypass(dsp, bypass), kAudioKitOk);
            EXPECT_EQ(system->ChannelGroupAddDSP(group, dsp), kAudioKitOk);
        }
        AudioKitChannel channel;
        EXPECT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOk);
        EXPECT_EQ(system->ChannelSetChannelGroup(channel, group), kAudioKitOk);
        EXPECT_EQ(system->ChannelSetPaused(channel, false), kAudioKitOk);
        EXPECT_EQ(system->MixOutputBlocks(blocks), kAudioKitOk);
        system->Close();
        const std::vector<uint8_t> bytes = run.ReadBytes(file);
        std::vector<float> out(bytes.size() > 44 ? (bytes.size() - 44) / 4 : 0);
        if (!out.empty())
            std::memcpy(out.data(), bytes.data() + 44, out.size() * 4);
        return out;
    }

    std::vector<float> FxNoise(int n, float scale)
    {
        std::vector<float> s(static_cast<size_t>(n));
        uint32_t state = 12345;
        for (int i = 0; i < n; ++i)
        {
            state = state * 1664525U + 1013904223U;
            s[size_t(i)] = scale * (float(state >> 8) / float(1 << 24) * 2.0F - 1.0F);
        }
        return s;
    }

    std::vector<float> FxImpulse(int n)
    {
        std::vector<float> s(static_cast<size_t>(n), 0.0F);
        s[0] = 1.0F;
        return s;
    }

    void FxWriteFloats(const std::string& path, const std::vector<float>& v)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 4));
    }

    std::string FxWords(std::initializer_list<double> values)
    {
        std::string out;
        for (double v : values)
            out += std::to_string(v) + " ";
        return out;
    }
}

TEST(AudioKitEffects, LowAndHighPassMatchScipysCookbookBiquadSoxAndFreqz)
{
    struct Case
    {
        int type;
        float cutoff, q;
    };
    const Case kCases[] = {
        {kAudioKitDSPLowPass, 1000.0F, 1.0F},
        {kAudioKitDSPLowPass, 5000.0F, 4.5F},
        {kAudioKitDSPHighPass, 300.0F, 1.0F},
        {kAudioKitDSPHighPass, 8000.0F, 10.0F},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.cutoff << " Hz Q " << c.q);
        PythonScriptRun run;
        const std::vector<float> noise = FxNoise(6 * kFxBlock, 0.3F);
        const std::vector<FxParam> params = {{0, c.cutoff}, {1, c.q}};
        FxWriteFloats(run.Path("dry.f32"), FxRender(run, "dry.wav", noise, 6, 0, {}));
        FxWriteFloats(run.Path("wet.f32"), FxRender(run, "wet.wav", noise, 6, c.type, params));
        FxWriteFloats(run.Path("impulse.f32"), FxRender(run, "impulse.wav", FxImpulse(8 * kFxBlock), 8, c.type, params));
        EXPECT_TRUE(run.Run(kFxScript, std::string("biquad ") + (c.type == kAudioKitDSPLowPass ? "lowpass " : "highpass ") +
                                         FxWords({c.cutoff, c.q}) + std::to_string(kFxRate) + " " + run.Argument("dry.f32") + " " +
                                         run.Argument("wet.f32") + " " + run.Argument("impulse.f32")));
    }
}

TEST(AudioKitEffects, EchoDistortionAndChorusMatchTheirModels)
{
    const std::vector<float> noise = FxNoise(8 * kFxBlock, 0.5F);
    struct Case
    {
        const char* name;
        int type;
        std::vector<FxParam> params;
        std::string arguments; // the model's parameters
    };
    const Case kCases[] = {
        {"echo", kAudioKitDSPEcho, {{0, 20.0F}, {1, 0.6F}, {3, 0.8F}, {4, 0.5F}}, FxWords({20, 0.6, 0.8, 0.5}) + std::to_string(kFxRate)},
        {"echo", kAudioKitDSPEcho, {{0, 50.0F}, {1, 1.0F}, {3, 1.0F}, {4, 1.0F}}, FxWords({50, 1.0, 1.0, 1.0}) + std::to_string(kFxRate)},
        {"distortion", kAudioKitDSPDistortion, {{0, 0.7F}}, FxWords({0.7}) + std::to_string(kFxRate)},
        {"distortion", kAudioKitDSPDistortion, {{0, 0.0F}}, FxWords({0.0}) + std::to_string(kFxRate)},
        {"chorus", kAudioKitDSPChorus, {{0, 0.4F}, {1, 0.3F}, {2, 0.2F}, {3, 0.1F}, {4, 12.5F}, {5, 3.0F}, {6, 0.5F}},
         FxWords({0.4, 0.3, 0.2, 0.1, 12.5, 3.0, 0.5}) + std::to_string(kFxRate)},
        // Depth 0 is a pure delay of the three taps' summed mix.
        {"chorus", kAudioKitDSPChorus, {{0, 0.0F}, {1, 0.5F}, {2, 0.25F}, {3, 0.25F}, {4, 10.0F}, {5, 5.0F}, {6, 0.0F}},
         FxWords({0.0, 0.5, 0.25, 0.25, 10.0, 5.0, 0.0}) + std::to_string(kFxRate)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name + (" " + c.arguments));
        PythonScriptRun run;
        FxWriteFloats(run.Path("dry.f32"), FxRender(run, "dry.wav", noise, 8, 0, {}));
        FxWriteFloats(run.Path("wet.f32"), FxRender(run, "wet.wav", noise, 8, c.type, c.params));
        EXPECT_TRUE(run.Run(kFxScript, std::string(c.name) + " " + c.arguments + " " + run.Argument("dry.f32") + " " + run.Argument("wet.f32")));
    }
}

TEST(AudioKitEffects, EchoTapsSitAtMultiplesOfTheDelayWithPowersOfTheDecay)
{
    PythonScriptRun run;
    const std::vector<float> out = FxRender(run, "echo.wav", FxImpulse(4 * kFxBlock), 4, kAudioKitDSPEcho, {{0, 10.0F}, {1, 0.5F}});
    ASSERT_GE(out.size(), size_t(2 * 2000));
    const int delay = kFxRate / 100;
    for (int i = 0; i < 2000; ++i)
    {
        const float expected = i % delay == 0 ? std::pow(0.5F, float(i / delay)) : 0.0F;
        ASSERT_NEAR(out[size_t(2 * i)], expected, 1e-6F) << "frame " << i;
    }
}

TEST(AudioKitEffects, ParametersAreClampedIntoTheirRangesAndABypassedUnitPassesTheSoundUnchanged)
{
    struct Case
    {
        int type, index;
        float value, expected;
    };
    const Case kCases[] = {
        {kAudioKitDSPEcho, 0, 3.0F, 10.0F},       {kAudioKitDSPEcho, 0, 9000.0F, 5000.0F}, {kAudioKitDSPChorus, 4, 0.0F, 0.1F},
        {kAudioKitDSPChorus, 5, 25.0F, 20.0F},    {kAudioKitDSPLowPass, 0, 30000.0F, 22000.0F}, {kAudioKitDSPHighPass, 1, 0.5F, 1.0F},
        {kAudioKitDSPSfxReverb, 3, 40.0F, 20.0F}, {kAudioKitDSPDistortion, 0, -1.0F, 0.0F},
    };
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputNoSound), kAudioKitOk);
    ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    for (const Case& c : kCases)
    {
        AudioKitDSP dsp;
        ASSERT_EQ(system->CreateDSPByType(c.type, &dsp), kAudioKitOk);
        ASSERT_EQ(system->DSPSetParameter(dsp, c.index, c.value), kAudioKitOk);
        float value = 0.0F;
        ASSERT_EQ(system->DSPGetParameter(dsp, c.index, &value), kAudioKitOk);
        EXPECT_FLOAT_EQ(value, c.expected) << "type " << c.type << " parameter " << c.index;
        EXPECT_EQ(system->DSPSetParameter(dsp, 99, 1.0F), kAudioKitErrInvalidParam);
        ASSERT_EQ(system->DSPRelease(dsp), kAudioKitOk);
        EXPECT_EQ(system->DSPSetParameter(dsp, c.index, c.value), kAudioKitErrInvalidHandle);
    }
    AudioKitDSP dsp;
    EXPECT_EQ(system->CreateDSPByType(kAudioKitDSPUnknown, &dsp), kAudioKitErrUnsupported);
    EXPECT_FALSE(dsp);
    system->Close();

    PythonScriptRun run;
    const std::vector<float> noise = FxNoise(3 * kFxBlock, 0.5F);
    const std::vector<float> plain = FxRender(run, "plain.wav", noise, 3, 0, {});
    for (int type : {kAudioKitDSPLowPass, kAudioKitDSPEcho, kAudioKitDSPSfxReverb})
        EXPECT_EQ(FxRender(run, "bypassed.wav", noise, 3, type, {{0, 500.0F}}, true), plain) << "type " << type;
}

namespace
{
    struct FxScriptUnit
    {
        unsigned length = 0;
        int inChannels = 0, outChannels = 0, calls = 0;
    };
    int HalveFirstFrame(AudioKitDSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels)
    {
        void* user = nullptr;
        state->system->DSPGetUserData(state->dsp, &user);
        FxScriptUnit* unit = static_cast<FxScriptUnit*>(user);
        unit->length = length;
        unit->inChannels = inChannels;
        unit->outChannels = outChannels;
        ++unit->calls;
        for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
            out[i] = -in[i];
        return kAudioKitOk;
    }
}

TEST(AudioKitEffects, AReadCallbackUnitGetsTheGroupsInterleavedBlockAndItsOutputIsHeard)
{
    PythonScriptRun run;
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
    ASSERT_EQ(system->SetWavOutputPath(run.Path("mix.wav").c_str()), kAudioKitOk);
    ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    FxScriptUnit unit;
    AudioKitDSPDescription description;
    description.read = &HalveFirstFrame;
    description.userData = &unit;
    AudioKitDSP dsp;
    ASSERT_EQ(system->CreateDSP(&description, &dsp), kAudioKitOk);
    AudioKitChannelGroup master;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupAddDSP(master, dsp), kAudioKitOk);
    const std::vector<float> noise = FxNoise(2 * kFxBlock, 0.5F);
    AudioKitCreateInfo info;
    info.length = uint32_t(noise.size() * 4);
    info.numChannels = 1;
    info.defaultFrequency = kFxRate;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(noise.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, false, &channel), kAudioKitOk);
    ASSERT_EQ(system->MixOutputBlocks(2), kAudioKitOk);
    EXPECT_EQ(unit.calls, 2);
    EXPECT_EQ(unit.length, unsigned(kFxBlock));
    EXPECT_EQ(unit.inChannels, 2);
    EXPECT_EQ(unit.outChannels, 2);
    system->Close();
    EXPECT_EQ(system->DSPSetBypass(dsp, true), kAudioKitErrInvalidHandle) << "closing the kit releases its units";
    const std::vector<uint8_t> bytes = run.ReadBytes("mix.wav");
    ASSERT_EQ(bytes.size(), 44 + size_t(2 * kFxBlock) * 2 * 4);
    std::vector<float> out((bytes.size() - 44) / 4);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 4);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        ASSERT_FLOAT_EQ(out[2 * i], -noise[i]) << "frame " << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], -noise[i]) << "frame " << i;
    }
}

TEST(AudioKitEffects, SfxReverbDecaysInItsDecayTimeBySchroederIntegration)
{
    for (float decay : {2.0F, 0.5F})
    {
        PythonScriptRun run;
        const int blocks = int(2.5F * decay * kFxRate / kFxBlock) + 1;
        const std::vector<FxParam> params = {{0, -10000.0F}, {1, 0.0F}, {2, 0.0F}, {3, decay}, {4, 1.0F}, {5, -10000.0F}, {7, 0.0F}, {8, 0.01F}};
        FxWriteFloats(run.Path("impulse.f32"), FxRender(run, "reverb.wav", FxImpulse(blocks * kFxBlock), blocks, kAudioKitDSPSfxReverb, params));
        EXPECT_TRUE(run.Run(kFxScript, "decay " + std::to_string(kFxRate) + " " + run.Argument("impulse.f32") + " " + std::to_string(decay)))
            << run.OutputText();
    }
}

TEST(AudioKitEffects, AThreeDReverbIsHeardInsideItsRadiiOnlyAndNotByChannelsThatSendNothing)
{
    // Listener at the origin; the room's wet energy at three distances and with the send off.
    struct Case
    {
        float distance;
        int room; // the channel's send
        bool heard;
    };
    const Case kCases[] = {{2.0F, 0, true}, {8.0F, 0, true}, {20.0F, 0, false}, {2.0F, -10000, false}};
    double inside = 0.0;
    for (const Case& c : kCases)
    {
        PythonScriptRun run;
        std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
        ASSERT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
        ASSERT_EQ(system->SetWavOutputPath(run.Path("mix.wav").c_str()), kAudioKitOk);
        ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
        AudioKitReverb reverb;
        ASSERT_EQ(system->CreateReverb(&reverb), kAudioKitOk);
        AudioKitReverbProperties room;
        room.room = 0;
        room.reverb = 0;
        room.decayTime = 1.0F;
        room.reverbDelay = 0.0F;
        ASSERT_EQ(system->ReverbSetProperties(reverb, &room), kAudioKitOk);
        const AudioKitVector at{c.distance, 0.0F, 0.0F};
        ASSERT_EQ(system->ReverbSet3DAttributes(reverb, &at, 5.0F, 10.0F), kAudioKitOk);
        const std::vector<float> impulse = FxImpulse(64);
        AudioKitCreateInfo info;
        info.length = uint32_t(impulse.size() * 4);
        info.numChannels = 1;
        info.defaultFrequency = kFxRate;
        info.format = kAudioKitFormatPcmFloat;
        AudioKitSound sound;
        ASSERT_EQ(system->CreateSound(impulse.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample, &info, &sound), kAudioKitOk);
        AudioKitChannel channel;
        ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOk);
        AudioKitReverbChannelProperties send;
        send.room = c.room;
        ASSERT_EQ(system->ChannelSetReverbProperties(channel, &send), kAudioKitOk);
        ASSERT_EQ(system->ChannelSetPaused(channel, false), kAudioKitOk);
        ASSERT_EQ(system->MixOutputBlocks(20), kAudioKitOk);
        system->Close();
        const std::vector<uint8_t> bytes = run.ReadBytes("mix.wav");
        ASSERT_GT(bytes.size(), size_t(44 + 8 * 64));
        double energy = 0.0;
        for (size_t i = 44 + 8 * 64; i + 4 <= bytes.size(); i += 4)
        {
            float v;
            std::memcpy(&v, bytes.data() + i, 4);
            energy += double(v) * v;
        }
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " send " << c.room);
        if (!c.heard)
            EXPECT_EQ(energy, 0.0);
        else if (c.distance < 5.0F)
        {
            EXPECT_GT(energy, 1e-3);
            inside = energy;
        }
        else // weight 0.4 in amplitude
            EXPECT_NEAR(energy / inside, 0.16, 0.01);
    }
}

namespace
{
    struct FxOrder
    {
        std::vector<int> calls;
    };
    struct FxTag
    {
        FxOrder* order;
        int id;
        float gain;
    };
    int FxScale(AudioKitDSPState* state, float* in, float* out, unsigned length, int inChannels, int)
    {
        void* user = nullptr;
        state->system->DSPGetUserData(state->dsp, &user);
        FxTag* tag = static_cast<FxTag*>(user);
        tag->order->calls.push_back(tag->id);
        for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
            out[i] = tag->gain * in[i];
        return kAudioKitOk;
    }
}

TEST(AudioKitEffects, NestedGroupsRunTheirUnitsInnermostFirstAndApplyEachVolumeOnce)
{
    // channel -> inner (unit 1, volume 0.5) -> middle (no unit, volume 2) -> outer (unit 2) -> master.
    PythonScriptRun run;
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    ASSERT_EQ(system->SetOutput(kAudioKitOutputWavWriter), kAudioKitOk);
    ASSERT_EQ(system->SetWavOutputPath(run.Path("mix.wav").c_str()), kAudioKitOk);
    ASSERT_EQ(system->Init(8, kAudioKitInitNormal), kAudioKitOk);
    AudioKitChannelGroup master, inner, middle, outer;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), kAudioKitOk);
    ASSERT_EQ(system->CreateChannelGroup("outer", &outer), kAudioKitOk);
    ASSERT_EQ(system->CreateChannelGroup("middle", &middle), kAudioKitOk);
    ASSERT_EQ(system->CreateChannelGroup("inner", &inner), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupAddGroup(master, outer), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupAddGroup(outer, middle), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupAddGroup(middle, inner), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupSetVolume(inner, 0.5F), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupSetVolume(middle, 2.0F), kAudioKitOk);
    FxOrder order;
    FxTag tags[2] = {{&order, 1, 3.0F}, {&order, 2, -1.0F}};
    AudioKitDSP units[2];
    for (int i = 0; i < 2; ++i)
    {
        AudioKitDSPDescription description;
        description.read = &FxScale;
        description.userData = &tags[i];
        ASSERT_EQ(system->CreateDSP(&description, &units[i]), kAudioKitOk);
    }
    // Added outer first: the order comes from the tree, not from the order of adding.
    ASSERT_EQ(system->ChannelGroupAddDSP(outer, units[1]), kAudioKitOk);
    ASSERT_EQ(system->ChannelGroupAddDSP(inner, units[0]), kAudioKitOk);
    const std::vector<float> noise = FxNoise(kFxBlock, 0.25F);
    AudioKitCreateInfo info;
    info.length = uint32_t(noise.size() * 4);
    info.numChannels = 1;
    info.defaultFrequency = kFxRate;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    ASSERT_EQ(system->CreateSound(noise.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample, &info, &sound), kAudioKitOk);
    AudioKitChannel channel;
    ASSERT_EQ(system->PlaySound(sound, true, &channel), kAudioKitOk);
    ASSERT_EQ(system->ChannelSetChannelGroup(channel, inner), kAudioKitOk);
    ASSERT_EQ(system->ChannelSetPaused(channel, false), kAudioKitOk);
    ASSERT_EQ(system->MixOutputBlocks(1), kAudioKitOk);
    EXPECT_EQ(order.calls, (std::vector<int>{1, 2}));
    system->Close();
    const std::vector<uint8_t> bytes = run.ReadBytes("mix.wav");
    ASSERT_EQ(bytes.size(), 44 + size_t(kFxBlock) * 2 * 4);
    for (int i = 0; i < kFxBlock; ++i)
    {
        float left;
        std::memcpy(&left, bytes.data() + 44 + size_t(i) * 8, 4);
        ASSERT_FLOAT_EQ(left, noise[size_t(i)] * 0.5F * 3.0F * 2.0F * -1.0F) << "frame " << i;
    }
}
