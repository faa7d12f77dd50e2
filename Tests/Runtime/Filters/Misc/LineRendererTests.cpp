// LineRenderer on the recording device: defaults, visibility from the point count, the editing calls and
// their errors, bounds in world and local space, drawing through the dynamic buffer with the rendering
// camera, and the stored layout against a python script.

#include <algorithm>
#include <cstring>
#include <functional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/Misc/LineTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class LineRendererTest : public LineTest
{
protected:
    LineRenderer& MakeLine(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        return Add<LineRenderer>(MakeGameObject(name, position));
    }
};


} // namespace

TEST_F(LineRendererTest, ConstructedAndResetDefaults)
{
    LineRenderer* raw = static_cast<LineRenderer*>(Object::Produce(ClassID(LineRenderer), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, raw);
    EXPECT_FALSE(raw->GetVisible());
    EXPECT_EQ(0, raw->GetVertexCount());
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), raw->GetParameters().m_StartColor);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), raw->GetParameters().m_EndColor);
    EXPECT_EQ(1.0F, raw->GetParameters().startWidth);
    EXPECT_EQ(1.0F, raw->GetParameters().endWidth);
    EXPECT_EQ(RendererType::Line, raw->GetRendererType());
    raw->SetWidth(3.0F, 4.0F);
    raw->Reset();
    EXPECT_TRUE(raw->GetVisible());
    EXPECT_TRUE(raw->GetUseWorldSpace());
    ASSERT_EQ(2, raw->GetVertexCount());
    EXPECT_EQ(Vector3f(0, 0, 0), raw->GetPositions()[0]);
    EXPECT_EQ(Vector3f(0, 0, 1), raw->GetPositions()[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), raw->GetParameters().m_StartColor);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), raw->GetParameters().m_EndColor);
    EXPECT_EQ(3.0F, raw->GetParameters().startWidth) << "the widths keep their values";
    DestroySingleObject(raw);
}

TEST_F(LineRendererTest, VisibleExactlyWithMoreThanOnePoint)
{
    LineRenderer& line = MakeLine("Line");
    const struct
    {
        int count;
        bool visible;
    } cases[] = {{0, false}, {2, true}, {1, false}, {3, true}, {0, false}, {5, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count));
        line.SetVertexCount(c.count);
        RenderManager::UpdateAllRenderers();
        EXPECT_EQ(c.visible, line.GetVisible());
        EXPECT_EQ(c.visible, line.IsInScene());
    }
}

TEST_F(LineRendererTest, CountChangesKeepLeadingPointsAndAddOrigins)
{
    LineRenderer& line = MakeLine("Line");
    line.SetVertexCount(0);
    line.SetVertexCount(2);
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPositions()[0]);
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPositions()[1]);
    line.SetPosition(0, Vector3f(1, 2, 3));
    line.SetPosition(1, Vector3f(4, 5, 6));
    line.SetVertexCount(4);
    ASSERT_EQ(4, line.GetVertexCount());
    EXPECT_EQ(Vector3f(4, 5, 6), line.GetPositions()[1]);
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPositions()[3]);
    line.SetVertexCount(1);
    ASSERT_EQ(1, line.GetVertexCount());
    EXPECT_EQ(Vector3f(1, 2, 3), line.GetPositions()[0]);
}

TEST_F(LineRendererTest, BadIndicesAndCountsAreReported)
{
    LineRenderer& line = MakeLine("Line");
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* message;
        int countAfter;
    } cases[] = {
        {"index -1", [&] { line.SetPosition(-1, Vector3f(9, 9, 9)); }, "LineRenderer.SetPosition index out of bounds!", 2},
        {"index = count", [&] { line.SetPosition(2, Vector3f(9, 9, 9)); }, "LineRenderer.SetPosition index out of bounds!", 2},
        {"negative count", [&] { line.SetVertexCount(-3); }, "LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        line.SetVertexCount(2);
        RenderManager::UpdateAllRenderers();
        ASSERT_FALSE(line.IsInUpdateList());
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(c.countAfter, line.GetVertexCount());
        for (const Vector3f& p : line.GetPositions())
            EXPECT_NE(Vector3f(9, 9, 9), p);
        if (c.countAfter > 1)
        {
            EXPECT_TRUE(line.IsInUpdateList()) << "a refused position still queues the renderer";
        }
    }
}

