// Particle levels written with the data-folder writer's particle lines and played by the player program:
// drops coloured and sized over their life that fall onto a floor collider and rest on it, drawn as
// particle_check.py expects from the places and ages the script logs (windowed, offscreen); rockets whose
// collision and death sub-emitters burst where they hit a plane and where they die; and an emitter of the
// older particle components, written with object and set lines, whose animator pulls its particles down
// and colours them over their life while its world collider bounces them off the floor; and a mesh
// emitter of those components that sends a particle from each of a cube's vertices along its normal.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

namespace fs = std::filesystem;

namespace
{
const char kFlatShader[] = "Shader \"Test/Flat\" {\n"
                           "  SubShader {\n"
                           "    Pass {\n"
                           "      Lighting Off\n"
                           "      Cull Off ZWrite Off\n"
                           "      Fog { Mode Off }\n"
                           "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                           "#ifdef VERTEX\n"
                           "varying vec4 flatColor;\n"
                           "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; flatColor = gl_Color; }\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "varying vec4 flatColor;\n"
                           "void main() { gl_FragColor = flatColor; }\n"
                           "#endif\n"
                           "\" } }\n"
                           "    }\n"
                           "  }\n"
                           "}\n";

// Vertex colour times the texture, for the texture sheet's tiles.
const char kSheetShader[] = "Shader \"Test/Sheet\" {\n"
                            "  Properties { _MainTex (\"Tiles\", 2D) = \"white\" {} }\n"
                            "  SubShader {\n"
                            "    Pass {\n"
                            "      Lighting Off\n"
                            "      Cull Off ZWrite Off\n"
                            "      Fog { Mode Off }\n"
                            "      Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                            "#ifdef VERTEX\n"
                            "varying vec4 sheetColor;\n"
                            "varying vec2 sheetUV;\n"
                            "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; sheetColor = gl_Color; "
                            "sheetUV = gl_MultiTexCoord0.xy; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform sampler2D _MainTex;\n"
                            "varying vec4 sheetColor;\n"
                            "varying vec2 sheetUV;\n"
                            "void main() { gl_FragColor = sheetColor * texture2D(_MainTex, sheetUV); }\n"
                            "#endif\n"
                            "\" } }\n"
                            "    }\n"
                            "  }\n"
                            "}\n";

// Writes the level into the sandbox's data folder with its assemblies; false with the writer's output.
::testing::AssertionResult WriteLevel(PlayerSandbox& sandbox, const std::string& level)
{
    WriteTextFile(sandbox.Root() + "/level.scene", level);
    WriteTextFile(sandbox.Root() + "/Flat.shader", kFlatShader);
    WriteTextFile(sandbox.Root() + "/Sheet.shader", kSheetShader);
    std::string output;
    if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + sandbox.Root() + "/level.scene",
                                          "sharedassets0.assets="},
                                 &output))
        return ::testing::AssertionFailure() << output;
    return AddAssemblies(sandbox);
}

// The log's lines that match, each as its submatches.
std::vector<std::vector<std::string>> Matches(const std::string& log, const std::string& pattern)
{
    std::vector<std::vector<std::string>> out;
    const std::regex line(pattern);
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    {
        std::vector<std::string> groups;
        for (size_t i = 1; i < it->size(); ++i)
            groups.push_back((*it)[i]);
        out.push_back(groups);
    }
    return out;
}

const char kRestLevel[] = "gameobject Main Camera\n"
                          "  position 0 1 -10\n"
                          "  camera orthographic 3 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                          "  script EndToEndScripts.dll ParticleRest\n"
                          "gameobject Floor\n"
                          "  position 0 -0.5 0\n"
                          "  boxcollider size 20 1 20\n"
                          "gameobject Drops\n"
                          "  position 0 3 0\n"
                          "  particlesystem loop 0 duration 10 lifetime 4 startspeed 0 startsize 0.4 startrotation 0 gravity 1 rate 0 "
                          "maxparticles 10 seed 3 world 1\n"
                          "  particleburst 0 5\n"
                          "  particleshape box box 6 0 0\n"
                          "  particlemodule color 1,0,0:0,0,1\n"
                          "  particlemodule size 0.5:1.5\n"
                          "  particlecollision world bounce 0\n"
                          "  particlerenderer material Flat maxparticlesize 1\n"
                          "material Flat\n"
                          "  shader Flat.shader\n";
} // namespace

