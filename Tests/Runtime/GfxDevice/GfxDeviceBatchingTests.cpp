#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Support/Engine/LogCapture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
IndexBufferData Indices(const std::vector<uint16_t>& indices)
{
    IndexBufferData data;
    data.indices = indices.data();
    data.count = uint32_t(indices.size());
    return data;
}

class BatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        vbo = device.CreateVBO();
    }
    void TearDown() override { device.DeleteVBO(vbo); }
    RecordingGfxDevice device;
    ChannelAssigns channels;
    VBO* vbo = nullptr;
};

TEST_F(BatchingTest, StaticStripBatchJoinsMeshesWithDegenerateIndices)
{
    const std::vector<uint16_t> first = {0, 1, 2};
    const std::vector<uint16_t> second = {9, 9, 5, 6, 7, 8}; // the mesh starts 4 bytes in
    device.BeginStaticBatching(channels, kPrimitiveTriangleStripDeprecated);
    device.StaticBatchMesh(0, 3, Indices(first), 0, 3);
    device.StaticBatchMesh(5, 4, Indices(second), 4, 4);
    device.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
    const RecordingVBO& recording = *static_cast<RecordingVBO*>(vbo);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 2, 5, 5, 6, 7, 8}), recording.lastCustomIndices);
    // Range from the smallest first vertex to the largest end vertex, and the summed vertex count.
    EXPECT_EQ("VBO::DrawCustomIndexed 10 1 0 9 7", device.Calls().back());
}

TEST_F(BatchingTest, StaticBatchLoadsTheMatrixBeforeDrawing)
{
    const std::vector<uint16_t> tri = {0, 1, 2};
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 3, Indices(tri), 0, 3);
    device.ClearCalls();
    device.EndStaticBatching(*vbo, Matrix4x4f::identity, kOddNegativeScaleTransform, 0);
    EXPECT_EQ((std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface 0 1", "VBO::DrawCustomIndexed 3 0 0 3 3"}), device.Calls());
}

TEST_F(BatchingTest, StaticBatchRefusesMeshesThatWouldOverrunItsIndexBuffer)
{
    LogCapture log(LogCapture::kConsoleLines);
    std::vector<uint16_t> many(GfxDevice::GetMaxStaticBatchIndices() + 1, 1);
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 3, Indices(many), 0, uint32_t(many.size()));
    device.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
    EXPECT_TRUE(log.Contains("Static batch index buffer overflow"));
    EXPECT_EQ("VBO::DrawCustomIndexed 0 0 4294967295 0 0", device.Calls().back());
}

// The renderers fill a static batch up to exactly its index limit: triangle lists to the last index,
// strips counting their joins (2) and odd-count padding (1).
TEST_F(BatchingTest, StaticBatchAcceptsExactlyItsIndexLimit)
{
    const struct
    {
        GfxPrimitiveType topology;
        uint32_t first, second;
        bool accepted;
    } kCases[] = {
        {kPrimitiveTriangles, 16000, 16000, true},
        {kPrimitiveTriangles, 16000, 16001, false},
        // 15999 + 1 padding, then 2 joins + 15997 + 1 padding: 32000.
        {kPrimitiveTriangleStripDeprecated, 15999, 15997, true},
        {kPrimitiveTriangleStripDeprecated, 15999, 15999, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
        LogCapture log(LogCapture::kConsoleLines);
        const std::vector<uint16_t> indices(16001, 1);
        device.BeginStaticBatching(channels, c.topology);
        device.StaticBatchMesh(0, 3, Indices(indices), 0, c.first);
        device.StaticBatchMesh(0, 3, Indices(indices), 0, c.second);
        device.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
        EXPECT_EQ(!c.accepted, log.Contains("Static batch index buffer overflow"));
    }
}

TEST_F(BatchingTest, PrimitiveCountsPerTopologyWhileStatsAreOn)
{
    const struct { GfxPrimitiveType topology; int indices; int primitives; } cases[] = {
        {kPrimitiveTriangles, 30, 10}, {kPrimitiveQuads, 8, 4}, {kPrimitiveLineStrip, 5, 4},
        {kPrimitiveLines, 6, 3}, {kPrimitivePoints, 7, 7}, {kPrimitiveTriangleStripDeprecated, 6, 4}};
    for (const auto& c : cases)
    {
        std::vector<uint16_t> indices(size_t(c.indices), 0);
        device.GetFrameStats().ResetFrame();
        device.BeginFrameStats();
        device.BeginStaticBatching(channels, c.topology);
        device.StaticBatchMesh(0, 4, Indices(indices), 0, uint32_t(indices.size()));
        device.StaticBatchMesh(4, 4, Indices(indices), 0, 0);
        device.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
        device.EndFrameStats();
        const GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
        EXPECT_EQ(c.primitives, stats.batchedTris) << c.topology;
        EXPECT_EQ(1, stats.batches);
        EXPECT_EQ(2, stats.batchedCalls);
        EXPECT_EQ(8, stats.batchedVerts);
    }
}

TEST_F(BatchingTest, NothingIsCountedWithStatsOff)
{
    const std::vector<uint16_t> tri = {0, 1, 2};
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 3, Indices(tri), 0, 3);
    device.EndStaticBatching(*vbo, Matrix4x4f::identity, kNoScaleTransform, 0);
    device.AddBatchingStats(5, 6, 7);
    EXPECT_EQ("VBO::DrawCustomIndexed 3 0 0 3 3", device.Calls().back());
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().batches);
    device.BeginFrameStats();
    device.AddBatchingStats(5, 6, 7);
    EXPECT_EQ(1, device.GetFrameStats().GetDrawStats().batches);
    EXPECT_EQ(7, device.GetFrameStats().GetDrawStats().batchedCalls);
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().batchTime);
}

