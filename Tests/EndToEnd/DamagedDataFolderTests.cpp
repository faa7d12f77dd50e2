// The player on data folders damaged on purpose: references that name objects of the wrong class must be
// reported and treated as missing, the loaded objects repaired, and the game must still play its frames
// and shut down cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/StoredObjects/StoredObjects.h"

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
        ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log });
        const std::string written = ReadTextFile(log);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.exitStatus) << run.output << written;
        for (const std::string& line : c.expected)
            EXPECT_TRUE(LogHolds(written, line)) << line << "\n" << written;
        // Reported once, although the game plays on with the damaged reference for several frames.
        if (c.expected[0].rfind("A reference to a ", 0) == 0)
        {
            EXPECT_EQ(1u, CountOf(written, c.expected[0])) << written;
        }
        EXPECT_TRUE(LogHolds(written, "frame 5\n")) << written;
        EXPECT_TRUE(LogHolds(written, "quit accepted\n")) << written;
    }
}

namespace
{
    const int kMeshClassID = 43;

    // The position of a stored mesh's vertex data (channel mask, vertex count, channel and stream
    // records) in the current whole layout: name, submeshes, blend shapes and their vertices, the four
    // flags and the aligned fifth, index buffer, skin and bind poses.
    size_t StoredVertexDataAt(const std::string& file, const StoredObject& mesh)
    {
        auto align = [](size_t at) { return (at + 3) & ~size_t(3); };
        size_t at = align(mesh.dataStart + 4 + ReadWord(file, mesh.dataStart));
        at += 4 + 44 * size_t(ReadWord(file, at));
        EXPECT_EQ(0u, ReadWord(file, at)) << "no blend shapes";
        EXPECT_EQ(0u, ReadWord(file, at + 4));
        at += 8 + 8;
        at = align(at + 4 + ReadWord(file, at));
        at += 4 + 32 * size_t(ReadWord(file, at));
        at += 4 + 64 * size_t(ReadWord(file, at));
        return at;
    }

    const StoredObject* FindStoredMesh(const std::string& file, const std::vector<StoredObject>& objects, const std::string& name)
    {
        for (const StoredObject& object : objects)
            if (object.classID == kMeshClassID && ReadWord(file, object.dataStart) == name.size() &&
                file.compare(object.dataStart + 4, name.size(), name) == 0)
                return &object;
        return nullptr;
    }
}

