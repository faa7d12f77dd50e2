#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The first texture and compute-buffer IDs of the process, taken before any test runs (the counters are
// process-wide, so a test that ran earlier would have moved them).
struct FirstIDs : ::testing::Environment
{
    void SetUp() override
    {
        RecordingGfxDevice device;
        texture = device.CreateTextureID();
        device.FreeTextureID(texture);
        nextTexture = device.CreateTextureID();
        computeBuffer = CreateComputeBufferID();
        nextComputeBuffer = CreateComputeBufferID();
    }
    TextureID texture = 0, nextTexture = 0;
    ComputeBufferID computeBuffer = 0, nextComputeBuffer = 0;
};
FirstIDs* const s_FirstIDs = static_cast<FirstIDs*>(::testing::AddGlobalTestEnvironment(new FirstIDs));

// A recording device installed as the global device for the test.
class GfxDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetIScreenClearShader(nullptr);
        SetEngineModules({});
    }
    RecordingGfxDevice device;
};

TEST_F(GfxDeviceTest, TextureIDsStartAtElevenAndAreNeverReused)
{
    EXPECT_EQ(11u, s_FirstIDs->texture);
    EXPECT_EQ(12u, s_FirstIDs->nextTexture) << "a freed ID is not handed out again";
    EXPECT_EQ(1u, s_FirstIDs->computeBuffer);
    EXPECT_EQ(2u, s_FirstIDs->nextComputeBuffer);
}

TEST_F(GfxDeviceTest, TextureIDsAreUniqueAcrossThreads)
{
    const int kThreads = 4, kPerThread = 2000;
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(device.CreateTextureID());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<TextureID> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(size_t(kThreads * kPerThread), all.size());
    EXPECT_EQ(0u, all.count(0));
}

TEST_F(GfxDeviceTest, ExternalTexturesUseTheNativeHandleAndTheIdMap)
{
    EXPECT_EQ(0x1234u, device.CreateExternalTextureFromNative(0x1234));
    device.UpdateExternalTextureFromNative(500, 0xBEEF);
    EXPECT_EQ(0xBEEF, TextureIdMap::QueryNativeTexture(500));
    device.UpdateExternalTextureFromNative(500, 0xCAFE);
    EXPECT_EQ(0xCAFE, TextureIdMap::QueryNativeTexture(500));
}

TEST_F(GfxDeviceTest, WorldMatrixAndTypeSetNormalizationAndBackface)
{
    const struct { int type; const char* expected; } cases[] = {
        {0, "SetNormalizationBackface 0 0"}, {1, "SetNormalizationBackface 1 0"}, {2, "SetNormalizationBackface 2 0"},
        {4, "SetNormalizationBackface 0 1"}, {6, "SetNormalizationBackface 2 1"}, {5, "SetNormalizationBackface 1 1"}};
    for (const auto& c : cases)
    {
        device.ClearCalls();
        device.SetWorldMatrixAndType(Matrix4x4f::identity.GetPtr(), TransformType(c.type));
        ASSERT_EQ(2u, device.Calls().size());
        EXPECT_EQ("SetWorldMatrix", device.Calls()[0]);
        EXPECT_EQ(c.expected, device.Calls()[1]) << c.type;
    }
}

TEST(GfxDeviceProjection, OpenGLConventionLeavesTheMatrixBitForBitUnchanged)
{
    Matrix4x4f m;
    m.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    Matrix4x4f copy = m;
    CalculateDeviceProjectionMatrix(m, true, true);
    EXPECT_EQ(0, std::memcmp(m.GetPtr(), copy.GetPtr(), sizeof(float) * 16));
}

TEST(GfxDeviceProjection, OtherConventionsMapDepthToZeroOneAndMayFlipY)
{
    Matrix4x4f m;
    CalculateDeviceProjectionMatrix(m, false, false);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5F, 0, 0, 0, 0.5F, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], m[i]) << i;

    Matrix4x4f p;
    for (int i = 0; i < 16; ++i)
        p[i] = float(i + 1);
    CalculateDeviceProjectionMatrix(p, false, true);
    // Row 1 negated; row 2 becomes half of itself plus half of row 3, per column.
    const float flipped[16] = {1, -2, 3.5F, 4, 5, -6, 7.5F, 8, 9, -10, 11.5F, 12, 13, -14, 15.5F, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(flipped[i], p[i]) << i;
}

