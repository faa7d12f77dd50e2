// Cooking a 64,800-triangle mesh for physics, in triangles per second: the whole path of a scaled mesh
// collider's private cook (extraction, welding of 65,522 vertices into 32,761, the placed vertices, the
// cooked record, and the kit's triangle mesh with its tree), next to Bullet building its BVH triangle
// mesh over the same welded arrays, the limit of the kit's part.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
constexpr int kSide = 181; // vertices along each side of the grid
constexpr int kTriangles = (kSide - 1) * (kSide - 1) * 2;

Mesh& SourceMesh()
{
    static Mesh* s_Mesh = [] {
        AddMeshClassesToRegistry();
        StartObjectModel(kObjectModelClassesOnly);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        std::vector<Vector3f> points;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                points.emplace_back(float(x), 0.0F, float(z));
        std::mt19937 engine(3);
        std::uniform_real_distribution<float> height(-1.0F, 1.0F);
        for (Vector3f& p : points)
            p.y = height(engine);
        // Each grid point twice, so that welding has half the vertices to merge.
        std::vector<Vector3f> doubled(points);
        doubled.insert(doubled.end(), points.begin(), points.end());
        std::vector<uint16_t> triangles;
        const uint32_t half = uint32_t(points.size());
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                const uint32_t a = uint32_t(z * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
                const uint32_t o = ((x + z) & 1) ? half : 0;
                triangles.insert(triangles.end(), {uint16_t(a + o), uint16_t(c + o), uint16_t(b + o), uint16_t(b + o), uint16_t(c + o), uint16_t(d + o)});
            }
        mesh->SetVertices(doubled.data(), int(doubled.size()));
        mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }();
    return *s_Mesh;
}

physkit::PhysicsKit& Kit()
{
    static physkit::PhysicsKit* s_Kit = physkit::CreatePhysicsKit();
    return *s_Kit;
}

void BM_CookMeshColliderTriangles(benchmark::State& state)
{
    Mesh& mesh = SourceMesh();
    physkit::PhysicsKit& kit = Kit();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0F, 1.0F, 2.0F));
    for (auto _ : state)
    {
        const CookedPhysicsMesh cooked = CreateNxTriangleMesh(mesh, false, scale, kNonUniformScaleTransform);
        if (!cooked.triangleMesh)
            state.SkipWithError("cooking failed");
        kit.ReleaseTriangleMesh(cooked.triangleMesh);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_CookMeshColliderTriangles)->Unit(benchmark::kMillisecond);

// Bullet alone: the BVH over the already welded arrays.
void BM_BulletBvhOverTheSameArrays(benchmark::State& state)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    CollisionMeshData::ExtractFromMesh(SourceMesh(), vertices, triangles, remap);
    std::vector<int> indices(triangles.begin(), triangles.end());
    for (auto _ : state)
    {
        btTriangleIndexVertexArray arrays(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)), int(vertices.size()),
                                          &vertices[0].x, int(sizeof(Vector3f)));
        btBvhTriangleMeshShape shape(&arrays, true, true);
        benchmark::DoNotOptimize(&shape);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_BulletBvhOverTheSameArrays)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
