// The SFX reverb unit on a 1024-frame stereo block at 48 kHz (one playing stereo voice in a group that
// carries the unit, mixed by the kit on the calling thread into /dev/null), against the same block
// without the unit. "x realtime" is seconds of sound mixed per second of CPU: one block is 21.3 ms of
// sound, so 1 is the most a real-time output could afford.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kEffectBlockFrames = 1024;
const int kEffectRate = 48000;

void KitBlock(benchmark::State& state, bool withReverb)
{
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    system->SetOutput(kAudioKitOutputWavWriter);
    system->SetWavOutputPath("/dev/null");
    system->SetDSPBufferSize(kEffectBlockFrames, 4);
    if (system->Init(8, kAudioKitInitNormal) != kAudioKitOk)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    std::vector<float> samples(size_t(kEffectRate) * 2);
    for (int i = 0; i < kEffectRate; ++i)
    {
        samples[size_t(i) * 2] = 0.3F * std::sin(0.01F * float(i));
        samples[size_t(i) * 2 + 1] = 0.3F * std::cos(0.013F * float(i));
    }
    AudioKitCreateInfo info;
    info.length = uint32_t(samples.size() * sizeof(float));
    info.numChannels = 2;
    info.defaultFrequency = kEffectRate;
    info.format = kAudioKitFormatPcmFloat;
    AudioKitSound sound;
    AudioKitChannel channel;
    AudioKitChannelGroup master, group;
    AudioKitDSP reverb;
    if (system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | kAudioKitLoopNormal, &info, &sound) != kAudioKitOk ||
        system->GetMasterChannelGroup(&master) != kAudioKitOk || system->CreateChannelGroup("room", &group) != kAudioKitOk ||
        system->ChannelGroupAddGroup(master, group) != kAudioKitOk || system->PlaySound(sound, true, &channel) != kAudioKitOk ||
        system->ChannelSetChannelGroup(channel, group) != kAudioKitOk)
    {
        state.SkipWithError("the voice could not be made");
        return;
    }
    if (withReverb)
    {
        // A concert hall: long decay, early reflections and full diffusion.
        const float parameters[14] = {0, -1000, -500, 3.92F, 0.7F, -1230, 0.02F, -2, 0.029F, 100, 100, 5000, 0, 250};
        if (system->CreateDSPByType(kAudioKitDSPSfxReverb, &reverb) != kAudioKitOk || system->ChannelGroupAddDSP(group, reverb) != kAudioKitOk)
        {
            state.SkipWithError("the reverb could not be made");
            return;
        }
        for (int i = 0; i < 14; ++i)
            system->DSPSetParameter(reverb, i, parameters[i]);
    }
    system->ChannelSetPaused(channel, false);
    for (auto _ : state)
        system->MixOutputBlocks(1);
    state.counters["x realtime"] = benchmark::Counter(double(state.iterations()) * kEffectBlockFrames / kEffectRate, benchmark::Counter::kIsRate);
    system->Close();
}

void BM_KitBlockThroughSfxReverb(benchmark::State& state) { KitBlock(state, true); }
BENCHMARK(BM_KitBlockThroughSfxReverb)->Unit(benchmark::kMicrosecond);

void BM_KitBlockWithoutEffect(benchmark::State& state) { KitBlock(state, false); }
BENCHMARK(BM_KitBlockWithoutEffect)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN();
