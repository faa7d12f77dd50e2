// Scene descriptions: parsing, refusal of bad text with the line at fault, scripts handed to the adder,
// and a written level read back through the persistent manager with its names, placements and hierarchy.

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Animation/AnimationDescription.h"
#include "Tools/SerializedFileWriter/Rendering/CameraDescription.h"
#include "Tools/SerializedFileWriter/Rendering/LightDescription.h"
#include "Tools/SerializedFileWriter/Rendering/RenderSettingsDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/Scripts/ScriptDescription.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
    // The cameras' classes join the registry before the test environment builds it.
    const bool s_CameraClassesAdded = (AddCameraClassesToRegistry(), AddAnimationClassesToRegistry(), true);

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
        { "gameobject A\n  colour 0 0 0\n", "line 2: unknown property \"colour\"" },
        { "gameobject A\n  rotation 0 90\n", "line 2: rotation needs three finite numbers" },
        { "gameobject A\n  camera fov\n", "line 2: camera setting \"fov\" needs a finite number" },
        { "gameobject A\n  camera zoom 2\n", "line 2: unknown camera setting \"zoom 2\"" },
        { "gameobject A\n  camera clear 5\n", "line 2: unknown camera setting \"clear 5\"" },
        { "gameobject A\n  camera\n  camera\n", "line 3: \"A\" has a camera already" },
        { "gameobject A\n  lodgroup\n", "line 2: lodgroup needs a positive size" },
        { "gameobject A\n  lodgroup 1\n", "line 2: a LOD group has 1 to 8 levels" },
        { "gameobject A\n  lodgroup 1 .9 .8 .7 .6 .5 .4 .3 .2 .1\n", "line 2: a LOD group has 1 to 8 levels" },
        { "gameobject A\n  lodgroup 1 0.5 1.5\n", "line 2: a LOD level's height lies in (0, 1]" },
        { "gameobject A\n  script Game.dll\n", "line 2: script needs an assembly file name and a class name" },
        { "gameobject A\n  script Game.dll A B\n", "line 2: script needs an assembly file name and a class name" },
        { "gameobject A\n  script Game.dll Space.\n", "line 2: \"Space.\" is not a class name" },
        { "gameobject A\n  script Game.dll .Mover\n", "line 2: \".Mover\" is not a class name" },
        { "gameobject A\n  camera background 1 0 0\n", "line 2: the camera's background needs four finite numbers" },
        { "gameobject A\n  camera viewport 0 0 1\n", "line 2: the camera's viewport needs four finite numbers" },
        { "gameobject A\n  camera path 3\n", "line 2: unknown camera setting \"path 3\"" },
        { "gameobject A\n  light area\n", "line 2: light needs a type: spot, directional or point" },
        { "gameobject A\n  light point shadows 3\n", "line 2: unknown light setting \"shadows 3\"" },
        { "gameobject A\n  light point color 1 1\n", "line 2: the light's color needs four finite numbers" },
        { "gameobject A\n  light spot\n  light spot\n", "line 3: \"A\" has a light already" },
        { "gameobject A\n  skybox Sky\n", "line 2: the material \"Sky\" is not a material of the description" },
        { "rendersettings\n  fog thick\n", "line 2: fog is off, linear, exp or exp2" },
        { "rendersettings\n  ambient 1 1 1\n", "line 2: ambient needs four finite numbers" },
        { "rendersettings\n  glow 1\n", "line 2: unknown rendersettings property \"glow\"" },
        { "rendersettings\nrendersettings\n", "line 2: a level has one rendersettings block" },
        { "rendersettings\n  skybox Sky\n", "line 2: the material \"Sky\" is not a material of the description" },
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
    ASSERT_EQ(2u, scene[0].Part<SceneScriptsDescription>().scripts.size());
    EXPECT_EQ("Game.dll", scene[0].Part<SceneScriptsDescription>().scripts[0].assembly);
    EXPECT_EQ("", scene[0].Part<SceneScriptsDescription>().scripts[0].nameSpace);
    EXPECT_EQ("Mover", scene[0].Part<SceneScriptsDescription>().scripts[0].className);
    EXPECT_EQ("Other.dll", scene[0].Part<SceneScriptsDescription>().scripts[1].assembly);
    EXPECT_EQ("Deep.Space", scene[0].Part<SceneScriptsDescription>().scripts[1].nameSpace);
    EXPECT_EQ("Ship", scene[0].Part<SceneScriptsDescription>().scripts[1].className);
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
            return static_cast<Object*>(&go);
        };
        EXPECT_TRUE(WriteSceneDescription(scene, builder.AddFile("level0"), made, error, adder)) << error;
        destroyMade();
    }
    EXPECT_EQ(std::vector<std::string>({ "B:Mover:in file" }), handed);
    {
        DataFolderBuilder builder;
        EXPECT_FALSE(WriteSceneDescription(scene, builder.AddFile("level0"), made, error));
        EXPECT_EQ("\"B\" has a script, and scripts cannot be written here", error);
        destroyMade();
    }
    {
        // The adder's refusal ends the scene with its reason.
        DataFolderBuilder builder;
        SceneScriptAdder refuse = [](Nerin::GameObject&, const SceneScriptDescription&, SerializedFileBuilder&, std::string& reason) {
            reason = "no scripts today";
            return static_cast<Object*>(nullptr);
        };
        EXPECT_FALSE(WriteSceneDescription(scene, builder.AddFile("level0"), made, error, refuse));
        EXPECT_EQ("no scripts today", error);
        destroyMade();
    }
}

