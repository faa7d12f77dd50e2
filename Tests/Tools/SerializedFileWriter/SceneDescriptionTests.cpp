// Scene descriptions: parsing, refusal of bad text with the line at fault, scripts handed to the adder,
// and a written level read back through the persistent manager with its names, placements and hierarchy.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/Serialize/PersistentManager/PersistentTestSupport.h"
#include "Tools/SerializedFileWriter/SceneDescription.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
    const char* const kScene =
        "# a comment\r\n"
        "gameobject Main Camera\r\n"
        "  position 0 3 -10\r\n"
        "\n"
        "gameobject World\n"
        "gameobject Crate Lid\n"
        "\tparent World\n"
        "  position 1.5 -2 0.25\n"
        "  scale 2 0.5 1\n";
}

TEST(SceneDescription, ParsesGameObjectsAndTheirProperties)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(kScene, scene, error)) << error;
    ASSERT_EQ(3u, scene.size());
    EXPECT_EQ("Main Camera", scene[0].name);
    EXPECT_EQ(-10.0F, scene[0].position.z);
    EXPECT_EQ(1.0F, scene[0].scale.x);
    EXPECT_EQ("", scene[1].parent);
    EXPECT_EQ("Crate Lid", scene[2].name);
    EXPECT_EQ("World", scene[2].parent);
    EXPECT_EQ(1.5F, scene[2].position.x);
    EXPECT_EQ(0.25F, scene[2].position.z);
    EXPECT_EQ(0.5F, scene[2].scale.y);
}

TEST(SceneDescription, RefusesBadTextNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "  position 0 0 0\n", "line 1: a property before the first game object" },
        { "transform A\n", "line 1: expected \"gameobject <name>\"" },
        { "gameobject\n", "line 1: a game object needs a name" },
        { "gameobject A\ngameobject A\n", "line 2: the name \"A\" is used twice" },
        { "gameobject A\n  parent B\ngameobject B\n", "line 2: the parent \"B\" is not an earlier game object" },
        { "gameobject A\n  parent A\n", "line 2: \"A\" cannot be its own parent" },
        { "gameobject A\n  position 1 2\n", "line 2: position needs three finite numbers" },
        { "gameobject A\n  position 1 2 3 4\n", "line 2: position needs three finite numbers" },
        { "gameobject A\n  scale 1 nan 1\n", "line 2: scale needs three finite numbers" },
        { "gameobject A\n  position 1 2 1e39\n", "line 2: position needs three finite numbers" },
        { "gameobject A\n  position 1 2 3x\n", "line 2: position needs three finite numbers" },
        { "gameobject A\n  rotation 0 0 0\n", "line 2: unknown property \"rotation\"" },
        { "gameobject A\n  script Game.dll\n", "line 2: script needs an assembly file name and a class name" },
        { "gameobject A\n  script Game.dll A B\n", "line 2: script needs an assembly file name and a class name" },
        { "gameobject A\n  script Game.dll Space.\n", "line 2: \"Space.\" is not a class name" },
        { "gameobject A\n  script Game.dll .Mover\n", "line 2: \".Mover\" is not a class name" },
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

TEST(SceneDescription, ScriptsNameTheirAssemblyNamespaceAndClass)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject A\n  script Game.dll Mover\n  script Other.dll Deep.Space.Ship\n", scene, error))
        << error;
    ASSERT_EQ(1u, scene.size());
    ASSERT_EQ(2u, scene[0].scripts.size());
    EXPECT_EQ("Game.dll", scene[0].scripts[0].assembly);
    EXPECT_EQ("", scene[0].scripts[0].nameSpace);
    EXPECT_EQ("Mover", scene[0].scripts[0].className);
    EXPECT_EQ("Other.dll", scene[0].scripts[1].assembly);
    EXPECT_EQ("Deep.Space", scene[0].scripts[1].nameSpace);
    EXPECT_EQ("Ship", scene[0].scripts[1].className);
}

