// The vertex-cache kernels on small hand-made lists, their effect on a shuffled grid as meshoptimizer's
// 16-entry FIFO analysis measures it, and the vertex renumbering against meshoptimizer's fetch remap.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <meshoptimizer.h>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexCacheOptimizer.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
typedef std::array<uint32_t, 3> CacheTriangle;

std::vector<uint32_t> Flatten(const std::vector<CacheTriangle>& triangles)
{
    std::vector<uint32_t> out;
    for (const CacheTriangle& t : triangles)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

uint32_t MaxIndex(const std::vector<uint32_t>& indices)
{
    return indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end()) + 1;
}

std::vector<uint32_t> RunOptimizer(const std::vector<uint32_t>& in)
{
    std::vector<uint32_t> out(in.size(), 0xDEADu);
    VertexCacheOptimizer kernel;
    EXPECT_TRUE(kernel.OptimizeTriangles(out.data(), MaxIndex(in), in.data(), uint32_t(in.size() / 3)));
    return out;
}

std::vector<uint32_t> RunDeOptimizer(const std::vector<uint32_t>& in)
{
    std::vector<uint32_t> out(in.size(), 0xDEADu);
    VertexCacheDeOptimizer kernel;
    EXPECT_TRUE(kernel.DeOptimizeTriangles(out.data(), MaxIndex(in), in.data(), uint32_t(in.size() / 3)));
    return out;
}

// A grid of cells x cells quads, two triangles each, shuffled by a fixed generator.
std::vector<uint32_t> ShuffledGrid(int cells, uint32_t& vertexCount)
{
    std::vector<CacheTriangle> triangles;
    const uint32_t row = uint32_t(cells + 1);
    for (uint32_t y = 0; y < uint32_t(cells); ++y)
        for (uint32_t x = 0; x < uint32_t(cells); ++x)
        {
            const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
            triangles.push_back({a, b, c});
            triangles.push_back({b, d, c});
        }
    uint32_t state = 12345u;
    for (size_t i = triangles.size() - 1; i > 0; --i)
    {
        state = state * 1664525u + 1013904223u;
        std::swap(triangles[i], triangles[(state >> 8) % (i + 1)]);
    }
    vertexCount = row * row;
    return Flatten(triangles);
}

float MissRatio(const std::vector<uint32_t>& indices, uint32_t vertexCount)
{
    return meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, 16, 0, 0).acmr;
}

