// Recording devices on SDL's disk driver, whose one capture device reads a raw file: the device is listed
// and addressed by its name, and its caps are read; a start reaches the kit, which makes no recording
// buffer yet, and so gives no clip.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    std::string m_Folder;
};
} // namespace

TEST_F(AudioMicrophoneDiskTest, TheCaptureDeviceIsListedButNoBufferIsMade)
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
    EXPECT_EQ(1, log.Count("Failed to get record driver caps. result=37 ("));

    EXPECT_EQ(0, manager.StartRecord(0, false, 10, 44100).GetInstanceID());
    EXPECT_EQ(1, log.Count("Failed to create sound clip for recording. result=75 ("));
    EXPECT_FALSE(manager.IsRecording(0));
    EXPECT_EQ(0u, manager.GetRecordPosition(0));
}
