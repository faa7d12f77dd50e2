// The avatar and animator controller lines of scene descriptions: parsed with their settings and
// defaults, malformed lines refused with the line at fault.

#include <gtest/gtest.h>

#include "Tools/SerializedFileWriter/SceneDescription.h"

TEST(AnimatorDescription, ParsesAvatarsAndControllers)
{
    const char* const text = "gameobject Hero\n"
                             "gameobject Hips\n"
                             "  parent Hero\n"
                             "avatar HeroAvatar\n"
                             "  skeleton Hero Hips\n"
                             "animatorcontroller Brain\n"
                             "  parameter float Speed 0.5\n"
                             "  parameter bool Jump\n"
                             "  state Idle loop\n"
                             "  state Walk speed -1.5\n"
                             "  transition Idle Walk exittime 0.9 duration 0.25\n"
                             "  transition Walk Idle\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(1u, assets.avatars.size());
    EXPECT_EQ("HeroAvatar", assets.avatars[0].name);
    EXPECT_EQ((std::vector<std::string>{"Hero", "Hips"}), assets.avatars[0].skeleton);
    ASSERT_EQ(1u, assets.animatorControllers.size());
    const SceneAnimatorControllerDescription& brain = assets.animatorControllers[0];
    ASSERT_EQ(2u, brain.parameters.size());
    EXPECT_EQ(SceneAnimatorParameter::Float, brain.parameters[0].type);
    EXPECT_EQ(0.5F, brain.parameters[0].value);
    EXPECT_EQ(SceneAnimatorParameter::Bool, brain.parameters[1].type);
    EXPECT_EQ(0.0F, brain.parameters[1].value);
    ASSERT_EQ(2u, brain.states.size());
    EXPECT_TRUE(brain.states[0].loop);
    EXPECT_EQ(1.0F, brain.states[0].speed);
    EXPECT_EQ(-1.5F, brain.states[1].speed);
    ASSERT_EQ(2u, brain.transitions.size());
    EXPECT_EQ(0.9F, brain.transitions[0].exitTime);
    EXPECT_EQ(0.25F, brain.transitions[0].duration);
    EXPECT_EQ(1.0F, brain.transitions[1].exitTime);
    EXPECT_EQ(0.0F, brain.transitions[1].duration);
}

TEST(AnimatorDescription, RefusesBadLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"avatar\n", "line 1: an avatar needs a name"},
        {"avatar A\navatar A\n", "line 2: the avatar name \"A\" is used twice"},
        {"avatar A\n  skeleton\n", "line 2: skeleton names at least one game object"},
        {"avatar A\n  bones B\n", "line 2: unknown avatar property \"bones\""},
        {"animatorcontroller\n", "line 1: an animatorcontroller needs a name"},
        {"animatorcontroller C\n  parameter vector V\n", "line 2: parameter needs a type (float, int or bool) and a name"},
        {"animatorcontroller C\n  parameter float V x\n", "line 2: parameter needs a type, a name and at most one finite default"},
        {"animatorcontroller C\n  state\n", "line 2: state needs a name"},
        {"animatorcontroller C\n  state S speed\n", "line 2: state takes speed <s> and loop"},
        {"animatorcontroller C\n  transition S\n", "line 2: transition needs the names of two states"},
        {"animatorcontroller C\n  transition S T duration -1\n", "line 2: transition takes exittime <t> and duration <d>, each at least 0"},
        {"animatorcontroller C\n  layer L\n", "line 2: unknown animator controller property \"layer\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}
