// The kit's mix of playing voices, one 1024-frame float block at 48 kHz per iteration, mixed on the
// calling thread through its WAV writer (into /dev/null), against plain loops over the same samples:
// - 3D voices: each its own one-second looping sound at 44.1 kHz (stereo, or mono as game clips mostly
//   are), resampled to the output rate, with the distance rolloff, a Doppler shift and constant-power
//   panning around a moving listener;
// - 2D voices at the output rate: stereo 48 kHz sounds, each with its own volume and pan;
// - the floor: a plain loop that scales 32 stereo 48 kHz voices by a gain per voice and speaker and adds
//   them into the block, the arithmetic any mix of them has to do.
// A player's audio thread mixes one block every 21 ms and finds little of it in the caches, while its main
// thread keeps calling the kit: the "FromColdCaches" variants evict the caches and TLBs before each block
// (outside the figure), and "BesideABusyMainThread" runs such a main thread on a second processor.
// "ms/s" is milliseconds of CPU per second of sound (one block is 21.3 ms of sound); "voices/ms" is voices
// mixed per millisecond of CPU.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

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

// What else the mix of a block meets.
enum class Beside
{
    Nothing,
    // Other work between two blocks, outside the figure, that leaves nothing of the mix in the caches:
    // a player's audio thread wakes once a block, after its processor ran other threads and programs
    // for 21 ms.
    ColdCaches,
    // A thread on another processor that, like a player's main thread in batch mode, updates every
    // voice's 3D settings (to the values they have) and asks whether it plays, over and over, each call
    // taking the kit's lock; before each block (outside the figure) it goes once more over all voices.
    BusyMainThread,
};

// More than the last-level cache and the TLBs cover (in small pages, as other programs' memory mostly
// is), written a line at a time.
class CacheEvictor
{
public:
    CacheEvictor()
    {
        void* p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_Bytes = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        if (m_Bytes != nullptr)
            madvise(m_Bytes, kBytes, MADV_NOHUGEPAGE);
    }
    ~CacheEvictor()
    {
        if (m_Bytes != nullptr)
            munmap(m_Bytes, kBytes);
    }
    CacheEvictor(const CacheEvictor&) = delete;
    CacheEvictor& operator=(const CacheEvictor&) = delete;
    bool Ready() const { return m_Bytes != nullptr; }
    void Evict()
    {
        for (size_t i = 0; i < kBytes; i += 64)
            m_Bytes[i] = char(m_Bytes[i] + 1);
        benchmark::ClobberMemory();
    }

private:
    static const size_t kBytes = size_t(32) << 20;
    char* m_Bytes = nullptr;
};

// The busy main thread, on the processors the process may use but the calling thread's first (which
// the calling thread is kept to while it runs, so that the two share no processor).
class BusyMainThread
{
public:
    BusyMainThread(AudioKitSystem& system, const std::vector<AudioKitChannel>& channels) : m_System(system), m_Channels(channels)
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        m_Pinned = sched_getaffinity(0, sizeof(all), &all) == 0 && CPU_COUNT(&all) > 1;
        cpu_set_t others = all, mixer;
        CPU_ZERO(&mixer);
        if (m_Pinned)
        {
            m_Before = all;
            int first = 0;
            while (!CPU_ISSET(first, &all))
                ++first;
            CPU_SET(first, &mixer);
            CPU_CLR(first, &others);
            pthread_setaffinity_np(pthread_self(), sizeof(mixer), &mixer);
        }
        m_Thread = std::thread([this, others] {
            if (m_Pinned)
                pthread_setaffinity_np(pthread_self(), sizeof(others), &others);
            Run();
        });
    }
    ~BusyMainThread() { Stop(); }
    BusyMainThread(const BusyMainThread&) = delete;
    BusyMainThread& operator=(const BusyMainThread&) = delete;

    // Returns once the thread went over every voice after the call.
    void WaitForARound() const
    {
        const uint64_t seen = m_Rounds.load();
        while (m_Rounds.load() < seen + 2)
            std::this_thread::yield();
    }
    // Stops the thread; the kit calls it made.
    uint64_t Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Pinned)
            pthread_setaffinity_np(pthread_self(), sizeof(m_Before), &m_Before);
        m_Pinned = false;
        return m_Calls;
    }

private:
    void Run()
    {
        std::vector<AudioKitVector> positions(m_Channels.size()), velocities(m_Channels.size());
        for (size_t i = 0; i < m_Channels.size(); ++i)
            m_System.ChannelGet3DAttributes(m_Channels[i], &positions[i], &velocities[i]);
        const AudioKitVector forward{0.0F, 0.0F, 1.0F};
        while (!m_Stop.load(std::memory_order_relaxed))
        {
            for (size_t i = 0; i < m_Channels.size(); ++i)
            {
                bool playing = false, paused = false;
                m_System.ChannelIsPlaying(m_Channels[i], &playing);
                m_System.ChannelGetPaused(m_Channels[i], &paused);
                m_System.ChannelSet3DConeOrientation(m_Channels[i], &forward);
                m_System.ChannelSet3DAttributes(m_Channels[i], &positions[i], &velocities[i]);
                m_System.ChannelSet3DPanLevel(m_Channels[i], 1.0F);
                m_System.ChannelSet3DSpread(m_Channels[i], 60.0F);
                m_Calls += 6;
            }
            ++m_Rounds;
        }
    }

    AudioKitSystem& m_System;
    const std::vector<AudioKitChannel>& m_Channels;
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_Rounds{0};
    uint64_t m_Calls = 0;
    bool m_Pinned = false;
    cpu_set_t m_Before{};
    std::thread m_Thread;
};

