// A level of rooms baked for occlusion culling by the data-folder writer, played by the player program in
// a window on a virtual X server: with the camera's occlusion culling on, the crates behind walls are not
// drawn (the renderers' visibility, which the cull sets, counts them) and the picture is the one it draws
// with occlusion culling off, pixel for pixel; shutting the door between two rooms and its portal hides
// every crate beyond it (occlusion_check.py).
#include <gtest/gtest.h>

#include <string>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/EndToEnd/WindowedLevel.h"
#include "Tests/Support/Display/XvfbServer.h"

TEST(OcclusionLevel, OccludedCratesAreNotDrawnAndThePictureStaysTheSame)
{
    XvfbServer server;
    std::string why;
    if (!server.Start(1024, 768, why))
        GTEST_SKIP() << "no X server: " << why;
    PlayerSandbox sandbox;
    ChildResult scene = sandbox.Run({"/usr/bin/python3", NERIN_OCCLUSION_CHECK, "rooms", sandbox.Root()}, 60);
    ASSERT_EQ(0, scene.exitStatus) << scene.output;
    const WindowedLevelRun played = PlayWindowedLevel(sandbox, server.GetDisplay(), sandbox.Root() + "/rooms.scene");
    ASSERT_TRUE(played.written) << played.writerOutput;
    EXPECT_FALSE(played.run.timedOut);
    EXPECT_EQ(0, played.run.exitStatus) << played.run.output << played.log;
    EXPECT_EQ(std::string::npos, played.log.find("occlusion data")) << played.log;
    ChildResult checked = sandbox.Run({"/usr/bin/python3", NERIN_OCCLUSION_CHECK, "check", sandbox.Root() + "/run.log", sandbox.AppFolder() + "/Data"}, 120);
    EXPECT_EQ(0, checked.exitStatus) << checked.output << played.log;
}
