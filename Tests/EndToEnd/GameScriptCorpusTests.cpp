// The corpus of small game scripts (GameScripts/, compiled into "CorpusScripts.dll") played by the player
// program on levels made with the data-folder writer, as a game would use them: what each behaviour does
// is read back from its own log lines and from the observer Scripts/CorpusWatch.cs, which runs the clock
// at 50 frames a second, reports the watched objects after chosen frames and quits. The menu level runs
// windowed on a virtual X server and is clicked with xdotool.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <signal.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Tests/EndToEnd/CorpusLevel.h"
#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace fs = std::filesystem;

// Two shells pushed once with rigidbody.AddForce fly into a target; each hit takes 25 of its 50 hit
// points through the "ApplyDamage" message, and the second destroys it.
TEST(GameScriptCorpus, ProjectilesPushedWithAddForceDestroyTheirTarget)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Target\n  position 0 1 8\n  boxcollider size 4 2 1\n  script CorpusScripts.dll Health\n"
                                            "gameobject Shell Left\n  position -1 1 0\n  rigidbody\n  spherecollider radius 0.2\n"
                                            "  script CorpusScripts.dll Projectile\n"
                                            "gameobject Shell Right\n  position 1 1 0\n  rigidbody\n  spherecollider radius 0.2\n"
                                            "  script CorpusScripts.dll Projectile\n" +
                                                std::string(kWatch),
                                            "at=100;watch=Target,Shell Left,Shell Right;frames=100");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(2, Count(log, "Projectile hit Target at (")) << log;
    EXPECT_TRUE(InOrder(log, { "Target took 25 damage, 25 left", "Target took 25 damage, 0 left", "Target destroyed",
                               "Watch Target at frame 100: gone", "Watch Shell Left at frame 100: gone", "Watch Shell Right at frame 100: gone" }));
    // The shells struck the target's near face, 7.5 ahead.
    EXPECT_NEAR(7.5, Logged(log, "Projectile hit Target", "at").z, 0.3) << log;
}

// A ball dropped into a door's trigger opens it with OnTriggerEnter and animation.Play: the door's own
// clip (not played on its own) turns it a quarter round. A sliding door's panel rises in fixed steps.
TEST(GameScriptCorpus, DoorsOpenWhenABodyEntersTheirTrigger)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) +
                                                "gameobject Door\n  position 0 1 0\n  boxcollider size 3 2 3 trigger\n"
                                                "  animation open manual wrap 8\n  rotationkey 0 0 0 0\n  rotationkey 0.5 0 90 0\n"
                                                "  script CorpusScripts.dll TriggerDoor\n"
                                                "gameobject Ball\n  position 0 6 0\n  rigidbody\n  spherecollider radius 0.4\n"
                                                "gameobject Gate\n  position 8 1 0\n  boxcollider size 3 2 3 trigger\n"
                                                "  script CorpusScripts.dll SlidingDoor\n"
                                                "gameobject Gate Panel\n  parent Gate\n  position 0 0 1.5\n"
                                                "gameobject Second Ball\n  position 8 6 0\n  rigidbody\n  spherecollider radius 0.4\n" +
                                                kWatch,
                                            "at=10,150;watch=Door,Gate Panel;frames=150");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Near(Logged(log, "Watch Door at frame 10:", "euler"), 0, 0, 0, 0.01)) << log;
    EXPECT_NE(std::string::npos, log.find("Door opened by Ball\n")) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Door at frame 150:", "euler"), 0, 90, 0, 0.5)) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Gate Panel at frame 10:", "position"), 8, 1, 1.5, 0.01)) << log;
    EXPECT_NE(std::string::npos, log.find("Door at (0.0, 3.0, 1.5)")) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Gate Panel at frame 150:", "position"), 8, 4, 1.5, 0.01)) << log;
}

