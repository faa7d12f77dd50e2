// Object bindings: names, cloning, destruction, comparison and search, on live game objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
class ObjectBindings : public ::testing::Test
{
protected:
    MonoObject* Make(const char* name)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return ObjectToScriptingObjectImpl(&go->GetComponent<Transform>());
    }
    // The game object's own wrapper (of its nearest managed class).
    MonoObject* MakeGameObject(const char* name)
    {
        Nerin::GameObject& go = ::MakeGameObject({ .name = name });
        m_Ids.push_back(go.GetInstanceID());
        return ObjectToScriptingObjectImpl(&go);
    }
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* go = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(go);
    }
    std::vector<int> m_Ids;
};
}

TEST_F(ObjectBindings, CloneAppendsTheSuffixEachTime)
{
    ExpectChecks(CallScriptString("ObjectScripts", "CloneNames", { Make("Source") }),
                 { { "clone's name", "Cube(Clone)" }, { "clone of the clone's name", "Cube(Clone)(Clone)" }, { "placed at y", "2" },
                   { "clone is another object", "True" } });
}

TEST_F(ObjectBindings, NameHideFlagsAndText)
{
    ExpectChecks(CallScriptString("ObjectScripts", "NameAndFlags", { Make("First") }),
                 { { "name", "Named" }, { "hideFlags", "2" }, { "text", "Named (NerinEngine.Transform)" } });
}

TEST_F(ObjectBindings, DestructionAcceptsNull)
{
    EXPECT_EQ("ok", CallScriptString("ObjectScripts", "DestroyToleratesNull"));
}

TEST_F(ObjectBindings, DestroyedObjectsCompareEqualToNullAndEachOther)
{
    MonoObject* a = MakeGameObject("A");
    MonoObject* b = MakeGameObject("B");
    ASSERT_NE(nullptr, a);
    ExpectChecks(CallScriptString("ObjectScripts", "AfterDestroyImmediate", { a, b }),
                 { { "destroyed equals null", "True" }, { "engine compares it equal to null", "True" },
                   { "two destroyed objects are equal", "True" }, { "text", "null" }, { "member", "null reference ''" } });
}

TEST_F(ObjectBindings, UnloadedAssetThatItsFileHoldsIsNotNull)
{
    // A text asset written to a file and loaded from it; its wrapper outlives the object in memory.
    const TestFolder folder("nerin-compare");
    const std::string path = folder.Path("assets");
    TextAsset* written = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kObjectCreateDefault));
    written->Reset();
    written->SetName("Stored");
    SerializedFileBuilder file(path);
    ASSERT_EQ(1, file.AddObject(*written, 1));
    ASSERT_TRUE(file.WriteToFile(path, SerializedFileWriteOptions()));
    DestroySingleObject(written);

    const bool ownManager = GetPersistentManagerPtr() == nullptr;
    if (ownManager)
        InitPathNamePersistentManager();
    const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
    Object* loaded = ReadObjectFromPersistentManager(id);
    ASSERT_NE(nullptr, loaded);
    MonoObject* wrapper = ObjectToScriptingObjectImpl(loaded);
    ASSERT_NE(nullptr, wrapper);
    const uint32_t pin = mono_gchandle_new(wrapper, false);
    UnloadObject(loaded);
    ASSERT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    ASSERT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(wrapper));

    // Compared with null the wrapper is alive (the engine loads the asset again), and its members work.
    ExpectChecks(CallScriptString("ObjectScripts", "UnloadedButStored", { wrapper }),
                 { { "equals null", "False" }, { "true", "True" }, { "null equals it", "False" }, { "name", "Stored" } });
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));

    mono_gchandle_free(pin);
    if (Object* reloaded = Object::IDToPointerNoThreadCheck(id))
        UnloadObject(reloaded);
    if (ownManager)
        CleanupPersistentManager();
}

TEST_F(ObjectBindings, LiveObjectsCompareByIdentity)
{
    MonoObject* a = Make("A");
    MonoObject* other = Make("B");
    ExpectChecks(CallScriptString("ObjectScripts", "CompareLive", { a, a, other }),
                 { { "two wrappers of one object", "True" }, { "another object", "False" }, { "null", "False" } });
}

TEST_F(ObjectBindings, FindObjectsOfTypeSeesLiveTransforms)
{
    int before = CallScriptInt("ObjectScripts", "FindTransforms");
    Make("Found1");
    Make("Found2");
    EXPECT_EQ(before + 2, CallScriptInt("ObjectScripts", "FindTransforms"));
}
