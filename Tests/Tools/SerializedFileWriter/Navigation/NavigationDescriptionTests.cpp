// The navigation lines of scene descriptions: navmesh assets from baked tile sets, the level's settings,
// agents, obstacles and links parsed with their settings and defaults, malformed lines refused with the
// line at fault, and the objects the writer tool stores checked byte for byte against
// navigation_description_bytes.py, which lays them out from the stored layouts alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>

#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/StoredObjects/StoredObjects.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tools/SerializedFileWriter/Navigation/NavigationDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

namespace
{
// Two tiles side by side; the first holds a one-way link of layer 3, the second a two-way one of layer 0.
const char kTwoTiles[] =
    R"({"params": {"orig": [0, 0, 0], "tileWidth": 10, "tileHeight": 10, "maxTiles": 2, "maxPolys": 4}, "tiles": [)"
    R"({"x": 0, "y": 0, "verts": [[0, 0, 0], [0, 0, 10], [10, 0, 10], [10, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}],)"
    R"( "offmesh": [{"start": [2, 0, 2], "end": [4, 0, 4], "rad": 0.5, "bidir": 0, "area": 3}]},)"
    R"({"x": 1, "y": 0, "verts": [[10, 0, 0], [10, 0, 10], [20, 0, 10], [20, 0, 0]], "polys": [{"v": [0, 1, 2, 3]}],)"
    R"( "offmesh": [{"start": [12, 0, 5], "end": [18, 0, 5], "rad": 0.5, "bidir": 1}]}]})";

const char kScene[] = "navmesh Floor\n"
                      "  tiles floor.bin\n"
                      "navmeshsettings Floor\n"
                      "gameobject Walker\n"
                      "  position 1 0 5\n"
                      "  navmeshagent radius 0.4 height 1.8 baseoffset 0.1 speed 4 angularspeed 200 acceleration 10 stoppingdistance 0.25"
                      " priority 30 avoidance 2 walkablemask 0xF autotraverse 0 autobraking 0 autorepath 0\n"
                      "gameobject Post\n"
                      "  navmeshobstacle radius 0.75 height 3\n"
                      "gameobject Door\n"
                      "  offmeshlink connection 1 start DoorA end DoorB activated 0 costoverride 2.5 bidirectional 0 layer 5\n"
                      "gameobject DoorA\n"
                      "gameobject DoorB\n"
                      "gameobject Plain\n"
                      "  offmeshlink connection 0\n";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(const std::string& bytes, const StoredObject& object)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = object.dataStart; i < object.dataStart + object.dataSize; ++i)
    {
        out += digits[uint8_t(bytes[i]) >> 4];
        out += digits[uint8_t(bytes[i]) & 15];
    }
    return out;
}
} // namespace

TEST(NavigationDescription, ParsesMeshesSettingsAgentsObstaclesAndLinks)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(kScene, scene, error, &assets)) << error;
    ASSERT_EQ(assets.Part<SceneNavigationAssetsDescription>().navMeshes.size(), 1u);
    EXPECT_EQ(assets.Part<SceneNavigationAssetsDescription>().navMeshes[0].name, "Floor");
    EXPECT_EQ(assets.Part<SceneNavigationAssetsDescription>().navMeshes[0].tilesFile, "floor.bin");
    EXPECT_TRUE(assets.Part<SceneNavigationAssetsDescription>().hasNavMeshSettings);
    EXPECT_EQ(assets.Part<SceneNavigationAssetsDescription>().navMeshSettings, "Floor");
    ASSERT_EQ(scene.size(), 6u);
    const SceneNavMeshAgentDescription& agent = scene[0].Part<SceneNavigationDescription>().agent;
    EXPECT_TRUE(agent.hasAgent);
    EXPECT_FLOAT_EQ(agent.radius, 0.4F);
    EXPECT_FLOAT_EQ(agent.baseOffset, 0.1F);
    EXPECT_EQ(agent.priority, 30);
    EXPECT_EQ(agent.avoidanceType, 2);
    EXPECT_EQ(agent.walkableMask, 0xFu);
    EXPECT_FALSE(agent.autoTraverse);
    EXPECT_FALSE(agent.autoRepath);
    EXPECT_FLOAT_EQ(scene[1].Part<SceneNavigationDescription>().obstacle.height, 3.0F);
    const SceneOffMeshLinkDescription& door = scene[2].Part<SceneNavigationDescription>().link;
    EXPECT_EQ(door.connection, 1);
    EXPECT_EQ(door.start, "DoorA");
    EXPECT_FALSE(door.activated);
    EXPECT_EQ(door.biDirectional, 0);
    EXPECT_EQ(door.layer, 5);
    const SceneOffMeshLinkDescription& plain = scene[5].Part<SceneNavigationDescription>().link;
    EXPECT_EQ(plain.biDirectional, -1);
    EXPECT_EQ(plain.layer, -1);
    EXPECT_FLOAT_EQ(plain.costOverride, -1.0F);
    // The defaults of a bare agent.
    ASSERT_TRUE(ParseSceneDescription("gameobject A\n  navmeshagent\n", scene, error)) << error;
    EXPECT_FLOAT_EQ(scene[0].Part<SceneNavigationDescription>().agent.speed, 3.5F);
    EXPECT_EQ(scene[0].Part<SceneNavigationDescription>().agent.avoidanceType, 4);
    EXPECT_TRUE(scene[0].Part<SceneNavigationDescription>().agent.autoBraking);
}