TEST(ParticleLevel, DropsColouredAndSizedOverTheirLifeRestOnTheFloorAsDrawn)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteLevel(sandbox, kRestLevel));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", logFile}, 120, {"SDL_VIDEODRIVER=offscreen"});
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    // Frame, particle, x, y, z.
    std::map<int, std::map<int, std::vector<double>>> frames;
    for (const auto& m : Matches(log, "ParticleRest: frame (\\d+) particle (\\d+) at (\\S+) (\\S+) (\\S+) life"))
        frames[std::stoi(m[0])][std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    ASSERT_EQ(frames.size(), 46u) << log;
    for (const auto& [frame, particles] : frames)
    {
        ASSERT_EQ(particles.size(), 5u) << "frame " << frame;
        for (const auto& [index, at] : particles)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " particle " << index);
            // Falling from 3 m at the emitter's place, never through the floor's top (y 0).
            EXPECT_NEAR(at[0], frames.begin()->second.at(index)[0], 1e-5);
            EXPECT_GE(at[1], 0.0);
            EXPECT_LE(at[1], 3.0);
            // About 0.8 s after they were let go: lying on the floor.
            if (frame >= 20)
            {
                EXPECT_LT(at[1], 0.001);
            }
        }
    }
    ASSERT_TRUE(fs::exists(sandbox.AppFolder() + "/Data/shot.png")) << log;
    ChildResult checked = sandbox.Run({"/usr/bin/python3", NERIN_PARTICLE_CHECK, sandbox.AppFolder() + "/Data/shot.png", logFile, "40"}, 120);
    EXPECT_EQ(0, checked.exitStatus) << checked.output;
}

namespace
{
const char kSubEmitterLevel[] = "gameobject Director\n"
                                "  script EndToEndScripts.dll SubEmitterLog\n"
                                "gameobject Rockets\n"
                                "  particlesystem loop 0 duration 5 lifetime 1.2 startspeed 4 startsize 0.1 rate 0 seed 5 world 1 shape off "
                                "maxparticles 10\n"
                                "  particleburst 0 3\n"
                                "  particlecollision planes plane Wall radius 0.05\n"
                                "  subemitter collision Flash\n"
                                "  subemitter death Sparks\n"
                                "gameobject Flash\n"
                                "  particlesystem loop 0 lifetime 10 startspeed 0 rate 0 playonawake 0 shape off world 1\n"
                                "  particleburst 0 2\n"
                                "gameobject Sparks\n"
                                "  particlesystem loop 0 lifetime 10 startspeed 0 rate 0 playonawake 0 shape off world 1\n"
                                "  particleburst 0 4\n"
                                "gameobject Wall\n"
                                "  position 0 0 3\n"
                                "  rotation -90 0 0\n";

struct SystemAt
{
    int count = 0;
    std::vector<double> z;
};

// "rockets 3 at 0 0 1 at ... flash 0 sparks 2 at ...": each system's count and its particles' z.
std::map<std::string, SystemAt> ParseSystems(const std::string& text)
{
    std::map<std::string, SystemAt> out;
    std::istringstream words(text);
    std::string word, current;
    while (words >> word)
    {
        if (word == "at")
        {
            double x = 0, y = 0, z = 0;
            words >> x >> y >> z;
            out[current].z.push_back(z);
        }
        else
        {
            current = word;
            words >> out[current].count;
        }
    }
    return out;
}
} // namespace

