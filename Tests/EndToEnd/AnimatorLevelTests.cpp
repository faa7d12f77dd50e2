// Levels written by the data-folder writer with animator controllers, avatars and animation clips of its
// own, played by the player program in batch mode: a dial steered through a 2D blend tree by float
// parameters, a humanoid kicking with a muscle clip, a looping clip, and a legacy clip moving a child and
// a script's field. Each level's script logs what it sees and quits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
// Writes the level, plays it and answers its log; the test has failed when the run did not end well.
std::string PlayAnimatorLevel(PlayerSandbox& sandbox, const std::string& description)
{
    const std::string scene = sandbox.Root() + "/level.scene";
    WriteTextFile(scene, description);
    return PlayBatchLevel(sandbox, scene);
}

double MatchedNumber(const std::smatch& match, int index)
{
    return std::stod(match[index].str());
}
} // namespace

// Four clips hold the pointer at the four ends of a cross; the blend tree blends them by the direction of
// (X, Y): on a clip's direction the pointer stands at its end, halfway between two it stands halfway.
TEST(AnimatorLevel, FloatParametersSteerThroughASimpleDirectionalBlendTree)
{
    PlayerSandbox sandbox;
    const std::string log = PlayAnimatorLevel(sandbox, "gameobject Dial\n"
                                                       "  animator DialAvatar Steering culling 0\n"
                                                       "  script EndToEndScripts.dll SteerPointer\n"
                                                       "gameobject Pointer\n"
                                                       "  parent Dial\n"
                                                       "avatar DialAvatar\n"
                                                       "  skeleton Dial Pointer\n"
                                                       "animatorclip Right\n"
                                                       "  position Pointer 0 1 0 0\n"
                                                       "animatorclip Up\n"
                                                       "  position Pointer 0 0 1 0\n"
                                                       "animatorclip Left\n"
                                                       "  position Pointer 0 -1 0 0\n"
                                                       "animatorclip Down\n"
                                                       "  position Pointer 0 0 -1 0\n"
                                                       "blendtree Cross\n"
                                                       "  node Root simpledirectional X Y\n"
                                                       "  motion Root Right 1 0\n"
                                                       "  motion Root Up 0 1\n"
                                                       "  motion Root Left -1 0\n"
                                                       "  motion Root Down 0 -1\n"
                                                       "animatorcontroller Steering\n"
                                                       "  parameter float X\n"
                                                       "  parameter float Y\n"
                                                       "  state Steer tree Cross\n");
    const struct
    {
        const char* steer;
        double x, y;
    } cases[] = {{"1.000 0.000", 1.0, 0.0}, {"0.000 1.000", 0.0, 1.0}, {"0.707 0.707", 0.5, 0.5}};
    for (const auto& c : cases)
    {
        std::smatch at;
        ASSERT_TRUE(std::regex_search(
            log, at,
            std::regex(std::string("Dial: steered ") + c.steer + " pointer at ([0-9.-]+) ([0-9.-]+) ([0-9.-]+)")))
            << c.steer << "\n"
            << log;
        EXPECT_NEAR(c.x, MatchedNumber(at, 1), 0.01) << c.steer;
        EXPECT_NEAR(c.y, MatchedNumber(at, 2), 0.01) << c.steer;
        EXPECT_NEAR(0.0, MatchedNumber(at, 3), 0.01) << c.steer;
    }
}

// A humanoid avatar built over the described rig, playing a muscle clip made from a key that turns the
// left thigh 40 degrees forward: the left foot swings forward and up from its thigh, the right stays below.
TEST(AnimatorLevel, HumanoidPlaysAMuscleClip)
{
    const struct
    {
        const char* name;
        const char* parent;
        const char* position;
        const char* bone;
    } rig[] = {
        {"Rig", nullptr, "0 0 0", nullptr},
        {"Hips", "Rig", "0 1 0", "Hips"},
        {"LeftUpperLeg", "Hips", "-0.1 -0.05 0", "LeftUpperLeg"},
        {"LeftLowerLeg", "LeftUpperLeg", "0 -0.4 0", "LeftLowerLeg"},
        {"LeftFoot", "LeftLowerLeg", "0 -0.41 0", "LeftFoot"},
        {"RightUpperLeg", "Hips", "0.1 -0.05 0", "RightUpperLeg"},
        {"RightLowerLeg", "RightUpperLeg", "0 -0.45 0", "RightLowerLeg"},
        {"RightFoot", "RightLowerLeg", "0 -0.41 0", "RightFoot"},
        {"Spine", "Hips", "0 0.1 0", "Spine"},
        {"Head", "Spine", "0 0.5 0", "Head"},
        {"LeftUpperArm", "Spine", "-0.2 0.35 0", "LeftUpperArm"},
        {"LeftLowerArm", "LeftUpperArm", "-0.3 0 0", "LeftLowerArm"},
        {"LeftHand", "LeftLowerArm", "-0.25 0 0", "LeftHand"},
        {"RightUpperArm", "Spine", "0.2 0.35 0", "RightUpperArm"},
        {"RightLowerArm", "RightUpperArm", "0.3 0 0", "RightLowerArm"},
        {"RightHand", "RightLowerArm", "0.25 0 0", "RightHand"},
    };
    std::string description;
    for (const auto& node : rig)
    {
        description += std::string("gameobject ") + node.name + "\n";
        description += node.parent != nullptr
                           ? std::string("  parent ") + node.parent + "\n"
                           : "  animator Body Kicking culling 0\n  script EndToEndScripts.dll KickWatch\n";
        description += std::string("  position ") + node.position + "\n";
    }
    description += "avatar Body\n  humanoid Rig\n";
    for (const auto& node : rig)
        if (node.bone != nullptr)
            description += std::string("  bone ") + node.bone + " " + node.name + "\n";
    description += "animatorclip Kick\n"
                   "  humanoid Body\n"
                   "  length 0.5\n"
                   "  rotation LeftUpperLeg 0 0 0 0\n"
                   "  rotation LeftUpperLeg 0.5 -40 0 0\n"
                   "animatorcontroller Kicking\n"
                   "  state Kick clip Kick\n";
    PlayerSandbox sandbox;
    const std::string log = PlayAnimatorLevel(sandbox, description);
    EXPECT_NE(std::string::npos, log.find("Rig: human True")) << log;
    // The left leg (0.81 long) turned 40 degrees about x: (0, -0.81 cos 40, 0.81 sin 40); the right leg
    // (0.86 long) hangs straight.
    const double pi = std::acos(-1.0);
    const struct
    {
        const char* side;
        double y, z;
    } feet[] = {{"Left", -0.81 * std::cos(40.0 * pi / 180.0), 0.81 * std::sin(40.0 * pi / 180.0)},
                {"Right", -0.86, 0.0}};
    for (const auto& foot : feet)
    {
        std::smatch at;
        ASSERT_TRUE(std::regex_search(
            log, at,
            std::regex(std::string("Rig: ") + foot.side + " foot from thigh ([0-9.-]+) ([0-9.-]+) ([0-9.-]+)")))
            << log;
        EXPECT_NEAR(0.0, MatchedNumber(at, 1), 0.02) << foot.side << "\n" << log;
        EXPECT_NEAR(foot.y, MatchedNumber(at, 2), 0.02) << foot.side << "\n" << log;
        EXPECT_NEAR(foot.z, MatchedNumber(at, 3), 0.02) << foot.side << "\n" << log;
    }
}

