// Game scripts of the corpus that lean on the engine's systems, played by the player program in batch
// mode: a pool talking to its objects through an interface, the layer constants of physics queries, a
// dedicated server's pacing and what it costs, a level meter's and a recorder's audio, a movie recorder's
// clock, a loading screen meeting a damaged level and a photo mode posing a hierarchy from a clip.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Tests/EndToEnd/CorpusLevel.h"
#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
// The numbers of the first match of `pattern` (each group a number); empty when it does not match.
std::vector<double> Matched(const std::string& log, const std::string& pattern)
{
    std::smatch match;
    std::vector<double> numbers;
    if (!std::regex_search(log, match, std::regex(pattern)))
        return numbers;
    for (size_t i = 1; i < match.size(); ++i)
        numbers.push_back(std::stod(match[i].str()));
    return numbers;
}

// Seconds of processor time the process has used so far, all its threads together; negative when it
// cannot be read.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name is in parentheses and may hold blanks: fields are counted after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long userTicks = 0, systemTicks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            userTicks = std::stoull(field);
        else if (i == 15)
            systemTicks = std::stoull(field);
    }
    return double(userTicks + systemTicks) / double(sysconf(_SC_CLK_TCK));
}

// A port no other process of the machine listens on at the moment (as the kernel hands out).
int FreeLocalPort()
{
    return 20000 + int(getpid() % 20000);
}

// The data folder's file damaged where its header lies.
void DamageHeader(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string garbage(16, '\xFF');
    file.write(garbage.data(), std::streamsize(garbage.size()));
}
} // namespace

// A pool hands out bullets and takes them back through the IPoolable interface its bullets implement:
// GetComponents and GetComponent by the interface's type find the bullet's script. Four bullets serve six
// shots; each flies 20 m/s for a quarter of a second before it is back.
TEST(GameScriptCorpusSystems, APoolCallsItsBulletsThroughTheirInterface)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Gun\n  position 0 1 0\n  script CorpusScripts.dll BulletPool\n"
                                            "  field bulletTemplate Bullet\n  field size 4\n  field shots 6\n"
                                            "gameobject Bullet\n  script CorpusScripts.dll PooledBullet\n" +
                                                std::string(kWatch),
                                            "frames=60", std::string(), true);
    ASSERT_FALSE(log.empty());
    for (const char* bullet : { "Bullet 0", "Bullet 1", "Bullet 2", "Bullet 3" })
        EXPECT_EQ(1, Count(log, std::string(bullet) + " spawned (time 1)\n")) << bullet << "\n" << log;
    EXPECT_TRUE(InOrder(log, { "Bullet 0 back in the pool after ", "Bullet 0 spawned (time 2)\n" }));
    EXPECT_TRUE(InOrder(log, { "Bullet 1 back in the pool after ", "Bullet 1 spawned (time 2)\n" }));
    EXPECT_EQ(0, Count(log, "BulletPool is empty")) << log;
    EXPECT_NEAR(5.0, NumberAfter(log, "Bullet 0 back in the pool after "), 0.45) << log;
}

// A ground check passes through the character's shield on the Ignore Raycast layer with
// Physics.DefaultRaycastLayers, and Physics.AllLayers sees the shield first.
TEST(GameScriptCorpusSystems, TheLayerConstantsOfPhysicsQueries)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "gameobject Probe\n  position 0 5 0\n  script CorpusScripts.dll GroundProbe\n"
                                                "gameobject Shield\n  position 0 3 0\n  layer Ignore Raycast\n  boxcollider size 1 1 1\n" +
                                                kWatch,
                                            "frames=5");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("GroundProbe: ground is Floor, 5.00 m below\n")) << log;
    EXPECT_NE(std::string::npos, log.find("GroundProbe: on any layer Shield, 1.50 m below\n")) << log;
    EXPECT_NE(std::string::npos, log.find("GroundProbe: the Ignore Raycast layer is 2, in the mask True, in the default layers False\n")) << log;
}