// Scripts added from code bring the components they require: crates made from primitives get their
// rigid bodies before Awake and fall onto the floor; a crate script added to a bare box does the same;
// a rocket added to a body gets its constant force, which lifts it until the fuel is gone.
TEST(GameScriptCorpus, ScriptsAddedFromCodeBringTheirRequiredComponents)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "gameobject Dropper\n  script CorpusScripts.dll CrateDropper\n"
                                                "gameobject Box\n  position 10 3 0\n  boxcollider\n"
                                                "gameobject Ship\n  position -10 0.5 10\n  rigidbody\n" +
                                                kWatch,
                                            "add=Box:FallingCrate;add=Ship:Rocket;at=200;watch=Crate 0,Crate 1,Crate 2,Box;frames=200");
    ASSERT_FALSE(log.empty());
    // Landing is heard at the first contact, a little into the floor; at rest each unit cube sits on it.
    for (const char* crate : { "Crate 0", "Crate 1", "Crate 2", "Box" })
    {
        SCOPED_TRACE(crate);
        if (std::string(crate) != "Box")
            EXPECT_NE(std::string::npos, log.find(std::string(crate) + " awake with a body, gravity True")) << log;
        EXPECT_NEAR(0.45, NumberAfter(log, std::string(crate) + (std::string(crate) == "Box" ? " landed on Floor at height " : " landed at height ")), 0.1)
            << log;
        EXPECT_NEAR(0.5, Logged(log, "Watch " + std::string(crate) + " at frame 200:", "position").y, 0.03) << log;
    }
    EXPECT_NE(std::string::npos, log.find("Watch added FallingCrate to Box")) << log;
    // Thrust 30 on a body of mass 1 against gravity for a second: up about 10 at 20 a second, coasting
    // to about 31.
    EXPECT_NE(std::string::npos, log.find("Watch added Rocket to Ship")) << log;
    EXPECT_NEAR(10.6, NumberAfter(log, "Rocket burned out at height "), 1.0) << log;
    EXPECT_NE(std::string::npos, log.find(" rising True")) << log;
    EXPECT_NEAR(31.4, NumberAfter(log, "Rocket apex "), 1.5) << log;
}

// Shaders are found by the names they declare: a ghost's material switches to the transparent shader
// another material of the level uses, and a primitive made from code is drawn with the level's diffuse
// shader, not the error shader.
TEST(GameScriptCorpus, ShadersOfTheLevelAreFoundByName)
{
    PlayerSandbox sandbox;
    for (const char* shader : { "Diffuse.shader", "Transparent-Diffuse.shader" })
    {
        std::error_code copyError;
        fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + shader, sandbox.Root() + "/" + shader, copyError);
        ASSERT_FALSE(copyError) << shader << ": " << copyError.message();
    }
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "material Solid\n  shader Diffuse.shader\n"
                                                "material Glass\n  shader Transparent-Diffuse.shader\n"
                                                "gameobject Window\n  position 3 1 0\n  meshfilter quad\n  meshrenderer Glass\n"
                                                "gameobject Ghost\n  position 0 0.5 0\n  meshfilter cube\n  meshrenderer Solid\n"
                                                "  script CorpusScripts.dll GhostFade\n" +
                                                kWatch,
                                            "frames=60");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("GhostFade: Ghost is drawn with Transparent/Diffuse, its marker with Diffuse\n")) << log;
}

// A level's shader is one object: the name finds the very shader the level's material draws with, read
// once, in the first level and in the second.
TEST(GameScriptCorpus, AShaderFoundByNameIsTheOneTheLevelsMaterialUses)
{
    PlayerSandbox sandbox;
    std::error_code copyError;
    fs::copy_file(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/Diffuse.shader", sandbox.Root() + "/Diffuse.shader", copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    const std::string level = "material Solid\n  shader Diffuse.shader\n"
                              "gameobject Box\n  meshfilter cube\n  meshrenderer Solid\n  script CorpusScripts.dll ShaderIdentity\n";
    const std::string log = PlayCorpusLevel(sandbox, level + kWatch, "frames=60", level);
    ASSERT_FALSE(log.empty());
    const std::string line = "ShaderIdentity: the name finds the material's shader True, shaders named Diffuse 1\n";
    const size_t first = log.find(line);
    EXPECT_NE(std::string::npos, first) << log;
    EXPECT_NE(std::string::npos, log.find(line, first + 1)) << "the second level\n" << log;
}

// A game whose levels use no standard shader still finds them: the ghost's material, drawn with a shader
// of the game's own, switches to the standard transparent one, and the primitive made from code gets
// the standard diffuse look.
TEST(GameScriptCorpus, StandardShadersAreFoundWithoutALevelUsingThem)
{
    PlayerSandbox sandbox;
    {
        std::ofstream flat(sandbox.Root() + "/Flat.shader");
        flat << "Shader \"Custom/Flat\" { SubShader { Pass { Color (0.5,0.5,0.5,1) } } }\n";
    }
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "material Chalk\n  shader Flat.shader\n"
                                                "gameobject Ghost\n  position 0 0.5 0\n  meshfilter cube\n  meshrenderer Chalk\n"
                                                "  script CorpusScripts.dll GhostFade\n" +
                                                kWatch,
                                            "frames=60");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("GhostFade: Ghost is drawn with Transparent/Diffuse, its marker with Diffuse\n")) << log;
}

