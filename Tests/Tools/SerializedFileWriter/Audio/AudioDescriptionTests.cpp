// The audio lines of scene descriptions: a listener and a source with its settings and defaults, the
// sound file resolved against the description's folder, and malformed lines refused.

#include <gtest/gtest.h>

#include "Tools/SerializedFileWriter/Audio/AudioDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

TEST(AudioDescription, ParsesListenersAndSourcesWithTheirSettings)
{
    const char* const text = "gameobject Ears\n"
                             "  audiolistener\n"
                             "gameobject Speaker\n"
                             "  audiosource sounds/tone.wav volume 0.5 mindistance 2 maxdistance 40 panlevel 0.25 loop\n"
                             "gameobject Radio\n"
                             "  audiosource /abs/radio.ogg 2d\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    ASSERT_EQ(scene.size(), 3u);
    EXPECT_TRUE(scene[0].Part<SceneAudioDescription>().hasListener);
    EXPECT_FALSE(scene[0].Part<SceneAudioDescription>().hasSource);
    const SceneAudioDescription& speaker = scene[1].Part<SceneAudioDescription>();
    EXPECT_TRUE(speaker.hasSource);
    EXPECT_FLOAT_EQ(speaker.volume, 0.5F);
    EXPECT_FLOAT_EQ(speaker.minDistance, 2.0F);
    EXPECT_FLOAT_EQ(speaker.maxDistance, 40.0F);
    EXPECT_FLOAT_EQ(speaker.panLevel, 0.25F);
    EXPECT_TRUE(speaker.loop);
    EXPECT_TRUE(speaker.threeD);
    const SceneAudioDescription& radio = scene[2].Part<SceneAudioDescription>();
    EXPECT_FALSE(radio.threeD);
    EXPECT_FALSE(radio.loop);
    EXPECT_FLOAT_EQ(radio.volume, 1.0F);
    EXPECT_FLOAT_EQ(radio.maxDistance, 500.0F);
    EXPECT_EQ(ResolveAudioClipFile(speaker.clipFile, "/levels"), "/levels/sounds/tone.wav");
    EXPECT_EQ(ResolveAudioClipFile(radio.clipFile, "/levels"), "/abs/radio.ogg");
    EXPECT_EQ(ResolveAudioClipFile(speaker.clipFile, ""), "sounds/tone.wav");
}

TEST(AudioDescription, MalformedLinesAreRefusedWithTheirLine)
{
    const char* const kLines[] = {
        "  audiosource\n",
        "  audiosource a.wav volume 2\n",
        "  audiosource a.wav mindistance -1\n",
        "  audiosource a.wav panlevel\n",
        "  audiosource a.wav loud\n",
        "  audiosource a.wav\n  audiosource b.wav\n",
        "  audiolistener\n  audiolistener\n",
    };
    for (const char* line : kLines)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(std::string("gameobject Speaker\n") + line, scene, error)) << line;
        EXPECT_NE(error.find("line"), std::string::npos) << error;
    }
}
