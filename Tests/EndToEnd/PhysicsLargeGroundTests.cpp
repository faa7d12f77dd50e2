// Levels on large grounds written by the data-folder writer and played by the player program: queries down
// at a 10 km ground box hit its top from near and far, and a light car on four wheel colliders rests on a
// 400 m ground as it does on a 20 m one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Tests/EndToEnd/PlayerRun.h"

namespace
{
// Plays the scene description in batch mode (PlayBatchLevel) and gives the log.
std::string PlayLevel(PlayerSandbox& sandbox, const std::string& sceneText)
{
    const std::string scene = sandbox.Root() + "/level.scene";
    WriteTextFile(scene, sceneText);
    return PlayBatchLevel(sandbox, scene);
}

std::string CarLevel(const char* groundSize)
{
    std::string wheels;
    for (const char* corner : {"-0.8 -0.3 1.4", "0.8 -0.3 1.4", "-0.8 -0.3 -1.4", "0.8 -0.3 -1.4"})
        wheels += std::string("  wheelcollider center ") + corner + " radius 0.4 suspension 0.3 spring 35000 4500\n";
    return std::string("gameobject Ground\n"
                       "  position 0 -0.5 0\n"
                       "  boxcollider size ") +
           groundSize + " 1 " + groundSize +
           "\n"
           "gameobject Car\n"
           "  position 0 0.95 0\n"
           "  rigidbody mass 400\n"
           "  boxcollider size 2 0.5 4\n" +
           wheels + "  script EndToEndScripts.dll LightCarRest\n";
}

struct CarRest
{
    float speed = -1.0F, low = 0.0F, high = 0.0F, groundLow = 0.0F, groundHigh = 0.0F;
    int grounded = 0;
};

CarRest ReadCarRest(const std::string& log)
{
    CarRest rest;
    const size_t at = log.find("car rest speed ");
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at, "car rest speed %f height %f %f wheels grounded %d ground %f %f", &rest.speed, &rest.low, &rest.high,
                    &rest.grounded, &rest.groundLow, &rest.groundHigh) != 6)
        ADD_FAILURE() << "no rest line in:\n" << log;
    return rest;
}
} // namespace

TEST(LargeGrounds, QueriesFindATenKilometreGroundsTopFromNearAndFar)
{
    PlayerSandbox sandbox;
    const std::string written = PlayLevel(sandbox, "gameobject Ground\n"
                                                   "  position 0 -0.5 0\n"
                                                   "  boxcollider size 10000 1 10000\n"
                                                   "gameobject Director\n"
                                                   "  script EndToEndScripts.dll LargeGroundQueries\n");
    ASSERT_FALSE(written.empty());
    // Five points, three heights, four queries each, every one on the ground's top.
    EXPECT_NE(written.find("ground queries 60 misses 0 largest error 0.00"), std::string::npos) << written;
    EXPECT_EQ(written.find("miss "), std::string::npos) << written;
    EXPECT_EQ(written.find("off "), std::string::npos) << written;
}

TEST(LargeGrounds, ALightCarRestsWithinThreeSecondsAtOneHeightOnATwentyAndAFourHundredMetreGround)
{
    PlayerSandbox small;
    const CarRest onSmall = ReadCarRest(PlayLevel(small, CarLevel("20")));
    PlayerSandbox large;
    const CarRest onLarge = ReadCarRest(PlayLevel(large, CarLevel("400")));
    for (const CarRest& rest : {onSmall, onLarge})
    {
        EXPECT_GE(rest.speed, 0.0F);
        EXPECT_LT(rest.speed, 0.01F);
        EXPECT_LT(rest.high - rest.low, 0.001F);
        // Four wheels over 25 frames, each ray on the ground's top.
        EXPECT_EQ(rest.grounded, 100);
        EXPECT_LT(std::fabs(rest.groundLow), 1e-3F);
        EXPECT_LT(std::fabs(rest.groundHigh), 1e-3F);
    }
    EXPECT_NEAR(onLarge.low, onSmall.low, 0.001F);
}
