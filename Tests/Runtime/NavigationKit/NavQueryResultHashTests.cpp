// The answers of the path queries, pinned bit for bit: a few thousand nearest-polygon lookups, corridor
// searches and straight paths, and closest points and heights, are folded into one hash per fixture and
// compared with the hash the search gave before its inner loops were tuned. Any change of a corridor, a
// corner, a flag, a status, an iteration count or a single bit of a point shows here.
//
// Two fixtures: the path-query benchmark's flat 8 x 8 set of 12 x 12 squares (written by the baker's own
// --grid mode), and a hilly 3 x 3 set with excluded squares, layer costs, off-mesh connections (one with
// a cost override, one deactivated), squares with their own raised detail vertex and a height-mesh tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// FNV-1a over the bytes of every answer.
struct ResultHash
{
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            value ^= bytes[i];
            value *= 1099511628211ull;
        }
    }
    template<class T>
    void Add(const T& v)
    {
        Add(&v, sizeof(v));
    }
};

// The benchmark's generator: coordinates in [0.1, 79.9), y 0.
struct Lcg
{
    unsigned int seed;
    float Next(float span, float offset)
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * span + offset;
    }
};

float HillHeight(float x, float z) { return 0.6f * std::sin(x * 0.35f) + 0.4f * std::cos(z * 0.27f) + 0.05f * x; }

// 3 x 3 tiles of 6 x 6 squares on hills; every seventh square excluded (flags 2), layers 0 to 2, every
// fifth square with a raised centre vertex of its own, tile (1, 1) a height mesh, off-mesh connections.
std::string HillyDescription()
{
    const int k = 6;
    const float step = 10.0f / k;
    std::ostringstream d;
    d.precision(9);
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 9, \"maxPolys\": " << k * k + 2
      << "}, \"tiles\": [";
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx)
        {
            d << (tx || ty ? ", " : "") << "{\"x\": " << tx << ", \"y\": " << ty << ", \"agent\": [2, 0.5, 2]";
            if (tx == 1 && ty == 1)
                d << ", \"tileFlags\": 1";
            d << ", \"verts\": [";
            for (int r = 0; r <= k; ++r)
                for (int c = 0; c <= k; ++c)
                {
                    const float x = tx * 10 + c * step, z = ty * 10 + r * step;
                    d << (r || c ? ", " : "") << "[" << x << ", " << HillHeight(x, z) << ", " << z << "]";
                }
            d << "], \"polys\": [";
            for (int r = 0; r < k; ++r)
                for (int c = 0; c < k; ++c)
                {
                    const int i = r * (k + 1) + c, n = (ty * 3 + tx) * k * k + r * k + c;
                    d << (r || c ? ", " : "") << "{\"v\": [" << i << ", " << i + k + 1 << ", " << i + k + 2 << ", " << i + 1
                      << "], \"flags\": " << (n % 7 == 3 ? 2 : 1) << ", \"area\": " << n % 3;
                    if (n % 5 == 1)
                    {
                        const float x = tx * 10 + (c + 0.5f) * step, z = ty * 10 + (r + 0.5f) * step;
                        d << ", \"detail\": {\"verts\": [[" << x << ", " << HillHeight(x, z) + 0.25f << ", " << z
                          << "]], \"tris\": [[0, 1, 4], [1, 2, 4], [2, 3, 4], [3, 0, 4]]}";
                    }
                    d << "}";
                }
            d << "], \"offmesh\": [";
            const float ax = tx * 10 + 2.1f, az = ty * 10 + 2.3f;
            const float bx = tx < 2 ? ax + 9.0f : ax + 4.0f, bz = az + 5.5f;
            d << "{\"start\": [" << ax << ", " << HillHeight(ax, az) << ", " << az << "], \"end\": [" << bx << ", "
              << HillHeight(bx, bz) << ", " << bz << "], \"rad\": 0.5, \"bidir\": " << (tx + ty) % 2 << "}";
            d << "]}";
        }
    d << "]}";
    return d.str();
}

// findNearestPoly of both ends, the whole-path request and its corners, as the benchmark makes them.
void HashPathQuery(dtNavMeshQuery& query, const dtQueryFilter& filter, const float* s, const float* e, ResultHash& hash)
{
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3] = {}, endPos[3] = {};
    hash.Add(query.findNearestPoly(s, extents, &filter, &startRef, startPos));
    hash.Add(query.findNearestPoly(e, extents, &filter, &endRef, endPos));
    hash.Add(startRef);
    hash.Add(endRef);
    if (startRef)
        hash.Add(startPos);
    if (endRef)
        hash.Add(endPos);
    hash.Add(query.initSlicedFindPath(startRef, endRef, startPos, endPos, &filter));
    int iterations = -1;
    hash.Add(query.updateSlicedFindPath(65535, &iterations));
    hash.Add(iterations);
    dtPolyRef path[256];
    int count = 0;
    hash.Add(query.finalizeSlicedFindPath(path, &count, 256));
    hash.Add(count);
    hash.Add(path, sizeof(dtPolyRef) * count);
    if (count == 0)
        return;
    float corners[258 * 3];
    unsigned char flags[258];
    dtPolyRef refs[258];
    int cornerCount = 0;
    hash.Add(query.findStraightPath(startPos, endPos, path, count, corners, flags, refs, &cornerCount, count + 2));
    hash.Add(cornerCount);
    hash.Add(corners, sizeof(float) * 3 * cornerCount);
    hash.Add(flags, cornerCount);
    hash.Add(refs, sizeof(dtPolyRef) * cornerCount);
}

