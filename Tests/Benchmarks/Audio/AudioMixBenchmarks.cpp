// One 1024-frame float block of 100 playing 3D voices (each its own one-second 44.1 kHz stereo sound,
// looping, resampled to the 48 kHz output, with the distance rolloff, a Doppler shift and constant-power
// panning around a listener), mixed by the kit on the calling thread through its WAV writer (into
// /dev/null); against a plain loop that reads the same count of samples from the same buffers and
// accumulates them into the block, the memory-bandwidth bound of any mix. Both report voices mixed per
// millisecond of CPU time (the "voices/ms" counter).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kVoices = 100;
const int kSoundRate = 44100;
const int kBlockFrames = 1024;

std::vector<float> StereoSound(int voice)
{
    std::vector<float> samples(size_t(kSoundRate) * 2);
    for (int i = 0; i < kSoundRate; ++i)
    {
        samples[size_t(i) * 2] = 0.3F * std::sin(0.01F * float(i * (voice + 1)));
        samples[size_t(i) * 2 + 1] = 0.3F * std::cos(0.013F * float(i * (voice + 2)));
    }
    return samples;
}

void BM_KitMixOf3DVoices(benchmark::State& state)
{
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    system->SetOutput(kAudioKitOutputWavWriter);
    system->SetWavOutputPath("/dev/null");
    system->SetDSPBufferSize(kBlockFrames, 4);
    if (system->Init(kVoices + 8, kAudioKitInitNormal) != kAudioKitOk)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    const AudioKitVector origin, forward{0.0F, 0.0F, 1.0F}, up{0.0F, 1.0F, 0.0F}, listenerVelocity{0.0F, 0.0F, 2.0F};
    system->Set3DListenerAttributes(0, &origin, &listenerVelocity, &forward, &up);
    for (int v = 0; v < kVoices; ++v)
    {
        const std::vector<float> samples = StereoSound(v);
        AudioKitCreateInfo info;
        info.length = uint32_t(samples.size() * sizeof(float));
        info.numChannels = 2;
        info.defaultFrequency = kSoundRate;
        info.format = kAudioKitFormatPcmFloat;
        AudioKitSound sound;
        AudioKitChannel channel;
        if (system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | kAudioKitLoopNormal | kAudioKit3D,
                                &info, &sound) != kAudioKitOk ||
            system->PlaySound(sound, true, &channel) != kAudioKitOk)
        {
            state.SkipWithError("a voice could not be made");
            return;
        }
        const float angle = 0.0628F * float(v);
        const AudioKitVector position{10.0F * std::sin(angle), 0.0F, 10.0F * std::cos(angle)};
        const AudioKitVector velocity{-std::sin(angle) * 5.0F, 0.0F, -std::cos(angle) * 5.0F};
        system->ChannelSet3DAttributes(channel, &position, &velocity);
        system->ChannelSet3DMinMaxDistance(channel, 1.0F, 500.0F);
        system->ChannelSet3DSpread(channel, 60.0F);
        system->ChannelSetPosition(channel, unsigned(v * 397), kAudioKitTimeUnitPcm);
        system->ChannelSetPaused(channel, false);
    }
    for (auto _ : state)
        system->MixOutputBlocks(1);
    state.counters["voices/ms"] = benchmark::Counter(double(state.iterations()) * kVoices / 1000.0, benchmark::Counter::kIsRate);
    system->Close();
}
BENCHMARK(BM_KitMixOf3DVoices);

void BM_PlainLoopReadingTheSameSamples(benchmark::State& state)
{
    std::vector<std::vector<float>> sounds;
    for (int v = 0; v < kVoices; ++v)
        sounds.push_back(StereoSound(v));
    std::vector<float> block(size_t(kBlockFrames) * 2);
    // The source frames one output block takes at 44.1 kHz into 48 kHz.
    const int frames = kBlockFrames * kSoundRate / 48000;
    std::vector<int> positions(size_t(kVoices), 0);
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0F);
        for (int v = 0; v < kVoices; ++v)
        {
            const float* in = sounds[size_t(v)].data();
            int p = positions[size_t(v)];
            for (int f = 0; f < frames; ++f)
            {
                block[size_t(f) * 2] += in[size_t(p) * 2];
                block[size_t(f) * 2 + 1] += in[size_t(p) * 2 + 1];
                if (++p == kSoundRate)
                    p = 0;
            }
            positions[size_t(v)] = p;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.counters["voices/ms"] = benchmark::Counter(double(state.iterations()) * kVoices / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopReadingTheSameSamples);
} // namespace

NERIN_BENCHMARK_MAIN();