// The needle swings to 90 degrees and back each second, looping: past its first cycle it swings again as
// in the first (without the loop it would rest at the clip's end, at 0).
TEST(AnimatorLevel, LoopingClipPlaysItsCycleAgain)
{
    PlayerSandbox sandbox;
    const std::string log = PlayAnimatorLevel(sandbox, "gameobject Dial\n"
                                                       "  animator DialAvatar Looping culling 0\n"
                                                       "  script EndToEndScripts.dll LoopingDial\n"
                                                       "gameobject Needle\n"
                                                       "  parent Dial\n"
                                                       "avatar DialAvatar\n"
                                                       "  skeleton Dial Needle\n"
                                                       "animatorclip Swing\n"
                                                       "  rotation Needle 0 0 0 0\n"
                                                       "  rotation Needle 0.5 90 0 0\n"
                                                       "  rotation Needle 1 0 0 0\n"
                                                       "  loop\n"
                                                       "animatorcontroller Looping\n"
                                                       "  state Swing clip Swing\n");
    std::smatch at;
    ASSERT_TRUE(
        std::regex_search(log, at, std::regex("Dial: normalized ([0-9.-]+) loop (True|False) needle at ([0-9.-]+)")))
        << log;
    const double normalized = MatchedNumber(at, 1);
    EXPECT_GT(normalized, 1.15) << log;
    EXPECT_LT(normalized, 1.35) << log;
    // Straight between the keys' quaternions, then normalised.
    const double pi = std::acos(-1.0);
    const double phase = normalized - std::floor(normalized);
    const double u = phase < 0.5 ? phase * 2.0 : 2.0 - phase * 2.0;
    const double x = u * std::sin(pi / 4.0), w = 1.0 - u + u * std::cos(pi / 4.0);
    EXPECT_NEAR(2.0 * std::atan2(x, w) * 180.0 / pi, MatchedNumber(at, 3), 0.2) << log;
}

// A legacy clip, looping, of a child's position (straight to x 2 in a second) and of the script's "level"
// (to 10 in half a second, then held to the clip's end): in its second cycle both start again.
TEST(AnimatorLevel, LegacyClipMovesAChildAndAScriptField)
{
    PlayerSandbox sandbox;
    const std::string log = PlayAnimatorLevel(sandbox, "gameobject Meter\n"
                                                       "  script EndToEndScripts.dll Gauge\n"
                                                       "  animation Slide wrap 2\n"
                                                       "  animationcurve position of Slider\n"
                                                       "  key 0 0 0 0 linear\n"
                                                       "  key 1 2 0 0 linear\n"
                                                       "  animationcurve float Gauge level\n"
                                                       "  key 0 0 linear\n"
                                                       "  key 0.5 10 linear\n"
                                                       "gameobject Slider\n"
                                                       "  parent Meter\n");
    std::smatch at;
    ASSERT_TRUE(std::regex_search(
        log, at, std::regex("Meter: time ([0-9.-]+) level ([0-9.-]+) slider at ([0-9.-]+) ([0-9.-]+) ([0-9.-]+)")))
        << log;
    const double time = MatchedNumber(at, 1);
    EXPECT_GT(time, 1.1) << log;
    EXPECT_LT(time, 1.4) << log;
    const double phase = time - 1.0;
    EXPECT_NEAR(std::min(20.0 * phase, 10.0), MatchedNumber(at, 2), 0.01) << log;
    EXPECT_NEAR(2.0 * phase, MatchedNumber(at, 3), 0.001) << log;
    EXPECT_NEAR(0.0, MatchedNumber(at, 4), 0.001) << log;
    EXPECT_NEAR(0.0, MatchedNumber(at, 5), 0.001) << log;
}
