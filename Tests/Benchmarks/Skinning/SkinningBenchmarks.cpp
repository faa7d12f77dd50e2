// CPU skinning of four bones per vertex with normals and tangents, in vertices per second: on one
// thread, and as one record per job over every worker of the job scheduler (plus the waiting thread);
// next to a plain copy of the bytes a skinning reads and writes (40 bytes of vertex in, 32 bytes of
// influences in, 40 bytes out), which bounds it from above when memory is the limit.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kVertices = 65000;
const int kBones = 32;
const int kStride = 40;

struct SkinningData
{
    std::vector<uint8_t> source;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> poses;

    SkinningData()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
        source.resize(size_t(kVertices) * kStride);
        for (int v = 0; v < kVertices; ++v)
        {
            float vertex[10] = {unit(random), unit(random), unit(random), 0, 0, 1, 1, 0, 0, 1};
            std::memcpy(source.data() + size_t(v) * kStride, vertex, sizeof(vertex));
            BoneInfluence influence;
            for (int k = 0; k < 4; ++k)
            {
                influence.boneIndex[k] = int32_t(random() % kBones);
                influence.weight[k] = 0.25F;
            }
            skin.push_back(influence);
        }
        for (int b = 0; b < kBones; ++b)
        {
            Matrix4x4f m;
            m.SetTR(Vector3f(unit(random), unit(random), unit(random)), NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), 1)));
            poses.push_back(m);
        }
    }

    SkinMeshInfo Record(uint8_t* destination) const
    {
        SkinMeshInfo info;
        info.bonesPerVertex = 4;
        info.compactSkin = skin.data();
        info.boneCount = kBones;
        info.srcVertices = source.data();
        info.destVertices = destination;
        info.srcStride = info.destStride = kStride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = kVertices;
        info.cachedPose = const_cast<Matrix4x4f*>(poses.data());
        return info;
    }
};

const SkinningData& Data()
{
    static const SkinningData data;
    return data;
}

void BM_SkinOneThread(benchmark::State& state)
{
    std::vector<uint8_t> destination(Data().source.size());
    SkinMeshInfo info = Data().Record(destination.data());
    for (auto _ : state)
    {
        DeformSkinnedMesh(info);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinOneThread)->Unit(benchmark::kMillisecond);

// One record per job, as many records as the scheduler has threads plus the waiting one.
void BM_SkinAllWorkers(benchmark::State& state)
{
    CreateJobScheduler(int(std::max(1u, std::thread::hardware_concurrency()) - 1));
    JobScheduler& scheduler = *GetJobScheduler();
    const int records = scheduler.GetThreadCount() + 1;
    std::vector<std::vector<uint8_t>> destinations(size_t(records), std::vector<uint8_t>(Data().source.size()));
    std::vector<SkinMeshInfo> infos;
    for (auto& destination : destinations)
        infos.push_back(Data().Record(destination.data()));
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(records);
        for (SkinMeshInfo& info : infos)
            scheduler.SubmitJob(group, &DeformSkinnedMeshJob, &info, nullptr);
        scheduler.WaitForGroup(group);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices * records);
    state.counters["threads"] = records;
    DestroyJobScheduler();
}
BENCHMARK(BM_SkinAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes read and written without the arithmetic.
void BM_CopySkinnedBytes(benchmark::State& state)
{
    std::vector<uint8_t> destination(Data().source.size());
    std::vector<uint8_t> influences(Data().skin.size() * sizeof(BoneInfluence));
    uint32_t sink = 0;
    for (auto _ : state)
    {
        std::memcpy(destination.data(), Data().source.data(), destination.size());
        const uint32_t* words = reinterpret_cast<const uint32_t*>(Data().skin.data());
        for (size_t i = 0; i < influences.size() / 4; i += 16)
            sink += words[i];
        benchmark::DoNotOptimize(sink);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_CopySkinnedBytes)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
