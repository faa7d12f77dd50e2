#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

#include <sstream>

#include <gtest/gtest.h>

#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::string OracleScript() { return std::string(NERIN_NAV_TEST_SCRIPTS) + "/nav_query_oracle.py"; }
} // namespace

NavQueryFixture MakeQueryFixture(const std::string& description, int maxNodes)
{
    NavQueryFixture f;
    f.description = description;
    f.mesh.reset(LoadTileSet(BakeTileSet(description)));
    if (f.mesh)
        f.query.reset(dtAllocNavMeshQuery(f.mesh.get(), maxNodes));
    return f;
}

std::string HoledGridDescription(int w, int h, int k, int seed, float holes, int offMeshPerTile)
{
    PythonScriptRun run;
    std::ostringstream args;
    args << "--grid " << w << " " << h << " " << k << " " << seed << " " << holes << " " << offMeshPerTile;
    EXPECT_TRUE(run.Run(OracleScript(), args.str()));
    return run.OutputText();
}

std::string PolyName(const dtNavMesh& mesh, dtPolyRef ref)
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return "bad";
    std::ostringstream s;
    s << tile->header->x << "," << tile->header->y << "," << tile->header->layer << ":" << (poly - tile->polys);
    return s.str();
}

std::vector<dtPolyRef> AllPolys(const dtNavMesh& mesh, bool groundOnly)
{
    std::vector<dtPolyRef> refs;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
            if (!groundOnly || tile->polys[p].getType() == DT_POLYTYPE_GROUND)
                refs.push_back(mesh.getPolyRefBase(tile) | (dtPolyRef)p);
    }
    return refs;
}

void RandomPointIn(const dtNavMesh& mesh, dtPolyRef ref, std::mt19937& rng, float* pos)
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    // A convex combination of the corners with random weights lies inside.
    std::uniform_real_distribution<float> u(0.05f, 1.0f);
    float w[DT_VERTS_PER_POLYGON], sum = 0;
    for (int i = 0; i < poly->vertCount; ++i)
        sum += (w[i] = u(rng) * u(rng));
    pos[0] = pos[1] = pos[2] = 0;
    for (int i = 0; i < poly->vertCount; ++i)
        for (int a = 0; a < 3; ++a)
            pos[a] += tile->verts[poly->verts[i] * 3 + a] * w[i] / sum;
}

std::string NavNum(float v)
{
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

int CheckWithOracle(const std::string& description, const std::vector<std::string>& answers)
{
    PythonScriptRun run;
    run.Write("description.json", description);
    std::string text;
    for (const std::string& a : answers)
        text += a + "\n";
    run.Write("answers.txt", text);
    EXPECT_TRUE(run.Run(OracleScript(), run.Argument("description.json") + " " + run.Argument("answers.txt")));
    std::istringstream lines(run.OutputText());
    int ok = 0, index = 0;
    for (std::string line; std::getline(lines, line); ++index)
    {
        if (line == "ok")
            ++ok;
        else if (line.compare(0, 4, "skip") != 0)
            ADD_FAILURE() << line << "\n  for " << (index < (int)answers.size() ? answers[index] : std::string("?"));
    }
    EXPECT_EQ(index, (int)answers.size());
    return ok;
}

dtStatus FindPath(dtNavMeshQuery& query, dtPolyRef start, dtPolyRef end, const float* startPos, const float* endPos,
                  const dtQueryFilter& filter, std::vector<dtPolyRef>& path, int maxPath, int budget)
{
    path.assign(maxPath, 0);
    dtStatus status = query.initSlicedFindPath(start, end, startPos, endPos, &filter);
    for (int guard = 0; dtStatusInProgress(status) && guard < 1000000; ++guard)
        status = query.updateSlicedFindPath(budget, nullptr);
    int count = 0;
    status = query.finalizeSlicedFindPath(path.data(), &count, maxPath);
    path.resize(count);
    return status;
}
