// A level written by the data-folder writer, played by the player program: a body falls through a trigger
// onto a static floor, and the scripts on the trigger and on the body hear the trigger messages (the
// trigger first, then the body) and the body hears its collision with the floor, carrying the floor, the
// speed it came down with and the contact points. A second level's script casts rays and sweeps, pushes a
// crate into a wall, drives a hinge motor and a cart's wheels, and walks a character controller into a post.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines)
    {
        const size_t found = text.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing (or out of order) in:\n" << text;
        position = found + line.size();
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(PhysicsMessages, BodyFallingThroughATriggerOntoAFloorSendsTheMessagesInOrder)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/physics.scene";
    WriteTextFile(scene, "gameobject Floor\n"
                         "  position 0 -0.5 0\n"
                         "  boxcollider size 20 1 20\n"
                         "gameobject Zone\n"
                         "  position 0 2 0\n"
                         "  boxcollider size 3 0.5 3 trigger\n"
                         "  script EndToEndScripts.dll PhysicsMessageLog\n"
                         "gameobject Crate\n"
                         "  position 0 4 0\n"
                         "  rigidbody\n"
                         "  boxcollider\n"
                         "  script EndToEndScripts.dll PhysicsMessageLog\n");
    const std::string written = PlayBatchLevel(sandbox, scene);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(InOrder(written, {"Zone: OnTriggerEnter Crate\n", "Crate: OnTriggerEnter Zone\n", "Zone: OnTriggerExit Crate\n",
                                  "Crate: OnTriggerExit Zone\n", "Crate: OnCollisionEnter Floor relative velocity y "}));
    // The four corners of the crate's face on the floor.
    EXPECT_NE(written.find(" contacts 4\n", written.find("Crate: OnCollisionEnter Floor")), std::string::npos) << written;
    // After a 3.5 m fall the crate meets the floor at about 8.3 m/s: the floor is side 0 and the crate side
    // 1, so the crate reads the velocity as recorded, the still floor's minus its own as it came down.
    const std::string landing = "Crate: OnCollisionEnter Floor relative velocity y ";
    const size_t at = written.find(landing);
    ASSERT_NE(at, std::string::npos) << written;
    const float speed = std::stof(written.substr(at + landing.size()));
    EXPECT_GT(speed, 7.5F) << written;
    EXPECT_LT(speed, 8.5F) << written;
    // Landed once, and the floor has no script to hear it.
    EXPECT_EQ(written.find("Crate: OnCollisionEnter"), written.rfind("Crate: OnCollisionEnter")) << written;
    EXPECT_EQ(written.find("Floor:"), std::string::npos) << written;
}

TEST(PhysicsMessages, ALevelScriptQueriesPushesDrivesAndHearsContactsAndControllerHits)
{
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/physicslevel.scene";
    WriteTextFile(scene, "gameobject Floor\n"
                         "  position 0 -0.5 0\n"
                         "  boxcollider size 60 1 60\n"
                         "gameobject Wall\n"
                         "  position 0 1 12\n"
                         "  boxcollider size 10 2 1\n"
                         "gameobject Crate\n"
                         "  position 0 0.55 6\n"
                         "  rigidbody\n"
                         "  boxcollider\n"
                         "  script EndToEndScripts.dll PhysicsLevelSuite\n"
                         "gameobject Door\n"
                         "  position -10 1.5 0\n"
                         "  rigidbody nogravity\n"
                         "  boxcollider size 0.2 2 1\n"
                         "  hingejoint axis 0 1 0\n"
                         "gameobject Cart\n"
                         "  position 10 0.6 0\n"
                         "  rigidbody mass 1000\n"
                         "  boxcollider size 1 0.2 1\n"
                         "  wheelcollider center -0.4 -0.25 0.4 radius 0.4 suspension 0.3 spring 35000 4500\n"
                         "  wheelcollider center 0.4 -0.25 0.4 radius 0.4 suspension 0.3 spring 35000 4500\n"
                         "  wheelcollider center -0.4 -0.25 -0.4 radius 0.4 suspension 0.3 spring 35000 4500\n"
                         "  wheelcollider center 0.4 -0.25 -0.4 radius 0.4 suspension 0.3 spring 35000 4500\n"
                         "gameobject Walker\n"
                         "  position 0 1.2 -5\n"
                         "  charactercontroller\n"
                         "  script EndToEndScripts.dll PhysicsLevelSuite\n"
                         "gameobject Post\n"
                         "  position 0 1 -9\n"
                         "  boxcollider size 2 2 1\n"
                         "gameobject Director\n"
                         "  script EndToEndScripts.dll PhysicsLevelSuite\n");
    const std::string written = PlayBatchLevel(sandbox, scene);
    ASSERT_FALSE(written.empty());
    // The crate's top is 4 below the ray's origin; the ray along z meets the post, the walker, the crate
    // and the wall in that order; the sphere passes over the crate; the crate's face is 5 from the wall.
    EXPECT_TRUE(InOrder(written, {"ray Crate 3.95\n", "rayAll 4 Post Walker Crate Wall\n", "sphereCast Wall 11.25\n",
                                  "zero direction False 0\n", "sweep Wall 5.00\n"}));
    for (const char* line : {"Crate: OnCollisionEnter Wall contacts ", "Walker: OnControllerColliderHit Floor controller Walker\n",
                             "Walker: OnControllerColliderHit Post controller Walker\n", " motor reached True\n",
                             "wheels on Floor Floor Floor Floor turning True\n", "cart moved True\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " missing in:\n" << written;
}
