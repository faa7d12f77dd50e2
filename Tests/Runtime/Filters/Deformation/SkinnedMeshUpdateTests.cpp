// The per-frame skinning of the active list through the player loop, skinning at draw time, the
// preparation's errors and refusals, meshes copied instead of skinned, the cloth batch, the device reset
// and baking.

#include <cstring>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Runtime/Filters/Deformation/SkinningTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// The skinning batch and fences of the device log, in order.
std::vector<std::string> SkinningCalls(const RecordingGfxDevice& device)
{
    std::vector<std::string> out;
    for (const std::string& line : device.Calls())
        if (line.rfind("BeginSkinning", 0) == 0 || line.rfind("SkinMesh", 0) == 0 || line.rfind("EndSkinning", 0) == 0 ||
            line.rfind("InsertCPUFence", 0) == 0)
            out.push_back(line);
    return out;
}

int CountCalls(const RecordingGfxDevice& device, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : device.Calls())
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

ChannelAssigns PassReading(uint32_t mask)
{
    ChannelAssigns pass;
    if (mask & kShaderChannelMaskVertex)
        pass.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (mask & kShaderChannelMaskNormal)
        pass.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (mask & kShaderChannelMaskColor)
        pass.Bind(kShaderChannelColor, kVertexCompColor);
    if (mask & kShaderChannelMaskTexCoord0)
        pass.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    return pass;
}

// The skinned stream 0 numpy expects for the renderer: poses composed here from the bones' and the
// root's placement (root frame without scale, times bone, times bind pose).
std::vector<float> ExpectedSkin(SkinnedMeshRenderer& renderer, const Matrix4x4f& base)
{
    Mesh& mesh = *renderer.GetCachedMesh();
    const VertexData& data = mesh.GetVertexData();
    const StreamInfo& hot = data.GetStream(0);
    std::vector<Matrix4x4f> poses;
    for (size_t b = 0; b < renderer.GetBones().size(); ++b)
    {
        Transform* bone = renderer.GetBones()[b];
        poses.push_back(base * bone->GetLocalToWorldMatrix() * mesh.GetBindposes()[b]);
    }
    std::vector<uint8_t> input;
    const int32_t header[8] = {4, 1, 1, mesh.GetVertexCount(), int32_t(hot.stride), data.GetChannel(kShaderChannelNormal).offset,
                               data.GetChannel(kShaderChannelTangent).offset, int32_t(poses.size())};
    AppendBytes(input, header, 8);
    AppendBytes(input, poses.data(), poses.size());
    AppendBytes(input, mesh.GetBoneWeights().data(), mesh.GetBoneWeights().size());
    AppendBytes(input, data.GetDataPtr() + hot.offset, size_t(hot.stride) * size_t(mesh.GetVertexCount()));
    const std::vector<uint8_t> out = RunSkinningScript("skinning_reference.py", "", input);
    std::vector<float> floats(out.size() / 4);
    std::memcpy(floats.data(), out.data(), out.size());
    return floats;
}

// Compares a hot stream (position, normal, tangent) with the reference.
void ExpectStreamMatches(const std::vector<uint8_t>& stream, const std::vector<float>& expected, int vertexCount)
{
    ASSERT_EQ(size_t(vertexCount) * 40, stream.size());
    ASSERT_EQ(size_t(vertexCount) * 10, expected.size());
    const float* positions = expected.data();
    const float* normals = positions + 3 * vertexCount;
    const float* tangents = normals + 3 * vertexCount;
    for (int v = 0; v < vertexCount; ++v)
    {
        float got[10];
        std::memcpy(got, stream.data() + 40 * size_t(v), 40);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(positions[3 * v + k], got[k], 1e-5F) << "vertex " << v << " position " << k;
            EXPECT_NEAR(normals[3 * v + k], got[3 + k], 0.0025F) << "vertex " << v << " normal " << k;
            EXPECT_NEAR(tangents[4 * v + k], got[6 + k], 0.0025F) << "vertex " << v << " tangent " << k;
        }
        EXPECT_EQ(tangents[4 * v + 3], got[9]) << "vertex " << v << " handedness";
    }
}

