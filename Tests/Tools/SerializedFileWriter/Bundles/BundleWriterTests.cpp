// Asset bundles written from scene descriptions, mounted and loaded by the player's bundle readers: an
// uncompressed bundle from its file and a compressed one (LZMA) from a web stream, their root game objects
// and named assets found by name as by key, a script behaviour with its script asset of the bundle's own;
// and a level bundle whose level the level loading finds by name.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/Bundles/BundleDescription.h"
#include "Tools/SerializedFileWriter/Scripts/SceneScripts.h"

using namespace BundleTest;

namespace
{
const char* const kProps = "material Paint\n"
                           "  shader " NERIN_DIFFUSE_SHADER "\n"
                           "gameobject Crate\n"
                           "  meshfilter cube\n"
                           "  script Game.dll Game.Wobble\n"
                           "gameobject Lid\n"
                           "  parent Crate\n"
                           "gameobject Barrel\n"
                           "  meshfilter sphere\n";

class BundleWriting : public AssetBundleTest
{
protected:
    // Writes the description as a bundle (a level bundle of `level` when given) into the test's folder and
    // answers the bundle file's path; the objects made are destroyed, so that only the file holds them.
    std::string WriteBundle(const std::string& text, bool compressed, const std::string& level = std::string())
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
        std::vector<Object*> made, assetObjects, sceneObjects;
        PendingBundle pending;
        SceneScripts scripts;
        const SceneScriptAdder addScript = [&](Nerin::GameObject& go, const SceneScriptDescription& script, SerializedFileBuilder& into,
                                               std::string& reason) { return scripts.Add(go, script, into, reason, pending.files.front()); };
        const std::string name = level.empty() ? "props.nerin3d" : "world.nerin3d";
        const bool written = level.empty() ? MakeBundle(name, scene, assets, "", made, assetObjects, sceneObjects, pending, error, addScript)
                                           : MakeLevelBundle(name, level, scene, assets, "", made, assetObjects, sceneObjects, pending, error,
                                                             addScript);
        EXPECT_TRUE(written) << error;
        EXPECT_TRUE(written && WriteBundleFile(pending, m_Run.Folder(), SerializedFileWriteOptions(), compressed, error)) << error;
        std::vector<int> ids;
        for (const std::vector<Object*>& objects : {sceneObjects, assetObjects, made})
            for (Object* object : objects)
                ids.push_back(object->GetInstanceID());
        for (int id : ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                object->IsDerivedFrom(ClassID(GameObject)) ? DestroyObjectHighLevel(object, true) : DestroySingleObject(object);
        scripts.DestroyAssets();
        return m_Run.Path(name);
    }

    PythonScriptRun m_Run;
};

// The bundle's crate by its name and its key, its main asset, its material by name, and the crate's
// behaviour with its script asset.
void ExpectProps(AssetBundle& bundle)
{
    const AssetBundleClassFilter gameObjects(ClassID(GameObject));
    Object* byName = LoadNamedObjectFromAssetBundle(bundle, "Crate", gameObjects);
    ASSERT_NE(nullptr, byName);
    EXPECT_STREQ("Crate", byName->GetName());
    EXPECT_EQ(byName, LoadNamedObjectFromAssetBundle(bundle, "assets/crate", gameObjects));
    EXPECT_EQ(nullptr, LoadNamedObjectFromAssetBundle(bundle, "Lid", gameObjects)) << "only root game objects are listed";
    Object* main = LoadMainObjectFromAssetBundle(bundle);
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("Crate", main->GetName());
    Object* paint = LoadNamedObjectFromAssetBundle(bundle, "Paint", AssetBundleClassFilter(ClassID(Material)));
    ASSERT_NE(nullptr, paint);
    EXPECT_STREQ("Paint", paint->GetName());
    EXPECT_NE(nullptr, LoadNamedObjectFromAssetBundle(bundle, "barrel", gameObjects));
    RiduRerereviz* wobble = static_cast<Nerin::GameObject*>(byName)->QueryComponent<RiduRerereviz>();
    ASSERT_NE(nullptr, wobble);
    MonoScript* script = wobble->GetScript();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Game.Wobble", script->GetScriptFullClassName());
    EXPECT_EQ("Game.dll", std::string(script->GetAssemblyName().c_str()));
}
} // namespace

TEST_F(BundleWriting, AnUncompressedBundleMountsFromItsFileAndFindsItsObjectsByName)
{
    const std::string path = WriteBundle(kProps, false);
    LogCapture log;
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(nullptr, bundle) << ::testing::PrintToString(log.Messages());
    ExpectProps(*bundle);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(BundleWriting, ACompressedBundleMountsFromAWebStreamAndFindsItsObjectsByName)
{
    const std::string path = WriteBundle(kProps, true);
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ("NerinWeb", std::string(reinterpret_cast<const char*>(bytes.data())));
    // The file that mounts from disk is the uncompressed one only.
    LogCapture refused;
    EXPECT_EQ(nullptr, ExtractAssetBundle(path));
    FedStream stream(bytes);
    AssetBundle* bundle = ExtractAssetBundle(stream.Get(), "props", false);
    ASSERT_NE(nullptr, bundle);
    ExpectProps(*bundle);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(BundleWriting, ALevelBundleHoldsItsLevelUnderItsName)
{
    const std::string path = WriteBundle("gameobject Tower\n  position 0 5 0\n  script Game.dll Greeter\ngameobject Gate\n", false, "World");
    LogCapture log;
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(nullptr, bundle) << ::testing::PrintToString(log.Messages());
    std::vector<std::string> files;
    ASSERT_TRUE(bundle->GetMountedFileNames(files));
    EXPECT_EQ((std::vector<std::string>{"BuildPlayer-World.sharedAssets", "BuildPlayer-World"}), files);
    EXPECT_TRUE(GetHasLateBoundLevelFromAssetBundle("World"));
    EXPECT_FALSE(GetHasLateBoundLevelFromAssetBundle("Elsewhere"));
    // The level's objects, and the script asset of its behaviour in the shared assets.
    PersistentManager& manager = GetPersistentManager();
    std::vector<std::string> names;
    for (LocalIdentifierInFileType localID = 1; localID <= 6; ++localID)
        if (Object* object = dynamic_instanceID_cast<Object*>(manager.GetInstanceIDFromPathAndFileID("BuildPlayer-World", localID)))
            if (object->IsDerivedFrom(ClassID(GameObject)))
                names.push_back(object->GetName());
    EXPECT_EQ((std::vector<std::string>{"Tower", "Gate"}), names);
    Nerin::GameObject* tower = FindGameObject("Tower");
    ASSERT_NE(nullptr, tower);
    EXPECT_EQ(Vector3f(0, 5, 0), tower->GetComponent<Transform>().GetLocalPosition());
    RiduRerereviz* greeter = tower->QueryComponent<RiduRerereviz>();
    ASSERT_NE(nullptr, greeter);
    MonoScript* script = greeter->GetScript();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Greeter", script->GetScriptFullClassName());
    UnloadAssetBundle(*bundle, true);
}