// A dedicated server asks for 30 ticks a second with vertical sync off, and runs at that rate; left at
// a vertical sync count of 1 it runs at the 60 Hz a display would give, as in a window. Either way it
// idles between ticks: the median tick lies within 10 % of the rate, no run of ticks goes faster, and the
// server uses less than a tenth of a core. The processor time is read from /proc over the second
// report's ticks (after the start-up); the median keeps a tick that a busy machine delayed from counting.
TEST(GameScriptCorpusSystems, ADedicatedServerTicksAtItsTargetFrameRateAndIdlesBetween)
{
    const struct
    {
        int vSyncCount;
        double rate;
    } cases[] = { { 0, 30.0 }, { 1, 60.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("vertical sync count " + std::to_string(c.vSyncCount));
        PlayerSandbox sandbox;
        const std::string logFile = sandbox.Root() + "/run.log";
        double firstReportProcessor = -1.0, secondReportProcessor = -1.0;
        std::chrono::steady_clock::time_point firstReportSeen, secondReportSeen;
        CorpusRunOptions options;
        options.whileRunning = [&](pid_t pid) {
            if (secondReportProcessor >= 0.0)
                return;
            const std::string log = fs::exists(logFile) ? ReadTextFile(logFile) : std::string();
            if (firstReportProcessor < 0.0 && log.find("Server: report 1:") != std::string::npos)
            {
                firstReportProcessor = ProcessorSeconds(pid);
                firstReportSeen = std::chrono::steady_clock::now();
            }
            else if (firstReportProcessor >= 0.0 && log.find("Server: report 2:") != std::string::npos)
            {
                secondReportProcessor = ProcessorSeconds(pid);
                secondReportSeen = std::chrono::steady_clock::now();
            }
        };
        const std::string port = std::to_string(FreeLocalPort());
        const int ticks = int(c.rate * 3.0);
        const std::string log = PlayCorpusLevel(sandbox,
                                                "gameobject Server\n  script CorpusScripts.dll DedicatedServer\n  field port " + port +
                                                    "\n  field vSyncCount " + std::to_string(c.vSyncCount) + "\n  field ticksPerReport " +
                                                    std::to_string(ticks) + "\n",
                                                "", std::string(), true, std::string(), options);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(std::string::npos, log.find("Server: up on port " + port + " for 8 players at 30 ticks a second, vertical sync " +
                                              std::to_string(c.vSyncCount)))
            << log;
        const std::vector<double> second =
            Matched(log, "Server: report 2: " + std::to_string(ticks) + " ticks in ([0-9.]+) s, median tick ([0-9.]+) ms");
        ASSERT_EQ(2u, second.size()) << log;
        const double medianRate = 1000.0 / second[1];
        EXPECT_GE(medianRate, 0.9 * c.rate) << log;
        EXPECT_LE(medianRate, 1.1 * c.rate) << log;
        EXPECT_LE(ticks / second[0], 1.1 * c.rate) << "never faster than asked\n" << log;

        ASSERT_GE(firstReportProcessor, 0.0) << log;
        ASSERT_GE(secondReportProcessor, 0.0) << log;
        const double wallSeconds = std::chrono::duration<double>(secondReportSeen - firstReportSeen).count();
        ASSERT_GT(wallSeconds, 2.0) << log;
        const double share = (secondReportProcessor - firstReportProcessor) / wallSeconds;
        EXPECT_LT(share, 0.10) << (secondReportProcessor - firstReportProcessor) << " s of processor time in " << wallSeconds << " s\n" << log;
        RecordProperty("server_core_share_vsync" + std::to_string(c.vSyncCount), std::to_string(share));
        RecordProperty("server_median_tick_rate_vsync" + std::to_string(c.vSyncCount), std::to_string(medianRate));
    }
}

// A level meter with the master volume at 0.5 and the source's at 0.8 reads a 0.5 tone: the source's own
// signal peaks at 0.4 whether or not a (transparent) low-pass filter follows it, and only what the
// listener hears carries the master volume.
TEST(GameScriptCorpusSystems, ASourcesOutputDataIsItsClipTimesItsVolumeWhateverFollowsIt)
{
    for (bool lowPass : { false, true })
    {
        SCOPED_TRACE(lowPass ? "low-passed" : "plain");
        PlayerSandbox sandbox;
        CorpusRunOptions options;
        options.environment = { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sandbox.Root() + "/output.raw" };
        const std::string log = PlayCorpusLevel(sandbox,
                                                std::string("gameobject Listener\n  audiolistener\n"
                                                            "gameobject Meter\n  script CorpusScripts.dll VolumeMeter\n  field lowPass ") +
                                                    (lowPass ? "1" : "0") + "\n" + kWatch,
                                                "frames=150", std::string(), true, std::string(), options);
        ASSERT_FALSE(log.empty());
        const std::vector<double> peaks = Matched(log, "VolumeMeter: source ([0-9.]+), listener ([0-9.]+)");
        ASSERT_EQ(2u, peaks.size()) << log;
        EXPECT_NEAR(0.4, peaks[0], 0.002) << log;
        EXPECT_NEAR(0.2, peaks[1], 0.01) << log;
    }
}

// A recorder's OnAudioFilterRead on the listener gets every block of the mix while a radio plays a
// station its script generates (a streamed clip with a PCM reader): the frames recorded match the audio
// clock's advance at the output rate, within two blocks, and hold the station's tone. So for a recorder
// of the level and for one a record button adds to the listener at run time.
TEST(GameScriptCorpusSystems, AListenerFilterHearsEveryBlockWhileAStreamOfAScriptPlays)
{
    for (bool addedAtRunTime : { false, true })
    {
        SCOPED_TRACE(addedAtRunTime ? "added at run time" : "in the level");
        PlayerSandbox sandbox;
        CorpusRunOptions options;
        options.environment = { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sandbox.Root() + "/output.raw" };
        const std::string scene = addedAtRunTime ? "gameobject Listener\n  audiolistener\ngameobject Menu\n  script CorpusScripts.dll RecordButton\n"
                                                 : "gameobject Listener\n  audiolistener\n  script CorpusScripts.dll TapeRecorder\n";
        const std::string log = PlayCorpusLevel(sandbox, scene + kWatch, "frames=150", std::string(), false, std::string(), options);
        ASSERT_FALSE(log.empty());
        const std::vector<double> tape = Matched(log, "TapeRecorder: ([0-9]+) frames over ([0-9.]+) s at ([0-9]+) Hz, loudest ([0-9.]+)");
        ASSERT_EQ(4u, tape.size()) << log;
        EXPECT_GT(tape[0], 0.0) << log;
        EXPECT_NEAR(tape[1] * tape[2], tape[0], 2.0 * 1024.0 + 1.0) << log;
        EXPECT_NEAR(0.5, tape[3], 0.02) << log;
    }
}

// A movie recorder sets Time.captureFramerate to 25 in Awake: from the first frame on each frame advances
// the clock by exactly 0.04 s.
TEST(GameScriptCorpusSystems, ACaptureFrameRateSetInAwakeHoldsFromTheFirstFrame)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox, "gameobject Recorder\n  script CorpusScripts.dll MovieRecorder\n", "");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(InOrder(log, { "MovieRecorder frame 1: time 0.0400, delta 0.0400\n", "MovieRecorder frame 2: time 0.0800, delta 0.0400\n",
                               "MovieRecorder frame 3: time 0.1200, delta 0.0400\n", "MovieRecorder frame 4: time 0.1600, delta 0.0400\n" }));
}