// Tags and layers by name: the game's own ("Enemy", "Pickup", the layer "Enemies") are kept by the tag
// manager and found by scripts, the built-in ones ("Player", "MainCamera", "Ignore Raycast") keep their
// numbers, a layer may be a number, and a "set m_Tag" line still has the last word.
TEST(GameScriptCorpus, TagsAndLayersByNameAreFoundByScripts)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Eye\n  tag MainCamera\n  camera fov 60 near 0.3 far 100\n"
                                            "gameobject Hero\n  tag Player\n"
                                            "gameobject Grunt A\n  tag Enemy\n  layer Enemies\n"
                                            "gameobject Coin\n  tag Pickup\n  layer Ignore Raycast\n"
                                            "gameobject Grunt B\n  tag Enemy\n  layer Enemies\n"
                                            "gameobject Boss\n  tag Enemy\n  set m_Tag 2\n  layer 9\n"
                                            "gameobject Census\n  script CorpusScripts.dll TagCensus\n" +
                                                std::string(kWatch),
                                            "frames=5");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos,
              log.find("TagCensus: enemies 2, pickups 1, player Hero, main camera Eye, the boss is tagged Finish\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("TagCensus: layer Enemies is 8 (Enemies), grunt 8, coin 2, boss 9, hero 0\n")) << log;
}

// Scripts' fields set in the scene reach the player, for behaviours of several classes in one file:
// numbers, flags, texts, an enum, vectors and colours,
// references to game objects, to components and to other scripts, arrays of numbers and of references,
// a private field marked for serialization, a field of an embedded object, a list and a sound clip; an
// untuned copy keeps its class's values.
TEST(GameScriptCorpus, ScriptFieldsSetInTheSceneReachThePlayer)
{
    PlayerSandbox sandbox;
    WriteTone(sandbox.Root() + "/Whistle.wav");
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Fan\n  script CorpusScripts.dll Rotator\n  field degreesPerSecond 0 0 45\n"
                                            "gameobject Gate Guard\n  script CorpusScripts.dll TunedGuard\n"
                                            "  field lives 5\n  field speed 2.25\n  field sleepy false\n  field callSign \"Night Owl\"\n"
                                            "  field mood Furious\n  field lookOffset 0.5 -1 4\n  field badge 1 0 0 0.5\n"
                                            "  field alarm Siren\n  field post Tower\n  field buddy Spare Guard\n  field shifts 6, 14, 22\n"
                                            "  field route Tower, Siren, Tower\n  field nerve 0.75\n  field gear.ammo 30\n  field lookouts Siren, Tower\n"
                                            "  field whistle Whistle.wav\n"
                                            "gameobject Spare Guard\n  script CorpusScripts.dll TunedGuard\n"
                                            "gameobject Tower\n  position 0 5 0\n"
                                            "gameobject Siren\n  audiosource Whistle.wav volume 0\n" +
                                                std::string(kWatch),
                                            "at=50;watch=Fan;frames=50", std::string(), true);
    ASSERT_FALSE(log.empty());
    // A second of 45 degrees a second about z, from the fan's own field.
    EXPECT_NEAR(45.0, Logged(log, "Watch Fan at frame 50:", "euler").z, 2.0) << log;
    EXPECT_NE(std::string::npos,
              log.find("TunedGuard Gate Guard: lives 5, speed 2.25, sleepy False, call sign Night Owl, mood Furious, look offset (0.5, -1.0, 4.0), "
                       "badge RGBA(1.000, 0.000, 0.000, 0.500), alarm Siren, post Tower, buddy Spare Guard, shifts 6/14/22, "
                       "route Tower > Siren > Tower, nerve 0.75, gear 30 stick, lookouts 2 from Siren, whistle Whistle.wav\n"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("TunedGuard Spare Guard: lives 3, speed 1.5, sleepy True, call sign nobody, mood Calm, look offset (0.0, 1.0, 0.0), "
                       "badge RGBA(1.000, 1.000, 1.000, 1.000), alarm none, post none, buddy none, shifts 8, route , nerve 0.5, gear 10 stick, "
                       "lookouts 0, whistle none\n"))
        << log;
}

