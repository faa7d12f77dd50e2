// The dynamic-batching vertex transform over a 65,000-vertex mesh with every channel, in vertices per
// second, next to a plain copy of the same bytes (the transform is memory-bound); and reading a stored
// 65,000-vertex mesh, whole (bytes per second next to a copy of the same bytes) and packed at level 2
// (vertices per second).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const size_t kVertices = 65000;
const size_t kStride = 60;

std::vector<uint8_t>& SourceVertices()
{
    static std::vector<uint8_t> s_Vertices = [] {
        std::vector<uint8_t> bytes(kVertices * kStride);
        std::mt19937 engine(1);
        std::uniform_real_distribution<float> r(-1.0F, 1.0F);
        for (size_t i = 0; i < bytes.size() / 4; ++i)
        {
            const float f = r(engine);
            std::memcpy(&bytes[i * 4], &f, 4);
        }
        return bytes;
    }();
    return s_Vertices;
}

void BM_TransformVerticesStridedREF(benchmark::State& state)
{
    uint8_t* base = SourceVertices().data();
    std::vector<uint8_t> out(kVertices * kStride);
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), NormalizeSafe(Quaternionf(0.2F, 0.3F, 0.1F, 0.9F)), Vector3f(1.5F, 1.5F, 1.5F));
    for (auto _ : state)
    {
        TransformVerticesStridedREF(StrideIterator<Vector3f>(base, kStride), StrideIterator<Vector3f>(base + 12, kStride),
                                    StrideIterator<ColorRGBA32>(base + 24, kStride), StrideIterator<Vector2f>(base + 28, kStride),
                                    StrideIterator<Vector2f>(base + 36, kStride), StrideIterator<Vector4f>(base + 44, kStride), out.data(), m,
                                    kVertices);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertices * kStride));
}
BENCHMARK(BM_TransformVerticesStridedREF);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const uint8_t* base = SourceVertices().data();
    std::vector<uint8_t> out(kVertices * kStride);
    for (auto _ : state)
    {
        std::memcpy(out.data(), base, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertices * kStride));
}
BENCHMARK(BM_MemcpySameBytes);

// A mesh of 65,000 vertices with every channel and about 2 x 65,000 triangles, stored at a level.
std::vector<uint8_t> StoredMesh(int level)
{
    static bool s_Classes = [] {
        AddMeshClassesToRegistry();
        StartObjectModel(kObjectModelClassesOnly);
        return true;
    }();
    (void)s_Classes;
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    std::mt19937 engine(2);
    std::uniform_real_distribution<float> r(-1.0F, 1.0F);
    std::vector<Vector3f> p(kVertices), n(kVertices);
    std::vector<Vector4f> t(kVertices);
    std::vector<Vector2f> uv(kVertices);
    std::vector<ColorRGBA32> c(kVertices);
    for (size_t i = 0; i < kVertices; ++i)
    {
        p[i] = Vector3f(r(engine), r(engine), r(engine)) * 10.0F;
        n[i] = NormalizeSafe(Vector3f(r(engine), r(engine), r(engine)));
        t[i] = Vector4f(n[i].y, -n[i].x, 0.0F, 1.0F);
        uv[i] = Vector2f(r(engine) * 0.5F + 0.5F, r(engine) * 0.5F + 0.5F);
        c[i] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 7, 255);
    }
    mesh->SetVertices(p.data(), int(kVertices));
    mesh->SetNormals(n.data(), int(kVertices));
    mesh->SetTangents(t.data(), int(kVertices));
    mesh->SetUv(0, uv.data(), int(kVertices));
    mesh->SetUv(1, uv.data(), int(kVertices));
    mesh->SetColors(c.data(), int(kVertices));
    std::vector<uint16_t> indices(kVertices * 6);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(engine() % kVertices);
    mesh->SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    mesh->SetMeshCompression(uint8_t(level));
    SerializationByteArray bytes;
    WriteObjectToVector(*mesh, bytes);
    DestroySingleObject(mesh);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void ReadStoredMesh(benchmark::State& state, int level)
{
    const std::vector<uint8_t> bytes = StoredMesh(level);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kFlagSerializedFile);
        cache.InitRead(cacher, 0, bytes.size());
        mesh->VirtualRedirectTransfer(reader);
        cache.End();
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    if (mesh->GetVertexCount() != int(kVertices))
        state.SkipWithError("the mesh did not load");
    DestroySingleObject(mesh);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadMeshUncompressed(benchmark::State& state) { ReadStoredMesh(state, 0); }
BENCHMARK(BM_LoadMeshUncompressed);

void BM_LoadMeshCompressedLevel2(benchmark::State& state) { ReadStoredMesh(state, 2); }
BENCHMARK(BM_LoadMeshCompressedLevel2);

void BM_MemcpyStoredMeshBytes(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = StoredMesh(0);
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyStoredMeshBytes);
} // namespace

NERIN_BENCHMARK_MAIN()
