// Occlusion of scene descriptions: "static", "occlusionarea", "occlusionportal" and "occlusion" lines
// refused when malformed, naming the line; a level of two rooms written and read back through the
// persistent manager with its occlusion area, its portal and its scene settings, whose block the
// occlusion kit loads and whose query hides the far room's crate from the near room while the portal is
// closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

using namespace PersistentTest;

namespace
{
// The renderer and camera classes join the registry before the test environment builds it.
const bool s_OcclusionClassesAdded = (AddRendererClassesToRegistry(), kCameraModule.addClasses(), true);

// Two rooms along x, 6 x 3 x 6 inside: a wall at x 6 of two cubes (one turned a quarter turn) and a
// lintel around a doorway at z 2 to 4 that the portal fills; a crate in each room, the far one in sight
// of the near room's corner through the doorway, and a cylinder (no box: not an occluder) in the near one.
const char* const kTwoRooms =
    "gameobject Floor\n"
    "  position 6 -0.1 3\n"
    "  scale 12.4 0.2 6.4\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static\n"
    "gameobject WallLow\n"
    "  position 6 1.5 1\n"
    "  scale 0.2 3 2\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static\n"
    "gameobject WallHigh\n"
    "  position 6 1.5 5\n"
    "  scale 2 3 0.2\n"
    "  rotation 0 90 0\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static occluder\n"
    "gameobject Lintel\n"
    "  position 6 2.6 3\n"
    "  scale 0.2 0.8 2\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static\n"
    "gameobject NearCrate\n"
    "  position 2 0.5 1\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static occludee\n"
    "gameobject Pillar\n"
    "  position 3 1 5\n"
    "  meshfilter cylinder\n"
    "  meshrenderer\n"
    "  static\n"
    "gameobject FarCrate\n"
    "  position 10 0.5 4.5\n"
    "  meshfilter cube\n"
    "  meshrenderer\n"
    "  static\n"
    "gameobject Door\n"
    "  position 6 1.1 3\n"
    "  occlusionportal size 0.2 2.2 2 closed\n"
    "gameobject Rooms\n"
    "  position 6 1.5 3\n"
    "  occlusionarea size 11.8 2.8 6 center 0 0 0 resolution 7\n"
    "occlusion cellsize 1.5\n";

// A camera at `position` looking along +x, perspective, 60 degrees, near 0.3.
OcclusionCamera LookAlongX(const Vector3f& position)
{
    Matrix4x4f view;
    view.SetIdentity();
    const Vector3f rows[3] = {Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0)};
    for (int r = 0; r < 3; ++r)
    {
        view.Get(r, 0) = rows[r].x;
        view.Get(r, 1) = rows[r].y;
        view.Get(r, 2) = rows[r].z;
        view.Get(r, 3) = -Dot(rows[r], position);
    }
    Matrix4x4f projection;
    projection.SetPerspective(60.0F, 1.0F, 0.3F, 100.0F);
    OcclusionCamera camera;
    camera.Set(projection * view, position);
    return camera;
}

std::vector<int> Query(const OcclusionData& data, bool portalOpen)
{
    OcclusionQuery* query = GetOcclusionKit().CreateQuery(data);
    uint32_t bits = portalOpen ? 1u : 0u;
    OcclusionGateStates gates(&bits, sizeof(bits));
    query->SetGateStates(&gates);
    std::vector<int> indices(size_t(data.GetObjectCount()));
    OcclusionIndexList list(indices.data(), int(indices.size()));
    query->QueryCameraVisibility(1, list, LookAlongX(Vector3f(1.0F, 1.5F, 1.0F)));
    GetOcclusionKit().DestroyQuery(query);
    return std::vector<int>(indices.begin(), indices.begin() + list.GetSize());
}
} // namespace