TEST(ParticleLevel, SubEmittersBurstWhereTheRocketsHitTheWallAndWhereTheyDie)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteLevel(sandbox, kSubEmitterLevel));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    std::map<int, std::map<std::string, SystemAt>> frames;
    for (const auto& m : Matches(log, "SubEmitterLog: frame (\\d+) (rockets[^\\n]*)"))
        frames[std::stoi(m[0])] = ParseSystems(m[1]);
    ASSERT_EQ(frames.size(), 40u) << log;
    // At 4 m/s the rockets reach the wall's plane (z 3, less their radius) at 0.74 s, bounce back and die
    // at 1.2 s, at z 1.1; at 20 frames a second those are frames 16 and 26.
    int hit = 0, died = 0;
    for (const auto& [frame, systems] : frames)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const SystemAt& rockets = systems.at("rockets");
        const SystemAt& flash = systems.at("flash");
        const SystemAt& sparks = systems.at("sparks");
        if (hit == 0 && flash.count > 0)
            hit = frame;
        if (died == 0 && sparks.count > 0)
            died = frame;
        EXPECT_EQ(rockets.count, died == 0 ? 3 : 0);
        for (double z : rockets.z)
            EXPECT_LT(z, 3.0) << "a rocket went through the wall";
        // Each hit bursts 2 flashes where the rocket is, each death 4 sparks where it died.
        EXPECT_EQ(flash.count, hit == 0 ? 0 : 6);
        EXPECT_EQ(sparks.count, died == 0 ? 0 : 12);
        for (double z : flash.z)
            EXPECT_NEAR(z, 2.9, 0.06);
        for (double z : sparks.z)
            EXPECT_NEAR(z, 1.1, 0.06);
    }
    EXPECT_EQ(hit, 16);
    EXPECT_EQ(died, 26);
}

namespace
{
const char kLegacyLevel[] = "gameobject Fountain\n"
                            "  position 0 2 0\n"
                            "  script EndToEndScripts.dll LegacyParticleLog\n"
                            "  object EllipsoidParticleEmitter\n"
                            "  set m_OneShot 1\n"
                            "  set minEmission 6\n"
                            "  set maxEmission 6\n"
                            "  set minEnergy 3\n"
                            "  set maxEnergy 3\n"
                            "  set minSize 0.2\n"
                            "  set maxSize 0.2\n"
                            "  set m_Ellipsoid 1 0 1\n"
                            "  object ParticleAnimator\n"
                            "  set force 0 -9.81 0\n"
                            "  set \"colorAnimation[0]\" 255 0 0 255\n"
                            "  set \"colorAnimation[1]\" 255 255 0 255\n"
                            "  set \"colorAnimation[2]\" 0 255 0 255\n"
                            "  set \"colorAnimation[3]\" 0 255 255 255\n"
                            "  set \"colorAnimation[4]\" 0 0 255 255\n"
                            "  object WorldParticleCollider\n"
                            "  set m_BounceFactor 0.5\n"
                            "  set m_SendCollisionMessage 1\n"
                            "  object ParticleRenderer\n"
                            "  set m_Materials[0] Flat\n"
                            "gameobject Floor\n"
                            "  position 0 -0.5 0\n"
                            "  boxcollider size 20 1 20\n"
                            "material Flat\n"
                            "  shader Flat.shader\n";

// The animator's colour at a particle's energy: the five keys from birth (key 0) to death (key 4),
// neighbours blended with a weight out of 256.
std::vector<double> AnimatorColor(double energy, double startEnergy)
{
    static const int kKeys[5][4] = {{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 255, 255}, {0, 0, 255, 255}};
    const float u = std::min(4.0F - 0.00001F, 4.0F * float(energy) / float(startEnergy));
    const int k = int(u);
    const int w = int((u - k) * 255.0 + 0.5);
    std::vector<double> out;
    for (int c = 0; c < 4; ++c)
    {
        const int a = kKeys[4 - k][c], b = kKeys[3 - k][c];
        out.push_back((a + int(std::floor((b - a) * w / 256.0))) / 255.0);
    }
    return out;
}
} // namespace

