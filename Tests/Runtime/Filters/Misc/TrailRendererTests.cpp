// TrailRenderer on the recording device, frame by frame through the renderer update list with a game
// time the test sets: recording and expiry with their strict comparisons, the drawn head, bounds that
// grow when recording and shrink when drawing, autodestruct, and the stored layout against a script.

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/Misc/LineTestSupport.h"

namespace
{
class TrailRendererTest : public LineTest
{
protected:
    TrailRenderer& MakeTrail(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        return Add<TrailRenderer>(MakeGameObject(name, position));
    }
    // One frame at `seconds` of game time, after the object moved to `position` (when given).
    void Frame(double seconds)
    {
        SetGameTime(seconds);
        RenderManager::UpdateAllRenderers();
    }
    void MoveAndFrame(TrailRenderer& trail, const Vector3f& position, double seconds)
    {
        trail.GetGameObject().QueryTransform()->SetPosition(position);
        Frame(seconds);
    }
};

} // namespace

TEST_F(TrailRendererTest, ConstructedAndResetDefaults)
{
    TrailRenderer* raw = static_cast<TrailRenderer*>(Object::Produce(ClassID(TrailRenderer), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(RendererType::Trail, raw->GetRendererType());
    EXPECT_EQ(0.0F, raw->GetTime());
    EXPECT_EQ(0.0F, raw->GetMinVertexDistance());
    EXPECT_FALSE(raw->GetAutodestruct());
    EXPECT_EQ(1.0F, raw->GetStartWidth());
    EXPECT_EQ(1.0F, raw->GetEndWidth());
    EXPECT_EQ(Vector3f(0, 0, 0), raw->GetTrailBounds().m_Min);
    EXPECT_EQ(Vector3f(0, 0, 0), raw->GetTrailBounds().m_Max);
    raw->SetStartWidth(4.0F);
    raw->SetAutodestruct(true);
    raw->Reset();
    EXPECT_EQ(5.0F, raw->GetTime());
    EXPECT_EQ(0.1F, raw->GetMinVertexDistance());
    EXPECT_EQ(4.0F, raw->GetStartWidth());
    EXPECT_TRUE(raw->GetAutodestruct());
    for (int stop = 0; stop < 4; ++stop)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), raw->GetColors().m_Color[stop]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), raw->GetColors().m_Color[4]);
    EXPECT_EQ(2.0F, raw->GetHalfMaxLineWidth());
    DestroySingleObject(raw);
}

TEST_F(TrailRendererTest, RecordsOnlyMovesStrictlyFartherThanTheMinimumDistance)
{
    TrailRenderer& trail = MakeTrail("Trail");
    trail.SetMinVertexDistance(0.5F);
    trail.SetTime(100.0F);
    Frame(1.0);
    ASSERT_EQ(1u, trail.GetTrailPositions().size()) << "a reset trail records where it stands";
    const struct
    {
        Vector3f position;
        size_t count;
        Vector3f newest;
    } steps[] = {
        {{0.5F, 0, 0}, 1, {0, 0, 0}},     // exactly the minimum distance: nothing
        {{0.25F, 0, 0}, 1, {0, 0, 0}},    // nearer
        {{0.75F, 0, 0}, 2, {0.75F, 0, 0}}, // farther
        {{0.75F, 0, 0}, 2, {0.75F, 0, 0}}, // a move of 0
        {{0, 0, 0.75F}, 3, {0, 0, 0.75F}},
    };
    double time = 1.0;
    for (const auto& step : steps)
    {
        time += 0.25;
        MoveAndFrame(trail, step.position, time);
        EXPECT_EQ(step.count, trail.GetTrailPositions().size()) << step.position.x << " " << step.position.z;
        EXPECT_EQ(step.newest, trail.GetTrailPositions().front());
        EXPECT_EQ(trail.GetTrailPositions().size(), trail.GetTrailTimes().size());
    }
    EXPECT_EQ(float(time), trail.GetTrailTimes().front());

    // With a minimum distance of 0 every real move records, a move of 0 does not.
    trail.SetMinVertexDistance(0.0F);
    MoveAndFrame(trail, Vector3f(0, 0, 0.75F), time += 0.25);
    EXPECT_EQ(3u, trail.GetTrailPositions().size());
    MoveAndFrame(trail, Vector3f(0, 0, 0.8F), time += 0.25);
    EXPECT_EQ(4u, trail.GetTrailPositions().size());
}

