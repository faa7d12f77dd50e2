// The kit's mix of playing voices, one 1024-frame float block at 48 kHz per iteration, mixed on the
// calling thread through its WAV writer (into /dev/null), against plain loops over the same samples:
// - 3D voices: each its own one-second looping sound at 44.1 kHz (stereo, or mono as game clips mostly
//   are), resampled to the output rate, with the distance rolloff, a Doppler shift and constant-power
//   panning around a moving listener;
// - 2D voices at the output rate: stereo 48 kHz sounds, each with its own volume and pan;
// - the floor: a plain loop that scales 32 stereo 48 kHz voices by a gain per voice and speaker and adds
//   them into the block, the arithmetic any mix of them has to do.
// "ms/s" is milliseconds of CPU per second of sound (one block is 21.3 ms of sound); "voices/ms" is voices
// mixed per millisecond of CPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kOutputRate = 48000;
const int kBlockFrames = 1024;

std::vector<float> Sound(int voice, int rate, int channels)
{
    std::vector<float> samples(size_t(rate) * size_t(channels));
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] =
                c == 0 ? 0.3F * std::sin(0.01F * float(i * (voice + 1))) : 0.3F * std::cos(0.013F * float(i * (voice + 2)));
    return samples;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Call with the thread's CPU seconds taken before the timed loop.
void ReportCounters(benchmark::State& state, int voices, double cpuAtStart)
{
    const double cpu = ThreadCpuSeconds() - cpuAtStart;
    const double soundSeconds = double(state.iterations()) * kBlockFrames / kOutputRate;
    state.counters["voices/ms"] = benchmark::Counter(double(state.iterations()) * voices / 1000.0, benchmark::Counter::kIsRate);
    state.counters["ms/s"] = soundSeconds > 0.0 ? 1000.0 * cpu / soundSeconds : 0.0;
}

struct VoiceShape
{
    int rate;
    int channels;
    bool threeD;
};

void KitMix(benchmark::State& state, const VoiceShape& shape)
{
    const int voices = int(state.range(0));
    std::unique_ptr<AudioKitSystem> system(CreateAudioKitSystem());
    system->SetOutput(kAudioKitOutputWavWriter);
    system->SetWavOutputPath("/dev/null");
    system->SetDSPBufferSize(kBlockFrames, 4);
    if (system->Init(voices + 8, kAudioKitInitNormal) != kAudioKitOk)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    const AudioKitVector origin, forward{0.0F, 0.0F, 1.0F}, up{0.0F, 1.0F, 0.0F}, listenerVelocity{0.0F, 0.0F, 2.0F};
    system->Set3DListenerAttributes(0, &origin, &listenerVelocity, &forward, &up);
    for (int v = 0; v < voices; ++v)
    {
        const std::vector<float> samples = Sound(v, shape.rate, shape.channels);
        AudioKitCreateInfo info;
        info.length = uint32_t(samples.size() * sizeof(float));
        info.numChannels = shape.channels;
        info.defaultFrequency = shape.rate;
        info.format = kAudioKitFormatPcmFloat;
        AudioKitSound sound;
        AudioKitChannel channel;
        const uint32_t space = shape.threeD ? kAudioKit3D : kAudioKit2D;
        if (system->CreateSound(samples.data(), kAudioKitOpenMemory | kAudioKitOpenRaw | kAudioKitCreateSample | kAudioKitLoopNormal | space, &info,
                                &sound) != kAudioKitOk ||
            system->PlaySound(sound, true, &channel) != kAudioKitOk)
        {
            state.SkipWithError("a voice could not be made");
            return;
        }
        if (shape.threeD)
        {
            const float angle = 0.0628F * float(v);
            const AudioKitVector position{10.0F * std::sin(angle), 0.0F, 10.0F * std::cos(angle)};
            const AudioKitVector velocity{-std::sin(angle) * 5.0F, 0.0F, -std::cos(angle) * 5.0F};
            system->ChannelSet3DAttributes(channel, &position, &velocity);
            system->ChannelSet3DMinMaxDistance(channel, 1.0F, 500.0F);
            system->ChannelSet3DSpread(channel, 60.0F);
        }
        else
        {
            system->ChannelSetVolume(channel, 0.5F + 0.01F * float(v));
            system->ChannelSetPan(channel, -0.8F + 0.05F * float(v % 32));
        }
        system->ChannelSetPosition(channel, unsigned(v * 397), kAudioKitTimeUnitPcm);
        system->ChannelSetPaused(channel, false);
    }
    const double cpuAtStart = ThreadCpuSeconds();
    for (auto _ : state)
        system->MixOutputBlocks(1);
    ReportCounters(state, voices, cpuAtStart);
    system->Close();
}

void BM_KitMixOf3DVoices(benchmark::State& state) { KitMix(state, VoiceShape{44100, 2, true}); }
BENCHMARK(BM_KitMixOf3DVoices)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf3DMonoVoices(benchmark::State& state) { KitMix(state, VoiceShape{44100, 1, true}); }
BENCHMARK(BM_KitMixOf3DMonoVoices)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf2DVoicesAtTheOutputRate(benchmark::State& state) { KitMix(state, VoiceShape{kOutputRate, 2, false}); }
BENCHMARK(BM_KitMixOf2DVoicesAtTheOutputRate)->Arg(32)->Unit(benchmark::kMicrosecond);

// The floor: gains per voice and speaker applied to stereo frames at the output rate, summed.
void BM_PlainMixOfStereoVoicesAtTheOutputRate(benchmark::State& state)
{
    const int voices = int(state.range(0));
    std::vector<std::vector<float>> sounds;
    for (int v = 0; v < voices; ++v)
        sounds.push_back(Sound(v, kOutputRate, 2));
    std::vector<float> block(size_t(kBlockFrames) * 2);
    std::vector<int> positions(size_t(voices), 0);
    const double cpuAtStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0F);
        for (int v = 0; v < voices; ++v)
        {
            const float left = 0.5F + 0.001F * float(v), right = 0.5F - 0.001F * float(v);
            const int p = positions[size_t(v)];
            const int run = std::min(kBlockFrames, kOutputRate - p);
            const float* in = sounds[size_t(v)].data() + size_t(p) * 2;
            for (int f = 0; f < run; ++f)
            {
                block[size_t(f) * 2] += left * in[size_t(f) * 2];
                block[size_t(f) * 2 + 1] += right * in[size_t(f) * 2 + 1];
            }
            const float* start = sounds[size_t(v)].data();
            for (int f = run; f < kBlockFrames; ++f)
            {
                block[size_t(f) * 2] += left * start[size_t(f - run) * 2];
                block[size_t(f) * 2 + 1] += right * start[size_t(f - run) * 2 + 1];
            }
            positions[size_t(v)] = (p + kBlockFrames) % kOutputRate;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    ReportCounters(state, voices, cpuAtStart);
}
BENCHMARK(BM_PlainMixOfStereoVoicesAtTheOutputRate)->Arg(32)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN();