// Only the skinning step of the loop runs, in a playing world.
class SkinningLoopTest : public SkinningTest
{
protected:
    void SetUp() override
    {
        SkinningTest::SetUp();
        for (int i = 0; i < int(PlayerLoopAction::Count); ++i)
            if (PlayerLoopAction(i) != PlayerLoopAction::SkinnedMeshesUpdate)
                SetPlayerLoopAction(PlayerLoopAction(i), nullptr);
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        device.SetValidState(true);
        ResetPlayerLoopActions();
        SkinningTest::TearDown();
    }

    bool m_WasPlaying = false;
};

// A cloth that records what its renderer hands it.
class RecordingCloth : public ISkinnedCloth
{
public:
    void SetSuspended(bool suspended) override { suspendCount += suspended ? 1 : -1; }
    int GetSuspendCount() const override { return suspendCount; }
    void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, int stride) override
    {
        handed.push_back({vertices, normals, tangents, stride});
    }
    struct Handed
    {
        void* vertices;
        void* normals;
        void* tangents;
        int stride;
    };
    std::vector<Handed> handed;
    int suspendCount = 0;
};
} // namespace

TEST_F(SkinningLoopTest, EachRenderedFrameSkinsTheVisibleRenderersInOneBatch)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(3, bones);
    SkinnedMeshRenderer& first = MakeSkinnedRenderer("First", &mesh, bones);
    SkinnedMeshRenderer& hidden = MakeSkinnedRenderer("Hidden", &mesh, bones);
    SkinnedMeshRenderer& second = MakeSkinnedRenderer("Second", &mesh, bones);
    first.RendererBecameVisible();
    second.RendererBecameVisible();
    first.GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 0, 1));
    bones[1]->SetLocalEulerAngles(Vector3f(0, 0, 60));
    bones[2]->SetLocalEulerAngles(Vector3f(20, 0, 30));

    const int n = mesh.GetVertexCount();
    const std::string skin = "SkinMesh " + std::to_string(n) + " vbo";
    device.ClearCalls();
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ((std::vector<std::string>{"BeginSkinning 2", skin, skin, "EndSkinning", "InsertCPUFence 1"}), SkinningCalls(device));
    EXPECT_EQ(nullptr, hidden.GetVBO()) << "a renderer no camera sees is not skinned";
    ExpectStreamMatches(SkinnedStream(first), ExpectedSkin(first, first.GetGameObject().QueryTransform()->GetWorldToLocalMatrixNoScale()), n);
    ExpectStreamMatches(SkinnedStream(second), ExpectedSkin(second, Matrix4x4f::identity), n);
    EXPECT_FALSE(first.GetUpdateBeforeRendering());

    // Next frame: only stream 0 is rewritten, the mesh is not copied again.
    const int uploads = CountCalls(device, "VBO::UpdateVertexData");
    device.ClearCalls();
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ((std::vector<std::string>{"BeginSkinning 2", skin, skin, "EndSkinning", "InsertCPUFence 2"}), SkinningCalls(device));
    EXPECT_EQ(0, CountCalls(device, "VBO::UpdateVertexData"));
    EXPECT_GT(uploads, 0);

    // No rendering, or an invalid device: no batch.
    device.ClearCalls();
    PlayerLoop(true, false, nullptr);
    device.SetValidState(false);
    PlayerLoop(true, true, nullptr);
    EXPECT_TRUE(SkinningCalls(device).empty());
}

