// Physics levels written by the data-folder writer and played by the player program in batch mode, their
// bodies' tracks (Scripts/PhysicsTrack.cs) checked against what mechanics predicts: a body stored with
// settings out of range is refused and falls as a sound one does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/StoredObjects/StoredObjects.h"

namespace
{
struct TrackPoint
{
    int frame = 0;
    float p[3] = {0, 0, 0};
    float v[3] = {0, 0, 0};
};
typedef std::map<std::string, std::vector<TrackPoint>> Tracks;

// The "track" lines of the log by body name, in frame order.
Tracks ReadTracks(const std::string& log)
{
    Tracks tracks;
    for (size_t at = log.find("track "); at != std::string::npos; at = log.find("track ", at + 1))
    {
        if (at > 0 && log[at - 1] != '\n' && log[at - 1] != ' ')
            continue;
        TrackPoint point;
        char name[128] = {};
        if (std::sscanf(log.c_str() + at, "track %d %127s p %f %f %f v %f %f %f", &point.frame, name, &point.p[0], &point.p[1], &point.p[2],
                        &point.v[0], &point.v[1], &point.v[2]) == 8)
            tracks[name].push_back(point);
    }
    return tracks;
}

// Writes the level (the sample game's managers), lets `damage` change the stored bytes of "mainData", and
// plays it in batch mode; the log.
std::string PlayTrackedLevel(PlayerSandbox& sandbox, const std::string& sceneText,
                             const std::function<void(std::string& bytes, const std::vector<StoredObject>& objects)>& damage = {})
{
    const std::string scene = sandbox.Root() + "/level.scene";
    WriteTextFile(scene, sceneText);
    std::string output;
    if (!sandbox.WriteDataFolder("Data", {std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene, "sharedassets0.assets="},
                                 &output))
    {
        ADD_FAILURE() << output;
        return std::string();
    }
    if (!AddAssemblies(sandbox))
    {
        ADD_FAILURE() << "the assemblies could not be added";
        return std::string();
    }
    if (damage)
    {
        const std::string path = sandbox.AppFolder() + "/Data/mainData";
        std::string bytes = ReadTextFile(path);
        std::vector<StoredObject> objects;
        if (!ReadStoredObjects(bytes, objects))
        {
            ADD_FAILURE() << "mainData is not a serialized file";
            return std::string();
        }
        damage(bytes, objects);
        WriteTextFile(path, bytes);
    }
    const std::string log = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({"-batchmode", "-logfile", log}, 240);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0, run.exitStatus) << run.output;
    return ReadTextFile(log);
}

float Speed(const TrackPoint& point) { return std::sqrt(point.v[0] * point.v[0] + point.v[1] * point.v[1] + point.v[2] * point.v[2]); }

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

const int kRigidbodyClassID = 54;
} // namespace

