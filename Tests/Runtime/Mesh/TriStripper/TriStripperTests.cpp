#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <meshoptimizer.h>

#include "Runtime/Mesh/TriStripper.h"

namespace
{
std::vector<uint32_t> ToVector(const StripIndices32& a) { return std::vector<uint32_t>(a.begin(), a.end()); }

std::vector<uint32_t> DestripifyVector(const std::vector<uint32_t>& strip)
{
    StripIndices32 out;
    Destripify(strip.data(), int(strip.size()), out);
    return ToVector(out);
}

// A triangle with its winding: the same cyclic order starting at its smallest index.
std::vector<uint32_t> CanonicalTriangles(const std::vector<uint32_t>& list)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t t = 0; t + 2 < list.size(); t += 3)
    {
        std::array<uint32_t, 3> tri = {list[t], list[t + 1], list[t + 2]};
        while (tri[0] > tri[1] || tri[0] > tri[2])
            std::rotate(tri.begin(), tri.begin() + 1, tri.end());
        triangles.push_back(tri);
    }
    std::sort(triangles.begin(), triangles.end());
    std::vector<uint32_t> flat;
    for (const auto& tri : triangles)
        flat.insert(flat.end(), tri.begin(), tri.end());
    return flat;
}

// A grid of w x h quads, each split into two triangles with a random diagonal, then shuffled.
std::vector<uint32_t> RandomGrid(std::mt19937& engine, int w, int h)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t a = uint32_t(y * (w + 1) + x), b = a + 1, c = a + uint32_t(w + 1), d = c + 1;
            if (engine() & 1)
            {
                triangles.push_back({a, b, d});
                triangles.push_back({a, d, c});
            }
            else
            {
                triangles.push_back({a, b, c});
                triangles.push_back({b, d, c});
            }
        }
    std::shuffle(triangles.begin(), triangles.end(), engine);
    std::vector<uint32_t> list;
    for (auto tri : triangles)
    {
        std::rotate(tri.begin(), tri.begin() + (engine() % 3), tri.end());
        list.insert(list.end(), tri.begin(), tri.end());
    }
    return list;
}
} // namespace

TEST(TriStripper, StripifyGivesTheExactStripsOfSmallMeshes)
{
    const struct
    {
        const char* what;
        std::vector<uint32_t> list;
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}, {2, 0, 1}},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}, {3, 2, 1, 1, 2, 0}},
        {"two apart", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}, {2, 0, 1, 5, 3, 4}},
        {"seven indices use two triangles", {0, 1, 2, 2, 1, 3, 9}, {3, 2, 1, 0}, {3, 2, 1, 1, 2, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StripIndices32 strip;
        ASSERT_TRUE(Stripify(c.list.data(), int(c.list.size()), strip));
        EXPECT_EQ(c.strip, ToVector(strip));
        EXPECT_EQ(c.triangles, DestripifyVector(c.strip));
    }
}

TEST(TriStripper, StripifyRefusesWhatItCannotStrip)
{
    const struct
    {
        const char* what;
        std::vector<uint32_t> list;
    } cases[] = {
        {"no indices", {}},
        {"two indices", {0, 1}},
        {"three triangles on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StripIndices32 strip;
        strip.push_back(42);
        EXPECT_FALSE(Stripify(c.list.data(), int(c.list.size()), strip));
        EXPECT_TRUE(strip.empty());
    }
}

TEST(TriStripper, StripifyKeepsEveryTriangleAndWindingOfRandomMeshes)
{
    std::mt19937 engine(1234);
    for (int round = 0; round < 20; ++round)
    {
        const std::vector<uint32_t> list = RandomGrid(engine, 1 + int(engine() % 12), 1 + int(engine() % 9));
        StripIndices32 strip;
        ASSERT_TRUE(Stripify(list.data(), int(list.size()), strip)) << round;
        EXPECT_EQ(CanonicalTriangles(list), CanonicalTriangles(DestripifyVector(ToVector(strip)))) << round;
    }
}

TEST(TriStripper, DestripifyEqualsTheReferenceUnstripify)
{
    std::mt19937 engine(99);
    for (int round = 0; round < 200; ++round)
    {
        // Random strips over few vertices, so degenerate joints are common.
        // The reference takes no strip of one or two indices.
        size_t length = engine() % 40;
        if (length > 0 && length < 3)
            length = 3;
        std::vector<uint32_t> strip(length);
        for (uint32_t& i : strip)
            i = engine() % 6;
        std::vector<uint32_t> reference(meshopt_unstripifyBound(strip.size()) + 1);
        reference.resize(strip.empty() ? 0 : meshopt_unstripify(reference.data(), strip.data(), strip.size(), ~0u));
        EXPECT_EQ(reference, DestripifyVector(strip)) << round;
        EXPECT_EQ(int(reference.size() / 3), CountTrianglesInStrip(strip.data(), int(strip.size())));

        std::vector<uint16_t> strip16(strip.begin(), strip.end());
        std::vector<uint16_t> out16(reference.size());
        Destripify(strip16.data(), int(strip16.size()), out16.data(), int(out16.size()));
        EXPECT_EQ(reference, std::vector<uint32_t>(out16.begin(), out16.end())) << round;
    }
}

TEST(TriStripper, DestripifyEdgeCases)
{
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}), DestripifyVector({0, 1, 2, 3, 4}));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), DestripifyVector({0, 1, 1, 2, 3})) << "position 2 is even";
    const uint16_t short16[2] = {1, 2};
    EXPECT_EQ(0, CountTrianglesInStrip(short16, 2));
    const uint32_t joint[4] = {5, 5, 6, 7};
    EXPECT_EQ(1, CountTrianglesInStrip(joint, 4));

    StripIndices32 out;
    for (uint32_t i = 0; i < 6; ++i)
        out.push_back(100 + i);
    const uint16_t strip[4] = {0, 1, 2, 3};
    Destripify(strip, 4, out);
    ASSERT_EQ(12u, out.size());
    EXPECT_EQ(100u, out[0]);
    EXPECT_EQ(105u, out[5]);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(out.begin() + 6, out.end()));
}