TEST_F(LineRendererTest, SetColorsClampsAndRoundsEachChannel)
{
    LineRenderer& line = MakeLine("Line");
    line.SetColors(ColorRGBAf(0.5F, 1.5F, -1.0F, 0.2F), ColorRGBAf(1.0F, 0.0F, 0.999F, 0.0039F));
    EXPECT_EQ(ColorRGBA32(128, 255, 0, 51), line.GetParameters().m_StartColor);
    EXPECT_EQ(ColorRGBA32(255, 0, 255, 1), line.GetParameters().m_EndColor);
}

TEST_F(LineRendererTest, BoundsHoldThePointsInWorldOrLocalSpace)
{
    LineRenderer& line = MakeLine("Line", Vector3f(10, 0, 0));
    line.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(-1, 0, 0));
    line.SetPosition(1, Vector3f(1, 4, 0));
    line.SetPosition(2, Vector3f(0, 2, -2));
    line.SetWidth(50.0F, 50.0F);
    RenderManager::UpdateAllRenderers();

    AABB world, local;
    line.GetWorldAABB(world);
    line.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 2, -1), world.GetCenter()) << "the widths play no part";
    EXPECT_EQ(Vector3f(1, 2, 1), world.GetExtent());
    EXPECT_EQ(Vector3f(-5, 1, -0.5F), local.GetCenter());
    EXPECT_EQ(Vector3f(0.5F, 1, 0.5F), local.GetExtent());

    line.SetUseWorldSpace(false);
    line.GetWorldAABB(world);
    line.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 2, -1), local.GetCenter());
    EXPECT_EQ(Vector3f(10, 4, -2), world.GetCenter());
    EXPECT_EQ(Vector3f(2, 4, 2), world.GetExtent());

    // Moving the object moves a local line's world bounds.
    line.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 10, 0));
    line.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(0, 14, -2), world.GetCenter());
}

TEST_F(LineRendererTest, DrawsOneStripInCameraSpaceThroughTheDynamicBuffer)
{
    Camera& camera = MakeRenderingCamera(Vector3f(1, 2, -8), Vector3f(0.1F, 0.2F, 0.0F));
    LineRenderer& line = MakeLine("Line", Vector3f(3, 0, 0));
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(0, 0, 0));
    line.SetPosition(1, Vector3f(1, 1, 0));
    line.SetPosition(2, Vector3f(2, 0, 1));
    line.SetWidth(0.5F, 1.5F);
    line.SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 0.5F));

    for (bool worldSpace : {true, false})
    {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        line.SetUseWorldSpace(worldSpace);
        device.ClearCalls();
        line.Render(0, Channels());
        EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 13 6 0 1", "DynamicVBO::ReleaseChunk 6 0", "DynamicVBO::DrawChunk"}),
                  device.CallsStartingWith("DynamicVBO::"));
        std::vector<Vector3f> world(line.GetPositions().begin(), line.GetPositions().end());
        if (!worldSpace)
            for (Vector3f& p : world)
                p += Vector3f(3, 0, 0);
        EXPECT_EQ(ExpectedStrip(line.GetParameters(), camera, world), device.GetRecordingDynamicVBO().vertexArena);
        EXPECT_TRUE(CompareApproximately(camera.GetCameraToWorldMatrix(), DeviceWorldMatrix(), 1e-6F));
    }

    // A property block goes to the device before the draw.
    line.GetPropertyBlock();
    device.ClearCalls();
    line.Render(0, Channels());
    const std::vector<std::string>& calls = device.Calls();
    const auto properties = std::find(calls.begin(), calls.end(), "SetMaterialProperties");
    const auto draw = std::find(calls.begin(), calls.end(), "DynamicVBO::DrawChunk");
    ASSERT_NE(calls.end(), properties);
    EXPECT_LT(properties, draw);
}

TEST_F(LineRendererTest, NothingIsDrawnWithoutTwoPointsACameraOrAChunk)
{
    LineRenderer& line = MakeLine("Line");
    line.SetVertexCount(1);
    MakeRenderingCamera(Vector3f(0, 0, -5), Vector3f(0, 0, 0));
    device.ClearCalls();
    line.Render(0, Channels());
    EXPECT_TRUE(device.Calls().empty());

    line.SetVertexCount(2);
    device.GetRecordingDynamicVBO().refuseChunks = true;
    device.ClearCalls();
    line.Render(0, Channels());
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 13 4 0 1"}), device.Calls());
    device.GetRecordingDynamicVBO().refuseChunks = false;

    GetRenderManager().SetCurrentCamera(nullptr);
    device.ClearCalls();
    line.Render(0, Channels());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(LineRendererTest, LongLinesDrawFromTheHeapScratch)
{
    MakeRenderingCamera(Vector3f(0, 0, -5), Vector3f(0, 0, 0));
    LineRenderer& line = MakeLine("Long");
    for (int count : {165, 166, 400})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(count > 165, LineScratchPoints(count).IsOnHeap());
        line.SetVertexCount(count);
        for (int i = 0; i < count; ++i)
            line.SetPosition(i, Vector3f(float(i), float(i % 2), 0));
        device.ClearCalls();
        line.Render(0, Channels());
        EXPECT_EQ(size_t(count) * 2 * kLineVertexSize, device.GetRecordingDynamicVBO().vertexArena.size());
        EXPECT_EQ(uint32_t(count * 2), device.GetRecordingDynamicVBO().releasedVertices);
    }
}