TEST(SceneDescription, ScriptsAreHandedToTheAdderOrRefusedWithoutOne)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject A\ngameobject B\n  script Game.dll Mover\n", scene, error)) << error;
    std::vector<Object*> made;
    std::vector<std::string> handed;
    auto destroyMade = [&made] {
        for (Object* object : made)
            DestroyObjectHighLevel(object, true);
        made.clear();
    };
    {
        DataFolderBuilder builder;
        SceneScriptAdder adder = [&](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& file,
                                     std::string&) {
            // The game object and its transform are in the file before its scripts.
            handed.push_back(std::string(go.GetName()) + ":" + script.className + ":" +
                             (file.FindLocalID(go.GetInstanceID()) != 0 ? "in file" : "not in file"));
            return true;
        };
        EXPECT_TRUE(AddSceneToFile(scene, builder.AddFile("level0"), made, error, adder)) << error;
        destroyMade();
    }
    EXPECT_EQ(std::vector<std::string>({ "B:Mover:in file" }), handed);
    {
        DataFolderBuilder builder;
        EXPECT_FALSE(AddSceneToFile(scene, builder.AddFile("level0"), made, error));
        EXPECT_EQ("\"B\" has a script, and scripts cannot be written here", error);
        destroyMade();
    }
    {
        // The adder's refusal ends the scene with its reason.
        DataFolderBuilder builder;
        SceneScriptAdder refuse = [](Nerin::GameObject&, const SceneScriptDescription&, SerializedFileBuilder&, std::string& reason) {
            reason = "no scripts today";
            return false;
        };
        EXPECT_FALSE(AddSceneToFile(scene, builder.AddFile("level0"), made, error, refuse));
        EXPECT_EQ("no scripts today", error);
        destroyMade();
    }
}

TEST(SceneDescription, WrittenLevelReadsBackWithNamesPlacementsAndHierarchy)
{
    TempFolder folder;
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        ASSERT_TRUE(ParseSceneDescription(kScene, scene, error)) << error;
        DataFolderBuilder builder;
        std::vector<Object*> made;
        ASSERT_TRUE(AddSceneToFile(scene, builder.AddFile("level0"), made, error)) << error;
        ASSERT_TRUE(builder.Write(folder.Path("Data"), SerializedFileWriteOptions(), &error)) << error;
        std::vector<int> ids;
        for (Object* object : made)
            ids.push_back(object->GetInstanceID());
        for (int id : ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(object, true);
    }

    std::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(folder.Path("Data"));
    PersistentManager* manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
    {
        // Each game object is followed by its transform: local IDs 1 and 2, 3 and 4, 5 and 6.
        auto* lid = dynamic_instanceID_cast<Nerin::GameObject*>(manager->GetInstanceIDFromPathAndFileID("level0", 5));
        ASSERT_NE(lid, nullptr);
        EXPECT_STREQ("Crate Lid", lid->GetName());
        Transform* transform = lid->QueryComponent<Transform>();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(manager->GetInstanceIDFromPathAndFileID("level0", 6), transform->GetInstanceID());
        EXPECT_EQ(1.5F, transform->GetLocalPosition().x);
        EXPECT_EQ(-2.0F, transform->GetLocalPosition().y);
        EXPECT_EQ(0.5F, transform->GetLocalScale().y);
        ASSERT_NE(transform->GetParent(), nullptr);
        EXPECT_STREQ("World", transform->GetParent()->GetGameObject().GetName());
        EXPECT_EQ(1, transform->GetParent()->GetChildrenCount());

        auto* camera = dynamic_instanceID_cast<Nerin::GameObject*>(manager->GetInstanceIDFromPathAndFileID("level0", 1));
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ("Main Camera", camera->GetName());
        EXPECT_EQ(nullptr, camera->GetComponent<Transform>().GetParent());
        EXPECT_EQ(3.0F, camera->GetComponent<Transform>().GetLocalPosition().y);

        DestroyObjectHighLevel(camera, true);
        DestroyObjectHighLevel(&transform->GetParent()->GetGameObject(), true);
    }
    CleanupPersistentManager();
    File::SetCurrentDirectory(previous);
}