TEST(ParticleLevel, LegacyParticlesFallColourAndBounceOffTheFloor)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteLevel(sandbox, kLegacyLevel));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    // Particle, frame, y.
    std::map<int, std::map<int, double>> heights;
    int checkedColours = 0;
    for (const auto& m : Matches(log, "LegacyParticleLog: frame (\\d+) particle (\\d+) at \\S+ (\\S+) \\S+ energy (\\S+) of (\\S+) color (\\S+) (\\S+) "
                                      "(\\S+) (\\S+)"))
    {
        const int frame = std::stoi(m[0]), index = std::stoi(m[1]);
        heights[index][frame] = std::stod(m[2]);
        const std::vector<double> expected = AnimatorColor(std::stod(m[3]), std::stod(m[4]));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(std::stod(m[5 + size_t(c)]), expected[size_t(c)], 1.01 / 255) << "frame " << frame << " particle " << index << " channel " << c;
        ++checkedColours;
    }
    // The one-shot burst of 6 lives 3 seconds, the whole run.
    ASSERT_EQ(heights.size(), 6u) << log;
    EXPECT_GT(checkedColours, 6 * 45);
    for (const auto& [index, frames] : heights)
    {
        SCOPED_TRACE(testing::Message() << "particle " << index);
        // Down from 2 m to the floor, where the collider puts it half a size (and a little) above the floor's
        // top, then up again at half the speed, and down again.
        int landed = 0;
        double highestAfter = 0.0;
        for (const auto& [frame, y] : frames)
        {
            EXPECT_GE(y, 0.1) << "frame " << frame;
            if (landed == 0 && y < 0.11)
                landed = frame;
            if (landed != 0 && frame > landed)
                highestAfter = std::max(highestAfter, y);
        }
        EXPECT_EQ(landed, 14);
        EXPECT_NEAR(highestAfter, 0.5, 0.05) << "bounced back up at half the speed it came down with";
    }
    // Every particle's collision tells the emitter's game object what it hit.
    const auto collisions = Matches(log, "LegacyParticleLog: frame (\\d+) collision with (\\S+)");
    ASSERT_GE(collisions.size(), 6u) << log;
    EXPECT_EQ(collisions.front()[0], "13");
    for (const auto& c : collisions)
        EXPECT_EQ(c[1], "Floor");
}

namespace
{
// A mesh emitter of the older components on a cube stretched to 2 along its x axis and turned a quarter
// turn about z, so that its corners lie at (±0.5, ±1, ±0.5) about the emitter: one shot of 24 particles
// taken from the mesh's vertices in order, each pushed out along its vertex's normal at 1 m/s; the
// animator moves and ages them. The emitter takes its mesh from the mesh filter beside it.
const char kMeshEmitterLevel[] = "gameobject Shower\n"
                                 "  position 0 2 0\n"
                                 "  rotation 0 0 90\n"
                                 "  scale 2 1 1\n"
                                 "  script EndToEndScripts.dll MeshEmitterLog\n"
                                 "  meshfilter cube\n"
                                 "  object MeshParticleEmitter\n"
                                 "  set m_OneShot 1\n"
                                 "  set m_Systematic 1\n"
                                 "  set minEmission 24\n"
                                 "  set maxEmission 24\n"
                                 "  set minEnergy 3\n"
                                 "  set maxEnergy 3\n"
                                 "  set m_MinNormalVelocity 1\n"
                                 "  set m_MaxNormalVelocity 1\n"
                                 "  object ParticleAnimator\n"
                                 "  object ParticleRenderer\n"
                                 "  set m_Materials[0] Flat\n"
                                 "material Flat\n"
                                 "  shader Flat.shader\n";
} // namespace