TEST(BatchingIndices, TransformIndicesRebasesAndJoinsStrips)
{
    const uint16_t source[] = {7, 8, 9, 10, 11};
    uint16_t out[16] = {};
    out[0] = 42; // last index already in the batch
    // A later strip mesh of 3 indices, first vertex 7, placed at batch vertex 20.
    const size_t written = TransformIndices(out + 1, source, 0, 3, 7, 20, true);
    EXPECT_EQ(6u, written);
    EXPECT_EQ((std::vector<uint16_t>{42, 42, 20, 20, 21, 22, 22}), std::vector<uint16_t>(out, out + 7));
    // Triangles: no joining, rebased only; the start byte skips indices.
    uint16_t tris[4] = {};
    EXPECT_EQ(3u, TransformIndices(tris, source, 4, 3, 7, 1, false));
    EXPECT_EQ((std::vector<uint16_t>{3, 4, 5}), std::vector<uint16_t>(tris, tris + 3));
}

TEST(BatchingIndices, TransformVerticesAppliesTheMatrixToPositionsNormalsAndTangents)
{
    // Two vertices: position, normal, colour, tangent interleaved in one stream (stride 44).
    struct Vertex { float pos[3]; float normal[3]; uint8_t color[4]; float tangent[4]; };
    Vertex verts[2] = {{{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}, {1, 0, 0, -1}}, {{4, 5, 6}, {0, 1, 0}, {5, 6, 7, 8}, {0, 1, 0, 1}}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, 1};
    data.channels[kShaderChannelTangent] = {0, 28, kChannelFormatFloat, 4};
    data.streams[0].channelMask = 0x27;
    data.streams[0].stride = sizeof(Vertex);
    data.buffer = reinterpret_cast<uint8_t*>(verts);
    data.bufferSize = sizeof(verts);
    data.vertexCount = 2;

    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    m.Get(0, 0) = 0; m.Get(0, 1) = -1; m.Get(1, 0) = 1; m.Get(1, 1) = 0; // 90 degrees about z, then translate
    std::vector<float> out(11, 0.0F);
    EXPECT_EQ(1u, TransformVertices(reinterpret_cast<uint8_t*>(out.data()), m, data, 1, 1, 0x27));
    const float expectedPos[3] = {10 - 5, 4, 6};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(expectedPos[i], out[i]);
    EXPECT_FLOAT_EQ(-1, out[3]); // normal (0, 1, 0) rotated, not translated
    EXPECT_FLOAT_EQ(0, out[4]);
    uint8_t color[4];
    std::memcpy(color, &out[6], 4);
    EXPECT_EQ(5, color[0]);
    EXPECT_EQ(8, color[3]);
    EXPECT_FLOAT_EQ(-1, out[7]); // tangent direction rotated, w kept
    EXPECT_FLOAT_EQ(1, out[10]);
}

TEST_F(BatchingTest, DynamicBatchWritesRebasedIndicesIntoOneChunk)
{
    float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = kShaderChannelMaskVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 4;
    const std::vector<uint16_t> quad = {0, 1, 2, 2, 1, 3};

    ASSERT_TRUE(device.BeginDynamicBatching(channels, kShaderChannelMaskVertex, 8, 12, kPrimitiveTriangles));
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0, 0, 5));
    device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, Indices(quad), 0, 6);
    device.DynamicBatchMesh(shift, data, 0, 4, Indices(quad), 0, 6);
    device.EndDynamicBatching(kUniformScaleTransform);

    RecordingDynamicVBO& dynamic = device.GetRecordingDynamicVBO();
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}), dynamic.indexArena);
    float written[24];
    std::memcpy(written, dynamic.vertexArena.data(), sizeof(written));
    EXPECT_FLOAT_EQ(5.0F, written[14]); // z of the first vertex of the shifted mesh
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 1 8 12 0", "DynamicVBO::ReleaseChunk 8 12", "SetWorldMatrix",
                                        "SetNormalizationBackface 1 0", "DynamicVBO::DrawChunk"}),
              device.Calls());
}