void KitMix(benchmark::State& state, const VoiceShape& shape, Beside beside = Beside::Nothing)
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
    std::vector<AudioKitChannel> channels;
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
        channels.push_back(channel);
    }
    if (beside == Beside::Nothing)
    {
        const double cpuAtStart = ThreadCpuSeconds();
        for (auto _ : state)
            system->MixOutputBlocks(1);
        ReportCounters(state, voices, cpuAtStart);
    }
    else
    {
        std::unique_ptr<CacheEvictor> evictor;
        std::unique_ptr<BusyMainThread> busy;
        if (beside == Beside::BusyMainThread)
            busy = std::make_unique<BusyMainThread>(*system, channels);
        else if (evictor = std::make_unique<CacheEvictor>(); !evictor->Ready())
        {
            state.SkipWithError("no memory to evict the caches with");
            return;
        }
        double mixing = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            if (busy != nullptr)
                busy->WaitForARound();
            else
                evictor->Evict();
            state.ResumeTiming();
            const double before = ThreadCpuSeconds();
            system->MixOutputBlocks(1);
            mixing += ThreadCpuSeconds() - before;
        }
        ReportCounters(state, voices, ThreadCpuSeconds() - mixing);
        if (busy != nullptr)
            state.counters["main calls/block"] = benchmark::Counter(double(busy->Stop()), benchmark::Counter::kAvgIterations);
    }
    system->Close();
}

void BM_KitMixOf3DVoices(benchmark::State& state) { KitMix(state, VoiceShape{44100, 2, true}); }
BENCHMARK(BM_KitMixOf3DVoices)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf3DVoicesFromColdCaches(benchmark::State& state) { KitMix(state, VoiceShape{44100, 2, true}, Beside::ColdCaches); }
BENCHMARK(BM_KitMixOf3DVoicesFromColdCaches)->Arg(32)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Run on two processors or more (taskset -c 7,8): the mix on the first, the busy thread on the others.
void BM_KitMixOf3DVoicesBesideABusyMainThread(benchmark::State& state) { KitMix(state, VoiceShape{44100, 2, true}, Beside::BusyMainThread); }
BENCHMARK(BM_KitMixOf3DVoicesBesideABusyMainThread)->Arg(32)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf3DMonoVoices(benchmark::State& state) { KitMix(state, VoiceShape{44100, 1, true}); }
BENCHMARK(BM_KitMixOf3DMonoVoices)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf2DVoicesAtTheOutputRate(benchmark::State& state) { KitMix(state, VoiceShape{kOutputRate, 2, false}); }
BENCHMARK(BM_KitMixOf2DVoicesAtTheOutputRate)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf2DVoicesAtTheOutputRateFromColdCaches(benchmark::State& state) { KitMix(state, VoiceShape{kOutputRate, 2, false}, Beside::ColdCaches); }
BENCHMARK(BM_KitMixOf2DVoicesAtTheOutputRateFromColdCaches)->Arg(32)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_KitMixOf3DMonoVoicesFromColdCaches(benchmark::State& state) { KitMix(state, VoiceShape{44100, 1, true}, Beside::ColdCaches); }
BENCHMARK(BM_KitMixOf3DMonoVoicesFromColdCaches)->Arg(32)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The floor: gains per voice and speaker applied to stereo frames at the output rate, summed.
void PlainMix(benchmark::State& state, Beside beside)
{
    const int voices = int(state.range(0));
    std::vector<std::vector<float>> sounds;
    for (int v = 0; v < voices; ++v)
        sounds.push_back(Sound(v, kOutputRate, 2));
    std::vector<float> block(size_t(kBlockFrames) * 2);
    std::vector<int> positions(size_t(voices), 0);
    const auto mix = [&] {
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
    };
    if (beside == Beside::Nothing)
    {
        const double cpuAtStart = ThreadCpuSeconds();
        for (auto _ : state)
            mix();
        ReportCounters(state, voices, cpuAtStart);
        return;
    }
    CacheEvictor evictor;
    if (!evictor.Ready())
    {
        state.SkipWithError("no memory to evict the caches with");
        return;
    }
    double mixing = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        evictor.Evict();
        state.ResumeTiming();
        const double before = ThreadCpuSeconds();
        mix();
        mixing += ThreadCpuSeconds() - before;
    }
    ReportCounters(state, voices, ThreadCpuSeconds() - mixing);
}

void BM_PlainMixOfStereoVoicesAtTheOutputRate(benchmark::State& state) { PlainMix(state, Beside::Nothing); }
BENCHMARK(BM_PlainMixOfStereoVoicesAtTheOutputRate)->Arg(32)->Unit(benchmark::kMicrosecond);

// The floor of the mix from cold caches (BM_KitMixOf3DVoicesFromColdCaches's).
void BM_PlainMixOfStereoVoicesAtTheOutputRateFromColdCaches(benchmark::State& state) { PlainMix(state, Beside::ColdCaches); }
BENCHMARK(BM_PlainMixOfStereoVoicesAtTheOutputRateFromColdCaches)->Arg(32)->Iterations(1000)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN();