TEST(ParticleLevel, MeshEmitterSendsAParticleFromEveryVertexAlongItsNormal)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteLevel(sandbox, kMeshEmitterLevel));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", logFile}, 120);
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    // Frame, particle, position - emitter (x, y, z), velocity, energy.
    std::map<int, std::map<int, std::vector<double>>> frames;
    for (const auto& m : Matches(log, "MeshEmitterLog: frame (\\d+) particle (\\d+) at (\\S+) (\\S+) (\\S+) velocity (\\S+) (\\S+) (\\S+) energy (\\S+) of 3"))
        frames[std::stoi(m[0])][std::stoi(m[1])] = {std::stod(m[2]), std::stod(m[3]) - 2.0, std::stod(m[4]), std::stod(m[5]), std::stod(m[6]),
                                                     std::stod(m[7]), std::stod(m[8])};
    // Emitted in the first frame's particle update, seen from the second frame on.
    ASSERT_EQ(frames.size(), 9u) << log;
    const std::map<int, std::vector<double>>& first = frames.begin()->second;
    ASSERT_EQ(first.size(), 24u);
    const double corner[3] = {0.5, 1.0, 0.5};
    std::set<std::vector<int>> vertices;
    for (const auto& [index, p] : first)
    {
        SCOPED_TRACE(testing::Message() << "particle " << index);
        // The velocity is the unit normal of one face, pointing out of the stretched cube.
        int axis = -1;
        for (int a = 0; a < 3; ++a)
            if (std::fabs(p[3 + a]) > 0.5)
                axis = a;
        ASSERT_NE(axis, -1);
        std::vector<int> key;
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(std::fabs(p[3 + a]), a == axis ? 1.0 : 0.0, 1e-5);
            key.push_back(p[a] > 0 ? 1 : -1);
            if (a == axis)
            {
                // On the corner, or a little further out along the normal after its first step.
                EXPECT_GT(p[a] * p[3 + a], corner[a] - 1e-5);
                EXPECT_LT(p[a] * p[3 + a], corner[a] + 0.1);
            }
            else
                EXPECT_NEAR(std::fabs(p[a]), corner[a], 1e-5);
        }
        key.push_back(axis);
        vertices.insert(key);
    }
    // Every corner with each of its three faces' normals: the cube's 24 vertices, each once.
    EXPECT_EQ(vertices.size(), 24u);
    // Each frame moves every particle 0.05 m along its velocity and takes 0.05 s off its energy.
    for (const auto& [frame, particles] : frames)
    {
        ASSERT_EQ(particles.size(), 24u) << "frame " << frame;
        const double steps = frame - frames.begin()->first;
        for (const auto& [index, p] : particles)
        {
            const std::vector<double>& start = first.at(index);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(p[a], start[a] + start[3 + a] * 0.05 * steps, 1e-4) << "frame " << frame << " particle " << index;
            EXPECT_NEAR(p[6], start[6] - 0.05 * steps, 1e-4) << "frame " << frame << " particle " << index;
        }
    }
}

namespace
{
// The lanes level: one particle per system, shot up from its emitter (the emitter's z axis turned to +y),
// each system showing one renderer mode or module (particle_lanes_check.py says how each is drawn).
struct Lane
{
    const char* name;
    double x, y, speed;
    const char* lines;
    const char* renderer;
};
const Lane kLanes[] = {
    {"Plain", -3.15, 1, 1, "", "material Flat"},
    {"Stretched", -2.25, 1, 1, "", "material Flat mode stretched lengthscale 2 velocityscale 0"},
    {"Flat", -1.35, 1, 1, "", "material Flat mode horizontal"},
    {"Upright", -0.45, 1, 1, "", "material Flat mode vertical"},
    {"BySpeed", 0.45, 1, 2, "  particlemodule colorbyspeed 1,0,0:0,0,1 0 4\n  particlemodule sizebyspeed 1:3 0 4\n", "material Flat"},
    {"Spun", 1.35, 1, 1, "  particlemodule rotation 1.5707964\n", "material Flat"},
    {"SheetFirst", 2.25, 1, 1, "  particlesheet 2 1 frames 0.25\n", "material Sheet"},
    {"SheetSecond", 3.15, 1, 1, "  particlesheet 2 1 frames 0.75\n", "material Sheet"},
    {"Limited", -2, -1.5, 4, "  particlemodule limit 1 1\n", "material Flat"},
    {"Pushed", 0, -1.5, 0, "  particlemodule force 0 2 0 world\n", "material Flat"},
    {"Carried", 2, -1.5, 0, "  particlemodule velocity 0 1 0 world\n", "material Flat"},
};

std::string LanesLevel()
{
    std::string level = "gameobject Main Camera\n"
                        "  position 0 1 -10\n"
                        "  camera orthographic 3 near 0.3 far 100 clear 2 background 0 0 0 1\n"
                        "  script EndToEndScripts.dll ParticleLaneLog\n";
    for (const Lane& lane : kLanes)
    {
        std::ostringstream text;
        text << "gameobject " << lane.name << "\n  position " << lane.x << " " << lane.y << " 0\n  rotation -90 0 0\n"
             << "  particlesystem loop 0 duration 10 lifetime 10 startspeed " << lane.speed
             << " startsize 0.3 startrotation 0 gravity 0 rate 0 maxparticles 1 world 1 shape off\n"
             << "  particleburst 0 1\n"
             << lane.lines << "  particlerenderer " << lane.renderer << "\n";
        level += text.str();
    }
    return level + "texture Tiles\n"
                   "  size 2 1\n"
                   "  color 255 0 0 255\n"
                   "  checker 0 255 0 255\n"
                   "material Flat\n"
                   "  shader Flat.shader\n"
                   "material Sheet\n"
                   "  shader Sheet.shader\n"
                   "  texture _MainTex Tiles\n";
}
} // namespace