TEST_F(SkinningTest, ARendererSeenAfterTheBatchIsSkinnedAtItsFirstDrawOnly)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Late", &mesh, bones);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    renderer.RendererBecameVisible();
    device.ClearCalls();
    const ChannelAssigns pass = PassReading(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor);
    renderer.Render(0, pass);
    renderer.Render(0, pass);
    const std::string skin = "SkinMesh " + std::to_string(mesh.GetVertexCount()) + " vbo";
    EXPECT_EQ((std::vector<std::string>{"BeginSkinning 1", skin, "EndSkinning", "InsertCPUFence 1"}), SkinningCalls(device));
    EXPECT_EQ(2, CountCalls(device, "VBO::DrawVBO"));
    EXPECT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelColor)) << "a pass reading colours gets a colour channel";
    EXPECT_TRUE(renderer.GetChannelsInVBO() & kShaderChannelMaskColor);
}

TEST_F(SkinningTest, PreparationErrorsAndRefusals)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(4, bones);

    // Three bones against four bind poses: the error every frame, and nothing drawn.
    SkinnedMeshRenderer& short3 = MakeSkinnedRenderer("Short", &mesh, {bones[0], bones[1], bones[2]});
    short3.RendererBecameVisible();
    {
        LogCapture log(LogCapture::kConsoleEntries);
        device.ClearCalls();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        short3.Render(0, PassReading(kShaderChannelMaskVertex));
        EXPECT_EQ(3, log.Count("Number of bind poses doesn't match number of bones in skinned mesh."));
        EXPECT_EQ(short3.GetInstanceID(), log.Find("Number of bind poses").instanceID);
        EXPECT_TRUE(SkinningCalls(device).size() == 3u) << "only the draw's own empty batch";
        EXPECT_EQ(0, CountCalls(device, "VBO::DrawVBO"));
    }
    short3.RendererBecameInvisible();

    // A negative bone index passes the largest-index test; the preparation refuses it.
    Mesh& negative = MakeBar(2, bones);
    std::vector<BoneInfluence> skin = negative.GetBoneWeights();
    skin[5].boneIndex[0] = -3;
    negative.SetBoneWeights(skin.data(), int(skin.size()));
    SkinnedMeshRenderer& refused = MakeSkinnedRenderer("Negative", &negative, bones);
    {
        LogCapture log;
        SkinMeshInfo info;
        EXPECT_FALSE(refused.PrepareSkinCommon(info, kShaderChannelMaskVertex, 0));
        EXPECT_EQ(1, log.Count("Number of bind poses doesn't match number of bones in skinned mesh."));
        EXPECT_EQ(nullptr, info.cachedPose);
    }

    // No bone resolves: the preparation fails without an error and keeps no poses.
    SkinnedMeshRenderer& unresolved = MakeSkinnedRenderer("Unresolved", &mesh, {nullptr, nullptr, nullptr, nullptr});
    {
        LogCapture log;
        SkinMeshInfo info;
        EXPECT_FALSE(unresolved.PrepareSkinCommon(info, kShaderChannelMaskVertex, 0));
        EXPECT_TRUE(log.Messages().empty());
    }

    // A mesh with neither bone weights nor shapes: an error at every draw.
    Mesh& rigid = MakeBar(1, bones);
    rigid.SetBoneWeights(nullptr, 0);
    SkinnedMeshRenderer& plain = MakeSkinnedRenderer("Rigid", &rigid, {});
    LogCapture log;
    plain.Render(0, PassReading(kShaderChannelMaskVertex));
    plain.Render(0, PassReading(kShaderChannelMaskVertex));
    EXPECT_EQ(2, log.Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
}

