// Recording devices of the audio manager: the unique names and the name map, the sample format a
// device's capabilities choose, and what a start does on this machine, whose SDL lists no capture device.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(RecordDeviceNames, RepeatedNamesGetANumberAndEveryNameItsIndex)
{
    const struct
    {
        std::vector<std::string> reported;
        std::vector<std::string> listed;
    } cases[] = {
        { {}, {} },
        { { "N" }, { "N" } },
        { { "N", "N", "N" }, { "N", "N 1", "N 2" } },
        { { "A", "B", "A" }, { "A", "B", "A 1" } },
        // A device already named like a numbered duplicate pushes the duplicate on.
        { { "N 1", "N", "N" }, { "N 1", "N", "N 2" } },
        { { "", "" }, { "", " 1" } },
    };
    for (const auto& c : cases)
    {
        std::map<std::string, int> map = { { "stale", 9 } };
        const std::vector<std::string> listed = MakeRecordDeviceNamesUnique(c.reported, map);
        EXPECT_EQ(c.listed, listed);
        ASSERT_EQ(c.listed.size(), map.size());
        for (size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(int(i), map[listed[i]]) << listed[i];
    }
}

TEST(RecordDeviceCaps, TheFirstOfferedFormatInTableOrder)
{
    const struct
    {
        uint32_t caps;
        int format;
        int bytes;
    } cases[] = {
        { 0x8, kAudioKitFormatPcm16, 2 },
        { 0x4, kAudioKitFormatPcm8, 1 },
        { 0x10, kAudioKitFormatPcm24, 3 },
        { 0x20, kAudioKitFormatPcm32, 4 },
        { 0x40, kAudioKitFormatPcmFloat, 4 },
        { 0x4 | 0x8 | 0x40, kAudioKitFormatPcm16, 2 },
        { 0x4 | 0x20, kAudioKitFormatPcm8, 1 },
        { 0x10 | 0x40, kAudioKitFormatPcm24, 3 },
        { 0x0, kAudioKitFormatPcm16, 2 },
        { 0x2, kAudioKitFormatPcm16, 2 },
    };
    for (const auto& c : cases)
    {
        int format = -1, bytes = -1;
        AudioManager::CapsToSoundFormat(c.caps, &format, &bytes);
        EXPECT_EQ(c.format, format) << c.caps;
        EXPECT_EQ(c.bytes, bytes) << c.caps;
    }
}

using AudioMicrophoneTest = AudioManagerTest;

TEST_F(AudioMicrophoneTest, TheDefaultDriverListsNoDeviceAndRecordsNothing)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(nullptr, manager.GetKitSystem());
    EXPECT_TRUE(manager.HasMicrophoneAuthorization());
    EXPECT_TRUE(manager.GetRecordDevices().empty());
    EXPECT_EQ(0, manager.GetMicrophoneDeviceIDFromName("anything"));

    LogCapture log;
    EXPECT_EQ(0, manager.StartRecord(0, false, 10, 44100).GetInstanceID());
    EXPECT_EQ(1, log.Count("Failed to get record driver caps. result=71 (The recording device is missing or could not be opened.)"));
    EXPECT_FALSE(manager.IsRecording(0));
    EXPECT_EQ(0u, manager.GetRecordPosition(0));
    int minFrequency = -1, maxFrequency = -1;
    manager.GetDeviceCaps(0, &minFrequency, &maxFrequency);
    EXPECT_EQ(2, log.Count("Failed to get record driver caps. result=71 (The recording device is missing or could not be opened.)"));
    manager.EndRecord(0);
}

TEST_F(AudioMicrophoneTest, LengthAndFrequencyAreCheckedBeforeTheDevice)
{
    AudioManager& manager = StartManager();
    const struct
    {
        int length, frequency;
        const char* message;
    } cases[] = {
        { 0, 44100, "Length of the recording must be greater than zero (0)" },
        { -3, 44100, "Length of the recording must be greater than zero (0)" },
        { 0, 0, "Length of the recording must be greater than zero (0)" },
        { 10, 0, "Frequency must be greater than zero (0)" },
        { 10, -1, "Frequency must be greater than zero (0)" },
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(0, manager.StartRecord(0, true, c.length, c.frequency).GetInstanceID());
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].find(c.message));
    }
}

// A manager that has not started the kit: empty values, and only the caps query logs.
TEST(AudioMicrophone, WithoutTheKitNothingIsListedOrStarted)
{
    auto* manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager), 0, kMemBaseObject, kObjectCreateDefault));
    manager->Reset();
    ASSERT_EQ(nullptr, manager->GetKitSystem());
    LogCapture log;
    EXPECT_TRUE(manager->GetRecordDevices().empty());
    EXPECT_EQ(0, manager->GetMicrophoneDeviceIDFromName("N"));
    EXPECT_EQ(0, manager->StartRecord(0, false, 0, 0).GetInstanceID());
    EXPECT_FALSE(manager->IsRecording(0));
    EXPECT_EQ(0u, manager->GetRecordPosition(0));
    manager->EndRecord(0);
    EXPECT_EQ(0u, log.Messages().size());
    int minFrequency = 0, maxFrequency = 0;
    manager->GetDeviceCaps(0, &minFrequency, &maxFrequency);
    EXPECT_EQ(1, log.Count("Failed to get record driver caps. result="));
    DestroySingleObject(manager);
}
