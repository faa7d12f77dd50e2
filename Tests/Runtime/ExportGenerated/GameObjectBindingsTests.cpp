// GameObject and Component bindings driven by scripts: creation, search, components, tags, activation.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Utilities/LogAssert.h"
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

TEST_F(GameObjectBindings, MissingPrimitivesAndAnimationReportOncePerCallingLine)
{
    BindingLogCapture log;
    const std::string result = CallScriptString("GameObjectScripts", "MissingFeatures");
    const std::string made = result.substr(0, result.find(' '));
    const int gameObjectID = std::stoi(result.substr(result.find(' ') + 1));
    EXPECT_EQ("0", made) << "no primitive is made";
    int primitives = 0, samples = 0;
    for (const CapturedLog& entry : log.Entries())
    {
        if (entry.message.find("GameObject.CreatePrimitive is not part of this build") != std::string::npos)
        {
            ++primitives;
            EXPECT_NE(0, entry.mode & kError);
        }
        if (entry.message.find("GameObject.SampleAnimation is not part of this build") != std::string::npos)
        {
            ++samples;
            EXPECT_EQ(gameObjectID, entry.instanceID);
        }
    }
    // The loop's line and the single call's line; a type that names no primitive is only null.
    EXPECT_EQ(2, primitives);
    EXPECT_EQ(2, samples);
    // The same lines again report nothing new.
    CallScriptString("GameObjectScripts", "MissingFeatures");
    EXPECT_EQ(4u, log.Entries().size());
}

TEST_F(GameObjectBindings, RemovedAnimationCallsOnlyReportAnError)
{
    BindingLogCapture log;
    CallScript("GameObjectScripts", "Unsupported");
    EXPECT_NE(-1, log.Find("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();").mode);
    EXPECT_NE(-1, log.Find("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();").mode);
}
