// A level of joints written by the data-folder writer (the joints' settings by `object` and `set` lines),
// played by the player program, each joint checked against its model by the level's script
// (Scripts/JointModels.cs): a chain of character joints pushed along one axis and diagonally stays within
// its elliptical cone, a configurable joint's ball pulled down and sideways rests on its limit sphere, a
// slerp-driven cube turns about the target's axis all the way, and a hinge limited to -170 and 170 degrees
// swings past half a turn and stops at each limit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
// The numbers after each of `labels` on the line that starts with `start`; false when it is missing.
bool Numbers(const std::string& text, const std::string& start, std::initializer_list<const char*> labels, std::initializer_list<float*> out)
{
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return false;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    auto label = labels.begin();
    for (float* value : out)
    {
        const size_t found = line.find(std::string(" ") + *label++ + " ");
        if (found == std::string::npos || std::sscanf(line.c_str() + found + std::strlen(*(label - 1)) + 2, "%f", value) != 1)
            return false;
    }
    return true;
}

const char* const kJointLevel = "# Two arms of character joints, each swing limited to an elliptical cone.\n"
                                "gameobject UpperArm\n"
                                "  position 0 9.5 0\n"
                                "  rigidbody\n"
                                "  boxcollider size 0.2 1 0.2\n"
                                "  object CharacterJoint\n"
                                "  set m_Anchor 0 0.5 0\n"
                                "  set m_Axis 0 1 0\n"
                                "  set m_SwingAxis 1 0 0\n"
                                "  set m_Swing1Limit.limit 30\n"
                                "  set m_Swing2Limit.limit 20\n"
                                "gameobject LowerArm\n"
                                "  position 0 8.5 0\n"
                                "  rigidbody\n"
                                "  boxcollider size 0.2 1 0.2\n"
                                "  object CharacterJoint\n"
                                "  set m_ConnectedBody UpperArm\n"
                                "  set m_Anchor 0 0.5 0\n"
                                "  set m_Axis 0 1 0\n"
                                "  set m_SwingAxis 1 0 0\n"
                                "  set m_Swing1Limit.limit 30\n"
                                "  set m_Swing2Limit.limit 20\n"
                                "gameobject DiagonalUpperArm\n"
                                "  position -10 9.5 0\n"
                                "  rigidbody\n"
                                "  boxcollider size 0.2 1 0.2\n"
                                "  object CharacterJoint\n"
                                "  set m_Anchor 0 0.5 0\n"
                                "  set m_Axis 0 1 0\n"
                                "  set m_SwingAxis 1 0 0\n"
                                "  set m_Swing1Limit.limit 30\n"
                                "  set m_Swing2Limit.limit 20\n"
                                "gameobject DiagonalLowerArm\n"
                                "  position -10 8.5 0\n"
                                "  rigidbody\n"
                                "  boxcollider size 0.2 1 0.2\n"
                                "  object CharacterJoint\n"
                                "  set m_ConnectedBody DiagonalUpperArm\n"
                                "  set m_Anchor 0 0.5 0\n"
                                "  set m_Axis 0 1 0\n"
                                "  set m_SwingAxis 1 0 0\n"
                                "  set m_Swing1Limit.limit 30\n"
                                "  set m_Swing2Limit.limit 20\n"
                                "gameobject Ball\n"
                                "  position 10 5 0\n"
                                "  rigidbody\n"
                                "  spherecollider radius 0.25\n"
                                "  object ConfigurableJoint\n"
                                "  set m_Anchor 0 0 0\n"
                                "  set m_XMotion 1\n"
                                "  set m_YMotion 1\n"
                                "  set m_ZMotion 1\n"
                                "  set m_LinearLimit.limit 0.5\n"
                                "gameobject Cube\n"
                                "  position 20 5 0\n"
                                "  rigidbody nogravity\n"
                                "  boxcollider\n"
                                "  object ConfigurableJoint\n"
                                "  set m_Anchor 0 0 0\n"
                                "  set m_XMotion 0\n"
                                "  set m_YMotion 0\n"
                                "  set m_ZMotion 0\n"
                                "  set m_RotationDriveMode 1\n"
                                "  set m_SlerpDrive.mode 1\n"
                                "  set m_SlerpDrive.positionSpring 20\n"
                                "  set m_SlerpDrive.positionDamper 2\n"
                                "  set m_TargetRotation 0.5 0.5 0 0.70710677\n"
                                "gameobject Door\n"
                                "  position 30 5 0\n"
                                "  rigidbody nogravity\n"
                                "  boxcollider size 1 0.2 0.2\n"
                                "  hingejoint anchor 0 0 0 axis 0 1 0\n"
                                "  set m_UseLimits 1\n"
                                "  set m_Limits.min -170\n"
                                "  set m_Limits.max 170\n"
                                "gameobject Director\n"
                                "  script EndToEndScripts.dll JointModels\n";
} // namespace

