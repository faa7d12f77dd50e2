// Games written with the data-folder writer as authors write them (the game's assemblies loaded with
// --managed, field lines, set lines on what keyword lines make), played by the release player in batch
// mode: what the writer stores is what the player's readers read, and nothing of the game's code ran
// while the folder was written. The game scripts are the corpus's (GameScripts/), the observer that runs
// the clock and quits is Scripts/CorpusWatch.cs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tests/EndToEnd/CorpusLevel.h"

namespace fs = std::filesystem;

// A behaviour whose Awake counts its wake-ups and adds to a field, one whose Awake looks up an object
// described after it and asks for the master server, and a singleton whose second copy removes itself
// in Awake: written with the assemblies loaded, each is awakened once, by the player, and updated every
// frame with its class's values and its field lines.
TEST(WrittenGame, BehavioursAreAwakenedOnceByThePlayerWithTheirClassesValues)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Keeper\n  script CorpusScripts.dll ScoreKeeper\n"
                                            "gameobject Follower\n  script CorpusScripts.dll TargetFollower\n"
                                            "gameobject Director A\n  script CorpusScripts.dll GameDirector\n  field lives 5\n"
                                            "gameobject Director B\n  script CorpusScripts.dll GameDirector\n"
                                            "gameobject Target\n  position 3 0 0\n" +
                                                std::string(kWatch),
                                            "frames=30", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(1, Count(log, "ScoreKeeper woke up")) << log;
    EXPECT_NE(std::string::npos, log.find("ScoreKeeper woke up 1 time(s), health 15")) << log;
    EXPECT_TRUE(InOrder(log, {"ScoreKeeper starts with health 15", "ScoreKeeper updated 10 times by frame 10",
                              "ScoreKeeper updated 30 times by frame 30"}));
    EXPECT_TRUE(InOrder(log, {"TargetFollower follows Target, master server", "TargetFollower updated 30 times"}));
    EXPECT_EQ(1, Count(log, "runs the game with")) << log;
    EXPECT_NE(std::string::npos, log.find("GameDirector on Director A runs the game with 5 lives")) << log;
    EXPECT_NE(std::string::npos, log.find("GameDirector on Director B is a second director and removes itself")) << log;
    EXPECT_NE(std::string::npos, log.find("GameDirector on Director A updated 30 times, directors 1")) << log;
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
}

// A behaviour written disabled is awakened when the level loads and gets OnEnable, Start and Update once
// another script enables it; three scripts given execution orders are updated in those orders whatever
// the order of their game objects.
TEST(WrittenGame, ADisabledBehaviourWaitsForAScriptAndScriptsRunInTheirExecutionOrder)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Watchman\n  script CorpusScripts.dll NightWatchman\n  enabled false\n"
                                            "gameobject Bell\n  script CorpusScripts.dll AlarmBell\n  field watchman Watchman\n"
                                            "gameobject Rig\n  script CorpusScripts.dll CameraRig\n  executionorder 100\n  field character Hero\n"
                                            "gameobject Hero\n  script CorpusScripts.dll CharacterMotor\n"
                                            "gameobject Controls\n  script CorpusScripts.dll InputReader\n  executionorder -100\n" +
                                                std::string(kWatch),
                                            "frames=20", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(InOrder(log, {"NightWatchman is there, enabled False", "AlarmBell rings at frame 5; the watchman was enabled False",
                              "NightWatchman wakes at frame 5", "NightWatchman starts his rounds", "NightWatchman round 1 at frame"}));
    EXPECT_EQ(1, Count(log, "NightWatchman wakes")) << log;
    EXPECT_EQ(1, Count(log, "NightWatchman is there")) << log;
    for (const char* awake : {"InputReader awake", "CharacterMotor awake", "CameraRig awake"})
        EXPECT_EQ(1, Count(log, awake)) << log;
    EXPECT_TRUE(InOrder(log, {"InputReader update 1",
                              "CharacterMotor update 1, controls read this frame True", "CameraRig update 1", "InputReader update 2",
                              "CharacterMotor update 2, controls read this frame True", "CameraRig update 2"}));
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
}