TEST_F(BatchingTest, DynamicBatchUsesTheIndexedStripModeAndStaysClosedWhenRefused)
{
    device.GetRecordingDynamicVBO().refuseChunks = true;
    EXPECT_FALSE(device.BeginDynamicBatching(channels, kShaderChannelMaskVertex, 4, 6, kPrimitiveTriangleStripDeprecated));
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_EQ((std::vector<std::string>{"DynamicVBO::GetChunk 1 4 6 3"}), device.Calls());
}

TEST_F(BatchingTest, DynamicBatchSkipsMeshesBeyondTheAnnouncedSize)
{
    LogCapture log(LogCapture::kConsoleLines);
    float positions[4][3] = {};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = kShaderChannelMaskVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<uint8_t*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 4;
    const std::vector<uint16_t> quad = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(device.BeginDynamicBatching(channels, kShaderChannelMaskVertex, 4, 6, kPrimitiveTriangles));
    device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, Indices(quad), 0, 6);
    device.DynamicBatchMesh(Matrix4x4f::identity, data, 0, 4, Indices(quad), 0, 6);
    device.EndDynamicBatching(kNoScaleTransform);
    EXPECT_TRUE(log.Contains("Dynamic batch exceeds its announced size"));
    EXPECT_EQ(4u, device.GetRecordingDynamicVBO().releasedVertices);
    EXPECT_EQ(6u, device.GetRecordingDynamicVBO().releasedIndices);
}

TEST(ImmediateShape, BoxIsSixQuadsAroundTheCentre)
{
    RecordingGfxDevice device;
    device.ImmediateShape(1, 2, 3, 0.5F, GfxDevice::kShapeCube);
    const std::vector<std::string>& calls = device.Calls();
    ASSERT_EQ(27u, calls.size());
    EXPECT_EQ("ImmediateBegin 2", calls[0]);
    EXPECT_EQ("ImmediateNormal 0 0 0", calls[1]);
    EXPECT_EQ("ImmediateVertex 1.5 1.5 2.5", calls[2]);   // (+, -, -)
    EXPECT_EQ("ImmediateVertex 0.5 2.5 3.5", calls[2 + 7]); // last of the second face (-, +, +)
    EXPECT_EQ("ImmediateVertex 1.5 2.5 3.5", calls[25]);  // (+, +, +)
    EXPECT_EQ("ImmediateEnd", calls[26]);
}

TEST(ImmediateShape, SphereIsADodecahedronOf36TrianglesEnclosingTheSphere)
{
    RecordingGfxDevice device;
    device.ImmediateShape(0, 0, 0, 2.0F, GfxDevice::kShapeDodecahedron);
    const std::vector<std::string> vertices = device.CallsStartingWith("ImmediateVertex");
    ASSERT_EQ(108u, vertices.size());
    EXPECT_EQ("ImmediateBegin 0", device.Calls()[0]);
    // First fan triangle of the first pentagon: corners 0, 1, 2 scaled by 2 * 1.258408.
    float x, y, z;
    ASSERT_EQ(3, std::sscanf(vertices[0].c_str(), "ImmediateVertex %f %f %f", &x, &y, &z));
    EXPECT_NEAR(0.607F * 2.516816F, x, 1e-4);
    EXPECT_NEAR(0.795F * 2.516816F, z, 1e-4);
    ASSERT_EQ(3, std::sscanf(vertices[5].c_str(), "ImmediateVertex %f %f %f", &x, &y, &z)); // corner 3 of the second fan triangle
    EXPECT_NEAR(-0.491F * 2.516816F, x, 1e-4);
    EXPECT_NEAR(-0.357F * 2.516816F, y, 1e-4);
    // Every corner lies outside the sphere of radius 2.
    for (const std::string& v : vertices)
    {
        ASSERT_EQ(3, std::sscanf(v.c_str(), "ImmediateVertex %f %f %f", &x, &y, &z));
        EXPECT_GT(x * x + y * y + z * z, 4.0F);
    }
}

TEST(ImmediateShape, UnknownShapeLogsAndDrawsNothing)
{
    LogCapture log(LogCapture::kConsoleLines);
    RecordingGfxDevice device;
    device.ImmediateShape(0, 0, 0, 1, GfxDevice::ImmediateShapeType(2));
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
}
} // namespace