// A loading screen loads the second level half a second in. When that level's file is damaged the load
// fails with the error naming it, no OnLevelWasLoaded claims it arrived, and the first level plays on;
// the same level undamaged arrives.
TEST(GameScriptCorpusSystems, ADamagedSecondLevelFailsWithItsErrorAndTheFirstPlaysOn)
{
    for (bool damaged : { true, false })
    {
        SCOPED_TRACE(damaged ? "damaged" : "intact");
        PlayerSandbox sandbox;
        CorpusRunOptions options;
        if (damaged)
            options.beforePlaying = [](PlayerSandbox& s) { DamageHeader(s.AppFolder() + "/Data/level0"); };
        // The intact level is awaited; the damaged one has 300 frames (five seconds) to fail.
        const std::string watch = damaged ? "at=300;watch=Crate,Barrel;frames=300" : "level=1;at=100;watch=Crate,Barrel;frames=100";
        const std::string log = PlayCorpusLevel(sandbox,
                                                "gameobject Loader\n  script CorpusScripts.dll LoadingScreen\ngameobject Crate\n" + std::string(kWatch),
                                                watch, "gameobject Barrel\n", false, std::string(), options);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(std::string::npos, log.find("LoadingScreen: loading level 1 from level 0\n")) << log;
        if (damaged)
        {
            EXPECT_TRUE(InOrder(log, { "/Data/level0' cannot be read: ",
                                       "Level 'Second' (1) couldn't be loaded because its file 'level0' cannot be read; the loaded level stays.",
                                       "LoadingScreen: level 1 did not load, still on level 0 (First)\n", "Watch Crate at frame 300: position",
                                       "Watch Barrel at frame 300: gone" }));
            EXPECT_EQ(0, Count(log, "LoadingScreen: level 1 (")) << log;
        }
        else
        {
            EXPECT_TRUE(InOrder(log, { "LoadingScreen: level 1 (Second) loaded\n", "Watch Crate at frame 100: gone",
                                       "Watch Barrel at frame 100: position" }));
            EXPECT_EQ(0, Count(log, "did not load")) << log;
        }
    }
}

// A photo mode poses a character from its clip, which it does not play, at 0, 0.5 and 1 s: the arm rises
// from 1 to 2 and the hand turns from 0 to 90 degrees about z, linearly.
TEST(GameScriptCorpusSystems, SampleAnimationPosesAHierarchyAsTheClipSays)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Mannequin\n  script CorpusScripts.dll PoseSampler\n  animation Wave manual\n"
                                            "  animationcurve position of Arm\n  key 0 0 1 0 linear\n  key 1 0 2 0 linear\n"
                                            "  animationcurve rotation of Hand\n  key 0 0 0 0\n  key 1 0 0 90\n"
                                            "gameobject Arm\n  parent Mannequin\n  position 0 7 0\n"
                                            "gameobject Hand\n  parent Arm\n  position 0 0.5 0\n" +
                                                std::string(kWatch),
                                            "frames=10");
    ASSERT_FALSE(log.empty());
    const struct
    {
        const char* time;
        double armY, handZ;
    } poses[] = { { "0.00", 1.0, 0.0 }, { "0.50", 1.5, 45.0 }, { "1.00", 2.0, 90.0 } };
    const std::string number = "([-0-9.]+)", vector = "\\(" + number + ", " + number + ", " + number + "\\)";
    for (const auto& pose : poses)
    {
        SCOPED_TRACE(pose.time);
        const std::vector<double> parts =
            Matched(log, "PoseSampler at " + std::string(pose.time) + ": Arm at " + vector + " turned " + vector + " Hand at " + vector + " turned " + vector);
        ASSERT_EQ(12u, parts.size()) << log;
        const std::vector<double> expected = { 0, pose.armY, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, pose.handZ };
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], parts[i], 0.02) << "number " << i << "\n" << log;
    }
}