// Script lines the writer cannot write as asked are refused with their line, and nothing is written.
TEST(WrittenGame, ScriptLinesThatCannotBeWrittenAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* scene;
        bool managed;
        const char* message;
    };
    const Case cases[] = {
        {"gameobject G\n  script Missing.dll Guard\n", true, "line 2: there is no assembly \"Missing.dll\" among the assemblies of --managed"},
        // Without the assemblies loaded, the data folder's "Managed" (filled already) is looked in.
        {"gameobject G\n  script Missing.dll Guard\n", false, "line 2: there is no assembly \"Missing.dll\" among"},
        {"gameobject G\n\ngameobject H\n  script CorpusScripts.dll Nobody\n", true, "line 4: CorpusScripts.dll has no class Nobody"},
        {"gameobject G\n  script CorpusScripts.dll GuardGear\n", true, "line 2: GuardGear is not derived from RiduRerereviz"},
        {"gameobject G\n  enabled false\n", true, "line 2: an enabled line follows the script line it belongs to"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  enabled no\n", true, "line 3: enabled needs true or false, found \"no\""},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  executionorder soon\n", true,
         "line 3: executionorder needs one whole number, found \"soon\""},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  executionorder 5\ngameobject H\n  script CorpusScripts.dll TunedGuard\n"
         "  executionorder 6\n",
         true, "line 6: the execution order of TunedGuard is 5 by line 3 of"},
    };
    for (const Case& c : cases)
    {
        PlayerSandbox sandbox;
        ASSERT_TRUE(AddAssemblies(sandbox));
        const std::string scene = sandbox.Root() + "/bad.scene";
        WriteTextFile(scene, c.scene);
        std::vector<std::string> arguments = {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene};
        if (c.managed)
            arguments.insert(arguments.begin(), {"--managed", sandbox.AppFolder() + "/Data/Managed"});
        std::string output;
        EXPECT_FALSE(sandbox.WriteDataFolder("Data", arguments, &output)) << c.scene;
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.scene << "\n" << output;
        EXPECT_FALSE(fs::exists(sandbox.AppFolder() + "/Data/mainData")) << c.scene;
    }
}

// A light refined by set lines below its light line and below an object line of its class is the game
// object's one light, with the values the lines set.
TEST(WrittenGame, ALightRefinedBySetLinesIsTheOnlyLight)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Sun\n  light directional intensity 0.5 shadows 2\n  set m_Shadows.m_Bias 0.25\n"
                                            "  object Light\n  set m_Shadows.m_Strength 0.75\n"
                                            "gameobject Census\n  script EndToEndScripts.dll SceneCensus\n" +
                                                std::string(kWatch),
                                            "frames=10", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("Census lights 1\n")) << log;
    EXPECT_NE(std::string::npos,
              log.find("Census light Sun type Directional intensity 0.5 range 10 shadows Soft bias 0.25 strength 0.75 lights on it 1\n"))
        << log;
}

// A source written with playonawake false stays silent, and one whose script plays it in Start plays; another
// plays its clip, shared with the first, from the start; each has the pitch, priority and rolloff its line
// gave it.
TEST(WrittenGame, ASourceThatDoesNotPlayOnAwakeWaitsAndSharesItsClip)
{
    PlayerSandbox sandbox;
    WriteTone(sandbox.Root() + "/tone.wav");
    const std::string log = PlayCorpusLevel(sandbox,
                                            "audioclip Tone\n  file tone.wav\n"
                                            "gameobject Listener\n  audiolistener\n"
                                            "gameobject Quiet\n  audiosource Tone playonawake false pitch 1.5 priority 10 rolloff linear loop\n"
                                            "gameobject Loud\n  audiosource Tone loop\n"
                                            "gameobject Music\n  audiosource Tone playonawake false loop\n  script CorpusScripts.dll MusicFader\n"
                                            "gameobject Census\n  script EndToEndScripts.dll SceneCensus\n" +
                                                std::string(kWatch),
                                            "frames=10", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("Census source Quiet playing False playOnAwake False pitch 1.5 priority 10 rolloff Linear clip Tone\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Census source Loud playing True playOnAwake True pitch 1 priority 128 rolloff Logarithmic clip Tone\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Census source Music playing True playOnAwake False pitch 1 priority 128 rolloff Logarithmic clip Tone\n"))
        << log;
}