TEST(SceneDescription, WrittenLevelReadsBackWithNamesPlacementsAndHierarchy)
{
    TempFolder folder;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = kScene, .dataFolder = folder.Path("Data")}, error)) << error;
    }

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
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
}

TEST(SceneDescription, LightsSkyboxesCameraColoursAndRenderSettingsParse)
{
    const char* const text =
        "gameobject Eye\n"
        "  camera clear 2 path 0 background 0.2 0.4 0.6 1 viewport 0.1 0.2 0.5 0.6\n"
        "  skybox Sky\n"
        "gameobject Sun\n"
        "  light directional color 1 0.5 0.25 1 intensity 0.7 shadows 2 strength 0.6\n"
        "gameobject Lamp\n"
        "  light spot range 4 angle 45\n"
        "rendersettings\n"
        "  ambient 0.1 0.2 0.3 1\n"
        "  fog exp2\n"
        "  fogcolor 0.5 0.5 0.5 1\n"
        "  fogdensity 0.05\n"
        "  fogrange 2 40\n"
        "  skybox Sky\n"
        "material Sky\n"
        "  shader sky.shader\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(3u, scene.size());
    EXPECT_EQ(0, scene[0].Part<SceneCameraDescription>().renderingPath);
    EXPECT_TRUE(scene[0].Part<SceneCameraDescription>().hasBackground);
    EXPECT_EQ(0.4F, scene[0].Part<SceneCameraDescription>().background.g);
    EXPECT_EQ(0.6F, scene[0].Part<SceneCameraDescription>().viewport[3]);
    EXPECT_EQ("Sky", scene[0].Part<SceneSkyboxDescription>().material);
    ASSERT_TRUE(scene[1].Part<SceneLightDescription>().hasLight);
    EXPECT_EQ(1, scene[1].Part<SceneLightDescription>().type);
    EXPECT_EQ(0.25F, scene[1].Part<SceneLightDescription>().color.b);
    EXPECT_EQ(0.7F, scene[1].Part<SceneLightDescription>().intensity);
    EXPECT_EQ(2, scene[1].Part<SceneLightDescription>().shadows);
    EXPECT_EQ(0.6F, scene[1].Part<SceneLightDescription>().shadowStrength);
    EXPECT_EQ(0, scene[2].Part<SceneLightDescription>().type);
    EXPECT_EQ(4.0F, scene[2].Part<SceneLightDescription>().range);
    EXPECT_EQ(45.0F, scene[2].Part<SceneLightDescription>().spotAngle);
    ASSERT_TRUE(assets.Part<SceneRenderSettingsDescription>().hasRenderSettings);
    const SceneRenderSettingsDescription& settings = assets.Part<SceneRenderSettingsDescription>();
    EXPECT_EQ(0.3F, settings.ambient.b);
    EXPECT_EQ(3, settings.fogMode);
    EXPECT_EQ(0.05F, settings.fogDensity);
    EXPECT_EQ(2.0F, settings.fogStart);
    EXPECT_EQ(40.0F, settings.fogEnd);
    EXPECT_EQ("Sky", settings.skyboxMaterial);
}