TEST_F(GfxDeviceTest, BeginEndFrameGuardNestedInAFrameDoesNothingAndSucceeds)
{
    device.BeginFrame();
    device.ClearCalls();
    device.SetValidState(false);
    {
        AutoGfxDeviceBeginEndFrame frame;
        EXPECT_TRUE(frame.GetSuccess());
    }
    EXPECT_TRUE(device.Calls().empty());
    device.EndFrame();
}

TEST_F(GfxDeviceTest, BeginEndFrameGuardOutsideAFrameEndsItOnceAndReportsValidity)
{
    device.SetValidState(false);
    {
        AutoGfxDeviceBeginEndFrame frame;
        EXPECT_FALSE(frame.GetSuccess());
        frame.End();
    }
    EXPECT_EQ((std::vector<std::string>{"BeginFrame", "EndFrame"}), device.Calls());
}

TEST_F(GfxDeviceTest, ThreadOwnershipGuard)
{
    // No real device: nothing to acquire.
    {
        AutoGfxDeviceAcquireThreadOwnership guard;
    }
    EXPECT_TRUE(device.Calls().empty());

    // A real device owned by another thread is acquired and released around the scope.
    RecordingGfxDevice real;
    std::thread([&] { SetRealGfxDevice(&real); }).join();
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    EXPECT_EQ(&real, &GetRealGfxDevice());
    {
        AutoGfxDeviceAcquireThreadOwnership guard;
    }
    EXPECT_EQ((std::vector<std::string>{"AcquireThreadOwnership", "ReleaseThreadOwnership"}), device.Calls());
    device.ClearCalls();
    SetRealGfxDeviceThreadOwnership();
    {
        AutoGfxDeviceAcquireThreadOwnership guard;
    }
    EXPECT_TRUE(device.Calls().empty());
    SetRealGfxDevice(nullptr);
    EXPECT_EQ(&device, &GetRealGfxDevice());
}