TEST(PhysicsJointLevel, JointsHoldTheirConesSpheresDriveAxesAndHingeLimits)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/joints.scene";
    WriteTextFile(scene, kJointLevel);
    const std::string written = PlayBatchLevel(sandbox, scene);
    ASSERT_FALSE(written.empty());

    // The pushed upper arms rest on their cones: along x about the third direction (20 degrees), along
    // the diagonal on the ellipse between the two spans. Once the arms have swung out, no limb swings
    // more than a degree beyond its cone.
    for (const char* push : {"along", "diagonal"})
        for (const char* limb : {"upper", "lower"})
        {
            float worst = 0.0F, swing = 0.0F, cone = 0.0F;
            ASSERT_TRUE(Numbers(written, std::string("chain ") + push + " " + limb, {"worst", "swing", "cone"}, {&worst, &swing, &cone}))
                << written;
            EXPECT_LT(worst, 1.0F) << push << " " << limb;
            if (std::string(limb) == "lower")
                continue;
            EXPECT_NEAR(swing, cone, 1.0F) << push;
            if (std::string(push) == "along")
                EXPECT_NEAR(cone, 20.0F, 1.0F);
            else
                EXPECT_TRUE(cone > 21.0F && cone < 29.0F) << cone;
        }

    // On the sphere of 0.5 m (a box's corner would be 0.707 m away), well below the anchor.
    float distance = 0.0F, below = 0.0F;
    ASSERT_TRUE(Numbers(written, "ball ", {"distance", "below"}, {&distance, &below})) << written;
    EXPECT_NEAR(distance, 0.5F, 0.01F);
    EXPECT_GT(below, 0.3F);

    // Within 2 degrees of the axis (1, 1, 0) all the way, and turned the 90 degrees.
    float strayed = 0.0F, turned = 0.0F;
    ASSERT_TRUE(Numbers(written, "slerp ", {"worst", "turned"}, {&strayed, &turned})) << written;
    EXPECT_LT(strayed, 2.0F);
    EXPECT_NEAR(turned, 90.0F, 2.0F);

    // Pushed one way the door stops at one limit; pushed back it swings through 340 degrees to the other.
    float first = 0.0F, firstTurn = 0.0F, firstFarthest = 0.0F, second = 0.0F, secondTurn = 0.0F, secondFarthest = 0.0F;
    ASSERT_TRUE(Numbers(written, "hinge one", {"angle", "turned", "farthest"}, {&first, &firstTurn, &firstFarthest})) << written;
    ASSERT_TRUE(Numbers(written, "hinge other", {"angle", "turned", "farthest"}, {&second, &secondTurn, &secondFarthest})) << written;
    EXPECT_NEAR(std::fabs(first), 170.0F, 1.0F);
    EXPECT_NEAR(std::fabs(second), 170.0F, 1.0F);
    EXPECT_LT(first * second, 0.0F);
    EXPECT_NEAR(std::fabs(firstTurn), 170.0F, 1.0F);
    EXPECT_NEAR(std::fabs(secondTurn), 170.0F, 1.0F);
    EXPECT_LT(firstTurn * secondTurn, 0.0F);
    EXPECT_LT(firstFarthest, 171.0F);
    EXPECT_LT(secondFarthest, 171.0F);
}