TEST_F(SkinningTest, AStreamWithOtherChannelsIsReportedAndStillSkinned)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    std::vector<ColorRGBA32> colors(size_t(mesh.GetVertexCount()), ColorRGBA32(10, 20, 30, 40));
    mesh.SetColors(colors.data(), int(colors.size()));
    const uint32_t hot = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTangent;
    const VertexStreamsLayout layout = {{hot, kShaderChannelMaskTexCoord0 | kShaderChannelMaskTexCoord1, 0, 0}};
    mesh.ResizeVertices(uint32_t(mesh.GetVertexCount()), mesh.GetAvailableChannels(), layout, mesh.GetChannelsLayout());
    ASSERT_EQ(hot, mesh.GetVertexData().GetStream(0).channelMask);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Coloured", &mesh, bones);
    LogCapture log;
    device.ClearCalls();
    EXPECT_TRUE(renderer.SkinMeshImmediate(hot));
    EXPECT_EQ(1, log.Count("Skinned mesh stream should contain only positions, normals and tangents. channelMask was 27"));
    EXPECT_EQ(1, CountCalls(device, "SkinMesh"));
}

TEST_F(SkinningTest, MeshesWithoutWeightsAreCopiedUnchanged)
{
    std::vector<Transform*> bones;
    const struct
    {
        const char* what;
        bool keepBones;
    } cases[] = {{"a blend-shape-only mesh without bones", false}, {"bind poses and bones but no bone weights", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mesh& mesh = MakeBar(2, bones);
        std::vector<MeshBlendShape> shapes(1);
        mesh.SwapShapesVector(shapes);
        mesh.SetBoneWeights(nullptr, 0);
        SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Copied", &mesh, c.keepBones ? bones : std::vector<Transform*>());
        bones[1]->SetLocalEulerAngles(Vector3f(0, 0, 90));
        renderer.RendererBecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        const VertexData& data = mesh.GetVertexData();
        const StreamInfo& hot = data.GetStream(0);
        const std::vector<uint8_t> expected(data.GetDataPtr() + hot.offset, data.GetDataPtr() + hot.offset + size_t(hot.stride) * data.GetVertexCount());
        EXPECT_EQ(expected, SkinnedStream(renderer));
        renderer.RendererBecameInvisible();
    }
}

TEST_F(SkinningTest, RenderersWithAClothAreSkinnedByTheClothBatchWhileTheWorldPlays)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    SkinnedMeshRenderer& plain = MakeSkinnedRenderer("Plain", &mesh, bones);
    SkinnedMeshRenderer& clothed = MakeSkinnedRenderer("Clothed", &mesh, bones);
    RecordingCloth cloth;
    clothed.SetCloth(&cloth);
    plain.RendererBecameVisible();
    clothed.RendererBecameVisible();

    std::vector<SkinnedMeshRenderer*> list = {nullptr};
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &list);
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&clothed}), list);
    ASSERT_EQ(1u, cloth.handed.size());
    EXPECT_EQ(clothed.GetSkinnedVertices().data(), cloth.handed[0].vertices) << "the cloth reads the CPU copy";
    EXPECT_NE(nullptr, cloth.handed[0].normals);
    device.ClearCalls();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    EXPECT_EQ(1, CountCalls(device, "SkinMesh")) << "the loop's batch leaves the clothed renderer to the cloth";

    SkinnedMeshRenderer::UploadSkinnedClothes(list);
    EXPECT_EQ(std::vector<uint8_t>(clothed.GetSkinnedVertices().begin(), clothed.GetSkinnedVertices().end()), SkinnedStream(clothed));

    SetIsWorldPlaying(false);
    device.ClearCalls();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    SetIsWorldPlaying(true);
    EXPECT_EQ(2, CountCalls(device, "SkinMesh")) << "with the world stopped the loop's batch skins it";

    clothed.RendererBecameInvisible();
    EXPECT_EQ(1, cloth.suspendCount);
    clothed.RendererBecameVisible();
    EXPECT_EQ(0, cloth.suspendCount);
    clothed.SetCloth(nullptr);

    // Empty list, or nothing prepared: the output list stays as it was.
    plain.RendererBecameInvisible();
    clothed.RendererBecameInvisible();
    list = {&plain, nullptr};
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &list);
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&plain, nullptr}), list);
    plain.RendererBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &list);
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&plain, nullptr}), list);
}