// Field lines at the ends of a field's range are stored exactly, the smallest int too; a text in one pair
// of quotes is what they hold (nothing for ""), several quoted words keep their quotes.
TEST(GameScriptCorpus, FieldLinesAtTheEndsOfTheirRangesAndQuotedTextsReachThePlayer)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Low\n  script CorpusScripts.dll FieldRanges\n"
                                            "  field whole -2147483648\n  field flag 0\n"
                                            "  field big 3.4e38\n  field plain Night Owl\n  field empty \"\"\n  field quoted \"Night\" \"Owl\"\n"
                                            "gameobject High\n  script CorpusScripts.dll FieldRanges\n"
                                            "  field whole 2147483647\n  field flag 255\n"
                                            "  field plain \"Night Owl\"\n  field quoted \"Night Owl\n" +
                                                std::string(kWatch),
                                            "frames=5", std::string(), true);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("FieldRanges Low: whole -2147483648, flag 0, big True, plain [Night Owl], "
                                          "empty [], quoted [\"Night\" \"Owl\"]\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("FieldRanges High: whole 2147483647, flag 255, big False, plain [Night Owl], "
                                          "empty [default], quoted [\"Night Owl]\n"))
        << log;
}

// A spawner's prefab is a field naming a game object of the shared assets, whose description comes after
// the level's: the copies it makes are the prefab's.
TEST(GameScriptCorpus, AFieldNamesAPrefabOfTheSharedAssets)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Spawner\n  script CorpusScripts.dll EnemySpawner\n  field enemyPrefab Grunt\n"
                                            "  field maximum 2\n  field spawnRate 0.05\n" +
                                                std::string(kWatch),
                                            "at=40;watch=Enemy 1;frames=40", std::string(), true, "gameobject Grunt\n  meshfilter sphere\n");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("Spawner done: 2 enemies")) << log;
    EXPECT_NE(std::string::npos, log.find("Watch Enemy 1 at frame 40:")) << log;
    EXPECT_EQ(std::string::npos, log.find("Watch Enemy 1 at frame 40: gone")) << log;
}