TEST_F(TrailRendererTest, AtRestNothingIsRecordedAndEverythingExpires)
{
    TrailRenderer& trail = MakeTrail("Trail");
    trail.SetTime(2.0F);
    Frame(1.0);
    MoveAndFrame(trail, Vector3f(1, 0, 0), 1.5);
    ASSERT_EQ(2u, trail.GetTrailPositions().size());
    const struct
    {
        double now;
        size_t left;
    } frames[] = {
        {2.0, 2}, {3.0, 2}, // the age of the oldest equals the lifetime: it stays
        {3.25, 1},          // strictly older: it goes
        {3.5, 1},           // the second one's age equals the lifetime
        {3.5, 1},           // time standing still expires nothing
        {3.75, 0},
    };
    for (const auto& f : frames)
    {
        Frame(f.now);
        EXPECT_EQ(f.left, trail.GetTrailPositions().size()) << "at " << f.now;
    }
    MakeRenderingCamera(Vector3f(0, 0, -5), Vector3f(0, 0, 0));
    device.ClearCalls();
    trail.Render(0, Channels());
    EXPECT_TRUE(device.Calls().empty());

    // A lifetime of 0: a position leaves as soon as time moves past its stamp.
    trail.SetTime(0.0F);
    MoveAndFrame(trail, Vector3f(5, 0, 0), 4.0);
    EXPECT_EQ(1u, trail.GetTrailPositions().size());
    Frame(4.0);
    EXPECT_EQ(1u, trail.GetTrailPositions().size());
    MoveAndFrame(trail, Vector3f(9, 0, 0), 4.5);
    EXPECT_EQ(1u, trail.GetTrailPositions().size()) << "the old one expired before the new one was recorded";
}

TEST_F(TrailRendererTest, DrawsNewestFirstWithTheHeadWhereTheObjectIsNow)
{
    Camera& camera = MakeRenderingCamera(Vector3f(0, 3, -6), Vector3f(0.4F, 0.0F, 0.0F));
    TrailRenderer& trail = MakeTrail("Trail");
    trail.SetTime(10.0F);
    trail.SetStartWidth(0.5F);
    trail.SetEndWidth(0.1F);
    Frame(1.0);
    MoveAndFrame(trail, Vector3f(1, 0, 0), 1.1);
    MoveAndFrame(trail, Vector3f(2, 1, 0), 1.2);
    MoveAndFrame(trail, Vector3f(2.05F, 1, 0), 1.3);
    ASSERT_EQ(3u, trail.GetTrailPositions().size()) << "the last move was shorter than the minimum distance";

    device.ClearCalls();
    trail.Render(0, Channels());
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 13 6 0 1", "DynamicVBO::ReleaseChunk 6 0", "DynamicVBO::DrawChunk"}),
              device.CallsStartingWith("DynamicVBO::"));
    LineParameters parameters;
    parameters.startWidth = 0.5F;
    parameters.endWidth = 0.1F;
    parameters.gradient = trail.GetColors().m_Color;
    EXPECT_EQ(ExpectedStrip(parameters, camera, {Vector3f(2.05F, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0)}),
              device.GetRecordingDynamicVBO().vertexArena);
    EXPECT_TRUE(CompareApproximately(camera.GetCameraToWorldMatrix(), DeviceWorldMatrix(), 1e-6F));

    // The tail vertices carry stop 4 blended 255/256 of the way: white with alpha exactly 0.
    const std::vector<uint8_t>& arena = device.GetRecordingDynamicVBO().vertexArena;
    for (int v : {4, 5})
    {
        const uint8_t* color = &arena[size_t(v) * kLineVertexSize + 12];
        EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 0}), std::vector<uint8_t>(color, color + 4));
    }
}

TEST_F(TrailRendererTest, BoundsGrowWhenRecordingAndShrinkWhenDrawn)
{
    MakeRenderingCamera(Vector3f(0, 0, -5), Vector3f(0, 0, 0));
    TrailRenderer& trail = MakeTrail("Trail", Vector3f(10, 0, 0));
    trail.SetTime(1.0F);
    Frame(1.0);
    AABB world;
    trail.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(0, -0.5F, -0.5F), world.GetMin()) << "the initial box holds the origin";
    EXPECT_EQ(Vector3f(10.5F, 0.5F, 0.5F), world.GetMax());
    MoveAndFrame(trail, Vector3f(12, 0, 0), 1.5);
    MoveAndFrame(trail, Vector3f(14, 0, 0), 2.25);
    ASSERT_EQ(2u, trail.GetTrailPositions().size()) << "the first position expired";
    trail.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(0, -0.5F, -0.5F), world.GetMin()) << "expiry alone does not shrink the box";

    // No chunk: the bounds stay.
    device.GetRecordingDynamicVBO().refuseChunks = true;
    trail.Render(0, Channels());
    trail.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(0, -0.5F, -0.5F), world.GetMin());
    device.GetRecordingDynamicVBO().refuseChunks = false;

    trail.Render(0, Channels());
    trail.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(11.5F, -0.5F, -0.5F), world.GetMin());
    EXPECT_EQ(Vector3f(14.5F, 0.5F, 0.5F), world.GetMax());
    AABB local;
    trail.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(-1.0F, 0, 0), local.GetCenter()) << "local bounds are relative to the object's position";
}

