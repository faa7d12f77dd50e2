#include "Tests/Runtime/NavigationKit/NavFixtures.h"

#include <sstream>

#include <gtest/gtest.h>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Tests/Support/PythonScript/PythonScript.h"

std::vector<uint8_t> BakeTileSet(const std::string& description, bool bigEndian)
{
    PythonScriptRun run;
    run.Write("description.json", description);
    const std::string args = run.Argument("description.json") + " " + run.Argument("set.bin") + (bigEndian ? " --big-endian" : "");
    EXPECT_TRUE(run.Run(NERIN_NAV_BAKER, args));
    return run.ReadBytes("set.bin");
}

namespace
{
std::string Square(float x0, float z0, float size, float y, int& vertexCount, std::string& verts)
{
    std::ostringstream v;
    const float xs[] = {x0, x0, x0 + size, x0 + size};
    const float zs[] = {z0, z0 + size, z0 + size, z0};
    std::ostringstream poly;
    poly << "{\"v\": [";
    for (int i = 0; i < 4; ++i)
    {
        v << (verts.empty() && i == 0 ? "" : ", ") << "[" << xs[i] << ", " << y << ", " << zs[i] << "]";
        poly << (i ? ", " : "") << vertexCount + i;
    }
    poly << "], \"area\": 0, \"flags\": 1}";
    verts += v.str();
    vertexCount += 4;
    return poly.str();
}

// One tile of k x k squares (unshared corners are merged by the baker's edge keys only when they are
// the same vertex, so squares share vertices through an index grid).
std::string GridTile(int tx, int ty, int k, const std::string& extra)
{
    std::ostringstream t;
    const float step = 10.0f / k;
    t << "{\"x\": " << tx << ", \"y\": " << ty << ", \"verts\": [";
    for (int r = 0; r <= k; ++r)
        for (int c = 0; c <= k; ++c)
            t << ((r || c) ? ", " : "") << "[" << tx * 10 + c * step << ", 0, " << ty * 10 + r * step << "]";
    t << "], \"polys\": [";
    for (int r = 0; r < k; ++r)
        for (int c = 0; c < k; ++c)
        {
            const int i = r * (k + 1) + c;
            t << ((r || c) ? ", " : "") << "{\"v\": [" << i << ", " << i + k + 1 << ", " << i + k + 2 << ", " << i + 1 << "]}";
        }
    t << "]" << extra << "}";
    return t.str();
}
} // namespace

std::string LinkedFixtureDescription()
{
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 5, \"maxPolys\": 8}, \"tiles\": [";
    d << GridTile(0, 0, 2,
                  ", \"offmesh\": [{\"start\": [2.5, 0.2, 2.5], \"end\": [12.5, 0.1, 2.5], \"rad\": 0.5, \"bidir\": 1, \"type\": 7},"
                  " {\"start\": [2.5, 0.3, 7.5], \"end\": [7.5, 0, 7.5], \"rad\": 0.5, \"bidir\": 0, \"type\": 3}]");
    d << ", " << GridTile(1, 0, 2, "");
    d << ", " << GridTile(0, 1, 2, "");
    d << ", " << GridTile(1, 1, 2, ", \"offmesh\": [{\"start\": [17.5, 0, 17.5], \"end\": [2.5, 0, 12.5], \"rad\": 1, \"bidir\": 0}]");
    // Layer 1 of cell (0, 0): one square just beyond the cell's +x border, slightly raised, whose x = 10
    // edge lies on its own minimum bound.
    int vc = 0;
    std::string verts;
    const std::string poly = Square(10, 0, 5, 0.3f, vc, verts);
    d << ", {\"x\": 0, \"y\": 0, \"layer\": 1, \"bmin\": [10, 0.3, 0], \"bmax\": [15, 0.3, 5], \"verts\": [" << verts
      << "], \"polys\": [" << poly << "]}";
    d << "]}";
    return d.str();
}

std::string GridFixtureDescription(int w, int h, int k, bool offMesh)
{
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": " << w * h
      << ", \"maxPolys\": " << k * k + (offMesh ? 1 : 0) << "}, \"tiles\": [";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::ostringstream extra;
            if (offMesh)
                extra << ", \"offmesh\": [{\"start\": [" << x * 10 + 1 << ", 0, " << y * 10 + 1 << "], \"end\": [" << x * 10 + 11
                      << ", 0, " << y * 10 + 1 << "], \"rad\": 0.5, \"bidir\": 1}]";
            d << ((x || y) ? ", " : "") << GridTile(x, y, k, extra.str());
        }
    d << "]}";
    return d.str();
}

dtNavMesh* LoadTileSet(const std::vector<uint8_t>& set)
{
    if (set.empty() || dtStatusFailed(dtValidateTileSet(set.data(), (int)set.size())))
        return nullptr;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (mesh == nullptr || dtStatusFailed(mesh->initTiles(set.data(), (int)set.size())))
    {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}
