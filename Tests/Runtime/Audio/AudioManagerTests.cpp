// The audio manager: its stored layout, the kit's start on this machine, speaker modes, the global
// volume, restarts and the command-line debug level.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
// 0.5, 2, 300, 0.25, speaker mode 5, buffer 512, audio disabled: four floats, two integers, one byte.
std::vector<uint8_t> StoredSettings(bool big)
{
    ByteTable t;
    t.big = big;
    t.F32(0, 0.5F).F32(4, 2.0F).F32(8, 300.0F).F32(12, 0.25F).At(16, 5, 4).At(20, 512, 4).At(24, 1, 1);
    return t.Size(25).out;
}

// A one-second mono 16-bit WAV file in memory.

// A clip of WAV bytes; with an unknown type and compressed in memory it streams from its bytes and keeps them.
AudioClip* MakeClip(const std::vector<uint8_t>& bytes, int streamMode, int type = kAudioKitTypeWav)
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    EXPECT_TRUE(clip->SetAudioData(bytes.data(), bytes.size(), false, false, streamMode, false, type, 0));
    return clip;
}

int KitOutput(AudioManager& manager)
{
    int output = -1;
    manager.GetKitSystem()->GetOutput(&output);
    return output;
}
} // namespace

TEST_F(AudioManagerTest, StoredSettingsReadInBothByteOrdersAndWriteBack)
{
    for (bool big : {false, true})
    {
        auto* manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kObjectCreateDefault));
        manager->Reset();
        ASSERT_TRUE(ReadAllObjectBytes(*manager, StoredSettings(big), big)) << big;
        EXPECT_EQ(manager->m_Volume, 0.5F);
        EXPECT_EQ(manager->m_RolloffScale, 2.0F);
        EXPECT_EQ(manager->m_SpeedOfSound, 300.0F);
        EXPECT_EQ(manager->m_DopplerFactor, 0.25F);
        EXPECT_EQ(manager->m_DefaultSpeakerMode, 5);
        EXPECT_EQ(manager->m_DSPBufferSize, 512);
        EXPECT_TRUE(manager->m_DisableAudio);
        EXPECT_EQ(WriteObjectBytes(*manager), StoredSettings(false));
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, DefaultsBeforeAnything)
{
    auto* manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kObjectCreateDefault));
    manager->Reset();
    ByteTable t;
    t.F32(0, 1.0F).F32(4, 1.0F).F32(8, 347.0F).F32(12, 1.0F).At(16, 2, 4).At(20, 0, 4).At(24, 0, 1);
    EXPECT_EQ(WriteObjectBytes(*manager), t.Size(25).out);
    // Without a kit the volume stays where it was.
    manager->SetVolume(0.3F);
    EXPECT_EQ(manager->GetVolume(), 1.0F);
    EXPECT_EQ(manager->GetKitSystem(), nullptr);
    DestroySingleObject(manager);
}

TEST_F(AudioManagerTest, ThisMachineStartsOnTheNoSoundOutputWithTheFourGroups)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetKitSystem(), nullptr);
    int drivers = -1;
    ASSERT_EQ(manager.GetKitSystem()->GetNumDrivers(&drivers), kAudioKitOk);
    if (drivers == 0)
    {
        EXPECT_EQ(KitOutput(manager), kAudioKitOutputNoSound);
    }
    for (int slot = 0; slot < AudioManager::kGroupCount; ++slot)
        EXPECT_TRUE(manager.GetChannelGroup(AudioManager::ChannelGroupSlot(slot))) << slot;
    // Playback works without an audible output.
    const int before = manager.GetMemoryAllocated();
    AudioClip* clip = MakeClip(MonoWav(4800, 48000), AudioClip::kDecompressOnLoad);
    EXPECT_GE(manager.GetMemoryAllocated() - before, int(4800 * sizeof(float))) << "the decoded samples are kit memory";
    AudioKitChannel channel = clip->CreateChannel();
    EXPECT_TRUE(channel);
    DestroySingleObject(clip);
}

TEST_F(AudioManagerTest, DisabledAudioRunsOnTheNoSoundOutput)
{
    AudioManager& manager = StartManager([](AudioManager& m) { m.m_DisableAudio = true; });
    EXPECT_EQ(KitOutput(manager), kAudioKitOutputNoSound);
}