// Field lines the writer cannot carry out stop it with the line and the reason, before anything is written.
TEST(GameScriptCorpus, FieldLinesTheWriterCannotSetAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* scene;
        bool managed;
        const char* message;
    };
    const Case cases[] = {
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lives 5\n", false,
         "line 3: field lines need the game's assemblies (--managed)"},
        {"gameobject G\n  field lives 5\n", true, "line 2: a field line follows the script line whose field it sets"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field courage 5\n", true,
         "line 3: field courage: the class TunedGuard has no field \"courage\""},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lives many\n", true,
         "line 3: field lives: \"many\" is not a whole number in the field's range"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field mood Sad\n", true, "line 3: field mood: \"Sad\" is not a member of GuardMood"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lookOffset 1 2\n", true,
         "line 3: field lookOffset: a Vector3 needs 3 finite numbers"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lookOffset 1 2 3 4\n", true,
         "line 3: field lookOffset: a Vector3 needs 3 finite numbers"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lookOffset 1 2 1e39\n", true,
         "line 3: field lookOffset: a Vector3 needs 3 finite numbers"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field speed 1e39\n", true,
         "line 3: field speed: \"1e39\" is not a finite number"},
        // Past either end of a field's range, not cut to its bytes.
        {"gameobject G\n  script CorpusScripts.dll FieldRanges\n  field flag 256\n", true,
         "line 3: field flag: \"256\" is not a whole number in the field's range"},
        {"gameobject G\n  script CorpusScripts.dll FieldRanges\n  field whole -2147483649\n", true,
         "line 3: field whole: \"-2147483649\" is not a whole number in the field's range"},
        {"gameobject G\n  script CorpusScripts.dll FieldRanges\n  field whole 2147483648\n", true,
         "line 3: field whole: \"2147483648\" is not a whole number in the field's range"},
        // Whole numbers the player does not store with a script: a line would set nothing.
        {"gameobject G\n  script CorpusScripts.dll FieldRanges\n  field tiny -128\n", true,
         "line 3: field tiny: a field of the type System.SByte takes no value from a field line"},
        {"gameobject G\n  script CorpusScripts.dll FieldRanges\n  field small -32768\n", true,
         "line 3: field small: a field of the type System.Int16 takes no value from a field line"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field alarm Nowhere\n", true,
         "line 3: field alarm: the scene has no game object or GameObject named \"Nowhere\""},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field buddy Rock\ngameobject Rock\n", true,
         "line 3: field buddy: \"Rock\" has no TunedGuard"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field lives.count 2\n", true, "line 3: field lives.count: \"lives\" holds no embedded object"},
        {"gameobject G\n  script CorpusScripts.dll TunedGuard\n  field route Rock, Cliff\ngameobject Rock\n", true,
         "line 3: field route: element 1: the scene has no game object or Transform named \"Cliff\""},
    };
    for (const Case& c : cases)
    {
        PlayerSandbox sandbox;
        ASSERT_TRUE(AddAssemblies(sandbox));
        const std::string scene = sandbox.Root() + "/bad.scene";
        WriteTextFile(scene, c.scene);
        std::vector<std::string> arguments = { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene };
        if (c.managed)
            arguments.insert(arguments.begin(), { "--managed", sandbox.AppFolder() + "/Data/Managed" });
        std::string output;
        EXPECT_FALSE(sandbox.WriteDataFolder("Data", arguments, &output)) << c.scene;
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.scene << "\n" << output;
        EXPECT_FALSE(fs::exists(sandbox.AppFolder() + "/Data/mainData")) << c.scene;
    }
    // A folder without the engine's assembly.
    PlayerSandbox sandbox;
    fs::create_directories(sandbox.Root() + "/Empty");
    std::string output;
    EXPECT_FALSE(sandbox.WriteDataFolder("Data", { "--managed", sandbox.Root() + "/Empty", std::string("mainData=") + NERIN_SAMPLE_MANAGERS }, &output));
    EXPECT_NE(std::string::npos, output.find("has no NerinEngine.dll")) << output;
}

// A spawner copies its hidden template five times around itself; a coin picked up by a falling ball
// scores through SendMessageUpwards on the ball's parent, whose GUI text shows it.
TEST(GameScriptCorpus, SpawnersAndPickups)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "gameobject Spawner\n  position 20 0 0\n  script CorpusScripts.dll EnemySpawner\n"
                                                "gameobject Template\n  parent Spawner\n  script CorpusScripts.dll Bobber\n"
                                                "gameobject Player\n  guitext text Score\n  script CorpusScripts.dll ScoreBoard\n"
                                                "gameobject Ball\n  parent Player\n  position 0 5 0\n  rigidbody\n  spherecollider radius 0.4\n"
                                                "gameobject Coin\n  position 0 1 0\n  spherecollider radius 0.5 trigger\n"
                                                "  script CorpusScripts.dll CoinPickup\n" +
                                                kWatch,
                                            "at=200;watch=Template,Enemy 0,Enemy 4,Enemy 5,Coin,Player;frames=200");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("Spawner done: 5 enemies")) << log;
    EXPECT_NE(std::string::npos, log.find("Watch Template at frame 200: position (20.00, 0.00, 0.00)")) << log;
    EXPECT_NE(std::string::npos, log.find("inactive count 1\n", log.find("Watch Template at frame 200"))) << log;
    for (const char* enemy : { "Watch Enemy 0 at frame 200:", "Watch Enemy 4 at frame 200:" })
    {
        const Vector at = Logged(log, enemy, "position");
        EXPECT_LE(std::hypot(at.x - 20.0, at.z), 4.0) << enemy << "\n" << log;
        EXPECT_LE(std::fabs(at.y), 0.25) << enemy << "\n" << log;
    }
    EXPECT_NE(std::string::npos, log.find("Watch Enemy 5 at frame 200: gone")) << log;
    EXPECT_NE(std::string::npos, log.find("Ball picked up Coin, score 10")) << log;
    EXPECT_NE(std::string::npos, log.find("Watch Coin at frame 200: gone")) << log;
    EXPECT_NE(std::string::npos, log.find("text \"Score: 10  Best: 10\"")) << log;
}