TEST(OcclusionDescription, RefusesBadOcclusionLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  static wall\n", "line 2: static takes occluder, occludee or both, not \"wall\""},
        {"gameobject A\n  static\n  static\n", "line 3: \"A\" is static already"},
        {"gameobject A\n  occlusionarea size 1 -1 1\n", "line 2: occlusionarea size needs three numbers of at least 0"},
        {"gameobject A\n  occlusionarea center 1 1\n", "line 2: occlusionarea center needs three finite numbers"},
        {"gameobject A\n  occlusionarea view yes\n", "line 2: occlusionarea view is 0 or 1"},
        {"gameobject A\n  occlusionarea resolution -3\n", "line 2: occlusionarea resolution needs a whole number"},
        {"gameobject A\n  occlusionarea shape box\n", "line 2: unknown occlusionarea setting \"shape\""},
        {"gameobject A\n  occlusionarea\n  occlusionarea\n", "line 3: \"A\" has an occlusion area already"},
        {"gameobject A\n  occlusionportal size 1 nan 1\n", "line 2: occlusionportal size needs three numbers of at least 0"},
        {"gameobject A\n  occlusionportal shut\n", "line 2: unknown occlusionportal setting \"shut\""},
        {"occlusion cellsize 0\n", "line 1: occlusion cellsize needs a number from 0.05 to 1000"},
        {"occlusion maxcells 70000\n", "line 1: occlusion maxcells needs a whole number from 1 to 65536"},
        {"occlusion\nocclusion\n", "line 2: a level has one occlusion line"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(OcclusionDescription, RefusesLevelsItCannotBake)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject A\n  static\nocclusion\n", "\"A\" is static, and only a mesh renderer with a mesh filter of a mesh is"},
        {"gameobject A\n  occlusionarea\nocclusion\n", "the occlusion line bakes the mesh renderers of static game objects"},
        {"gameobject A\n  meshfilter cube\n  meshrenderer\n  static\ngameobject D\n  rotation 0 30 0\n  occlusionportal\nocclusion\n",
         "the occlusion portal of \"D\" does not stand square to the world axes"},
    };
    for (const auto& c : cases)
    {
        TempFolder folder;
        std::string error;
        EXPECT_FALSE(WriteLevel({.text = c.text, .dataFolder = folder.Path("Data")}, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(OcclusionDescription, WrittenRoomsLoadWithTheirAreaPortalAndBakedData)
{
    TempFolder folder;
    std::vector<WrittenObject> written;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = kTwoRooms, .dataFolder = folder.Path("Data"), .written = &written}, error)) << error;
    }
    ReadBackLevel level(folder.Path("Data"), written);

    OcclusionArea* area = level.Find<OcclusionArea>("Rooms");
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(Vector3f(11.8F, 2.8F, 6.0F), area->GetSize());
    EXPECT_EQ(7, area->GetTargetResolution());
    EXPECT_TRUE(area->IsViewVolume());
    OcclusionPortal* door = level.Find<OcclusionPortal>("Door");
    ASSERT_NE(nullptr, door);
    EXPECT_FALSE(door->GetIsOpen());
    EXPECT_EQ(Vector3f(0.2F, 2.2F, 2.0F), door->GetSize());

    SceneSettings* settings = level.Find<SceneSettings>();
    ASSERT_NE(nullptr, settings);
    // The occludees in description order: WallHigh only occludes.
    std::vector<std::string> objects;
    for (int id : settings->GetPVSObjectIDs())
        objects.push_back(ReadBackLevel::NameOf(id));
    EXPECT_EQ((std::vector<std::string>{"Floor", "WallLow", "Lintel", "NearCrate", "Pillar", "FarCrate"}), objects);
    ASSERT_EQ(1u, settings->GetPVSPortalIDs().size());
    EXPECT_EQ("Door", ReadBackLevel::NameOf(settings->GetPVSPortalIDs()[0]));
    EXPECT_EQ(1u, settings->GetQueryMode());

    const OcclusionData* data = settings->GetOcclusionData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(6, data->GetObjectCount());
    ASSERT_EQ(1, data->GetGateCount());
    EXPECT_EQ(6, data->GetGateUserID(0));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, data->GetObjectUserID(i));
    // From the near room's corner, looking at the wall: the far crate shows only through the open door.
    const std::vector<int> closed = Query(*data, false), open = Query(*data, true);
    EXPECT_NE(closed.end(), std::find(closed.begin(), closed.end(), 3));
    EXPECT_EQ(closed.end(), std::find(closed.begin(), closed.end(), 5));
    EXPECT_NE(open.end(), std::find(open.begin(), open.end(), 5));
}