// The sample game with the plane mesh of its ground (stored in its level) damaged: a channel of no size,
// or a huge vertex count without channels. The mesh is refused with its reason and the game plays to its
// own quit.
TEST(DamagedDataFolder, AMeshWithAnImpossibleVertexLayoutIsRefusedAndTheGamePlaysOn)
{
    const struct
    {
        const char* what;
        std::function<void(std::string&, size_t)> damage;
        const char* reason;
    } cases[] = {
        { "a channel of no size",
          [](std::string& file, size_t vertexData) {
              // The normal's record: stream, offset, format, dimension.
              const uint32_t normal = ReadWord(file, vertexData + 12 + 4);
              ASSERT_NE(0u, normal >> 24);
              WriteWord(file, vertexData + 12 + 4, normal & 0x00FFFFFFu);
          },
          "it names a vertex channel of no size" },
        { "vertices without channels",
          [](std::string& file, size_t vertexData) {
              WriteWord(file, vertexData, 0);
              WriteWord(file, vertexData + 4, 0x10000000u);
              const size_t streams = vertexData + 12 + 24 + 4;
              for (size_t s = 0; s < 4; ++s)
                  WriteWord(file, streams + 12 * s, 0);
          },
          "it has vertices but no vertex channels" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerSandbox sandbox;
        std::error_code error;
        fs::copy(NERIN_SAMPLE_DATA_FOLDER, sandbox.AppFolder() + "/Data", fs::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        const std::string path = sandbox.AppFolder() + "/Data/mainData";
        std::string bytes = ReadTextFile(path);
        std::vector<StoredObject> objects;
        ASSERT_TRUE(ReadStoredObjects(bytes, objects));
        const StoredObject* plane = FindStoredMesh(bytes, objects, "Plane");
        ASSERT_NE(nullptr, plane);
        c.damage(bytes, StoredVertexDataAt(bytes, *plane));
        WriteTextFile(path, bytes);

        const std::string log = sandbox.Root() + "/run.log";
        // A hang guard only, wide: on a loaded machine the end of a sanitized process alone takes minutes.
        ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", log }, 300);
        const std::string written = ReadTextFile(log);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(0, run.exitStatus) << run.output << written;
        EXPECT_EQ(1u, CountOf(written, std::string("Mesh 'Plane' has damaged data: its vertex data is refused: ") + c.reason)) << written;
        EXPECT_TRUE(LogHolds(written, "PlayerController: OnApplicationQuit\n")) << written;
    }
}

namespace
{
    // Two unlit boxes side by side before a camera that takes the second frame (Scripts/CaptureFrame.cs);
    // one material, so the boxes draw in one batch. frame_check.py knows the colours.
    const char kTwoBoxesLevel[] = "gameobject Main Camera\n"
                                  "  position 0 0 -6\n"
                                  "  camera fov 60 near 0.3 far 100 clear 2 background 0.2 0.4 0.6 1\n"
                                  "  script EndToEndScripts.dll CaptureFrame\n"
                                  "gameobject Left Box\n"
                                  "  position -1.5 0 0\n"
                                  "  meshfilter cube\n"
                                  "  meshrenderer Unlit\n"
                                  "gameobject Right Box\n"
                                  "  position 1.5 0 0\n"
                                  "  meshfilter cube\n"
                                  "  meshrenderer Unlit\n"
                                  "material Unlit\n"
                                  "  shader Unlit.shader\n"
                                  "  color _Color 0.8 0.2 0.4 1\n";
    const char kBoxesUnlitShader[] = "Shader \"Test/Unlit\" {\n"
                                "  Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                                "  SubShader { Pass { Lighting Off Color [_Color] } }\n"
                                "}\n";

    // The position of a stored mesh's first submesh (first byte, index count, topology, first vertex,
    // vertex count): after the aligned name and the submesh count.
    size_t StoredFirstSubMeshAt(const std::string& file, const StoredObject& mesh)
    {
        return ((mesh.dataStart + 4 + ReadWord(file, mesh.dataStart) + 3) & ~size_t(3)) + 4;
    }
}

// The boxes' cube mesh stored with its submesh's vertex range or topology damaged, played windowed with
// the render thread (its screenshot checked) and in batch mode: a range that misses the indices is
// repaired and both boxes draw;
// an unknown topology empties the mesh, and the level draws without them. Either way the mesh is named
// once and the game plays to its own quit.
TEST(DamagedDataFolder, ASubmeshWithADamagedRangeOrTopologyIsRepairedOrRefusedAndTheLevelDraws)
{
    const struct
    {
        const char* what;
        size_t field;  // bytes after the submesh's start
        uint32_t value;
        const char* message;
        int boxes;
    } cases[] = {
        { "first vertex out of range", 12, 0x7FFFFFFFu, "Mesh 'Cube' has damaged submesh ranges: submesh 0 names 24 vertices from vertex 2147483647 of 24", 2 },
        { "vertex count out of range", 16, 0x7FFFFFFFu, "Mesh 'Cube' has damaged submesh ranges: submesh 0 names 2147483647 vertices from vertex 0 of 24", 2 },
        { "garbage topology", 8, 0x55555555u, "Mesh 'Cube' has damaged data: submesh 0 has the unknown topology 1431655765", 0 },
    };
    for (const auto& c : cases)
        for (bool windowed : { true, false })
        {
            SCOPED_TRACE(std::string(c.what) + (windowed ? ", windowed" : ", batch mode"));
            PlayerSandbox sandbox;
            WriteTextFile(sandbox.Root() + "/boxes.scene", kTwoBoxesLevel);
            WriteTextFile(sandbox.Root() + "/Unlit.shader", kBoxesUnlitShader);
            std::string output;
            ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                          "mainData=" + sandbox.Root() + "/boxes.scene", "sharedassets0.assets=" },
                                                &output))
                << output;
            ASSERT_TRUE(AddAssemblies(sandbox));
            std::error_code error;
            fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, error);
            ASSERT_FALSE(error) << error.message();
            const std::string path = sandbox.AppFolder() + "/Data/mainData";
            std::string bytes = ReadTextFile(path);
            std::vector<StoredObject> objects;
            ASSERT_TRUE(ReadStoredObjects(bytes, objects));
            const StoredObject* cube = FindStoredMesh(bytes, objects, "Cube");
            ASSERT_NE(nullptr, cube);
            const size_t submesh = StoredFirstSubMeshAt(bytes, *cube);
            ASSERT_EQ(36u, ReadWord(bytes, submesh + 4)) << "the cube's index count";
            ASSERT_EQ(24u, ReadWord(bytes, submesh + 16)) << "the cube's vertex count";
            WriteWord(bytes, submesh + c.field, c.value);
            WriteTextFile(path, bytes);

            const std::string log = sandbox.Root() + "/run.log";
            std::vector<std::string> arguments = { "-logfile", log };
            if (windowed)
                arguments.push_back("-force-gfx-mt");
            else
                arguments.insert(arguments.begin(), "-batchmode");
            ChildResult run = sandbox.RunPlayer(arguments, 300, { "SDL_VIDEODRIVER=offscreen" });
            const std::string written = ReadTextFile(log);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(0, run.exitStatus) << run.output << written;
            EXPECT_EQ(1u, CountOf(written, c.message)) << written;
            // Batch mode draws off screen, into nothing a screenshot reads.
            if (!windowed)
                continue;
            const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
            ASSERT_TRUE(fs::exists(shot)) << written;
            ChildResult checked = sandbox.Run({ "/usr/bin/python3", NERIN_FRAME_CHECK, "boxes", shot, std::to_string(c.boxes) }, 120);
            EXPECT_EQ(0, checked.exitStatus) << checked.output;
        }
}