// Movement in the object's own space: a mover turned to face +x drives 2 along it; a spinner tilted
// forward turns about its own up axis; a kinematic platform eases out and back; a turret turns to a
// tagged target and sees it along its aim; a weapon switcher shows its first child only; casings expire.
TEST(GameScriptCorpus, MoversSpinnersPlatformsTurretsAndSwitchers)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Mover\n  rotation 0 90 0\n  script CorpusScripts.dll ForwardMover\n"
                                            "gameobject Spinner\n  position 5 0 0\n  rotation 90 0 0\n  script CorpusScripts.dll Rotator\n"
                                            "gameobject Platform\n  position 0 0 20\n  rigidbody\n  boxcollider size 3 0.2 3\n"
                                            "  script CorpusScripts.dll MovingPlatform\n"
                                            "gameobject Turret\n  position 0 0 -10\n  script CorpusScripts.dll Turret\n"
                                            "gameobject Target\n  position 8 0 -2\n  boxcollider\n"
                                            "gameobject Weapons\n  position -5 0 0\n  script CorpusScripts.dll WeaponSwitcher\n"
                                            "gameobject Pistol\n  parent Weapons\ngameobject Rifle\n  parent Weapons\n"
                                            "gameobject Launcher\n  parent Weapons\n"
                                            "gameobject Casing\n  position 0 0 5\n  script CorpusScripts.dll TimedDestroy\n" +
                                                std::string(kWatch),
                                            "tag=Target:Player;at=50,100;watch=Spinner,Platform,Pistol,Rifle,Launcher,Casing;frames=150");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Near(Logged(log, "Mover stopped at", "at"), 2, 0, 0, 0.01)) << log;
    EXPECT_TRUE(Near(Logged(log, "Mover stopped at", "facing"), 1, 0, 0, 0.01)) << log;
    // A quarter turn about its own up axis, which points along z after the tilt: facing +x, up along +z.
    EXPECT_TRUE(Near(Logged(log, "Watch Spinner at frame 50:", "forward"), 1, 0, 0, 0.05)) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Spinner at frame 50:", "euler"), 0, 90, 90, 3)) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Platform at frame 50:", "position"), 4, 0, 20, 0.2)) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Platform at frame 100:", "position"), 0, 0, 20, 0.2)) << log;
    // From a metre ahead of the turret to the target's near face.
    EXPECT_NEAR(9.8, NumberAfter(log, "Turret has a clear shot at Target "), 0.5) << log;
    EXPECT_NE(std::string::npos, log.find("Selected weapon Pistol of 3")) << log;
    for (const char* shown : { "Watch Pistol at frame 50: position (-5.00, 0.00, 0.00) euler (0.00, 0.00, 0.00) forward (0.00, 0.00, 1.00) active",
                               "Watch Rifle at frame 50: position (-5.00, 0.00, 0.00) euler (0.00, 0.00, 0.00) forward (0.00, 0.00, 1.00) inactive",
                               "Watch Launcher at frame 50: position (-5.00, 0.00, 0.00) euler (0.00, 0.00, 0.00) forward (0.00, 0.00, 1.00) inactive" })
        EXPECT_NE(std::string::npos, log.find(shown)) << shown << "\n" << log;
    EXPECT_TRUE(InOrder(log, { "Watch Casing at frame 50: position", "Casing expired after 1 s", "Watch Casing at frame 100: gone" }));
}