std::vector<CacheTriangle> SortedTriangles(const MeshIndexList& list)
{
    std::vector<CacheTriangle> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back({list[i], list[i + 1], list[i + 2]});
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST(VertexCacheOptimizer, KernelsOrderTrianglesAsTheirScoresSay)
{
    const struct
    {
        const char* what;
        std::vector<CacheTriangle> input;
        std::vector<CacheTriangle> optimized;
        std::vector<CacheTriangle> deOptimized;
    } cases[] = {
        {"one triangle", {{3, 1, 2}}, {{3, 1, 2}}, {{3, 1, 2}}},
        {"two cached vertices come first", {{0, 1, 2}, {3, 4, 5}, {2, 1, 6}}, {{0, 1, 2}, {2, 1, 6}, {3, 4, 5}},
         {{0, 1, 2}, {3, 4, 5}, {2, 1, 6}}},
        {"empty cache: the first remaining triangle", {{7, 8, 9}, {0, 1, 2}}, {{7, 8, 9}, {0, 1, 2}}, {{7, 8, 9}, {0, 1, 2}}},
        {"de-optimizer: the first triangle without cached vertices", {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {0, 1, 8}},
         {{0, 1, 2}, {0, 1, 8}, {2, 3, 4}, {5, 6, 7}}, {{0, 1, 2}, {5, 6, 7}, {2, 3, 4}, {0, 1, 8}}},
        {"equal scores: the optimizer keeps the first, the de-optimizer the last", {{0, 1, 2}, {0, 1, 3}, {1, 2, 4}},
         {{0, 1, 2}, {0, 1, 3}, {1, 2, 4}}, {{0, 1, 2}, {1, 2, 4}, {0, 1, 3}}},
        {"a repeated index counts once in the cache", {{0, 0, 1}, {2, 3, 4}, {0, 1, 5}}, {{0, 0, 1}, {0, 1, 5}, {2, 3, 4}},
         {{0, 0, 1}, {2, 3, 4}, {0, 1, 5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> in = Flatten(c.input);
        EXPECT_EQ(Flatten(c.optimized), RunOptimizer(in));
        EXPECT_EQ(Flatten(c.deOptimized), RunDeOptimizer(in));
    }
}

TEST(VertexCacheOptimizer, AHitDoesNotRefreshTheEntry)
{
    SimulatedVertexCache cache;
    std::vector<uint8_t> inCache(32, 0);
    for (uint32_t v : {0u, 1u, 0u})
        cache.Push(v, inCache.data());
    EXPECT_EQ(0u, cache.GetSlot(14));
    EXPECT_EQ(1u, cache.GetSlot(15));
    EXPECT_EQ(SimulatedVertexCache::kEmptySlot, cache.GetSlot(13));
    // Fourteen more fill the cache; the next miss pushes out 0, the oldest, though it was hit last.
    for (uint32_t v = 2; v < 17; ++v)
        cache.Push(v, inCache.data());
    EXPECT_EQ(0, inCache[0]);
    EXPECT_EQ(1, inCache[1]);
    EXPECT_EQ(1u, cache.GetSlot(0));
    cache.Push(17, inCache.data());
    EXPECT_EQ(0, inCache[1]);
    EXPECT_EQ(17u, cache.GetSlot(15));
}

TEST(VertexCacheOptimizer, AnIndexBeyondTheVertexCountIsRefused)
{
    const std::vector<uint32_t> in = {0, 1, 2, 2, 1, 9};
    std::vector<uint32_t> out(in.size(), 7u);
    EXPECT_FALSE(VertexCacheOptimizer().OptimizeTriangles(out.data(), 9, in.data(), 2));
    EXPECT_FALSE(VertexCacheDeOptimizer().DeOptimizeTriangles(out.data(), 9, in.data(), 2));
    EXPECT_EQ(std::vector<uint32_t>(in.size(), 7u), out);
}

TEST(VertexCacheOptimizer, OptimizedOrderLowersAndDeOptimizedOrderRaisesTheMissRatio)
{
    uint32_t vertexCount = 0;
    const std::vector<uint32_t> shuffled = ShuffledGrid(16, vertexCount);
    const float before = MissRatio(shuffled, vertexCount);
    const std::vector<uint32_t> optimized = RunOptimizer(shuffled);
    const std::vector<uint32_t> deOptimized = RunDeOptimizer(shuffled);
    const float better = MissRatio(optimized, vertexCount);
    const float worse = MissRatio(deOptimized, vertexCount);
    RecordProperty("MissRatioShuffled", std::to_string(before));
    RecordProperty("MissRatioOptimized", std::to_string(better));
    RecordProperty("MissRatioDeOptimized", std::to_string(worse));
    EXPECT_LT(better, before * 0.6F) << before << " -> " << better;
    EXPECT_GT(worse, before) << before << " -> " << worse;
    EXPECT_GT(worse, 2.5F) << "nearly every triangle misses all three vertices";

    // The same triangles, each with its indices in their input order.
    auto asTriangles = [](const std::vector<uint32_t>& v) {
        MeshIndexList list;
        for (uint32_t i : v)
            list.push_back(i);
        return SortedTriangles(list);
    };
    EXPECT_EQ(asTriangles(shuffled), asTriangles(optimized));
    EXPECT_EQ(asTriangles(shuffled), asTriangles(deOptimized));
}

TEST(VertexCacheOptimizer, IndexBuffersComeBackAsTriangleListsOfTheSameTriangles)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    std::vector<Vector3f> positions;
    for (int i = 0; i < 12; ++i)
        positions.push_back(Vector3f(float(i), float(i % 3), 0.0F));
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetSubMeshCount(2);
    const uint16_t strip[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint16_t list[] = {8, 9, 10, 10, 9, 11, 0, 8, 11};
    ASSERT_TRUE(mesh->SetIndices(strip, 8, 0, kPrimitiveTriangleStripDeprecated));
    ASSERT_TRUE(mesh->SetIndices(list, 9, 1, kPrimitiveTriangles));
    MeshIndexList before0, before1, after;
    mesh->GetTriangles(before0, 0);
    mesh->GetTriangles(before1, 1);

    for (void (*run)(Mesh&) : {&OptimizeIndexBuffers, &DeOptimizeIndexBuffers})
    {
        run(*mesh);
        ASSERT_EQ(2, mesh->GetSubMeshCount());
        EXPECT_EQ(int(kPrimitiveTriangles), mesh->GetSubMeshFast(0).topology);
        EXPECT_EQ(int(kPrimitiveTriangles), mesh->GetSubMeshFast(1).topology);
        mesh->GetTriangles(after, 0);
        EXPECT_EQ(SortedTriangles(before0), SortedTriangles(after));
        mesh->GetTriangles(after, 1);
        EXPECT_EQ(SortedTriangles(before1), SortedTriangles(after));
    }

    Mesh* empty = scope.Make();
    empty->SetVertices(positions.data(), 3);
    empty->SetSubMeshCount(0);
    OptimizeIndexBuffers(*empty);
    DeOptimizeIndexBuffers(*empty);
    EXPECT_EQ(0, empty->GetSubMeshCount());
    EXPECT_EQ(3, empty->GetVertexCount());
}

TEST(VertexCacheOptimizer, ReorderRenumbersVerticesInOrderOfFirstUse)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    // Vertex o sits at (o, 2o, -o) and carries its number in every channel; vertex 10 is used by no triangle.
    const int kOld = 11;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin(kOld);
    for (int o = 0; o < kOld; ++o)
    {
        positions.push_back(Vector3f(float(o), float(2 * o), float(-o)));
        normals.push_back(Vector3f(0.0F, float(o), 1.0F));
        uvs.push_back(Vector2f(float(o) * 0.5F, 1.0F));
        colors.push_back(ColorRGBA32(uint8_t(o), uint8_t(10 + o), 0, 255));
        skin[size_t(o)].weight[0] = 1.0F;
        skin[size_t(o)].boneIndex[0] = o;
    }
    mesh->SetVertices(positions.data(), kOld);
    mesh->SetNormals(normals.data(), kOld);
    mesh->SetUv(0, uvs.data(), kOld);
    mesh->SetColors(colors.data(), kOld);
    ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), kOld));
    mesh->SetSubMeshCount(2);
    const uint32_t first[] = {5, 2, 9, 9, 2, 7};
    const uint32_t second[] = {0, 1, 3, 4, 6, 8, 7, 5, 1};
    ASSERT_TRUE(mesh->SetIndices(first, 6, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(second, 9, 1, kPrimitiveTriangles));
    // A blend shape moving vertex 5 and the unused vertex 10, and another moving vertex 0.
    std::vector<MeshBlendShape> shapes(2);
    shapes[0].name = "a";
    shapes[0].firstVertex = 0;
    shapes[0].vertexCount = 2;
    shapes[1].name = "b";
    shapes[1].firstVertex = 2;
    shapes[1].vertexCount = 1;
    mesh->SwapShapesVector(shapes);
    mesh->GetShapeVertices().resize(3);
    mesh->GetShapeVertices()[0].index = 5;
    mesh->GetShapeVertices()[1].index = 10;
    mesh->GetShapeVertices()[2].index = 0;

    std::vector<uint32_t> all(first, first + 6);
    all.insert(all.end(), second, second + 9);
    std::vector<uint32_t> remap(kOld);
    const size_t unique = meshopt_optimizeVertexFetchRemap(remap.data(), all.data(), all.size(), kOld);

    OptimizeReorderVertexBuffer(*mesh);

    ASSERT_EQ(int(unique), mesh->GetVertexCount());
    EXPECT_EQ(kOld - 1, mesh->GetVertexCount());
    MeshIndexList triangles;
    mesh->GetTriangles(triangles, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    mesh->GetTriangles(triangles);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(remap[all[i]], triangles[i]) << "index " << i;

    const size_t n = static_cast<size_t>(mesh->GetVertexCount());
    std::vector<Vector3f> newPositions(n), newNormals(n);
    std::vector<Vector2f> newUvs(n);
    std::vector<ColorRGBA32> newColors(n);
    mesh->ExtractVertexArray(newPositions.data());
    mesh->ExtractNormalArray(newNormals.data());
    mesh->ExtractUvArray(0, newUvs.data());
    mesh->ExtractColorArray(newColors.data());
    ASSERT_EQ(n, mesh->GetBoneWeights().size());
    for (int o = 0; o < kOld; ++o)
    {
        if (remap[size_t(o)] == ~0u)
            continue;
        const size_t j = remap[size_t(o)];
        SCOPED_TRACE("old vertex " + std::to_string(o));
        EXPECT_EQ(positions[size_t(o)], newPositions[j]);
        EXPECT_EQ(normals[size_t(o)], newNormals[j]);
        EXPECT_EQ(uvs[size_t(o)].x, newUvs[j].x);
        EXPECT_EQ(colors[size_t(o)], newColors[j]);
        EXPECT_EQ(o, mesh->GetBoneWeights()[j].boneIndex[0]);
    }
    EXPECT_EQ(~0u, remap[10]);

    // Each submesh's bounds come from the positions its new indices name.
    const AABB& bounds = mesh->GetSubMeshFast(0).localAABB;
    EXPECT_EQ(Vector3f(2.0F, 4.0F, -9.0F), bounds.GetMin());
    EXPECT_EQ(Vector3f(9.0F, 18.0F, -2.0F), bounds.GetMax());

    // The offset of the dropped vertex is dropped; the others name the new numbers.
    ASSERT_EQ(2u, mesh->GetShapes().size());
    EXPECT_EQ(0u, mesh->GetShapes()[0].firstVertex);
    EXPECT_EQ(1u, mesh->GetShapes()[0].vertexCount);
    EXPECT_EQ(1u, mesh->GetShapes()[1].firstVertex);
    EXPECT_EQ(1u, mesh->GetShapes()[1].vertexCount);
    ASSERT_EQ(2u, mesh->GetShapeVertices().size());
    EXPECT_EQ(int32_t(remap[5]), mesh->GetShapeVertices()[0].index);
    EXPECT_EQ(int32_t(remap[0]), mesh->GetShapeVertices()[1].index);
}