TEST_F(TrailRendererTest, AutodestructOnlyWhilePlayingAndOnlyAfterARealTrail)
{
    const struct
    {
        const char* what;
        bool autodestruct;
        bool playing;
        bool reachTwo;
        int requests;
    } cases[] = {
        {"a trail that died out", true, true, true, 1},
        {"a trail that never had two positions", true, true, false, 0},
        {"outside play mode", true, false, true, 0},
        {"autodestruct off", false, true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DelayedCallManager& calls = MakeDelayedCalls();
        calls.ClearAll();
        SetIsWorldPlaying(c.playing);
        TrailRenderer& trail = MakeTrail("Trail");
        trail.SetTime(1.0F);
        trail.SetAutodestruct(c.autodestruct);
        Frame(1.0);
        if (c.reachTwo)
            MoveAndFrame(trail, Vector3f(1, 0, 0), 1.5);
        EXPECT_EQ(c.reachTwo, trail.HasTrail());
        EXPECT_EQ(0, calls.GetQueuedCount()) << "the trail is still alive";
        Frame(3.0);
        EXPECT_EQ(0u, trail.GetTrailPositions().size());
        EXPECT_EQ(c.requests, calls.GetQueuedCount());
        SetIsWorldPlaying(true);
        calls.ClearAll();
        DestroyObjectHighLevel(&trail.GetGameObject(), true);
    }
}

TEST_F(TrailRendererTest, StoredLayoutMatchesTheScriptInBothByteOrders)
{
    TrailRenderer& trail = MakeTrail("Stored");
    trail.SetMaterialCount(0);
    trail.SetTime(2.5F);
    trail.SetStartWidth(0.75F);
    trail.SetEndWidth(-3.0F);
    trail.SetMinVertexDistance(0.125F);
    trail.SetAutodestruct(true);
    const ColorRGBA32 stops[5] = {{1, 2, 3, 4}, {250, 0, 10, 255}, {9, 8, 7, 6}, {0, 0, 0, 0}, {255, 128, 64, 32}};
    for (int s = 0; s < 5; ++s)
        trail.SetColor(s, stops[s]);
    std::string tail = "trail 2.5 0.75 -3";
    for (const ColorRGBA32& c : stops)
        tail += " " + LineColorArgument(c);
    tail += " 0.125 1";
    auto expected = [&](const char* order) {
        std::vector<uint8_t> bytes = RunRendererScript("renderer_layout.py", std::string(order) + " " + RendererBaseArguments(trail));
        const std::vector<uint8_t> own = RunRendererScript("Misc/line_trail_layout.py", std::string(order) + " " + tail);
        bytes.insert(bytes.end(), own.begin(), own.end());
        return bytes;
    };
    EXPECT_EQ(expected("le"), WriteObjectBytes(trail));

    TrailRenderer& read = MakeTrail("Read");
    ASSERT_TRUE(ReadObjectBytes(read, expected("be"), true));
    EXPECT_EQ(2.5F, read.GetTime());
    EXPECT_EQ(0.75F, read.GetStartWidth());
    EXPECT_EQ(-3.0F, read.GetEndWidth());
    EXPECT_EQ(0.125F, read.GetMinVertexDistance());
    EXPECT_TRUE(read.GetAutodestruct());
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(stops[s], read.GetColors().m_Color[s]);

    TypeTree tree;
    GenerateTypeTree(trail, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(std::string("TrailRenderer"), tree.m_Type.c_str());
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_MetaFlag & 0x7FFF));
    ASSERT_GE(fields.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"m_Time:float:2048", "m_StartWidth:float:2048", "m_EndWidth:float:2048", "m_Colors:Gradient:2048",
                                        "m_MinVertexDistance:float:0", "m_Autodestruct:bool:0"}),
              std::vector<std::string>(fields.end() - 6, fields.end()));
    std::vector<std::string> stopNames;
    for (const TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_Colors")
            for (const TypeTree& stop : child.m_Children)
                stopNames.push_back(std::string(stop.m_Name.c_str()) + ":" + stop.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{"m_Color[0]:ColorRGBA", "m_Color[1]:ColorRGBA", "m_Color[2]:ColorRGBA", "m_Color[3]:ColorRGBA",
                                        "m_Color[4]:ColorRGBA"}),
              stopNames);
}

TEST_F(TrailRendererTest, ReadingClearsTheTrailSeenUnlessAutodestructIsOn)
{
    for (bool autodestruct : {false, true})
    {
        SCOPED_TRACE(autodestruct ? "autodestruct" : "no autodestruct");
        TrailRenderer& trail = MakeTrail("Trail");
        trail.SetTime(100.0F);
        trail.SetAutodestruct(autodestruct);
        Frame(1.0);
        MoveAndFrame(trail, Vector3f(3, 0, 0), 1.5);
        ASSERT_TRUE(trail.HasTrail());
        ASSERT_TRUE(ReadObjectBytes(trail, WriteObjectBytes(trail), false));
        EXPECT_EQ(autodestruct, trail.HasTrail());
    }
}