TEST(SceneDescription, RotationsCamerasAndLODGroupsAreWrittenAndLoad)
{
    const char* const text =
        "gameobject Eye\n"
        "  position 0 3 -10\n"
        "  rotation 10 20 0\n"
        "  camera fov 45 near 0.5 far 300 depth -1 clear 2\n"
        "gameobject Map Eye\n"
        "  camera orthographic 12 depth 3\n"
        "gameobject Tree\n"
        "  lodgroup 4 0.6 0.25 0.05\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    EXPECT_EQ(20.0F, scene[0].rotation.y);
    EXPECT_TRUE(scene[0].Part<SceneCameraDescription>().hasCamera);
    EXPECT_EQ(45.0F, scene[0].Part<SceneCameraDescription>().fieldOfView);
    EXPECT_TRUE(scene[1].Part<SceneCameraDescription>().orthographic);
    ASSERT_TRUE(scene[2].Part<SceneLODGroupDescription>().hasLODGroup);
    EXPECT_EQ((std::vector<float>{0.6F, 0.25F, 0.05F}), scene[2].Part<SceneLODGroupDescription>().levelHeights);

    TempFolder folder;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data")}, error)) << error;

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Eye: game object 1, transform 2, camera 3; Map Eye: 4, 5, 6; Tree: 7, 8, LOD group 9.
        auto* camera = dynamic_instanceID_cast<Camera*>(manager->GetInstanceIDFromPathAndFileID("level0", 3));
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ("Eye", camera->GetGameObject().GetName());
        EXPECT_EQ(45.0F, camera->GetFov());
        EXPECT_EQ(0.5F, camera->GetNear());
        EXPECT_EQ(300.0F, camera->GetFar());
        EXPECT_EQ(-1.0F, camera->GetDepth());
        EXPECT_EQ(2, camera->GetClearFlags());
        EXPECT_FALSE(camera->GetOrthographic());
        const Vector3f angles = camera->GetTransform().GetLocalEulerAngles();
        EXPECT_NEAR(10.0F, angles.x, 1e-3F);
        EXPECT_NEAR(20.0F, angles.y, 1e-3F);

        auto* map = dynamic_instanceID_cast<Camera*>(manager->GetInstanceIDFromPathAndFileID("level0", 6));
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->GetOrthographic());
        EXPECT_EQ(12.0F, map->GetOrthographicSize());
        EXPECT_EQ(3.0F, map->GetDepth());

        auto* group = dynamic_instanceID_cast<LODGroup*>(manager->GetInstanceIDFromPathAndFileID("level0", 9));
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ("Tree", group->GetGameObject().GetName());
        EXPECT_EQ(4.0F, group->GetSize());
        ASSERT_EQ(3, group->GetLODCount());
        EXPECT_EQ(0.25F, group->GetLOD(1).screenRelativeHeight);
        EXPECT_TRUE(group->GetEnabled());

        for (Object* go : {static_cast<Object*>(&camera->GetGameObject()), static_cast<Object*>(&map->GetGameObject()),
                           static_cast<Object*>(&group->GetGameObject())})
            DestroyObjectHighLevel(go, true);
    }
}

TEST(SceneDescription, AnimationsPlayAClipOfTheirOwn)
{
    const char* const text =
        "gameobject Lid\n"
        "  animation LidOpen wrap 1\n"
        "  rotationkey 0 0 0 0\n"
        "  rotationkey 0.5 -90 0 0\n"
        "  animationevent 0.5 LidOpened\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    EXPECT_EQ("LidOpen", scene[0].Part<SceneAnimationDescription>().clip);
    EXPECT_EQ(1, scene[0].Part<SceneAnimationDescription>().wrapMode);
    ASSERT_EQ(2u, scene[0].Part<SceneAnimationDescription>().rotationKeys.size());
    ASSERT_EQ(1u, scene[0].Part<SceneAnimationDescription>().events.size());
    EXPECT_TRUE(scene[0].Part<SceneAnimationDescription>().playsAutomatically);
    std::vector<SceneObjectDescription> manual;
    ASSERT_TRUE(ParseSceneDescription("gameobject Door\n  animation Open manual wrap 2\n", manual, error)) << error;
    EXPECT_FALSE(manual[0].Part<SceneAnimationDescription>().playsAutomatically);
    EXPECT_EQ(2, manual[0].Part<SceneAnimationDescription>().wrapMode);

    for (const char* bad : {"gameobject A\n  rotationkey 0 0 0 0\n", "gameobject A\n  animation C wrap 3\n",
                            "gameobject A\n  animation C\n  rotationkey 1 0 0 0\n  rotationkey 0.5 0 0 0\n",
                            "gameobject A\n  animation C\n  animationevent 1\n"})
    {
        std::vector<SceneObjectDescription> refused;
        EXPECT_FALSE(ParseSceneDescription(bad, refused, error)) << bad;
        EXPECT_NE(std::string::npos, error.find("line ")) << bad;
    }

    TempFolder folder;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data")}, error)) << error;

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    {
        // Lid: game object 1, transform 2, clip 3, animation 4.
        auto* animation = dynamic_instanceID_cast<Animation*>(manager->GetInstanceIDFromPathAndFileID("level0", 4));
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(animation->GetPlayAutomatically());
        AnimationClip* clip = animation->GetClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_STREQ("LidOpen", clip->GetName());
        EXPECT_EQ(1, clip->GetWrapMode());
        ASSERT_EQ(1, animation->GetClipCount());
        ASSERT_EQ(1u, clip->GetRotationCurves().size());
        const Quaternionf open = clip->GetRotationCurves()[0].curve.EvaluateClamp(0.5F);
        EXPECT_NEAR(-std::sin(kPI / 4.0F), open.x, 1e-5F);
        EXPECT_NEAR(std::cos(kPI / 4.0F), open.w, 1e-5F);
        ASSERT_EQ(1u, clip->GetEvents().size());
        EXPECT_EQ("LidOpened", clip->GetEvents()[0].functionName);
        EXPECT_EQ(0.5F, clip->GetEvents()[0].time);
        DestroyObjectHighLevel(&animation->GetGameObject(), true);
        DestroySingleObject(clip);
    }
}