TEST(NavigationDescription, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"navmesh\n", "line 1: a navmesh needs a name"},
        {"navmesh M\n  tiles a.bin\nnavmesh M\n", "line 3: the navmesh name \"M\" is used twice"},
        {"navmesh M\n  tiles a.bin b.bin\n", "line 2: a navmesh has one tiles line naming a file"},
        {"navmesh M\n  bake 1\n", "line 2: unknown navmesh property \"bake\""},
        {"navmesh M\n", "the navmesh \"M\" names no tiles file"},
        {"navmeshsettings Other\nnavmesh M\n  tiles a.bin\n", "line 1: the navmesh \"Other\" is not a navmesh of the description"},
        {"navmesh M\n  tiles a.bin\nnavmeshsettings M\nnavmeshsettings M\n", "line 4: a level has one navmeshsettings line"},
        {"gameobject A\n  navmeshagent\n  navmeshagent\n", "line 3: \"A\" has a navigation agent already"},
        {"gameobject A\n  navmeshagent radius 0\n", "line 2: the navmeshagent setting radius has a malformed value"},
        {"gameobject A\n  navmeshagent speed -1\n", "line 2: the navmeshagent setting speed has a malformed value"},
        {"gameobject A\n  navmeshagent priority 100\n", "line 2: the navmeshagent setting priority has a malformed value"},
        {"gameobject A\n  navmeshagent walkablemask 0x100000000\n", "line 2: the navmeshagent setting walkablemask has a malformed value"},
        {"gameobject A\n  navmeshagent autobraking yes\n", "line 2: the navmeshagent setting autobraking has a malformed value"},
        {"gameobject A\n  navmeshagent jump 2\n", "line 2: unknown navmeshagent setting \"jump\""},
        {"gameobject A\n  navmeshobstacle height nan\n", "line 2: the navmeshobstacle setting height has a malformed value"},
        {"gameobject A\n  offmeshlink start B\n", "line 2: offmeshlink starts with \"connection <n>\", n a whole number from 0"},
        {"gameobject A\n  offmeshlink connection -1\n", "line 2: offmeshlink starts with \"connection <n>\", n a whole number from 0"},
        {"gameobject A\n  offmeshlink connection 0 layer 32\n", "line 2: the offmeshlink setting layer has a malformed value"},
        {"navmesh M\n  tiles a.bin\nnavmeshsettings M\ngameobject A\n  offmeshlink connection 0 end Nowhere\n",
         "line 5: the link end \"Nowhere\" is not a game object of the description"},
        {"gameobject A\n  offmeshlink connection 0\n", "the off-mesh link of \"A\" needs the level's navmeshsettings line"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
        EXPECT_TRUE(scene.empty());
    }
}

TEST(NavigationDescription, AssetsGoToTheLevelsSharedAssetsFile)
{
    // Level n + 1 lies in "level<n>" and its shared assets in "sharedassets<n+1>.assets".
    const std::pair<const char*, const char*> cases[] = {{"mainData", "sharedassets0.assets"}, {"level0", "sharedassets1.assets"},
                                                         {"level12", "sharedassets13.assets"}, {"level", "level"},
                                                         {"level2b", "level2b"}, {"extra.assets", "extra.assets"}};
    for (const auto& [level, assets] : cases)
        EXPECT_EQ(SharedAssetsFileOfLevel(level), assets) << level;
}

