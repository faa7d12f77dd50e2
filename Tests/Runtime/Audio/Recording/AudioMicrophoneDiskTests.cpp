// Recording devices on SDL's disk driver, whose one capture device reads a raw file (at the real-time
// pace): the device is listed and addressed by its name, its caps are read, and a recording fills a
// "Microphone" clip with the file's samples, stopping at the clip's end or wrapping when it loops.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class AudioMicrophoneDiskTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/nerin-microphone-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        setenv("HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("XDG_CACHE_HOME", folder, 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (m_Folder + "/output.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (m_Folder + "/input.raw").c_str(), 1);
    }
    void TearDown() override
    {
        AudioManagerTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIOFILEIN");
        std::error_code removeError;
        std::filesystem::remove_all(m_Folder, removeError);
    }

    std::string m_Folder;
};
} // namespace

namespace
{
// The capture file: raw 32-bit floats (the format the kit asks the device for), a ramp that wraps every
// 1000 samples, one second long.
std::vector<float> WriteCaptureInput(const std::string& path)
{
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i % 1000) / 1000.0F - 0.5F;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, f);
    if (f != nullptr)
    {
        std::fwrite(samples.data(), sizeof(float), samples.size(), f);
        std::fclose(f);
    }
    return samples;
}

// Polls (a hang guard only) until `condition` holds.
template<class F>
bool WaitFor(F condition)
{
    for (int i = 0; i < 6000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}
} // namespace

TEST_F(AudioMicrophoneDiskTest, TheCaptureDeviceIsListedAndItsCapsRead)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(nullptr, manager.GetKitSystem());
    const std::vector<std::string> devices = manager.GetRecordDevices();
    ASSERT_EQ(std::vector<std::string>({ "System audio capture device" }), devices);
    EXPECT_EQ(0, manager.GetMicrophoneDeviceIDFromName("System audio capture device"));
    EXPECT_EQ(0, manager.GetMicrophoneDeviceIDFromName("another"));

    LogCapture log;
    int minFrequency = -1, maxFrequency = -1;
    manager.GetDeviceCaps(0, &minFrequency, &maxFrequency);
    EXPECT_EQ(0, minFrequency);
    EXPECT_EQ(0, maxFrequency);
    EXPECT_EQ(0u, log.Messages().size());
    // Device 1 does not exist.
    manager.GetDeviceCaps(1, &minFrequency, &maxFrequency);
    EXPECT_EQ(1, log.Count("Failed to get record driver caps. result=71 (The recording device is missing or could not be opened.)"));
    // Recording from it fails when its buffer's format is asked for.
    EXPECT_EQ(0, manager.StartRecord(1, false, 10, 44100).GetInstanceID());
    EXPECT_EQ(2, log.Count("Failed to get record driver caps. result=71 (The recording device is missing or could not be opened.)"));
}

TEST_F(AudioMicrophoneDiskTest, ARecordingFillsTheClipWithTheFileAndStopsAtItsEnd)
{
    const std::vector<float> input = WriteCaptureInput(m_Folder + "/input.raw");
    AudioManager& manager = StartManager();
    LogCapture log;
    AudioClip* clip = manager.StartRecord(0, false, 10, 44100);
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Microphone", clip->GetName());
    EXPECT_EQ(441000u, clip->GetSampleCount());
    EXPECT_EQ(1, clip->GetChannelCount());
    EXPECT_EQ(44100, clip->GetFrequency());
    EXPECT_EQ(16, clip->GetBitsPerSample());
    EXPECT_TRUE(manager.IsRecording(0));

    EXPECT_TRUE(WaitFor([&] { return !manager.IsRecording(0); }));
    EXPECT_EQ(441000u, manager.GetRecordPosition(0));
    // The file's samples (stored as 16-bit), then the silence the device gives after the file's end.
    std::vector<float> recorded(441000, 7.0F);
    clip->GetData(recorded.data(), 441000, 0);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(input[i], recorded[i], 1.0 / 32768.0) << "sample " << i;
    for (size_t i = input.size(); i < recorded.size(); ++i)
        ASSERT_EQ(0.0F, recorded[i]) << "sample " << i;
    EXPECT_EQ(0u, log.Messages().size());
    DestroySingleObject(clip);
}

TEST_F(AudioMicrophoneDiskTest, ALoopingRecordingWrapsUntilItIsEnded)
{
    WriteCaptureInput(m_Folder + "/input.raw");
    AudioManager& manager = StartManager();
    AudioClip* clip = manager.StartRecord(0, true, 1, 44100);
    ASSERT_NE(nullptr, clip);
    unsigned last = 0;
    bool wrapped = false;
    EXPECT_TRUE(WaitFor([&] {
        const unsigned position = manager.GetRecordPosition(0);
        wrapped = wrapped || position < last;
        last = position;
        return wrapped;
    }));
    EXPECT_TRUE(manager.IsRecording(0));
    EXPECT_LT(manager.GetRecordPosition(0), 44100u);
    manager.EndRecord(0);
    EXPECT_FALSE(manager.IsRecording(0));
    EXPECT_EQ(0u, manager.GetRecordPosition(0));
    DestroySingleObject(clip);
}

// The capture device is listed but cannot be opened (the driver's input file is missing): the failure
// names the recording device, not the output.
TEST_F(AudioMicrophoneDiskTest, ADeviceThatCannotBeOpenedIsReportedAsTheRecordingDevice)
{
    AudioManager& manager = StartManager();
    ASSERT_EQ(1u, manager.GetRecordDevices().size());
    LogCapture log;
    EXPECT_EQ(0, manager.StartRecord(0, false, 1, 44100).GetInstanceID());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Starting Microphone failed. result=71 (The recording device is missing or could not be opened.)"))
        << log.Messages()[0];
    EXPECT_FALSE(manager.IsRecording(0));
}