// An explosion throws the bodies in range outwards and hurts them less the further they are.
TEST(GameScriptCorpus, ExplosionsPushAndHurtWhatIsInRange)
{
    PlayerSandbox sandbox;
    const std::string log = PlayCorpusLevel(sandbox,
                                            std::string(kFloor) + "gameobject Bomb\n  position 0 0.5 0\n  script CorpusScripts.dll Explosion\n"
                                                "gameobject Near Crate\n  position 2 0.5 0\n  rigidbody\n  boxcollider\n  script CorpusScripts.dll Health\n"
                                                "gameobject Far Crate\n  position -4 0.5 0\n  rigidbody\n  boxcollider\n  script CorpusScripts.dll Health\n"
                                                "gameobject Distant Crate\n  position 0 0.5 15\n  rigidbody\n  boxcollider\n" +
                                                kWatch,
                                            "at=60;watch=Near Crate,Far Crate,Distant Crate,Bomb;frames=60");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::string::npos, log.find("Explosion pushed 2 of 3 colliders")) << log;
    // 40 at the centre falling to 0 at 6, measured to each crate's nearest point (1.5 and 3.5 away).
    EXPECT_NEAR(30.0, NumberAfter(log, "Near Crate took "), 0.5) << log;
    EXPECT_NEAR(16.7, NumberAfter(log, "Far Crate took "), 0.5) << log;
    EXPECT_GT(Logged(log, "Watch Near Crate at frame 60:", "position").x, 3.0) << log;
    EXPECT_LT(Logged(log, "Watch Far Crate at frame 60:", "position").x, -4.5) << log;
    EXPECT_TRUE(Near(Logged(log, "Watch Distant Crate at frame 60:", "position"), 0, 0.5, 15, 0.05)) << log;
    EXPECT_NE(std::string::npos, log.find("Watch Bomb at frame 60: gone")) << log;
}

// Music fades in and out with coroutines; an audio manager kept with DontDestroyOnLoad stays the one
// manager when a ball reaching the level's exit loads the next level, whose own copy removes itself.
TEST(GameScriptCorpus, AudioManagersAndMusicSurviveTheLevelExit)
{
    PlayerSandbox sandbox;
    WriteTone(sandbox.Root() + "/tone.wav");
    const std::string log = PlayCorpusLevel(sandbox,
                                            "gameobject Listener\n  audiolistener\n"
                                            "gameobject Music\n  audiosource tone.wav loop 2d\n  script CorpusScripts.dll MusicFader\n"
                                            "gameobject AudioManager\n  script CorpusScripts.dll AudioManager\n"
                                            "gameobject Exit\n  position 0 1 0\n  boxcollider size 2 2 2 trigger\n"
                                            "  script CorpusScripts.dll LevelExit\n"
                                            "gameobject Ball\n  position 0 20 0\n  rigidbody\n  spherecollider radius 0.4\n" +
                                                std::string(kWatch),
                                            "at=250;watch=AudioManager,Music,Marker;frames=250;level=1",
                                            "gameobject AudioManager\n  script CorpusScripts.dll AudioManager\ngameobject Marker\n");
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(InOrder(log, { "Audio manager up with 5 sources", "Music at full volume 1.00", "Music faded out, playing False",
                               "Ball reached the exit of level 0", "Watch AudioManager at frame 250: position (0.00, 0.00, 0.00)",
                               "active count 1\n", "Watch Music at frame 250: gone", "Watch Marker at frame 250: position" }));
    EXPECT_EQ(1, Count(log, "Audio manager up with")) << log;
}

