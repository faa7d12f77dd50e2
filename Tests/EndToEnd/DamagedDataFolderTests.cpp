// The player on data folders damaged on purpose: references that name objects of the wrong class must be
// reported and treated as missing, the loaded objects repaired, and the game must still play its frames
// and shut down cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/EndToEnd/StoredObjects.h"

namespace fs = std::filesystem;

namespace
{
    bool LogHolds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    size_t CountOf(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

    const int kGameObjectClassID = 1;
    const int kTransformClassID = 4;
    // Transform's stored layout: game object reference, rotation, position, scale, then the children.
    const size_t kTransformChildrenAt = 8 + 16 + 12 + 12;

    // The sample game's managers and a level with a script that plays five frames and quits, a parent
    // with a child, and one more game object.
    ::testing::AssertionResult WriteGame(PlayerSandbox& sandbox)
    {
        const std::string scene = sandbox.Root() + "/level.scene";
        WriteTextFile(scene, "gameobject Quitter\n  script EndToEndScripts.dll QuitAfterCancel\n"
                             "gameobject Parent\ngameobject Child\n  parent Parent\ngameobject Loner\n");
        std::string output;
        if (!sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                               "sharedassets0.assets=" },
                                     &output))
            return ::testing::AssertionFailure() << output;
        return AddAssemblies(sandbox);
    }

    struct Level
    {
        std::string bytes;
        std::vector<StoredObject> objects;
        const StoredObject& GameObject(const std::string& name) const
        {
            const StoredObject* found = FindStoredGameObject(bytes, objects, name);
            EXPECT_NE(found, nullptr) << name;
            return *found;
        }
        const StoredObject& TransformOf(const std::string& name) const
        {
            const StoredObject* found = FindStoredComponent(bytes, objects, kTransformClassID, GameObject(name));
            EXPECT_NE(found, nullptr) << name;
            return *found;
        }
    };

    // Positions inside a game object's first component pair.
    size_t FirstPairClassID(const StoredObject& go) { return go.dataStart + 4; }
    size_t FirstPairPathID(const StoredObject& go) { return go.dataStart + 4 + 4 + 4; }
}

TEST(DamagedDataFolder, ReferencesToObjectsOfTheWrongClassAreMissingAndTheGameShutsDownCleanly)
{
    const struct
    {
        const char* what;
        std::function<void(Level&)> damage;
        std::vector<std::string> expected;
    } cases[] = {
        { "a component pair whose class ID names another class",
          [](Level& l) { WriteWord(l.bytes, FirstPairClassID(l.GameObject("Loner")), 33); },
          { "A reference to a MeshFilter names the object with instance ID ", ", which is a Transform; the reference is treated as missing.",
            "Transform component could not be found on game object. Adding one!" } },
        { "a component pair whose class ID is not a class",
          [](Level& l) { WriteWord(l.bytes, FirstPairClassID(l.GameObject("Loner")), 999); },
          { "A reference to a class 999 names the object with instance ID ", ", which is a Transform;",
            "Transform component could not be found on game object. Adding one!" } },
        { "a component link that names a game object",
          [](Level& l) { WriteWord(l.bytes, FirstPairPathID(l.GameObject("Loner")), uint32_t(l.GameObject("Parent").localID)); },
          { "A reference to a Component names the object with instance ID ", ", which is a GameObject;",
            "Failed to load component (Transform)! Removing it!" } },
        { "a parent link that names a game object",
          [](Level& l) {
              const StoredObject& child = l.TransformOf("Child");
              const uint32_t children = ReadWord(l.bytes, child.dataStart + kTransformChildrenAt);
              WriteWord(l.bytes, child.dataStart + kTransformChildrenAt + 4 + 8 * children + 4, uint32_t(l.GameObject("Parent").localID));
          },
          { "A reference to a Transform names the object with instance ID ", ", which is a GameObject;",
            "CheckConsistency: Transform child has another parent" } },
        { "a child link that names a game object",
          [](Level& l) {
              const StoredObject& parent = l.TransformOf("Parent");
              ASSERT_EQ(1u, ReadWord(l.bytes, parent.dataStart + kTransformChildrenAt));
              WriteWord(l.bytes, parent.dataStart + kTransformChildrenAt + 4 + 4, uint32_t(l.GameObject("Child").localID));
          },
          { "A reference to a Transform names the object with instance ID ", ", which is a GameObject;",
            "CheckConsistency: Transform child can't be loaded" } },
        { "two game objects that swapped their stored data",
          [](Level& l) {
              const StoredObject& parent = l.GameObject("Parent");
              const StoredObject& child = l.GameObject("Child");
              const size_t a = parent.tableEntry, b = child.tableEntry;
              for (size_t word : { size_t(0), size_t(4) })
              {
                  const uint32_t first = ReadWord(l.bytes, a + word);
                  WriteWord(l.bytes, a + word, ReadWord(l.bytes, b + word));
                  WriteWord(l.bytes, b + word, first);
              }
          },
          { "Failed to load component (Transform)! Removing it!", "Transform component could not be found on game object. Adding one!" } },
        { "a parent link that closes a circle",
          [](Level& l) {
              const StoredObject& parent = l.TransformOf("Parent");
              const uint32_t children = ReadWord(l.bytes, parent.dataStart + kTransformChildrenAt);
              WriteWord(l.bytes, parent.dataStart + kTransformChildrenAt + 4 + 8 * children + 4, uint32_t(l.TransformOf("Child").localID));
          },
          { "CheckConsistency: Transform is its own ancestor. Detaching it from its parent." } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerSandbox sandbox;
        ASSERT_TRUE(WriteGame(sandbox));
        const std::string path = sandbox.AppFolder() + "/Data/mainData";
        Level level;
        level.bytes = ReadTextFile(path);
        ASSERT_TRUE(ReadStoredObjects(level.bytes, level.objects));
        c.damage(level);
        WriteTextFile(path, level.bytes);

        const std::string log = sandbox.Root() + "/run.log";
        ProgramResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log });
        const std::string written = ReadTextFile(log);
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(0, run.exitStatus) << run.output << written;
        for (const std::string& line : c.expected)
            EXPECT_TRUE(LogHolds(written, line)) << line << "\n" << written;
        // Reported once, although the game plays on with the damaged reference for several frames.
        if (c.expected[0].rfind("A reference to a ", 0) == 0)
            EXPECT_EQ(1u, CountOf(written, c.expected[0])) << written;
        EXPECT_TRUE(LogHolds(written, "frame 5\n")) << written;
        EXPECT_TRUE(LogHolds(written, "quit accepted\n")) << written;
    }
}
