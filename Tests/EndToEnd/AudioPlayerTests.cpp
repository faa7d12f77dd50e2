// What a user hears: the windowed player on a virtual X server, with SDL's disk driver recording the
// sound output, plays a level whose audio source starts on awake, 2 units to the right of the camera's
// listener. The recording holds the clip's tone on the right channel only, at the logarithmic rolloff's
// gain for that distance (min distance 1: 1 / 2).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
const char kAudioLevel[] = "gameobject Main Camera\n"
                           "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                           "  audiolistener\n"
                           "gameobject Speaker\n"
                           "  position 2 0 0\n"
                           "  audiosource tone.wav loop\n";
const int kOutputRate = 48000;

// True once the recording (float32 stereo) holds a second and a bit of sound after its first loud frame.
bool HoldsASecondOfSound(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::vector<float> samples;
    float frame[2];
    while (input.read(reinterpret_cast<char*>(frame), sizeof(frame)))
        samples.insert(samples.end(), frame, frame + 2);
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 0.01F)
            return samples.size() / 2 - i / 2 > size_t(kOutputRate) * 11 / 10;
    return false;
}
} // namespace

TEST(AudioInThePlayer, APlayOnAwakeSourceToTheRightIsHeardOnTheRightAtItsDistanceGain)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1280, 1024, serverError))
        GTEST_SKIP() << "no X server: " << serverError;

    PlayerSandbox sandbox;
    ChildResult made = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "tone", sandbox.Root() + "/tone.wav", "440", "2"}, 60);
    ASSERT_EQ(0, made.exitStatus) << made.output;
    WriteTextFile(sandbox.Root() + "/audio.scene", kAudioLevel);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/audio.scene", "sharedassets0.assets=", "--resolution-dialog", "0"},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    // A second of the sound recorded, then the player is asked to quit; the recording is looked at a few
    // times a second.
    const std::string recording = sandbox.Root() + "/output.raw";
    bool signalled = false;
    auto looked = std::chrono::steady_clock::now();
    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 90,
                                          {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.GetDisplay(), "SDL_AUDIODRIVER=disk",
                                           "SDL_DISKAUDIOFILE=" + recording},
                                          [&](pid_t pid) {
                                              const auto now = std::chrono::steady_clock::now();
                                              if (signalled || now - looked < std::chrono::milliseconds(250))
                                                  return;
                                              looked = now;
                                              if (fs::exists(recording) && HoldsASecondOfSound(recording))
                                              {
                                                  signalled = true;
                                                  kill(pid, SIGTERM);
                                              }
                                          });
    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    EXPECT_FALSE(run.timedOut) << written;
    ASSERT_TRUE(signalled) << "the disk driver recorded too little:\n" << written << run.output;

    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "check", recording, std::to_string(kOutputRate), "440", "0.25", "0"}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output << written;
    RecordProperty("audio_check", check.output);
}
