// The network view lines of scene descriptions: the scene ID with the defaults or the settings given,
// and malformed lines refused with their line.

#include <gtest/gtest.h>

#include "Tools/SerializedFileWriter/Network/NetworkDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

TEST(NetworkDescription, ParsesViewsWithTheirSettings)
{
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("gameobject A\n  networkview 4\ngameobject B\n  networkview 9 sync unreliable observe none\n"
                                      "gameobject C\n  networkview 1 observe script sync off\n",
                                      scene, error))
        << error;
    ASSERT_EQ(3u, scene.size());
    EXPECT_TRUE(scene[0].Part<SceneNetworkViewDescription>().hasView);
    EXPECT_EQ(4u, scene[0].Part<SceneNetworkViewDescription>().sceneID);
    EXPECT_EQ(1, scene[0].Part<SceneNetworkViewDescription>().stateSynchronization);
    EXPECT_EQ(1, scene[0].Part<SceneNetworkViewDescription>().observe);
    EXPECT_EQ(2, scene[1].Part<SceneNetworkViewDescription>().stateSynchronization);
    EXPECT_EQ(0, scene[1].Part<SceneNetworkViewDescription>().observe);
    EXPECT_EQ(0, scene[2].Part<SceneNetworkViewDescription>().stateSynchronization);
    EXPECT_EQ(2, scene[2].Part<SceneNetworkViewDescription>().observe);
}

TEST(NetworkDescription, MalformedLinesAreRefusedWithTheirLine)
{
    const char* const kLines[] = {
        "  networkview\n",
        "  networkview 0\n",
        "  networkview -3\n",
        "  networkview 4294967296\n",
        "  networkview 2x\n",
        "  networkview 2 sync\n",
        "  networkview 2 sync often\n",
        "  networkview 2 observe rigidbody\n",
        "  networkview 2\n  networkview 3\n",
    };
    for (const char* line : kLines)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(std::string("gameobject View\n") + line, scene, error)) << line;
        EXPECT_NE(error.find("line"), std::string::npos) << error;
    }
}
