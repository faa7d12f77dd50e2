// Plane culling of a scene of 100,000 nodes on one core, beside the machine's memory read bandwidth: a
// cull that keeps up with the bandwidth over the bytes it reads per node is bound by memory, not by work.
//   CameraBenchmarks --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kNodeCount = 100000;

class BoxRenderer : public SceneRenderer
{
public:
    explicit BoxRenderer(const AABB& bounds) : SceneRenderer(RendererType::Mesh), m_Bounds(bounds) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Bounds.m_Center);
        m_TransformInfo.worldAABB = m_Bounds;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_Bounds.m_Extent);
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(); }
    Nerin::Component* GetRendererComponent() override { return nullptr; }
    AABB m_Bounds;
};

// A scene of boxes scattered around a camera at the origin looking down +z with a 60 degree view:
// about one in twelve is in view.
struct BenchmarkScene
{
    BenchmarkScene()
    {
        Nerin::Scene::InitializeClass();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-500.0F, 500.0F), size(0.2F, 3.0F);
        renderers.reserve(kNodeCount);
        for (int i = 0; i < kNodeCount; ++i)
        {
            renderers.emplace_back(new BoxRenderer(AABB(Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                                                        Vector3f(size(random), size(random), size(random)))));
            renderers.back()->NotifySceneHandleChange(Nerin::GetScene().AddRenderer(*renderers.back()));
        }
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0F, 1.0F, 0.3F, 1000.0F);
        view.SetScale(Vector3f(1, 1, -1));
        parameters.worldToClipMatrix = projection * view;
        ExtractProjectionPlanes(parameters.worldToClipMatrix, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.lodFieldOfView = 60.0F;
        parameters.layerCull = kLayerCullPlanar;
        for (float& d : parameters.layerCullDistances)
            d = 1000.0F;
    }
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    CullingParameters parameters;
};

BenchmarkScene& GetBenchmarkScene()
{
    static BenchmarkScene s_Scene;
    return s_Scene;
}

bool CountVisible(void* user, const Nerin::SceneNode&, const AABB&)
{
    ++*static_cast<int64_t*>(user);
    return true;
}

// The scene's node pass: planes, node tests, callback, visibility bits.
void BM_ScenePlaneCull100k(benchmark::State& state)
{
    BenchmarkScene& scene = GetBenchmarkScene();
    int64_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        Nerin::GetScene().Cull(scene.parameters, &CountVisible, &visible, nullptr);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.counters["visible"] = double(visible);
    // The pass reads every node's bounds; the nodes of the boxes in view, and their visibility bytes.
    const double bytesPerNode = double(sizeof(AABB)) + double(visible) / kNodeCount * double(sizeof(Nerin::SceneNode) + 1);
    state.counters["bytes_per_node"] = bytesPerNode;
    state.SetBytesProcessed(int64_t(double(state.iterations()) * kNodeCount * bytesPerNode));
}
BENCHMARK(BM_ScenePlaneCull100k)->Unit(benchmark::kMicrosecond);

// A camera's cull of the same scene: the node pass and the visible nodes' placements.
void BM_CullerPlaneCull100k(benchmark::State& state)
{
    BenchmarkScene& scene = GetBenchmarkScene();
    Nerin::Culler culler;
    VisibleNodes output;
    output.reserve(kNodeCount);
    for (auto _ : state)
    {
        output.clear();
        culler.Cull(scene.parameters, nullptr, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.counters["visible"] = double(output.size());
}
BENCHMARK(BM_CullerPlaneCull100k)->Unit(benchmark::kMicrosecond);

// Memory read bandwidth of one core: a sum over a buffer far larger than the caches.
void BM_ReadBandwidth(benchmark::State& state)
{
    const size_t words = size_t(state.range(0)) / sizeof(uint64_t);
    std::vector<uint64_t> buffer(words, 1);
    for (auto _ : state)
    {
        uint64_t a = 0, b = 0, c = 0, d = 0;
        for (size_t i = 0; i + 4 <= words; i += 4)
        {
            a += buffer[i];
            b += buffer[i + 1];
            c += buffer[i + 2];
            d += buffer[i + 3];
        }
        benchmark::DoNotOptimize(a + b + c + d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words * sizeof(uint64_t)));
}
// 2.4 MB: the bounds of 100,000 nodes; 256 MB: main memory.
BENCHMARK(BM_ReadBandwidth)->Arg(int64_t(kNodeCount) * int64_t(sizeof(AABB)))->Arg(256 << 20)->Unit(benchmark::kMicrosecond);
}

NERIN_BENCHMARK_MAIN()
