// Audio sources written from scene descriptions and read back by the player's reader: their settings,
// their curves over the distance, clips that several sources share, and what cannot be written refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"

namespace
{
// A mono 16-bit WAV file of a few silent samples.
void WriteSilentWav(const std::string& path)
{
    const unsigned char header[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                    0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof(header));
}
} // namespace

// Two sources sharing one clip of the description, one of them with its settings, not playing on awake
// and with a custom rolloff curve; the other with a clip of its own. The player's reader reads back what
// was asked.
TEST(AudioSourceWriting, WrittenSourcesReadBackWithTheirSettingsAndSharedClip)
{
    TestFolder folder("audio-sources");
    std::filesystem::create_directories(folder.Path("levels"));
    std::filesystem::create_directories(folder.Path("elsewhere"));
    WriteSilentWav(folder.Path("levels/hum.wav"));
    WriteSilentWav(folder.Path("elsewhere/bell.wav"));
    const std::string text = "audioclip Hum\n"
                             "  file hum.wav\n"
                             "  2d\n"
                             "gameobject Left\n"
                             "  audiosource Hum pitch 0.5 priority 20 doppler 2 spread 180 maxdistance 40 playonawake false bypasseffects "
                             "bypassreverbzones\n"
                             "  audiocurve rolloff 0 1 10 0.5 40 0\n"
                             "gameobject Right\n"
                             "  audiosource Hum loop\n"
                             "  set Mute 1\n"
                             "gameobject Bell\n"
                             "  audiosource " + folder.Path("elsewhere/bell.wav") + " rolloff linear\n";
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Path("levels"),
                            .written = &written},
                           error))
        << error;
    ReadBackLevel back(folder.Path("Data"), written);
    AudioSource* left = back.Find<AudioSource>("Left");
    AudioSource* right = back.Find<AudioSource>("Right");
    AudioSource* bell = back.Find<AudioSource>("Bell");
    ASSERT_TRUE(left != nullptr && right != nullptr && bell != nullptr);
    EXPECT_FLOAT_EQ(left->GetPitch(), 0.5F);
    EXPECT_EQ(left->GetPriority(), 20);
    EXPECT_FLOAT_EQ(left->GetDopplerLevel(), 2.0F);
    EXPECT_FLOAT_EQ(left->GetSpread(), 180.0F);
    EXPECT_FALSE(left->GetPlayOnAwake());
    EXPECT_TRUE(left->GetBypassEffects());
    EXPECT_FALSE(left->GetBypassListenerEffects());
    EXPECT_TRUE(left->GetBypassReverbZones());
    EXPECT_EQ(left->GetRolloffMode(), 2);
    // The curve over the distance as a fraction of the max distance, straight between its keys.
    const AnimationCurve& rolloff = left->GetCustomRolloffCurve();
    ASSERT_EQ(rolloff.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(rolloff.GetKey(1).time, 0.25F);
    EXPECT_FLOAT_EQ(rolloff.GetKey(1).value, 0.5F);
    EXPECT_FLOAT_EQ(rolloff.GetKey(1).inSlope, -2.0F);
    EXPECT_NEAR(rolloff.GetKey(1).outSlope, -2.0F / 3.0F, 1e-6F);
    EXPECT_TRUE(right->GetPlayOnAwake());
    EXPECT_TRUE(right->GetLoop());
    EXPECT_TRUE(right->GetMute());
    EXPECT_FALSE(left->GetMute());
    EXPECT_FLOAT_EQ(right->GetPitch(), 1.0F);
    EXPECT_EQ(right->GetPriority(), 128);
    // One clip, the description's, for both; the third source's own clip from its absolute path.
    ASSERT_NE(left->GetAudioClip(), nullptr);
    EXPECT_EQ(left->GetAudioClip(), right->GetAudioClip());
    EXPECT_STREQ("Hum", left->GetAudioClip()->GetName());
    EXPECT_FALSE(left->GetAudioClip()->Is3D());
    ASSERT_NE(bell->GetAudioClip(), nullptr);
    EXPECT_NE(bell->GetAudioClip(), left->GetAudioClip());
    EXPECT_STREQ("bell.wav", bell->GetAudioClip()->GetName());
    EXPECT_EQ(bell->GetRolloffMode(), 1);
}

TEST(AudioSourceWriting, SharedClipsThatCannotBeWrittenAreRefused)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"audioclip Hum\ngameobject A\n", "line 1: the audioclip \"Hum\" needs a file line"},
        {"audioclip Hum\n  file /nonexistent/hum.wav\ngameobject A\n", "the sound file \"/nonexistent/hum.wav\" of the audioclip \"Hum\""},
        {"audioclip Hum\n  file a.wav\ngameobject A\n  audiosource Hum 2d\n",
         "the audio source of \"A\" plays the audioclip \"Hum\": 2d is that clip's line"},
        {"gameobject A\n  audiosource a.wav maxdistance 10\n  audiocurve panlevel 0 1 20 0\n",
         "an audiocurve key of \"A\" lies beyond the source's max distance 10"},
    };
    for (const auto& c : cases)
    {
        TestFolder folder("audio-refused");
        WriteSilentWav(folder.Path("a.wav"));
        std::string error;
        EXPECT_FALSE(WriteLevel({.text = c.text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Folder()}, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << "\n" << error;
    }
}