// A written game's scripts hear OnApplicationFocus: its build settings carry the player's own version.
TEST(WrittenGame, ScriptsOfAWrittenGameHearTheFocus)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox, "gameobject Pauser\n  script CorpusScripts.dll PauseOnFocusLoss\n" + std::string(kWatch),
                                            "frames=5", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("PauseOnFocusLoss: focused ")) << log;
}

// A character whose Animation holds three clips the description shares (idle, walk, run) cross-fades
// among them by its speed, and their events reach its script with their string, float, int and object
// parameters.
TEST(WrittenGame, ACharacterCrossFadesAmongThreeSharedClipsWithEventParameters)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "animationclip idle\n  wrap 2\n  animationcurve position of Body\n  key 0 0 1 0\n  key 1 0 1.05 0\n"
                                            "  animationevent 0.5 Breathe string slowly int 2\n"
                                            "animationclip walk\n  wrap 2\n  animationcurve position of Body\n  key 0 0 1 0\n  key 0.5 0 1.1 0\n"
                                            "  key 1 0 1 0\n  animationevent 0.25 FootDown string left\n  animationevent 0.75 FootDown string right\n"
                                            "  animationevent 0.5 Stride float 0.75\n"
                                            "animationclip run\n  wrap 2\n  animationcurve position of Body\n  key 0 0 1 0\n  key 1 0 1.2 0\n"
                                            "  animationevent 0.25 Beat int 4\n  animationevent 0.5 Dust object Ground\n"
                                            "gameobject Ground\n  position 0 -0.5 0\n"
                                            "gameobject Hero\n  animation idle\n  animationclips walk run\n"
                                            "  script CorpusScripts.dll CharacterAnimation\n  script CorpusScripts.dll FootstepEvents\n"
                                            "  script CorpusScripts.dll PacedWalker\n"
                                            "gameobject Body\n  parent Hero\n" +
                                                std::string(kWatch),
                                            "frames=170", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(InOrder(log, {"FootstepEvents: breathe slowly, 2 in idle", "PacedWalker after 1 s plays idle 1.00",
                              "FootstepEvents: left foot down", "FootstepEvents: stride 0.75", "FootstepEvents: right foot down",
                              "PacedWalker after 2 s plays walk 1.00", "FootstepEvents: beat 4", "FootstepEvents: dust from Ground",
                              "PacedWalker after 3 s plays run 1.00"}));
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
}

// An animator written without root motion stays where it stands while its walking clip moves its root
// (one with root motion walks), and a script comparing the states' full-path hashes, as scripts of its day
// do, sees the idle state and then the walk.
TEST(WrittenGame, AnAnimatorWithoutRootMotionAndFullPathStateHashes)
{
    for (const char* rootMotion : {"false", "true"})
    {
        SCOPED_TRACE(rootMotion);
        PlayerSandbox sandbox;
        const std::string log = PlayCorpusLevel(sandbox,
                                                std::string("gameobject Hero\n  animator Skeleton Legs rootmotion ") + rootMotion +
                                                    "\n  script CorpusScripts.dll StateWatcher\n"
                                                    "gameobject Leg\n  parent Hero\n"
                                                    "avatar Skeleton\n  skeleton Hero Leg\n"
                                                    "animatorclip Stand\n  length 1\n  position Leg 0 0 -1 0\n"
                                                    "animatorclip Stride\n  length 1\n  position Hero 0 0 0 0\n  position Hero 1 0 0 2\n"
                                                    "  position Leg 0 0 -1 0\n  position Leg 0.5 0 -1 0.5\n"
                                                    "animatorcontroller Legs\n  statenames path\n  parameter bool Walking\n  layer \"Base Layer\"\n"
                                                    "  state Idle loop clip Stand\n  state Walk loop clip Stride\n"
                                                    "  transition Idle Walk duration 0.1 if Walking\n" +
                                                    kWatch,
                                                "frames=60", std::string(), true);
        ASSERT_FALSE(log.empty());
        const bool moves = std::string(rootMotion) == "true";
        EXPECT_TRUE(InOrder(log, {std::string("StateWatcher: root motion ") + (moves ? "True" : "False") + ", physics False",
                                  "StateWatcher: frame 19 in idle, IsName walk False, moved 0.00",
                                  std::string("StateWatcher: frame 50 in walk, IsName walk True, moved ") + (moves ? "1." : "0.00")}));
    }
}