// A crate stored with NaN drag (and, in a second run, a negative mass) falls 2 m onto the ground: the
// player names the body once, and the crate lands and rests on the ground's top as free fall says,
// 0.6 s after it was let go (sqrt(2 h / g)).
TEST(PhysicsModelLevel, ABodyStoredWithSettingsOutOfRangeIsRefusedAndFallsAsASoundOne)
{
    const char kLevel[] = "gameobject Ground\n  position 0 -0.5 0\n  boxcollider size 20 1 20\n"
                          "gameobject Crate\n  position 0 2.5 0\n  rigidbody mass 2\n  boxcollider size 1 1 1\n"
                          "gameobject Director 50\n  script EndToEndScripts.dll PhysicsTrack\n";
    const struct
    {
        size_t field; // bytes after the rigid body's game object reference: mass, drag, angular drag
        uint32_t value;
        const char* message;
    } cases[] = {
        {4, 0x7FC00000u, "Rigidbody 'Crate' has stored values out of range (m_Drag nan); they are read as their defaults"},
        {0, 0xC0400000u, "Rigidbody 'Crate' has stored values out of range (m_Mass -3); they are read as their defaults"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        PlayerSandbox sandbox;
        const std::string log = PlayTrackedLevel(sandbox, kLevel, [&](std::string& bytes, const std::vector<StoredObject>& objects) {
            const StoredObject* crate = FindStoredGameObject(bytes, objects, "Crate");
            ASSERT_NE(crate, nullptr);
            const StoredObject* body = FindStoredComponent(bytes, objects, kRigidbodyClassID, *crate);
            ASSERT_NE(body, nullptr);
            // The game object reference: a file index and a path ID.
            const size_t mass = body->dataStart + 4 + 4;
            ASSERT_EQ(0x40000000u, ReadWord(bytes, mass)) << "the stored mass of 2";
            WriteWord(bytes, mass + c.field, c.value);
        });
        EXPECT_EQ(1u, CountOf(log, c.message)) << log;
        const Tracks tracks = ReadTracks(log);
        ASSERT_EQ(1u, tracks.count("Crate")) << log;
        const std::vector<TrackPoint>& crate = tracks.at("Crate");
        ASSERT_EQ(5u, crate.size()) << log;
        for (const TrackPoint& point : crate)
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_TRUE(std::isfinite(point.p[axis]) && std::isfinite(point.v[axis])) << "frame " << point.frame;
        // Frame 10 (0.2 s): free fall, 0.196 m below the start.
        EXPECT_NEAR(crate[0].p[1], 2.5F - 0.5F * 9.81F * 0.2F * 0.2F, 0.03F);
        // Frames 40 and 50: on the ground, at rest by the last.
        EXPECT_NEAR(crate[3].p[1], 0.5F, 0.03F);
        EXPECT_NEAR(crate[4].p[1], 0.5F, 0.03F);
        EXPECT_LT(Speed(crate[4]), 0.05F);
    }
}

namespace
{
const TrackPoint& At(const Tracks& tracks, const std::string& body, int frame)
{
    static const TrackPoint kNone;
    const auto found = tracks.find(body);
    if (found != tracks.end())
        for (const TrackPoint& point : found->second)
            if (point.frame == frame)
                return point;
    ADD_FAILURE() << "no track of " << body << " at frame " << frame;
    return kNone;
}
} // namespace

// A stack of ten 1 m boxes on the ground, every box at 30 solver iterations and then at 1: at 30 the top
// box rests at 9.5 m, as a rigid stack does, after 3 s; at 1 the stack sags or falls.
TEST(PhysicsModelLevel, ABoxStacksSolverIterationsDecideWhetherItStands)
{
    std::string level = "gameobject Ground\n  position 0 -0.5 0\n  boxcollider size 20 1 20\n";
    for (int i = 0; i < 10; ++i)
        level += "gameobject Box" + std::to_string(i) + "\n  position 0 " + std::to_string(0.5 + i) + " 0\n  rigidbody\n  boxcollider\n";
    float tops[2] = {0.0F, 0.0F};
    for (int count : {30, 1})
    {
        SCOPED_TRACE(count);
        PlayerSandbox sandbox;
        const std::string log =
            PlayTrackedLevel(sandbox, level + "gameobject Director 150 iterations " + std::to_string(count) + "\n  script EndToEndScripts.dll PhysicsTrack\n");
        EXPECT_NE(log.find("iterations " + std::to_string(count) + "\n"), std::string::npos) << log;
        const Tracks tracks = ReadTracks(log);
        tops[count == 1] = At(tracks, "Box9", 150).p[1];
        if (count == 30)
        {
            EXPECT_NEAR(tops[0], 9.5F, 0.05F) << log;
            EXPECT_LT(Speed(At(tracks, "Box9", 150)), 0.05F);
        }
    }
    EXPECT_LT(tops[1], tops[0] - 0.2F) << "a stack at one iteration sags";
}

// A flat box sent at 3 m/s over a ground whose material has friction 0.2 and, along its collider's z, 0.8
// (the box's own material 0.2, combined by the average): along x it slides v² / (2 · 0.2 g) = 2.29 m,
// along z, where the friction is four times that, a quarter as far.
TEST(PhysicsModelLevel, ABoxSlidesFurtherAcrossAnAnisotropicMaterialsDirectionThanAlongIt)
{
    const char kLevel[] = "physicmaterial Ridged\n  dynamicfriction 0.2\n  staticfriction 0.2\n  dynamicfriction2 0.8\n  staticfriction2 0.8\n"
                          "  frictiondirection2 0 0 1\n"
                          "physicmaterial Plain\n  dynamicfriction 0.2\n  staticfriction 0.2\n"
                          "gameobject Ground\n  position 0 -0.5 0\n  boxcollider size 40 1 40 material Ridged\n"
                          "gameobject PushSlab\n  position 0 0.1 0\n  rigidbody\n  boxcollider size 1 0.2 1 material Plain\n";
    const struct
    {
        const char* push;
        int axis;
        float distance;
    } cases[] = {
        {"3 0 0", 0, 9.0F / (2.0F * 0.2F * 9.81F)},
        {"0 0 3", 2, 9.0F / (2.0F * 0.8F * 9.81F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.push);
        PlayerSandbox sandbox;
        const std::string log =
            PlayTrackedLevel(sandbox, std::string(kLevel) + "gameobject Director 150 push " + c.push + "\n  script EndToEndScripts.dll PhysicsTrack\n");
        const Tracks tracks = ReadTracks(log);
        const TrackPoint& end = At(tracks, "PushSlab", 150);
        EXPECT_NEAR(end.p[c.axis], c.distance, 0.1F * c.distance) << log;
        EXPECT_NEAR(end.p[2 - c.axis], 0.0F, 0.02F);
        EXPECT_LT(Speed(end), 0.01F) << "it stopped";
    }
}

namespace
{
// A ball rolling from rest straight down a slope of `degrees` (along -z on the terrain, +z on the mesh):
// from frame 40 to 90 its sideways (x) speed stays under 0.1 % of its speed, and its speed grows as a solid
// ball's that rolls without slipping, (5/7) g sin θ (within 3 %; the ball has no angular drag).
void ExpectStraightRoll(const Tracks& tracks, float degrees, const std::string& log)
{
    ASSERT_EQ(1u, tracks.count("Ball")) << log;
    for (int frame = 40; frame <= 90; frame += 10)
    {
        const TrackPoint& point = At(tracks, "Ball", frame);
        EXPECT_GT(Speed(point), 0.5F) << "frame " << frame;
        EXPECT_LT(std::fabs(point.v[0]), 0.001F * Speed(point)) << "frame " << frame << ": sideways " << point.v[0] << " of " << Speed(point);
    }
    const float a = 5.0F / 7.0F * 9.81F * std::sin(degrees * 3.1415927F / 180.0F);
    EXPECT_NEAR(Speed(At(tracks, "Ball", 90)) - Speed(At(tracks, "Ball", 40)), a * 1.0F, 0.03F * a);
}
} // namespace

// A ball on a planar terrain slope (32 m long, 8 m high: 14.04 degrees) rolls straight down it: the
// height field's shared triangle edges give its contacts the surface's normal.
TEST(PhysicsModelLevel, ABallRollsStraightDownATerrainSlope)
{
    PlayerSandbox sandbox;
    const std::string log = PlayTrackedLevel(sandbox, "terraindata Slope\n  resolution 33\n  size 32 8 32\n  heights slope 0 0 1\n"
                                                      "gameobject Ground\n  terrain Slope\n  terraincollider Slope\n"
                                                      "gameobject Ball\n  position 16.37 7.52 28\n  rigidbody angulardrag 0\n  spherecollider radius 0.5\n"
                                                      "gameobject Director 90\n  script EndToEndScripts.dll PhysicsTrack\n");
    ExpectStraightRoll(ReadTracks(log), std::atan(8.0F / 32.0F) * 180.0F / 3.1415927F, log);
}

// A ball on the plane mesh (10 x 10 m of 200 triangles) tilted 14 degrees, through a mesh collider that
// asks for smooth sphere collisions, rolls straight down it.
TEST(PhysicsModelLevel, ABallRollsStraightDownASmoothSlopedMesh)
{
    PlayerSandbox sandbox;
    const std::string log = PlayTrackedLevel(sandbox, "gameobject Slope\n  rotation 14 0 0\n  meshfilter plane\n  meshcollider smooth\n"
                                                      "gameobject Ball\n  position 0.37 1.343 -3.273\n  rigidbody angulardrag 0\n  spherecollider radius 0.5\n"
                                                      "gameobject Director 90\n  script EndToEndScripts.dll PhysicsTrack\n");
    ExpectStraightRoll(ReadTracks(log), 14.0F, log);
}

namespace
{
std::string CarLevel(const char* friction)
{
    std::string wheels;
    for (const char* corner : {"-0.8 -0.3 1.4", "0.8 -0.3 1.4", "-0.8 -0.3 -1.4", "0.8 -0.3 -1.4"})
        wheels += std::string("  wheelcollider center ") + corner + " radius 0.4 suspension 0.3 spring 35000 4500\n";
    return std::string("physicmaterial Road\n  dynamicfriction ") + friction + "\n  staticfriction " + friction +
           "\n"
           "gameobject Ground\n  position 0 -0.5 0\n  boxcollider size 40 1 200 material Road\n"
           "gameobject PushCar\n  position 0 0.95 0\n  rigidbody mass 400\n  boxcollider size 2 0.5 4\n" +
           wheels + "gameobject Director 100 push 0 0 8 brake 250\n  script EndToEndScripts.dll PhysicsTrack\n";
}
} // namespace

// A 400 kg car on the default friction curves, sent at 8 m/s with 250 N m of brake on each wheel (625 N at
// a wheel of 0.4 m): on a road of friction 1 the tires pass the whole brake force (a locked tire grips with
// its load, 981 N a wheel at rest, above 690 N on the lightened rear wheels), and the car stops after
// v² / (2 · 6.25 m/s²) = 5.12 m; on ice-like friction 0.05 the locked tires skid with 0.05 of their load,
// and after 2 s the car still goes 8 - 0.05 g · 2 s.
TEST(PhysicsModelLevel, ACarOnDefaultCurvesSkidsWhenBrakedOnIceAndHoldsOnAGrippyRoad)
{
    {
        SCOPED_TRACE("friction 1");
        PlayerSandbox sandbox;
        const std::string log = PlayTrackedLevel(sandbox, CarLevel("1"));
        const Tracks tracks = ReadTracks(log);
        const TrackPoint& stopped = At(tracks, "PushCar", 100);
        EXPECT_LT(Speed(stopped), 0.05F) << log;
        EXPECT_NEAR(stopped.p[2], 64.0F / (2.0F * 6.25F), 0.1F * 64.0F / (2.0F * 6.25F)) << log;
    }
    {
        SCOPED_TRACE("friction 0.05");
        PlayerSandbox sandbox;
        const std::string log = PlayTrackedLevel(sandbox, CarLevel("0.05"));
        const Tracks tracks = ReadTracks(log);
        EXPECT_NEAR(At(tracks, "PushCar", 100).v[2], 8.0F - 0.05F * 9.81F * 2.0F, 0.25F) << log;
    }
}

// A banner (the plane mesh scaled to 2 x 2 m, 11 x 11 vertices) held by a pole along z = -1 and by a
// kinematic post along z = 1, the post dragged 3 m away along z in a second: with a tear factor of 0.5 the
// banner tears and its halves hang from the pole and the post, none of it left in the 1.8 m between them
// (no half reaches past its 2 m length); without one it stretches across the gap.
TEST(PhysicsModelLevel, ABannerTearsWhenItsPostIsDraggedAway)
{
    for (const char* tear : {"tearfactor 0.5", "tearfactor 0"})
    {
        SCOPED_TRACE(tear);
        PlayerSandbox sandbox;
        const std::string log = PlayTrackedLevel(sandbox, std::string("gameobject Pole\n  position 0 5 -1\n  boxcollider size 2.4 0.1 0.1\n"
                                                                      "gameobject DragPost\n  position 0 5 1\n  rigidbody kinematic\n  boxcollider size 2.4 0.1 0.1\n"
                                                                      "gameobject Banner\n  position 0 5 0\n  scale 0.2 1 0.2\n  meshfilter plane\n"
                                                                      "  interactivecloth attach Pole attach DragPost thickness 0.02 ") +
                                                              tear + "\ngameobject Director 100 drag 0 0 3\n  script EndToEndScripts.dll PhysicsTrack\n");
        const Tracks tracks = ReadTracks(log);
        EXPECT_NEAR(At(tracks, "DragPost", 100).p[2], 4.0F, 0.05F) << log;
        int between = -1;
        char teared[8] = {};
        const size_t at = log.find("cloth Banner teared ");
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(2, std::sscanf(log.c_str() + at, "cloth Banner teared %7s between %d", teared, &between)) << log;
        if (std::string(tear) == "tearfactor 0")
        {
            EXPECT_STREQ("False", teared);
            EXPECT_GT(between, 20) << "stretched across the gap";
            continue;
        }
        EXPECT_STREQ("True", teared);
        EXPECT_EQ(0, between) << log;
    }
}

// The same banner, whole (no tear factor), held by the pole and by the post dragged away: a tearable
// attachment to the post (the default attachment tear factor of 0.5) lets go of the banner, which hangs
// from the pole (its top edge still at the pole's height) and reaches no further than its 2 m length past
// it; a non-tearable one carries its edge
// along to the post 3 m away. The banner itself never tears.
TEST(PhysicsModelLevel, ABannerTearsOffATearableAttachmentWhenItsPostIsDraggedAway)
{
    for (const char* attachment : {"tearable", ""})
    {
        SCOPED_TRACE(attachment);
        PlayerSandbox sandbox;
        const std::string log = PlayTrackedLevel(sandbox, std::string("gameobject Pole\n  position 0 5 -1\n  boxcollider size 2.4 0.1 0.1\n"
                                                                      "gameobject DragPost\n  position 0 5 1\n  rigidbody kinematic\n  boxcollider size 2.4 0.1 0.1\n"
                                                                      "gameobject Banner\n  position 0 5 0\n  scale 0.2 1 0.2\n  meshfilter plane\n"
                                                                      "  interactivecloth attach Pole attach DragPost ") +
                                                              attachment + " thickness 0.02\ngameobject Director 100 drag 0 0 3\n  script EndToEndScripts.dll PhysicsTrack\n");
        const Tracks tracks = ReadTracks(log);
        EXPECT_NEAR(At(tracks, "DragPost", 100).p[2], 4.0F, 0.05F) << log;
        int between = -1;
        float reach = 0.0F, top = 0.0F;
        char teared[8] = {};
        const size_t at = log.find("cloth Banner teared ");
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(4, std::sscanf(log.c_str() + at, "cloth Banner teared %7s between %d reach %f top %f", teared, &between, &reach, &top)) << log;
        EXPECT_STREQ("False", teared);
        EXPECT_NEAR(top, 5.0F, 0.05F) << "the pole holds it";
        if (std::string(attachment) == "tearable")
            EXPECT_LT(reach, 1.2F) << log;
        else
            EXPECT_NEAR(reach, 4.0F, 0.05F) << log;
    }
}