TEST_F(SkinningTest, ADeviceResetDropsTheBufferAndTheNextSkinningMakesItAgain)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Reset", &mesh, bones);
    ASSERT_TRUE(renderer.SkinMeshImmediate(kShaderChannelMaskVertex));
    ASSERT_NE(nullptr, renderer.GetVBO());
    const std::vector<uint8_t> before = SkinnedStream(renderer);
    SendEngineEvent(EngineEvent::UnloadSkins);
    EXPECT_EQ(nullptr, renderer.GetVBO());
    EXPECT_TRUE(renderer.IsSourceMeshDirty());
    SendEngineEvent(EngineEvent::LoadSkins);
    ASSERT_TRUE(renderer.SkinMeshImmediate(kShaderChannelMaskVertex));
    EXPECT_EQ(before, SkinnedStream(renderer));
}

TEST_F(SkinningTest, BakingWritesThePoseInTheRenderersOwnFrame)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(3, bones, Vector3f(0, 1, 0));
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Baked", &mesh, bones);
    Transform& own = *renderer.GetGameObject().QueryTransform();
    own.SetPosition(Vector3f(1, 2, 3));
    own.SetLocalEulerAngles(Vector3f(0, 40, 0));
    renderer.SetRootBone(PPtr<Transform>(bones[2]));
    bones[1]->SetLocalEulerAngles(Vector3f(0, 0, 45));
    bones[2]->SetLocalEulerAngles(Vector3f(0, 30, 60));

    Mesh* target = CreateObjectFromCode<Mesh>();
    Track(*target);
    renderer.BakeMesh(*target);
    EXPECT_EQ(bones[2]->GetInstanceID(), renderer.GetRootBone().GetInstanceID()) << "the root bone is restored";
    ASSERT_EQ(mesh.GetVertexCount(), target->GetVertexCount());
    EXPECT_TRUE(target->GetBoneWeights().empty());
    EXPECT_EQ(mesh.GetIndexBuffer(), target->GetIndexBuffer());
    ASSERT_EQ(1, target->GetSubMeshCount());
    const VertexData& baked = target->GetVertexData();
    const StreamInfo& hot = baked.GetStream(0);
    ExpectStreamMatches(std::vector<uint8_t>(baked.GetDataPtr() + hot.offset, baked.GetDataPtr() + hot.offset + 40 * size_t(mesh.GetVertexCount())),
                        ExpectedSkin(renderer, own.GetWorldToLocalMatrixNoScale()), mesh.GetVertexCount());
    std::vector<Vector2f> uvs(static_cast<size_t>(mesh.GetVertexCount())), bakedUVs(uvs.size());
    mesh.ExtractUvArray(0, uvs.data());
    target->ExtractUvArray(0, bakedUVs.data());
    EXPECT_EQ(uvs, bakedUVs) << "the other streams are copied";
    // The bounds enclose the baked positions.
    std::vector<Vector3f> positions(uvs.size());
    target->ExtractVertexArray(positions.data());
    const AABB& bounds = target->GetBounds();
    for (const Vector3f& p : positions)
        EXPECT_TRUE(AABB(bounds.GetCenter(), bounds.GetExtent() + Vector3f(1e-4F, 1e-4F, 1e-4F)).IsInside(p));

    // None of the bones resolves: the target is left as it was.
    SkinnedMeshRenderer& lost = MakeSkinnedRenderer("Lost", &mesh, {nullptr, nullptr, nullptr});
    Mesh* untouched = CreateObjectFromCode<Mesh>();
    Track(*untouched);
    const Vector3f one[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    untouched->SetVertices(one, 3);
    lost.BakeMesh(*untouched);
    ASSERT_EQ(3, untouched->GetVertexCount());
    Vector3f after[3];
    untouched->ExtractVertexArray(after);
    EXPECT_EQ(one[2], after[2]);
}
