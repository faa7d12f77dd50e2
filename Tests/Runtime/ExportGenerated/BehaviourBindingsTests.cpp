// Behaviour's enabled switch reaches the engine behaviour, with its update-list side effects.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
// A behaviour that counts how often it joins and leaves its manager.
class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override { ++added; }
    void RemoveFromManager() override { ++removed; }
    int added = 0;
    int removed = 0;
};
}

TEST(BehaviourBindings, EnabledSwitchJoinsAndLeavesTheManager)
{
    Nerin::GameObject* go = CreateGameObject("Switch", "Transform", nullptr);
    CountingBehaviour* behaviour = NERIN_NEW(CountingBehaviour, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    go->AddComponentInternal(behaviour);
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoObject* wrapper = ObjectToScriptingObjectImpl(behaviour);
    ASSERT_NE(nullptr, wrapper);

    int added = behaviour->added;
    ExpectChecks(CallScriptString("BehaviourScripts", "Toggle", { wrapper }),
                 { { "enabled at first", "True" }, { "after disabling", "False" }, { "after enabling", "True" } });
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(1, behaviour->removed);
    EXPECT_EQ(added + 1, behaviour->added);

    DestroyObjectHighLevel(go);
    EXPECT_EQ("null reference ''", CallScriptString("BehaviourScripts", "UseDestroyed", { wrapper }));
}
