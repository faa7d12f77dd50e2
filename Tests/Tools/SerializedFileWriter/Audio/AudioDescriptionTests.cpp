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
        "  audiosource a.wav pitch 4\n",
        "  audiosource a.wav priority 256\n",
        "  audiosource a.wav priority 1.5\n",
        "  audiosource a.wav doppler -1\n",
        "  audiosource a.wav spread 400\n",
        "  audiosource a.wav rolloff loud\n",
        "  audiosource a.wav playonawake never\n",
        "  audiocurve rolloff 0 1 10 0\n",
        "  audiosource a.wav\n  audiocurve loudness 0 1\n",
        "  audiosource a.wav\n  audiocurve rolloff 0 1 10\n",
        "  audiosource a.wav\n  audiocurve rolloff 0 1 10 2\n",
        "  audiosource a.wav\n  audiocurve rolloff 5 1 2 0\n",
        "  audiosource a.wav\n  audiocurve rolloff 0 1 near 0\n",
        "  audiosource a.wav\n  audiocurve spread 0 90\n  audiocurve spread 0 180\n",
    };
    for (const char* line : kLines)
    {
        std::vector<SceneObjectDescription> scene;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(std::string("gameobject Speaker\n") + line, scene, error)) << line;
        EXPECT_NE(error.find("line"), std::string::npos) << error;
    }
}

TEST(AudioDescription, ParsesTheSourcesSettingsAndCurves)
{
    const char* const text = "gameobject Engine\n"
                             "  audiosource engine.wav pitch 1.5 priority 10 doppler 0.5 spread 90 rolloff linear playonawake false "
                             "bypasseffects bypasslistenereffects bypassreverbzones\n"
                             "  audiocurve rolloff 0 1 20 0.25 40 0\n"
                             "  audiocurve spread 0 0 40 180\n";
    std::vector<SceneObjectDescription> scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error)) << error;
    const SceneAudioDescription& engine = scene[0].Part<SceneAudioDescription>();
    EXPECT_FLOAT_EQ(engine.pitch, 1.5F);
    EXPECT_EQ(engine.priority, 10);
    EXPECT_FLOAT_EQ(engine.dopplerLevel, 0.5F);
    EXPECT_FLOAT_EQ(engine.spread, 90.0F);
    // The rolloff curve makes the rolloff custom.
    EXPECT_EQ(engine.rolloffMode, 2);
    EXPECT_FALSE(engine.playOnAwake);
    EXPECT_TRUE(engine.bypassEffects && engine.bypassListenerEffects && engine.bypassReverbZones);
    ASSERT_EQ(engine.curves.size(), 2u);
    EXPECT_EQ(engine.curves[0].kind, SceneAudioCurve::Rolloff);
    EXPECT_EQ(engine.curves[0].keys.size(), 3u);
    EXPECT_EQ(engine.curves[1].kind, SceneAudioCurve::Spread);
}

