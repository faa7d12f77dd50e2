// The navigation bindings called from C#: without a navigation mesh loaded the fallback hits, fresh
// paths, the link record, a null path object handed to an agent, and the managed structs' sizes; with a
// baked mesh, path corners as the engine finds them, whether their buffer fits on the stack or not.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
const bool s_NavigationModule = AddBindingsTestModuleAfterBindings(&kNavigationModule);

// One tile of 1 x 1 squares climbing like stairs from (0, 0), a band one square wide: three squares to
// the right, three up, and so on, `cells` squares in all; each square shares an edge with the next, and
// a path along the band turns at every step.
std::string StaircaseDescription(int cells)
{
    std::map<std::pair<int, int>, int> index;
    std::ostringstream verts, polys;
    auto vertex = [&](int x, int z) {
        const auto found = index.find({x, z});
        if (found != index.end())
            return found->second;
        const int i = int(index.size());
        index[{x, z}] = i;
        verts << (i ? ", " : "") << "[" << x << ", 0, " << z << "]";
        return i;
    };
    int x = 0, z = 0;
    for (int c = 0; c < cells; ++c)
    {
        polys << (c ? ", " : "") << "{\"v\": [" << vertex(x, z) << ", " << vertex(x, z + 1) << ", " << vertex(x + 1, z + 1) << ", "
              << vertex(x + 1, z) << "]}";
        if (c % 6 < 2 || c % 6 == 5)
            ++x;
        else
            ++z;
    }
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 200, \"tileHeight\": 200, \"maxTiles\": 1, \"maxPolys\": " << cells
      << "}, \"tiles\": [{\"x\": 0, \"y\": 0, \"verts\": [" << verts.str() << "], \"polys\": [" << polys.str() << "]}]}";
    return d.str();
}
}

TEST(NavigationBindings, QueriesWithoutAMeshAnswerTheFallbacks)
{
    ExpectChecks(CallScriptString("NavigationScripts", "WithoutMesh"),
                 {{"raycast", "False"},
                  {"raycastPosition", "4,5"},
                  {"raycastDistance", "5"},
                  {"raycastHit", "False"},
                  {"sample", "False"},
                  {"samplePosition", "True"},
                  {"sampleDistance", "True"},
                  {"edge", "False"},
                  {"edgeDistance", "True"},
                  {"path", "False"},
                  {"status", "PathInvalid"},
                  {"corners", "0"},
                  {"triangulation", "0,0"},
                  {"link", "True"},
                  {"linkValid", "False"},
                  {"hitSize", "36"},
                  {"linkDataSize", "40"}});
}

TEST(NavigationBindings, AgentOutsideTheCrowd)
{
    ExpectChecks(CallScriptString("NavigationScripts", "AgentWithNullPath"),
                 {{"setPath", "(null)"}, {"pathEnd", "True"}, {"linkData", "False"}, {"remaining", "True"}, {"radius", "0.5"}});
}

TEST(NavigationBindings, PathCornersFromScriptsAreTheEnginesOnStackAndHeapBuffers)
{
    const int kCells = 200;
    const std::vector<uint8_t> set = BakeTileSet(StaircaseDescription(kCells));
    ASSERT_FALSE(set.empty());
    NavMesh* mesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kObjectCreateDefault));
    mesh->SetMeshData(set.data(), set.size());
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemBaseObject, kObjectCreateDefault));
    settings->SetNavMesh(mesh);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
    ASSERT_NE(mesh->GetInternalNavMesh(), nullptr);

    // Seven squares in, and the last square, 100 to the right and 99 up.
    const struct
    {
        const char* what;
        float toX, toZ;
        int polygons;
    } cases[] = {{"a few squares: the buffer on the stack", 3.5F, 3.5F, 7},
                 {"the whole staircase: 202 corners' room, past the stack's 1,999 bytes", 100.5F, 99.5F, kCells}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(0xFFFFFFFFU);
        NavMeshPath path;
        ASSERT_EQ(mesh->CalculatePolygonPath(Vector3f(0.5F, 0, 0.5F), Vector3f(c.toX, 0, c.toZ), filter, path), c.polygons);
        std::vector<Vector3f> corners(size_t(path.GetPolygonCount()) + 2);
        const int count = mesh->CalculatePathCorners(path, corners.data(), int(corners.size()));
        ASSERT_GT(count, 2);

        float arguments[] = {0.5F, 0.5F, c.toX, c.toZ};
        std::istringstream reported(
            CallScriptString("NavigationScripts", "PathCorners", {&arguments[0], &arguments[1], &arguments[2], &arguments[3]}));
        std::vector<Vector3f> managed;
        for (std::string line; std::getline(reported, line);)
        {
            Vector3f v;
            char comma = 0;
            std::istringstream words(line);
            words >> v.x >> comma >> v.y >> comma >> v.z;
            managed.push_back(v);
        }
        ASSERT_EQ(managed.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(managed[size_t(i)], corners[size_t(i)]) << "corner " << i;
        EXPECT_EQ(managed.front(), Vector3f(0.5F, 0, 0.5F));
        EXPECT_EQ(managed.back(), Vector3f(c.toX, 0, c.toZ));
    }

    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(mesh);
}
