// Skinned cloth vertices simulated per millisecond: one clothing scene per worker, each holding one bound
// 32 x 32 sheet (1,024 vertices, free within 0.05 of its skin), all stepped by 1/60 s as jobs of one group
// on the job scheduler's workers; against one such scene stepped on one thread, whose rate times the
// worker count is the limit. The kit takes one lock for every call, so the scenes' steps take turns.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
using namespace physkit;

constexpr int kSide = 32;
constexpr float kStep = 1.0F / 60.0F;

struct Dress
{
    std::vector<Vector3f> skin;
    std::vector<Vector3f> normals;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> receivedNormals;
    std::vector<uint16_t> indices;
    uint32_t written = 0, writtenIndices = 0;
    SceneHandle scene;
    ClothHandle cloth;
};

std::unique_ptr<Dress> MakeDress(PhysicsKit& kit)
{
    auto dress = std::make_unique<Dress>();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            dress->skin.push_back(Vector3f(float(x) * 0.05F, -float(y) * 0.05F, 0.0F));
            dress->normals.push_back(Vector3f(0.0F, 0.0F, 1.0F));
        }
    std::vector<uint16_t> triangles;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x)
        {
            const uint16_t a = uint16_t(y * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide), d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(dress->skin.size());
    meshDesc.numTriangles = uint32_t(triangles.size() / 3);
    meshDesc.points = dress->skin.data();
    meshDesc.triangles = triangles.data();
    meshDesc.triangleStrideBytes = 6;
    meshDesc.flags = kClothMesh16BitIndices;
    MemoryStream stream(nullptr, 0);
    CookClothMesh(meshDesc, stream);
    MemoryStream reader(stream.GetBuffer(), stream.GetWrittenSize());

    SceneDesc sceneDesc;
    sceneDesc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
    sceneDesc.softBodies = true;
    sceneDesc.fixedTimestep = false;
    dress->scene = kit.CreateScene(sceneDesc);
    dress->positions.resize(dress->skin.size());
    dress->receivedNormals.resize(dress->skin.size());
    dress->indices.resize(triangles.size());
    ClothDesc desc;
    desc.mesh = kit.CreateClothMesh(reader);
    desc.flags = kClothGravity | kClothDisableCollision;
    desc.meshData.positions = dress->positions.data();
    desc.meshData.normals = dress->receivedNormals.data();
    desc.meshData.maxVertices = uint32_t(dress->positions.size());
    desc.meshData.numVerticesWritten = &dress->written;
    desc.meshData.indices = dress->indices.data();
    desc.meshData.maxIndices = uint32_t(dress->indices.size());
    desc.meshData.numIndicesWritten = &dress->writtenIndices;
    dress->cloth = kit.CreateCloth(dress->scene, desc);
    std::vector<ClothConstrainCoefficients> coefficients(dress->skin.size());
    kit.SetClothConstrainCoefficients(dress->cloth, coefficients.data(), sizeof(ClothConstrainCoefficients));
    kit.SetClothConstrainPositions(dress->cloth, dress->skin.data(), 12);
    kit.SetClothConstrainNormals(dress->cloth, dress->normals.data(), 12);
    return dress;
}

int WorkerCount() { return std::max(1, std::min(8, int(std::thread::hardware_concurrency()))); }

void* StepDress(void* data)
{
    Dress& dress = *static_cast<Dress*>(data);
    GetCurrentPhysicsKit()->Simulate(dress.scene, kStep);
    return nullptr;
}

void BM_ClothingScenesOnAllWorkers(benchmark::State& state)
{
    const int workers = WorkerCount();
    PhysicsKit* kit = CreatePhysicsKit();
    {
        JobScheduler scheduler(workers, 1);
        std::vector<std::unique_ptr<Dress>> dresses;
        for (int i = 0; i < workers; ++i)
            dresses.push_back(MakeDress(*kit));
        for (auto _ : state)
        {
            JobScheduler::JobGroupID group = scheduler.BeginGroup(workers);
            for (auto& dress : dresses)
                scheduler.SubmitJob(group, &StepDress, dress.get(), nullptr);
            scheduler.WaitForGroup(group);
        }
        state.counters["workers"] = double(workers);
        state.counters["vertices_per_ms"] =
            benchmark::Counter(double(workers) * kSide * kSide * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    }
    ReleasePhysicsKit(kit);
}
BENCHMARK(BM_ClothingScenesOnAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: this rate times the worker count.
void BM_OneClothingSceneOnOneThread(benchmark::State& state)
{
    PhysicsKit* kit = CreatePhysicsKit();
    {
        std::unique_ptr<Dress> dress = MakeDress(*kit);
        for (auto _ : state)
            StepDress(dress.get());
        state.counters["vertices_per_ms"] =
            benchmark::Counter(double(kSide * kSide) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
        state.counters["limit_vertices_per_ms_times_workers"] = double(WorkerCount());
    }
    ReleasePhysicsKit(kit);
}
BENCHMARK(BM_OneClothingSceneOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