TEST(ParticleLevel, RendererModesAndModulesMoveAndDrawTheirLanesParticles)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteLevel(sandbox, LanesLevel()));
    std::error_code copyError;
    fs::copy(NERIN_PLAYER_CONTENTS_FOLDER, sandbox.AppFolder() + "/Contents", fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-logfile", logFile}, 120, {"SDL_VIDEODRIVER=offscreen"});
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    // Lane, frame: y, velocity y, rotation.
    std::map<std::string, std::map<int, std::array<double, 3>>> lanes;
    for (const auto& m : Matches(log, "ParticleLaneLog: frame (\\d+) (\\w+) at \\S+ (\\S+) \\S+ velocity \\S+ (\\S+) \\S+ rotation (\\S+)"))
        lanes[m[1]][std::stoi(m[0])] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    ASSERT_EQ(lanes.size(), std::size(kLanes)) << log;
    // From one frame to the next (0.05 s), in each frame after the first.
    const struct
    {
        const char* lane;
        double rise, velocity, velocityStep, turn;
    } motions[] = {
        // Shot at 4 m/s, held to 1 m/s by the limit.
        {"Limited", 0.05, 1.0, 0.0, 0.0},
        // Pushed up at 2 m/s²: each frame it rises 2 × 0.05² m more than in the frame before.
        {"Pushed", -1.0, -1.0, 0.1, 0.0},
        // Carried at 1 m/s by the velocity module, which leaves the particle's own velocity at rest.
        {"Carried", 0.05, 0.0, 0.0, 0.0},
        {"Plain", 0.05, 1.0, 0.0, 0.0},
        // Turned at 1.5707964 rad/s.
        {"Spun", 0.05, 1.0, 0.0, 1.5707964 * 0.05},
    };
    for (const auto& motion : motions)
    {
        const std::map<int, std::array<double, 3>>& frames = lanes.at(motion.lane);
        ASSERT_EQ(frames.size(), 12u) << motion.lane;
        for (auto it = std::next(frames.begin()); it != frames.end(); ++it)
        {
            SCOPED_TRACE(testing::Message() << motion.lane << " frame " << it->first);
            const std::array<double, 3>& before = std::prev(it)->second;
            const std::array<double, 3>& now = it->second;
            if (motion.rise >= 0)
                EXPECT_NEAR(now[0] - before[0], motion.rise, 1e-5);
            else if (std::prev(it) != frames.begin())
                EXPECT_NEAR(now[0] - 2 * before[0] + std::prev(it, 2)->second[0], 2.0 * 0.05 * 0.05, 1e-5) << "rising ever faster";
            if (motion.velocity >= 0)
                EXPECT_NEAR(now[1], motion.velocity, 1e-5);
            EXPECT_NEAR(now[1] - before[1], motion.velocityStep, 1e-5);
            EXPECT_NEAR(now[2] - before[2], motion.turn, 1e-5);
        }
    }
    ASSERT_TRUE(fs::exists(sandbox.AppFolder() + "/Data/lanes.png")) << log;
    ChildResult checked = sandbox.Run({"/usr/bin/python3", NERIN_PARTICLE_LANES_CHECK, sandbox.AppFolder() + "/Data/lanes.png", logFile, "10"}, 120);
    EXPECT_EQ(0, checked.exitStatus) << checked.output;
}