TEST_F(GfxDeviceTest, RenderTargetLimitIsInclusive)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxRenderTextureSize = 2048;
    EXPECT_TRUE(device.IsRenderTargetConfigValid(2048, 2048, kRTFormatARGB32, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(2049, 16, kRTFormatARGB32, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(16, 2049, kRTFormatARGB32, kDepthFormat24));
    gGraphicsCaps = saved;
}

TEST_F(GfxDeviceTest, SetRenderTargetsWithFlagsForwardsToTheFourArgumentForm)
{
    RenderSurfaceHandle colors[1];
    device.SetRenderTargets(1, colors, RenderSurfaceHandle(), kCubeFacePY, 0xFF);
    device.SetRenderTargets(1, colors, RenderSurfaceHandle(), kCubeFacePY);
    ASSERT_EQ(2u, device.Calls().size());
    EXPECT_EQ(device.Calls()[0], device.Calls()[1]);
}

TEST_F(GfxDeviceTest, EqualStateDescriptionsShareOneObjectAndAreNotReapplied)
{
    GfxBlendState a;
    a.srcBlend = kBlendSrcAlpha;
    a.dstBlend = kBlendOneMinusSrcAlpha;
    GfxBlendState b = a;
    const DeviceBlendState* sa = device.CreateBlendState(a);
    EXPECT_EQ(sa, device.CreateBlendState(b));
    b.alphaTest = kFuncGreater;
    const DeviceBlendState* sb = device.CreateBlendState(b);
    EXPECT_NE(sa, sb);
    EXPECT_EQ(2u, device.GetBlendStateCount());
    EXPECT_EQ(kBlendSrcAlpha, sa->sourceState.srcBlend);

    GfxDepthState depth;
    const DeviceDepthState* ds = device.CreateDepthState(depth);
    device.SetBlendState(sa, 0.5F);
    device.SetBlendState(sa, 0.5F);  // same: skipped
    device.SetBlendState(sa, 0.25F); // new reference: applied
    device.SetBlendState(nullptr, 0.0F);
    device.SetDepthState(ds);
    device.SetDepthState(ds);
    device.InvalidateState();
    device.SetDepthState(ds); // forgotten: applied again
    EXPECT_EQ((std::vector<std::string>{"SetBlendState 0.5", "SetBlendState 0.25", "SetDepthState", "InvalidateState", "SetDepthState"}),
              device.Calls());
}

TEST_F(GfxDeviceTest, VBOListKeepsCreationOrderAndForgetsDeletedBuffers)
{
    VBO* a = device.CreateVBO();
    VBO* b = device.CreateVBO();
    VBO* c = device.CreateVBO();
    EXPECT_EQ(3, device.GetTotalVBOCount());
    device.DeleteVBO(b);
    EXPECT_EQ(a, device.GetFirstVBO());
    EXPECT_EQ(c, GfxDevice::GetNextVBO(a));
    EXPECT_EQ(nullptr, GfxDevice::GetNextVBO(c));

    // Re-announcing a listed buffer moves it to the end.
    device.OnCreateVBO(a);
    EXPECT_EQ(c, device.GetFirstVBO());
    EXPECT_EQ(a, GfxDevice::GetNextVBO(c));

    device.ClearCalls();
    device.RecreateAllVBOs();
    EXPECT_EQ((std::vector<std::string>{"VBO::Recreate", "VBO::Recreate", "DynamicVBO::Recreate"}), device.Calls());
    device.DeleteVBO(a);
    device.DeleteVBO(c);
    EXPECT_EQ(0, device.GetTotalVBOCount());
    EXPECT_EQ(nullptr, device.GetFirstVBO());
}

TEST_F(GfxDeviceTest, TotalVBOBytesSumsTheBuffersCPUCopies)
{
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    std::vector<uint8_t> memory(12 * 10);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = kShaderChannelMaskVertex;
    data.streams[0].stride = 12;
    data.buffer = memory.data();
    data.bufferSize = uint32_t(memory.size());
    data.vertexCount = 10;
    vbo->UpdateVertexData(data);
    EXPECT_EQ(128 + 16, device.GetTotalVBOBytes());
    device.DeleteVBO(vbo);
}

TEST_F(GfxDeviceTest, DeviceDestructionOnlyUnlinksItsBuffers)
{
    RecordingGfxDevice* other = new RecordingGfxDevice();
    VBO* vbo = other->CreateVBO();
    EXPECT_TRUE(vbo->IsInDeviceList());
    delete other;
    EXPECT_FALSE(vbo->IsInDeviceList());
    RecordingVBO* orphan = static_cast<RecordingVBO*>(vbo);
    NERIN_DELETE(orphan, kMemGfxDevice); // its own destructor must not touch the dead device
}

bool s_ClearPassResult = true;
int s_ClearPass = -1;
struct TestClearShader : IScreenClearShader
{
    bool ApplyPass(int pass) override
    {
        s_ClearPass = pass;
        return s_ClearPassResult;
    }
} s_ClearShader;

TEST_F(GfxDeviceTest, ClearWithQuadDoesNothingWithoutAUsableClearShader)
{
    const float color[4] = {1, 0, 0, 1};
    device.ClearWithQuad(kGfxClearAll, color, 1.0F);
    SetIScreenClearShader(&s_ClearShader);
    s_ClearPassResult = false;
    device.ClearWithQuad(kGfxClearAll, color, 1.0F);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(GfxDeviceTest, ClearWithQuadDrawsAFarPlaneQuadAndRestoresState)
{
    SetIScreenClearShader(&s_ClearShader);
    s_ClearPassResult = true;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world.GetPtr());
    device.SetWireframe(true);
    device.ClearCalls();

    const float color[4] = {0.25F, 0.5F, 0.75F, 1.0F};
    device.ClearWithQuad(kGfxClearAll, color, 0.3F);
    EXPECT_EQ(3, s_ClearPass); // stencil bit masked off
    const std::vector<std::string> draw = {"ImmediateBegin 2", "ImmediateColor 0.25 0.5 0.75 1", "ImmediateVertex 0 0 -100",
                                           "ImmediateVertex 0 1 -100", "ImmediateVertex 1 1 -100", "ImmediateVertex 1 0 -100", "ImmediateEnd"};
    const std::vector<std::string>& calls = device.Calls();
    auto begin = std::find(calls.begin(), calls.end(), "ImmediateBegin 2");
    ASSERT_NE(calls.end(), begin);
    EXPECT_EQ(draw, std::vector<std::string>(begin, begin + long(draw.size())));
    EXPECT_EQ("SetWireframe 0", calls.front());
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(0, std::memcmp(world.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16));

    device.ClearWithQuad(kGfxClearColor | kGfxClearStencil, color, 0.3F);
    EXPECT_EQ(1, s_ClearPass);
}

std::vector<std::string> s_ReloadOrder;
TEST_F(GfxDeviceTest, CommonReloadResourcesRunsTheChosenStepsInOrder)
{
    device.CommonReloadResources(7); // no module answers: nothing happens
    // Answered in table order: the release module comes first in the table, yet runs last.
    static const EngineEventBinding kReleaseEvents[] = {
        {EngineEvent::ReleaseAllRenderTextures, [](const EngineEventArgs&) { s_ReloadOrder.push_back("rendertextures"); }},
    };
    static const EngineEventBinding kReloadEvents[] = {
        {EngineEvent::ReloadAllTextures, [](const EngineEventArgs&) { s_ReloadOrder.push_back("textures"); }},
        {EngineEvent::ReloadAllShaders, [](const EngineEventArgs&) { s_ReloadOrder.push_back("shaders"); }},
    };
    static const EngineModule kReleaseModule = {.name = "Release", .events = kReleaseEvents};
    static const EngineModule kReloadModule = {.name = "Reload", .events = kReloadEvents};
    const EngineModule* const table[] = {&kReleaseModule, &kReloadModule};
    SetEngineModules(table);
    device.CommonReloadResources(7);
    EXPECT_EQ((std::vector<std::string>{"textures", "shaders", "rendertextures"}), s_ReloadOrder);
    s_ReloadOrder.clear();
    device.CommonReloadResources(1 | 4);
    EXPECT_EQ((std::vector<std::string>{"textures", "rendertextures"}), s_ReloadOrder);
}

TEST_F(GfxDeviceTest, BaseOperationsReportNoSupport)
{
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(device.BeginRecording(false));
    EXPECT_FALSE(device.EndRecording(&list));
    EXPECT_FALSE(device.CreateComputeProgram(nullptr, 0).IsValid());
    EXPECT_EQ(nullptr, device.GetNativeGfxDevice());
    EXPECT_EQ(0u, device.InsertCPUFence());
    EXPECT_EQ(kRTFormatARGB32, device.GetDefaultRTFormat());
    EXPECT_EQ(kRTFormatARGBHalf, device.GetDefaultHDRRTFormat());
    EXPECT_TRUE(device.HandleInvalidState());
    device.InsertCustomMarker(3); // no plug-ins: nothing happens
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(GfxDeviceTest, FreshDeviceState)
{
    EXPECT_EQ(kFogDisabled, device.GetFogParams().mode);
    EXPECT_FALSE(device.IsInsideFrame());
    for (int i = 0; i < kShaderTypeCount; ++i)
        EXPECT_TRUE(device.GetBuiltinParamIndices(ShaderType(i)).IsEmpty());
    device.SetInverseScale(0.5F);
    const Vector4f& scale = device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
    EXPECT_EQ(0.0F, scale.x);
    EXPECT_EQ(0.5F, scale.w);
    device.SetMaxBufferedFrames(2);
    EXPECT_EQ(2, device.GetMaxBufferedFrames());
}

TEST(GfxDeviceGlobal, DestroyGfxDeviceFreesAndClearsTheDevice)
{
    SetGfxDevice(NERIN_NEW(RecordingGfxDevice, kMemGfxDevice)());
    EXPECT_TRUE(IsGfxDevice());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    DestroyGfxDevice(); // nothing installed: nothing happens
}
} // namespace
