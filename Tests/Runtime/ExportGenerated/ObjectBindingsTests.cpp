// Object bindings: names, cloning, destruction, comparison and search, on live game objects.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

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
        Nerin::GameObject* go = CreateGameObject(name, "Transform", nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return ObjectToScriptingObjectImpl(go);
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
    EXPECT_EQ("Cube(Clone) Cube(Clone)(Clone) 2 True", CallScriptString("ObjectScripts", "CloneNames", { Make("Source") }));
}

TEST_F(ObjectBindings, NameHideFlagsAndText)
{
    EXPECT_EQ("Named 2 Named (NerinEngine.Transform)", CallScriptString("ObjectScripts", "NameAndFlags", { Make("First") }));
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
    EXPECT_EQ("True True True null null reference ''", CallScriptString("ObjectScripts", "AfterDestroyImmediate", { a, b }));
}

TEST_F(ObjectBindings, LiveObjectsCompareByIdentity)
{
    MonoObject* a = Make("A");
    MonoObject* other = Make("B");
    EXPECT_EQ("True False False", CallScriptString("ObjectScripts", "CompareLive", { a, a, other }));
}

TEST_F(ObjectBindings, FindObjectsOfTypeSeesLiveTransforms)
{
    int before = CallScriptInt("ObjectScripts", "FindTransforms");
    Make("Found1");
    Make("Found2");
    EXPECT_EQ(before + 2, CallScriptInt("ObjectScripts", "FindTransforms"));
}
