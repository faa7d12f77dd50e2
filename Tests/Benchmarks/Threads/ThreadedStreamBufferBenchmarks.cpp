#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

// Commands between two threads through the 8 MiB command ring, against a bare atomic ring of fixed
// slots and plain memcpy bandwidth on the same machine. A command here is a 32-bit identifier and a
// 64-byte matrix, the size of the most common state commands; the writer publishes and the reader
// releases every 16 commands, as a device client batches them.

namespace
{
const int kCommandsPerIteration = 1 << 16;
const uint32_t kRingSize = 8 * 1024 * 1024;
const int kBatch = 16;

struct Command
{
    float matrix[16];
};
} // namespace

static void BM_StreamCommandsBetweenThreads(benchmark::State& state)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingSize);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> checksum{0};
    std::thread reader([&] {
        uint64_t sum = 0;
        for (;;)
        {
            const uint32_t id = stream.ReadValueType<uint32_t>(4);
            if (id == 0)
                break;
            const Command c = stream.ReadValueType<Command>(4);
            sum += id + uint64_t(c.matrix[15]);
            if (id % kBatch == 0)
                stream.ReadReleaseData();
        }
        stream.ReadReleaseData();
        checksum = sum;
        done = true;
    });
    Command command = {};
    uint32_t next = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < kCommandsPerIteration; ++i)
        {
            stream.WriteValueType<uint32_t>(next, 4);
            command.matrix[15] = float(i & 7);
            stream.WriteValueType(command, 4);
            if (next % kBatch == 0)
                stream.WriteSubmitData();
            next = next == 0x7FFFFFFF ? 1 : next + 1;
        }
    }
    stream.WriteValueType<uint32_t>(0, 4);
    stream.WriteSubmitData();
    reader.join();
    benchmark::DoNotOptimize(checksum.load());
    state.SetItemsProcessed(state.iterations() * kCommandsPerIteration);
    state.SetBytesProcessed(state.iterations() * kCommandsPerIteration * int64_t(4 + sizeof(Command)));
}
BENCHMARK(BM_StreamCommandsBetweenThreads)->UseRealTime();

// A single-producer single-consumer ring of fixed 68-byte slots with two atomic indices and spinning
// waits: the least any hand-over between two threads costs.
static void BM_BareAtomicRing(benchmark::State& state)
{
    struct Slot
    {
        uint32_t id;
        Command command;
    };
    const uint32_t kSlots = kRingSize / sizeof(Slot);
    std::vector<Slot> slots(kSlots);
    alignas(64) std::atomic<uint64_t> head{0};  // written by the producer
    alignas(64) std::atomic<uint64_t> tail{0};  // written by the consumer
    std::atomic<uint64_t> checksum{0};
    std::thread consumer([&] {
        uint64_t sum = 0;
        uint64_t read = 0;
        for (;;)
        {
            uint64_t available = head.load(std::memory_order_acquire);
            while (available == read)
            {
                std::this_thread::yield();
                available = head.load(std::memory_order_acquire);
            }
            bool stop = false;
            for (; read < available; ++read)
            {
                const Slot& s = slots[read % kSlots];
                if (s.id == 0)
                {
                    stop = true;
                    ++read;
                    break;
                }
                sum += s.id + uint64_t(s.command.matrix[15]);
            }
            tail.store(read, std::memory_order_release);
            if (stop)
                break;
        }
        checksum = sum;
    });
    uint64_t written = 0;
    uint32_t next = 1;
    auto push = [&](uint32_t id, float value) {
        while (written - tail.load(std::memory_order_acquire) >= kSlots)
            std::this_thread::yield();
        Slot& s = slots[written % kSlots];
        s.id = id;
        s.command.matrix[15] = value;
        ++written;
        if (written % kBatch == 0 || id == 0)
            head.store(written, std::memory_order_release);
    };
    for (auto _ : state)
    {
        for (int i = 0; i < kCommandsPerIteration; ++i)
        {
            push(next, float(i & 7));
            next = next == 0x7FFFFFFF ? 1 : next + 1;
        }
    }
    push(0, 0);
    consumer.join();
    benchmark::DoNotOptimize(checksum.load());
    state.SetItemsProcessed(state.iterations() * kCommandsPerIteration);
    state.SetBytesProcessed(state.iterations() * kCommandsPerIteration * int64_t(sizeof(Slot)));
}
BENCHMARK(BM_BareAtomicRing)->UseRealTime();

// Copying the same number of command bytes on one thread.
static void BM_MemcpyCommandBytes(benchmark::State& state)
{
    const size_t bytes = size_t(kCommandsPerIteration) * (4 + sizeof(Command));
    std::vector<uint8_t> source(bytes, 1);
    std::vector<uint8_t> dest(bytes, 0);
    for (auto _ : state)
    {
        std::memcpy(dest.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerIteration);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyCommandBytes);

NERIN_BENCHMARK_MAIN()