// A terrain level with scripts, written as it comes (no option about type trees): the terrain component's
// own layout and the behaviours' classes are read by the player, the trees whose lines give no height
// stand on the ground, and a script sets itself on the surface.
TEST(WrittenGame, ATerrainLevelWithScriptsPlays)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "terraindata Hills\n  resolution 33\n  size 32 8 32\n  heights slope 0.1 0.5 0.25\n"
                                            "  treeprototype\n  tree 0.5 0.5 1 1 0\n  tree 0.25 0.75 1 1 0\n  tree 0.5 0.9 0.5 1 1 0\n"
                                            "gameobject Ground\n  terrain Hills\n  terraincollider Hills\n"
                                            "gameobject Marker\n  position 16 0 8\n  script CorpusScripts.dll GroundSnap\n  field heightAboveGround 1\n"
                                            "gameobject Keeper\n  script CorpusScripts.dll ScoreKeeper\n" +
                                                std::string(kWatch),
                                            "frames=10", std::string(), true);
    ASSERT_FALSE(log.empty());
    // 0.1 + 0.5 x 0.5 + 0.25 x 0.25 of 8, and one above it.
    EXPECT_NE(std::string::npos, log.find("GroundSnap: Marker at height 4.30, 2 of 3 trees on the ground")) << log;
    EXPECT_NE(std::string::npos, log.find("ScoreKeeper woke up 1 time(s), health 15")) << log;
    EXPECT_EQ(std::string::npos, log.find("different serialization layout")) << log;
}

// A streamed game: its first level downloads a compressed bundle of props (with a script) and a level
// bundle the writer made beside it, places the crate it finds by its name, and loads the bundle's level by
// its name, whose objects and scripts are there.
TEST(WrittenGame, AStreamedGameLoadsACompressedBundleAndALevelBundleByName)
{
    PlayerSandbox sandbox;
    WriteTextFile(sandbox.Root() + "/props.scene", "gameobject Crate\n  meshfilter cube\n  script CorpusScripts.dll Bobber\n"
                                                   "gameobject Barrel\n  meshfilter sphere\n");
    WriteTextFile(sandbox.Root() + "/World.scene", "gameobject Tower\n  position 0 5 0\n  meshfilter cube\n"
                                                   "gameobject Greeter\n  script CorpusScripts.dll LevelGreeter\n  field greeting \"Hello there\"\n");
    CorpusRunOptions options;
    options.beforePlaying = [](PlayerSandbox& game) {
        std::string output;
        EXPECT_TRUE(game.WriteDataFolder("Data", {"--managed", game.AppFolder() + "/Data/Managed", "--compress-bundles", "--bundle",
                                                  "StreamingAssets/props.nerin3d=" + game.Root() + "/props.scene", "--level-bundle",
                                                  "StreamingAssets/world.nerin3d=" + game.Root() + "/World.scene"},
                                         &output))
            << output;
    };
    const std::string log = PlayCorpusLevel(sandbox, "gameobject Loader\n  script CorpusScripts.dll StreamedWorld\n" + std::string(kWatch),
                                            "frames=40", std::string(), true, std::string(), options);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(InOrder(log, {"StreamedWorld: props main asset Crate, crate by name True, by key True, placed Crate(Clone) with its Bobber",
                              "StreamedWorld: world bundle True, level can be loaded True", "LevelGreeter: Hello there to World",
                              "StreamedWorld: in World, tower at 5"}));
    EXPECT_EQ(std::string::npos, log.find("script on this Behaviour is missing")) << log;
}