// Closest points, boundary points and heights of points around random polygons.
void HashClosestPoints(dtNavMeshQuery& query, const std::vector<dtPolyRef>& polys, Lcg& rng, float span, int count, ResultHash& hash)
{
    for (int i = 0; i < count; ++i)
    {
        const dtPolyRef ref = polys[unsigned(rng.Next(1.0f, 0.0f) * polys.size()) % polys.size()];
        const float p[3] = {rng.Next(span, 0.0f), rng.Next(4.0f, -2.0f), rng.Next(span, 0.0f)};
        float closest[3] = {}, boundary[3] = {}, height = 0;
        hash.Add(query.closestPointOnPoly(ref, p, closest));
        hash.Add(closest);
        hash.Add(query.closestPointOnPolyBoundary(ref, p, boundary));
        hash.Add(boundary);
        const dtStatus status = query.getPolyHeight(ref, closest, &height);
        hash.Add(status);
        if (dtStatusSucceed(status))
            hash.Add(height);
    }
}

std::string BenchmarkGridDescription()
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(NERIN_NAV_BAKER, "--grid 8 8 12 " + run.Argument("grid.json")));
    const std::vector<uint8_t> bytes = run.ReadBytes("grid.json");
    return std::string(bytes.begin(), bytes.end());
}

TEST(NavQueryResultHash, BenchmarkGridQueriesAreUnchanged)
{
    NavQueryFixture f = MakeQueryFixture(BenchmarkGridDescription());
    ASSERT_TRUE(f.query);
    ASSERT_EQ(AllPolys(*f.mesh, true).size(), 9216u);
    const dtQueryFilter filter;
    Lcg rng = {12345};
    std::vector<float> points(2000 * 6);
    for (float& p : points)
        p = rng.Next(79.8f, 0.1f);
    ResultHash hash;
    for (size_t i = 0; i < points.size(); i += 6)
    {
        points[i + 1] = points[i + 4] = 0.0f;
        HashPathQuery(*f.query, filter, &points[i], &points[i + 3], hash);
    }
    EXPECT_EQ(hash.value, 0x410baf3dbbb5f12bull) << std::hex << hash.value;

    // The same answers through an installed height source that reads the detail mesh.
    const dtHeightQuery heights(f.query.get());
    f.query->setHeightQuery(&heights);
    ResultHash viaSource;
    for (size_t i = 0; i < 600 * 6; i += 6)
        HashPathQuery(*f.query, filter, &points[i], &points[i + 3], viaSource);
    Lcg closest = {99};
    HashClosestPoints(*f.query, AllPolys(*f.mesh, true), closest, 80.0f, 2000, viaSource);
    f.query->setHeightQuery(nullptr);
    ResultHash direct;
    for (size_t i = 0; i < 600 * 6; i += 6)
        HashPathQuery(*f.query, filter, &points[i], &points[i + 3], direct);
    closest = {99};
    HashClosestPoints(*f.query, AllPolys(*f.mesh, true), closest, 80.0f, 2000, direct);
    EXPECT_EQ(viaSource.value, direct.value);
    EXPECT_EQ(direct.value, 0x0ed3b9149638b1f3ull) << std::hex << direct.value;
}

TEST(NavQueryResultHash, HillyGridQueriesAreUnchanged)
{
    NavQueryFixture f = MakeQueryFixture(HillyDescription());
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> all = AllPolys(*f.mesh, false), ground = AllPolys(*f.mesh, true);
    ASSERT_EQ(ground.size(), 9u * 36u);
    // Off-mesh connections: the first free to cross, the second deactivated.
    std::vector<dtPolyRef> links;
    for (dtPolyRef ref : all)
        if (std::find(ground.begin(), ground.end(), ref) == ground.end())
            links.push_back(ref);
    ASSERT_EQ(links.size(), 9u);
    ASSERT_EQ(f.mesh->setOffMeshPolyCostOverride(links[0], 0.0f), DT_SUCCESS);
    ASSERT_EQ(f.mesh->activateOffMeshLink(links[4], false), DT_SUCCESS);

    ResultHash hash;
    dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
    filter.setAreaCost(1, 2.5f);
    filter.setAreaCost(2, 0.75f);
    Lcg rng = {4242};
    for (int i = 0; i < 1500; ++i)
    {
        float s[3], e[3];
        s[0] = rng.Next(29.8f, 0.1f);
        s[2] = rng.Next(29.8f, 0.1f);
        e[0] = rng.Next(29.8f, 0.1f);
        e[2] = rng.Next(29.8f, 0.1f);
        s[1] = HillHeight(s[0], s[2]) + rng.Next(0.6f, -0.3f);
        e[1] = HillHeight(e[0], e[2]) + rng.Next(0.6f, -0.3f);
        HashPathQuery(*f.query, filter, s, e, hash);
    }
    Lcg closest = {7};
    HashClosestPoints(*f.query, all, closest, 30.0f, 3000, hash);
    EXPECT_EQ(hash.value, 0xfe9152bc02da2a75ull) << std::hex << hash.value;
}
} // namespace
