// What a user hears from scripts: the windowed player (SDL's offscreen video driver) with SDL's disk
// driver recording the output. A script makes a two-tone clip with a reader, plays it through a
// low-pass filter in a reverb zone, pauses all audio through the listener for two seconds and reads the
// audio clock, which stands during the pause; a script streams an Ogg download in real time while it
// still arrives; and in batch mode, which opens the device SDL offers too, a script's single read of
// output data a second into its tone holds the tone, and the disk driver records it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
const int kOutputRate = 48000;

// A level of one camera with the listener and the script; the data folder with its assemblies and the
// player's built-in resources.
::testing::AssertionResult WriteScriptLevel(PlayerSandbox& sandbox, const std::string& script)
{
    WriteTextFile(sandbox.Root() + "/level.scene", "gameobject Main Camera\n"
                                                   "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                                                   "  audiolistener\n"
                                                   "  script EndToEndScripts.dll " + script + "\n");
    std::string output;
    if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/level.scene",
                                          "sharedassets0.assets=", "--resolution-dialog", "0"},
                                 &output))
        return ::testing::AssertionFailure() << output;
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    if (copyError)
        return ::testing::AssertionFailure() << copyError.message();
    return AddAssemblies(sandbox);
}

// The value logged after `key` up to the next blank or comma, as a number.
double LoggedNumber(const std::string& log, const std::string& key)
{
    const size_t at = log.find(key);
    return at == std::string::npos ? -1.0 : std::stod(log.substr(at + key.size()));
}
} // namespace

TEST(AudioScriptsInThePlayer, AScriptsToneIsLowPassedHasTheRoomsTailAndPausesWithTheListener)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteScriptLevel(sandbox, "ScriptTone"));
    const std::string recording = sandbox.Root() + "/output.raw";
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", logFile}, 90,
                                          {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording});
    const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    ASSERT_NE(std::string::npos, log.find("ScriptTone: done at")) << log;
    EXPECT_NE(std::string::npos, log.find("ScriptTone: filled 48000 samples")) << "the reader filled the clip when it was made\n" << log;
    EXPECT_NE(std::string::npos, log.find("listener paused True")) << log;
    // The audio clock stands while everything is paused and goes on from there.
    const double paused = LoggedNumber(log, "ScriptTone: paused at "), resumed = LoggedNumber(log, "ScriptTone: resumed at ");
    EXPECT_GE(paused, 1.5) << log;
    EXPECT_EQ(LoggedNumber(log, "a second into the pause the clock reads "), paused) << log;
    EXPECT_NEAR(resumed, paused, 0.05) << log;

    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "scripttone", recording, std::to_string(kOutputRate)}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output << log;
    RecordProperty("audio_check", check.output);
}

TEST(AudioScriptsInThePlayer, AnOggDownloadStreamedInRealTimePlaysWhileItStillArrives)
{
    if (FindChildProgram("oggenc").empty())
        GTEST_SKIP() << "oggenc is not installed";
    downloadtest::NoProxyEnvironment noProxy;
    downloadtest::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    PlayerSandbox sandbox;
    const std::string wav = sandbox.Root() + "/tone.wav";
    ChildResult made = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "tone", wav, "440", "4"}, 60);
    ASSERT_EQ(0, made.exitStatus) << made.output;
    made = sandbox.Run({"/usr/bin/oggenc", "-Q", "-q", "4", "-o", server.GetFolder() + "/tone.ogg", wav}, 60);
    ASSERT_EQ(0, made.exitStatus) << made.output;
    const uintmax_t size = fs::file_size(server.GetFolder() + "/tone.ogg");
    // About three seconds of download for four seconds of sound.
    const std::string url = server.URL("/dripfile/" + std::to_string(std::max<uintmax_t>(3000 * 1024 / size, 5)) + "/tone.ogg");

    ASSERT_TRUE(WriteScriptLevel(sandbox, "StreamDownload"));
    const std::string recording = sandbox.Root() + "/output.raw";
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", logFile}, 90,
                                          {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording,
                                           "STREAM_URL=" + url});
    const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    ASSERT_NE(std::string::npos, log.find("StreamDownload: playing at progress")) << log;
    EXPECT_NE(std::string::npos, log.find(", done False")) << "played before the download was done\n" << log;
    EXPECT_LT(LoggedNumber(log, "StreamDownload: playing at progress "), 0.9) << log;
    EXPECT_NE(std::string::npos, log.find("StreamDownload: downloaded " + std::to_string(size) + " bytes, error ''")) << log;
    EXPECT_NE(std::string::npos, log.find("StreamDownload: quitting, playing True")) << log;

    // The tone of amplitude 0.5 on both sides of the 2D clip, at 440 Hz.
    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "check", recording, std::to_string(kOutputRate), "440", "0.5", "0.5"}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output << log;
    RecordProperty("audio_check", check.output);
}

TEST(AudioScriptsInThePlayer, InBatchModeTheDiskDriverRecordsAndTheFirstReadOfOutputDataHoldsTheTone)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteScriptLevel(sandbox, "OutputDataRead"));
    const std::string recording = sandbox.Root() + "/output.raw";
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 90, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording});
    const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    ASSERT_NE(std::string::npos, log.find("OutputDataRead: quitting")) << log;
    // The tone's amplitude, both in the source's own signal and in the output (2D, centred).
    EXPECT_NEAR(LoggedNumber(log, "OutputDataRead: source peak "), 0.5, 0.02) << log;
    EXPECT_NEAR(LoggedNumber(log, ", listener peak "), 0.5, 0.02) << log;

    ASSERT_TRUE(fs::exists(recording)) << "no device was opened\n" << log;
    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_AUDIO_CHECK, "check", recording, std::to_string(kOutputRate), "440", "0.5", "0.5"}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output << log;
    RecordProperty("audio_check", check.output);
}