TEST(NavigationDescription, TheToolStoresTheObjectsAsTheLayoutsSay)
{
    PythonScriptRun run;
    run.Write("floor.json", kTwoTiles);
    ASSERT_TRUE(run.Run(NERIN_NAV_BAKER, run.Argument("floor.json") + " " + run.Argument("floor.bin")));
    run.Write("floor.scene", kScene);
    const ChildResult written =
        RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, run.Path("Data"), "level0=", "--scene", "level0=" + run.Path("floor.scene") } });
    ASSERT_EQ(0, written.exitStatus) << written.output;

    // The asset goes into the level's shared-assets file, the rest into the level.
    const std::string level = ReadAll(run.Path("Data/level0"));
    const std::string shared = ReadAll(run.Path("Data/sharedassets1.assets"));
    std::vector<StoredObject> objects, assets;
    ASSERT_TRUE(ReadStoredObjects(level, objects));
    ASSERT_TRUE(ReadStoredObjects(shared, assets));
    std::map<std::string, const StoredObject*> found;
    auto byClass = [](const std::vector<StoredObject>& in, int classID) -> const StoredObject* {
        for (const StoredObject& object : in)
            if (object.classID == classID)
                return &object;
        return nullptr;
    };
    auto component = [&](const char* go, int classID) -> const StoredObject* {
        const StoredObject* owner = FindStoredGameObject(level, objects, go);
        return owner != nullptr ? FindStoredComponent(level, objects, classID, *owner) : nullptr;
    };
    found["navmesh"] = byClass(assets, 194);
    EXPECT_EQ(byClass(objects, 194), nullptr);
    found["settings"] = byClass(objects, 196);
    found["walker"] = component("Walker", 195);
    found["post"] = component("Post", 208);
    found["door"] = component("Door", 191);
    found["plain"] = component("Plain", 191);
    for (const auto& [name, object] : found)
        ASSERT_NE(object, nullptr) << name;
    const StoredObject* doorA = component("DoorA", 4);
    const StoredObject* doorB = component("DoorB", 4);
    ASSERT_NE(doorA, nullptr);
    ASSERT_NE(doorB, nullptr);
    std::ostringstream ids;
    ids << "{\"navmesh\": " << found["navmesh"]->localID << ", \"walker\": " << FindStoredGameObject(level, objects, "Walker")->localID
        << ", \"post\": " << FindStoredGameObject(level, objects, "Post")->localID
        << ", \"door\": " << FindStoredGameObject(level, objects, "Door")->localID
        << ", \"plain\": " << FindStoredGameObject(level, objects, "Plain")->localID << ", \"doorA\": " << doorA->localID
        << ", \"doorB\": " << doorB->localID << "}";
    const std::string input = ids.str();
    ASSERT_TRUE(run.Run(std::string(NERIN_WRITER_TEST_SCRIPTS) + "/navigation_description_bytes.py", run.Argument("floor.bin"),
                        std::vector<uint8_t>(input.begin(), input.end())));
    std::istringstream expected(run.OutputText());
    int lines = 0;
    for (std::string name, hex; expected >> name >> hex; ++lines)
    {
        ASSERT_EQ(found.count(name), 1u) << name;
        EXPECT_EQ(Hex(name == "navmesh" ? shared : level, *found[name]), hex) << name;
    }
    EXPECT_EQ(lines, 6);
}

TEST(NavigationDescription, TheToolRefusesTileSetsItCannotUseAndMissingConnections)
{
    PythonScriptRun run;
    run.Write("floor.json", kTwoTiles);
    ASSERT_TRUE(run.Run(NERIN_NAV_BAKER, run.Argument("floor.json") + " " + run.Argument("floor.bin")));
    std::vector<uint8_t> damaged = run.ReadBytes("floor.bin");
    damaged.resize(damaged.size() - 7);
    run.Write("cut.bin", std::string(damaged.begin(), damaged.end()));
    const struct
    {
        const char* scene;
        const char* message;
    } cases[] = {
        {"navmesh M\n  tiles missing.bin\n", "missing.bin of the navmesh \"M\" cannot be read"},
        {"navmesh M\n  tiles cut.bin\n", "cut.bin of the navmesh \"M\" is not a valid tile set"},
        {"navmesh M\n  tiles floor.bin\nnavmeshsettings M\ngameobject A\n  offmeshlink connection 2\n",
         "the off-mesh link of \"A\" names connection 2, which the level's navmesh does not have"},
    };
    for (const auto& c : cases)
    {
        run.Write("bad.scene", c.scene);
        const ChildResult written =
            RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, run.Path("Data"), "level0=", "--scene", "level0=" + run.Path("bad.scene") } });
        EXPECT_NE(0, written.exitStatus) << c.scene;
        EXPECT_NE(std::string::npos, written.output.find(c.message)) << written.output;
    }
}
