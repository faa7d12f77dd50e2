// Grass patch meshes built per second: one full patch of 12,500 billboard quads (two layers of 255 per
// sample on 8 x 8 samples, cut at 50,000 vertices) over a rolling heightmap, against the limit: the same
// seeding, placement and vertex writes without the noise and height lookups. Counter: patches per second.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/XorShiftRandom.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
TerrainData& FullPatchTerrain()
{
    static TerrainData* s_Data = nullptr;
    if (s_Data != nullptr)
        return *s_Data;
    static const EngineModule* const kModules[] = {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kTerrainModule};
    SetEngineModules(kModules);
    StartObjectModel(0);
    s_Data = CreateObjectFromCode<TerrainData>();
    Heightmap& heightmap = s_Data->GetHeightmap();
    heightmap.SetResolution(129);
    heightmap.SetSize(Vector3f(256.0F, 40.0F, 256.0F));
    std::vector<float> heights(129 * 129);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = 0.5F + 0.25F * float((i * 7919) % 101) / 101.0F;
    heightmap.SetHeights(0, 0, 129, 129, heights.data(), false);
    DetailDatabase& details = s_Data->GetDetailDatabase();
    details.SetDetailResolution(128, 8);
    DetailPrototype quad;
    quad.renderMode = kDetailGrassBillboard;
    quad.vertices = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(-0.5F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F)};
    quad.colors = std::vector<ColorRGBA32>(4, ColorRGBA32(255, 255, 255, 255));
    quad.uvs = {Vector2f(0.0F, 0.0F), Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F), Vector2f(1.0F, 0.0F)};
    quad.triangles = {0, 1, 2, 2, 3, 0};
    details.GetDetailPrototypes() = {quad, quad};
    std::vector<int> full(64, 255);
    details.SetLayer(16, 24, 8, 8, 0, full.data());
    details.SetLayer(16, 24, 8, 8, 1, full.data());
    return *s_Data;
}

void BM_DetailPatchMesh(benchmark::State& state)
{
    TerrainData& data = FullPatchTerrain();
    DetailDatabase& details = data.GetDetailDatabase();
    const Vector3f size = data.GetHeightmap().GetSize();
    int vertices = 0;
    int indices = 0;
    details.ComputeVertexAndTriangleCount(details.GetPatches()[3 * 16 + 2], kDetailGrassBillboard, 1.0F, &vertices, &indices);
    DetailMeshData mesh;
    for (auto _ : state)
    {
        details.GenerateMeshData(2, 3, size, kDetailGrassBillboard, 1.0F, vertices, indices, mesh);
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    if (mesh.positions.size() != 50000U)
        state.SkipWithError("the patch is not full");
    state.counters["patches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetailPatchMesh)->Unit(benchmark::kMillisecond);

// The limit: every step of the generation but the noise and the height and normal lookups.
void BM_DetailPatchMeshLimit(benchmark::State& state)
{
    FullPatchTerrain();
    const int quads = 12500;
    std::vector<Vector3f> positions(quads * 4);
    std::vector<Vector4f> tangents(quads * 4);
    std::vector<Vector2f> uv1(quads * 4);
    std::vector<ColorRGBA32> colors(quads * 4);
    std::vector<uint16_t> indexes(quads * 6);
    for (auto _ : state)
    {
        XorShiftRandom random;
        int written = 0;
        for (int k = 0; k < 2 && written < quads; ++k)
            for (int sample = 0; sample < 64 && written < quads; ++sample)
            {
                random.SetSeed(uint32_t((2 * 16 + 3) * 1013 + k * 64 + sample));
                const int count = std::min(255, quads - written);
                for (int i = 0; i < count; ++i, ++written)
                {
                    const float nx = random.GetFloat() / 128.0F + float(sample % 8) / 128.0F;
                    const float nz = random.GetFloat() / 128.0F + float(sample / 8) / 128.0F;
                    for (int j = 0; j < 4; ++j)
                    {
                        positions[size_t(written * 4 + j)] = Vector3f(nx * 256.0F, 0.0F, nz * 256.0F);
                        tangents[size_t(written * 4 + j)] = Vector4f(j < 2 ? -0.5F : 0.5F, (j == 1 || j == 2) ? 1.0F : 0.0F, 0.0F, 0.0F);
                        uv1[size_t(written * 4 + j)] = Vector2f(nx, nz);
                        colors[size_t(written * 4 + j)] = ColorRGBA32(255, 255, 255, 255);
                    }
                    for (int j = 0; j < 6; ++j)
                        indexes[size_t(written * 6 + j)] = uint16_t(written * 4 + (j < 3 ? j : (j - 1) % 4));
                }
            }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indexes.data());
    }
    state.counters["patches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetailPatchMeshLimit)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
