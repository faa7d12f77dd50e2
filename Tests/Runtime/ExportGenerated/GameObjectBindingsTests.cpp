// GameObject and Component bindings driven by scripts: creation, search, components, tags, activation.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
class GameObjectBindings : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDefaultTagsAndLayerMasks(); }
};
}

TEST_F(GameObjectBindings, CreateFindAndDestroy)
{
    EXPECT_EQ("Hero New Game Object True True True True True True True True True",
              CallScriptString("GameObjectScripts", "CreateAndFind"));
}

TEST_F(GameObjectBindings, ComponentQueries)
{
    EXPECT_EQ("True True 1 True True True True True True", CallScriptString("GameObjectScripts", "Components"));
}

TEST_F(GameObjectBindings, TagsAndTheirExceptions)
{
    EXPECT_EQ("Untagged Player True False True 1 True | NerinException: Tag: NoSuchTag is not defined! | "
              "NerinException: Tag: NoSuchTag is not defined!",
              CallScriptString("GameObjectScripts", "Tags"));
}

TEST_F(GameObjectBindings, ActivationFollowsTheHierarchy)
{
    EXPECT_EQ("False True False False False True 5", CallScriptString("GameObjectScripts", "Activation"));
}

TEST_F(GameObjectBindings, DestroyedGameObjectRaisesNullReference)
{
    EXPECT_EQ("NullReferenceException: '' | NullReferenceException: '' | NullReferenceException: ''",
              CallScriptString("GameObjectScripts", "Destroyed"));
}

TEST_F(GameObjectBindings, RemovedAnimationCallsOnlyReportAnError)
{
    BindingLogCapture log;
    CallScript("GameObjectScripts", "Unsupported");
    EXPECT_NE(-1, log.Find("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();").mode);
    EXPECT_NE(-1, log.Find("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();").mode);
}
