// Throughput of the per-frame math paths: matrix products, point transforms over arrays, box transforms
// and frustum culling of boxes.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
std::mt19937& Engine()
{
    static std::mt19937 engine(42);
    return engine;
}

float Random(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Engine()); }
Vector3f RandomVector(float lo, float hi) { return Vector3f(Random(lo, hi), Random(lo, hi), Random(lo, hi)); }

Matrix4x4f RandomTransform()
{
    Matrix4x4f m;
    m.SetTRS(RandomVector(-10, 10), NormalizeSafe(Quaternionf(Random(-1, 1), Random(-1, 1), Random(-1, 1), Random(-1, 1))),
        RandomVector(0.5F, 2.0F));
    return m;
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    const size_t n = 1024;
    std::vector<Matrix4x4f> a(n), b(n), out(n);
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = RandomTransform();
        b[i] = RandomTransform();
    }
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4REF(a.data(), b.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_MultiplyMatrices3x4(benchmark::State& state)
{
    const size_t n = 1024;
    std::vector<Matrix4x4f> a(n), b(n), out(n);
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = RandomTransform();
        b[i] = RandomTransform();
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            MultiplyMatrices3x4(&a[i], &b[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MultiplyMatrices3x4);

void BM_TransformPoints3x4(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<Vector3f> in(n), out(n);
    for (Vector3f& p : in)
        p = RandomVector(-100, 100);
    const Matrix4x4f m = RandomTransform();
    for (auto _ : state)
    {
        TransformPoints3x4(m, in.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_TransformPoints3x4)->Arg(4096);

void BM_TransformPoints3x4Strided(benchmark::State& state)
{
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        float uv[2];
    };
    const size_t n = size_t(state.range(0));
    std::vector<Vertex> vertices(n);
    for (Vertex& v : vertices)
        v.position = RandomVector(-100, 100);
    std::vector<Vector3f> out(n);
    const Matrix4x4f m = RandomTransform();
    for (auto _ : state)
    {
        TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), out.data(), sizeof(Vector3f), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_TransformPoints3x4Strided)->Arg(4096);

// Full projective transform (all sixteen elements and the divide by w).
void BM_TransformPoints4x4(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::vector<Vector3f> in(n), out(n);
    for (Vector3f& p : in)
        p = RandomVector(-100, 100);
    Matrix4x4f projection;
    projection.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    const Matrix4x4f m = projection * RandomTransform();
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            m.PerspectiveMultiplyPoint3(in[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_TransformPoints4x4)->Arg(4096);

void BM_TransformAABB(benchmark::State& state)
{
    const size_t n = 1024;
    std::vector<AABB> boxes(n), out(n);
    std::vector<Matrix4x4f> matrices(n);
    for (size_t i = 0; i < n; ++i)
    {
        boxes[i] = AABB(RandomVector(-10, 10), RandomVector(0.1F, 3));
        matrices[i] = RandomTransform();
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
            TransformAABB(boxes[i], matrices[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_TransformAABB);

void BM_IntersectAABBFrustumFull(benchmark::State& state)
{
    // The six inward planes of a camera looking down -z, from its view-projection matrix.
    Matrix4x4f projection;
    projection.SetPerspective(60.0F, 1.5F, 0.3F, 100.0F);
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
    {
        int row = i / 2;
        float sign = (i % 2 == 0) ? 1.0F : -1.0F;
        planes[i].SetABCD(projection.Get(3, 0) + sign * projection.Get(row, 0), projection.Get(3, 1) + sign * projection.Get(row, 1),
            projection.Get(3, 2) + sign * projection.Get(row, 2), projection.Get(3, 3) + sign * projection.Get(row, 3));
        planes[i].NormalizeRobust();
    }
    const size_t n = 4096;
    std::vector<AABB> boxes(n);
    for (AABB& b : boxes)
        b = AABB(Vector3f(Random(-80, 80), Random(-80, 80), Random(-120, 20)), RandomVector(0.1F, 3));
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& b : boxes)
            visible += IntersectAABBFrustumFull(b, planes);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_IntersectAABBFrustumFull);
}

NERIN_BENCHMARK_MAIN()
