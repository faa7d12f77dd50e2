// A movie played by a script in the player program (windowed, SDL's offscreen driver): an Ogg Theora
// movie made by ffmpeg from its test source, loaded through a file:// download, played on the frame clock,
// paused and drawn at its own size; the screenshot's corner must be one of ffmpeg's own decoded frames of
// the same file, the one the frame clock reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

namespace
{
const char kMovieLevel[] = "gameobject Main Camera\n"
                           "  position 0 0 -5\n"
                           "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                           "  script EndToEndScripts.dll PlayMovie\n";
const int kMovieWidth = 160;
const int kMovieHeight = 120;
} // namespace

TEST(ScriptMovieInThePlayer, ThePausedFrameIsFfmpegsDecodeOfTheFrameTheClockReached)
{
    if (FindChildProgram("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg is not installed";
    PlayerSandbox sandbox;
    const std::string movie = sandbox.Root() + "/clip.ogv";
    // Ten frames a second for three seconds: the script's frame clock runs at the same rate.
    ChildResult made = sandbox.Run({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-threads", "1", "-f", "lavfi", "-i",
                                     "testsrc=size=" + std::to_string(kMovieWidth) + "x" + std::to_string(kMovieHeight) + ":rate=10:duration=3",
                                     "-c:v", "libtheora", "-pix_fmt", "yuv420p", "-q:v", "7", movie}, 120);
    ASSERT_EQ(0, made.exitStatus) << made.output;

    WriteTextFile(sandbox.Root() + "/movie.scene", kMovieLevel);
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene",
                                                 "mainData=" + sandbox.Root() + "/movie.scene", "sharedassets0.assets=", "--resolution-dialog", "0"},
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();

    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", log}, 90, {"SDL_VIDEODRIVER=offscreen", "MOVIE_FILE=" + movie});
    const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output << written;
    EXPECT_NE(std::string::npos, written.find("PlayMovie: playing 160 x 120")) << written;
    EXPECT_NE(std::string::npos, written.find("PlayMovie: shot, playing False")) << "paused before the shot\n" << written;

    const std::string shot = sandbox.AppFolder() + "/Data/shot.png";
    ASSERT_TRUE(fs::exists(shot)) << written;
    // Paused eight frames after Play, at 0.7 to 0.8 seconds of movie time: frame 7 or 8, give or take the
    // frame the first picture takes to decode.
    ChildResult check = sandbox.Run({"/usr/bin/python3", NERIN_FRAME_CHECK, "movie", shot, movie, std::to_string(kMovieWidth), std::to_string(kMovieHeight), "5", "10"}, 120);
    EXPECT_EQ(0, check.exitStatus) << check.output;
    RecordProperty("frame_check", check.output);
}
