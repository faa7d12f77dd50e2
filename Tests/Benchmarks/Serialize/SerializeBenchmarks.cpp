// Streamed reading of an array-heavy object against a plain memcpy of the same bytes, and the safe
// read of many small fields.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    struct MeshLike
    {
        std::vector<Vector3f> m_Vertices;
        std::vector<Vector3f> m_Normals;
        std::vector<uint16_t> m_Indices;
        std::vector<float> m_Weights;
        std::string m_Name;
        DECLARE_SERIALIZE(MeshLike)
    };
    template<class TransferFunction>
    void MeshLike::Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Vertices);
        TRANSFER(m_Normals);
        TRANSFER(m_Indices);
        transfer.Align();
        TRANSFER(m_Weights);
        TRANSFER(m_Name);
    }

    struct Key
    {
        float time = 0, value = 0, inSlope = 0, outSlope = 0;
        int32_t mode = 0;
        DECLARE_SERIALIZE(Key)
    };
    template<class TransferFunction>
    void Key::Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
        TRANSFER(mode);
    }

    struct Curve
    {
        std::vector<Key> m_Keys;
        DECLARE_SERIALIZE(Curve)
    };
    template<class TransferFunction>
    void Curve::Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Keys);
    }

    template<class T>
    SerializationByteArray Write(T& value)
    {
        SerializationByteArray bytes;
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        writer.GetCachedWriter().InitWrite(cacher);
        value.Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
        return bytes;
    }

    MeshLike MakeMesh()
    {
        MeshLike mesh;
        const int n = 65536;
        mesh.m_Vertices.resize(n, Vector3f(1, 2, 3));
        mesh.m_Normals.resize(n, Vector3f(0, 1, 0));
        mesh.m_Indices.resize(3 * n, 7);
        mesh.m_Weights.resize(n, 0.5f);
        mesh.m_Name = "benchmark mesh";
        return mesh;
    }
}

static void BM_StreamedReadArrayHeavyObject(benchmark::State& state)
{
    MeshLike source = MakeMesh();
    SerializationByteArray bytes = Write(source);
    MeshLike target;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        target.Transfer(reader);
        benchmark::DoNotOptimize(cache.End());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StreamedReadArrayHeavyObject);

static void BM_MemcpySameBytes(benchmark::State& state)
{
    MeshLike source = MakeMesh();
    SerializationByteArray bytes = Write(source);
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpySameBytes);

static void BM_SwappedReadArrayHeavyObject(benchmark::State& state)
{
    MeshLike source = MakeMesh();
    SerializationByteArray bytes = Write(source);
    MeshLike target;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(kFlagSwapBytes);
        cache.InitRead(cacher, 0, bytes.size());
        target.Transfer(reader);
        benchmark::DoNotOptimize(cache.End());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwappedReadArrayHeavyObject);

// Items are fields read: five per key.
static void BM_SafeReadFields(benchmark::State& state)
{
    Curve source;
    source.m_Keys.resize(10000);
    SerializationByteArray bytes = Write(source);
    TypeTree tree;
    {
        ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
        proxy.BeginTransfer("Base", "Curve", nullptr, kNoTransferFlags);
        source.Transfer(proxy);
        proxy.EndTransfer();
    }
    Curve target;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(tree, 0, bytes.size(), kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        SerializeDetail::TransferRootSafe(target, reader, "Curve");
        benchmark::DoNotOptimize(cache.End());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5 * int64_t(source.m_Keys.size()));
}
BENCHMARK(BM_SafeReadFields);

NERIN_BENCHMARK_MAIN()