namespace
{
struct MenuCase
{
    const char* name;
    // xdotool commands; %w is the window, %x and %y the middle of the window, where the button is.
    std::vector<std::string> pointer;
    std::vector<std::string> heard;
    bool clicked;
};

const MenuCase kMenuCases[] = {
    { "press and release over the button",
      { "mousemove --window %w %x %y", "mousedown 1", "mouseup 1" },
      { "Menu ready", "Pointer over Start Button", "Start Button pressed", "Start Button clicked" },
      true },
    { "released outside",
      { "mousemove --window %w %x %y", "mousedown 1", "mousemove --window %w 3 3", "mouseup 1" },
      { "Menu ready", "Pointer over Start Button", "Start Button pressed", "Pointer left Start Button" },
      false },
};

std::string Substitute(std::string command, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& value : values)
        for (size_t at; (at = command.find(value.first)) != std::string::npos;)
            command.replace(at, value.first.size(), value.second);
    return command;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

// A menu button in the world, a box in front of the camera, clicked with xdotool in the windowed player:
// the pointer entering it, the press and the release over it reach the script's OnMouseEnter,
// OnMouseDown and OnMouseUpAsButton (which quits the game); a release elsewhere is no click, and the
// pointer leaving is OnMouseExit.
TEST(GameScriptCorpus, AMenuButtonInTheWorldIsClickedWithTheMouse)
{
    XvfbServer server;
    std::string serverError;
    if (!server.Start(1024, 768, serverError))
        GTEST_SKIP() << "no X server: " << serverError;
    if (FindChildProgram("xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";

    for (const MenuCase& c : kMenuCases)
    {
        SCOPED_TRACE(c.name);
        PlayerSandbox sandbox;
        const std::string scene = sandbox.Root() + "/menu.scene";
        WriteTextFile(scene, "gameobject Main Camera\n  position 0 0 -10\n  camera\n"
                             "gameobject Start Button\n  scale 6 3 1\n  boxcollider\n  script CorpusScripts.dll MenuButton\n" +
                                 std::string(kWatch));
        std::string output;
        ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                      "sharedassets0.assets=", "--resolution-dialog", "0" },
                                            &output))
            << output;
        ASSERT_TRUE(AddAssemblies(sandbox));
        std::error_code copyError;
        fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
        ASSERT_FALSE(copyError) << copyError.message();

        const std::string log = sandbox.Root() + "/run.log";
        ChildResult run;
        std::atomic<pid_t> playerID{ 0 };
        std::thread player([&] {
            run = sandbox.RunPlayer({ "-logfile", log }, 120, { "DISPLAY=" + server.GetDisplay(), "CORPUS_WATCH=seconds=60" },
                                    [&](pid_t id) { playerID = id; });
        });
        const bool ready = WaitForFileText(log, "Menu ready", 60);
        std::string window;
        for (int attempt = 0; ready && attempt < 100 && window.empty(); ++attempt)
        {
            window = Trimmed(RunCommandOutput("xdotool search --onlyvisible --name . 2>/dev/null | tail -n 1"));
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ready && !window.empty())
        {
            const std::string geometry = RunCommandOutput("xdotool getwindowgeometry --shell " + window);
            const int width = int(NumberAfter(geometry, "WIDTH=")), height = int(NumberAfter(geometry, "HEIGHT="));
            const std::vector<std::pair<std::string, std::string>> values = {
                { "%w", window }, { "%x", std::to_string(width / 2) }, { "%y", std::to_string(height / 2) } };
            RunCommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
            for (const std::string& step : c.pointer)
            {
                RunCommandOutput("xdotool " + Substitute(step, values));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            // Without a click the game does not quit: the player is asked to, as a desktop would.
            if (!c.clicked && playerID != 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                kill(playerID, SIGTERM);
            }
        }
        player.join();
        const std::string written = fs::exists(log) ? ReadTextFile(log) : std::string();
        ASSERT_TRUE(ready) << written << run.output;
        ASSERT_FALSE(window.empty()) << "no player window";
        EXPECT_FALSE(run.timedOut);
        EXPECT_TRUE(InOrder(written, c.heard));
        EXPECT_EQ(c.clicked, written.find("Start Button clicked") != std::string::npos) << written;
        EXPECT_EQ(1, Count(written, "Pointer over Start Button")) << written;
        if (c.clicked)
            EXPECT_EQ(0, run.exitStatus) << run.output;
    }
}