TEST_F(AudioManagerTest, SpeakerModesAreCappedByTheDriverAndRestartOnlyWhenTheyChange)
{
    AudioManager& manager = StartManager([](AudioManager& m) { m.m_DefaultSpeakerMode = kAudioKitSpeaker7Point1; });
    int mode = -1;
    manager.GetKitSystem()->GetSpeakerMode(&mode);
    EXPECT_EQ(manager.GetSpeakerModeCaps(), kAudioKitSpeakerStereo) << "the no-sound driver is stereo";
    EXPECT_EQ(mode, kAudioKitSpeakerStereo);
    EXPECT_EQ(manager.GetAppliedSpeakerMode(), kAudioKitSpeaker7Point1);

    AudioClip* clip = MakeClip(MonoWav(4800, 48000), AudioClip::kCompressedInMemory, kAudioKitTypeUnknown);
    const AudioKitSound before = clip->GetSound();
    ASSERT_TRUE(before);
    manager.SetSpeakerMode(kAudioKitSpeaker7Point1);
    EXPECT_EQ(clip->GetSound(), before) << "asking for the same mode again does not restart";
    manager.SetSpeakerMode(kAudioKitSpeaker5Point1);
    EXPECT_NE(clip->GetSound(), before) << "another mode restarts the kit and reloads the clip";
    EXPECT_TRUE(clip->GetSound());
    EXPECT_EQ(manager.GetAppliedSpeakerMode(), kAudioKitSpeaker5Point1);
    DestroySingleObject(clip);
}

TEST_F(AudioManagerTest, SpeakerModeSevenFallsBackToStereo)
{
    LogCapture log;
    AudioManager& manager = StartManager([](AudioManager& m) { m.m_DefaultSpeakerMode = 7; });
    EXPECT_TRUE(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."));
    int mode = -1;
    manager.GetKitSystem()->GetSpeakerMode(&mode);
    EXPECT_EQ(mode, kAudioKitSpeakerStereo);
    EXPECT_TRUE(manager.GetChannelGroup(AudioManager::kGroupNoFXUseVolume)) << "the start went on in stereo";
}

TEST_F(AudioManagerTest, VolumeIsNotClampedAndGoesToTheVolumeFollowingGroups)
{
    AudioManager& manager = StartManager([](AudioManager& m) { m.m_Volume = 0.75F; });
    AudioKitSystem& kit = *manager.GetKitSystem();
    float volume = 0.0F;
    kit.ChannelGroupGetVolume(manager.GetChannelGroup(AudioManager::kGroupFXUseVolume), &volume);
    EXPECT_EQ(volume, 0.75F);
    manager.SetVolume(2.5F);
    EXPECT_EQ(manager.GetVolume(), 2.5F);
    EXPECT_EQ(manager.m_Volume, 0.75F);
    for (AudioManager::ChannelGroupSlot slot : {AudioManager::kGroupFXUseVolume, AudioManager::kGroupNoFXUseVolume})
    {
        kit.ChannelGroupGetVolume(manager.GetChannelGroup(slot), &volume);
        EXPECT_EQ(volume, 2.5F);
    }
    for (AudioManager::ChannelGroupSlot slot : {AudioManager::kGroupFXIgnoreVolume, AudioManager::kGroupNoFXIgnoreVolume})
    {
        kit.ChannelGroupGetVolume(manager.GetChannelGroup(slot), &volume);
        EXPECT_EQ(volume, 1.0F);
    }
}

TEST_F(AudioManagerTest, RestartReloadsEveryClip)
{
    AudioManager& manager = StartManager();
    AudioClip* streamed = MakeClip(MonoWav(4800, 22050), AudioClip::kCompressedInMemory, kAudioKitTypeUnknown);
    AudioClip* decoded = MakeClip(MonoWav(4800, 22050), AudioClip::kDecompressOnLoad);
    const AudioKitSound before = streamed->GetSound();
    ASSERT_TRUE(before);
    ASSERT_TRUE(decoded->GetSound());
    manager.ReloadKitSounds();
    EXPECT_TRUE(streamed->GetSound());
    EXPECT_NE(streamed->GetSound(), before);
    EXPECT_EQ(streamed->GetFrequency(), 22050);
    EXPECT_EQ(streamed->GetSampleCount(), 4800U);
    EXPECT_FALSE(decoded->GetSound()) << "a decoded clip freed its bytes: it is read again from its data file";
    DestroySingleObject(streamed);
    DestroySingleObject(decoded);
}

TEST_F(AudioManagerTest, DebugLevelComesFromTheCommandLine)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int level;
    };
    const Case kCases[] = {
        {{"player", "-fmoddebuglevel"}, 0},
        {{"player", "-fmoddebuglevel", "3"}, 3},
        {{"player", "-FMODDEBUGLEVEL", "2", "-batchmode"}, 2},
        {{"player"}, 0},
    };
    for (const Case& c : kCases)
    {
        AudioKitSetDebugLevel(7);
        SetupArgv(int(c.arguments.size()), const_cast<const char**>(c.arguments.data()));
        StartManager();
        EXPECT_EQ(AudioKitGetDebugLevel(), c.level) << c.arguments.size();
        DestroyManager();
    }
    static const char* kPlain[] = {"player"};
    SetupArgv(1, kPlain);
    AudioKitSetDebugLevel(0);
}