TEST_F(LineRendererTest, StoredLayoutMatchesTheScriptInBothByteOrders)
{
    LineRenderer& line = MakeLine("Stored");
    line.SetMaterialCount(0);
    line.SetVertexCount(3);
    line.SetPosition(0, Vector3f(1.5F, -2.0F, 0.25F));
    line.SetPosition(1, Vector3f(3, 4, 5));
    line.SetPosition(2, Vector3f(-7, 0, 1e6F));
    line.SetWidth(0.125F, 3.5F);
    line.SetColors(ColorRGBAf(1, 0.5F, 0, 1), ColorRGBAf(0.2F, 0.4F, 0.6F, 0.8F));
    line.SetUseWorldSpace(false);

    const LineParameters& p = line.GetParameters();
    std::string tail = "line 0 0.125 3.5 " + LineColorArgument(p.m_StartColor) + " " + LineColorArgument(p.m_EndColor);
    for (const Vector3f& v : line.GetPositions())
        tail += " " + LinePointArgument(v);
    auto expected = [&](const char* order) {
        std::vector<uint8_t> bytes = RunRendererScript("renderer_layout.py", std::string(order) + " " + RendererBaseArguments(line));
        const std::vector<uint8_t> own = RunRendererScript("Misc/line_trail_layout.py", std::string(order) + " " + tail);
        bytes.insert(bytes.end(), own.begin(), own.end());
        return bytes;
    };
    EXPECT_EQ(expected("le"), WriteObjectBytes(line));

    LineRenderer& read = MakeLine("Read");
    ASSERT_TRUE(ReadObjectBytes(read, expected("be"), true));
    EXPECT_FALSE(read.GetUseWorldSpace());
    EXPECT_EQ(line.GetPositions().size(), read.GetPositions().size());
    EXPECT_EQ(Vector3f(-7, 0, 1e6F), read.GetPositions()[2]);
    EXPECT_EQ(0.125F, read.GetParameters().startWidth);
    EXPECT_EQ(3.5F, read.GetParameters().endWidth);
    EXPECT_EQ(p.m_StartColor, read.GetParameters().m_StartColor);
    EXPECT_EQ(p.m_EndColor, read.GetParameters().m_EndColor);
}

TEST_F(LineRendererTest, TypeTreeNamesItsFieldsAndTheOldNameOfTheSpaceFlagStillReads)
{
    LineRenderer& line = MakeLine("Typed");
    line.SetUseWorldSpace(false);
    TypeTree tree;
    GenerateTypeTree(line, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(std::string("LineRenderer"), tree.m_Type.c_str());
    std::vector<std::string> fields;
    const TypeTree* parameters = nullptr;
    for (const TypeTree& child : tree.m_Children)
    {
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_MetaFlag & 0x7FFF));
        if (std::string(child.m_Name.c_str()) == "m_Parameters")
            parameters = &child;
    }
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"m_Positions:vector:2048", "m_Parameters:LineParameters:2048", "m_UseWorldSpace:bool:0"}),
              std::vector<std::string>(fields.end() - 3, fields.end()));
    ASSERT_NE(nullptr, parameters);
    std::vector<std::string> inner;
    for (const TypeTree& child : parameters->m_Children)
        inner.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_MetaFlag & 0x7FFF) + ":v" +
                        std::to_string(child.m_Version));
    EXPECT_EQ((std::vector<std::string>{"startWidth:float:2048:v1", "endWidth:float:2048:v1", "m_StartColor:ColorRGBA:2048:v2",
                                        "m_EndColor:ColorRGBA:2048:v2"}),
              inner);

    // A file that names the flag "m_WorldSpace" sets it through the type-tree reader.
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_UseWorldSpace")
            child.m_Name = "m_WorldSpace";
    LineRenderer& read = MakeLine("Read");
    ASSERT_TRUE(read.GetUseWorldSpace());
    ASSERT_TRUE(SafeReadObjectBytes(read, tree, WriteObjectBytes(line)));
    EXPECT_FALSE(read.GetUseWorldSpace());
}
