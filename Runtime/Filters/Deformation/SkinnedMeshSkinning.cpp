// Turning skinned renderers into skinned vertices: the preparation of one record, the per-frame batch
// over the active list, skinning at draw time, drawing and baking.

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint32_t kSkinnedStreamChannels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTangent;
const size_t kSkinningStackMatrices = 31;

// Bone poses for one preparation: on the stack up to 31 matrices, else from "Skinning" temporary memory.
struct SkinningPoseBuffer
{
    explicit SkinningPoseBuffer(size_t count)
        : heap(count > kSkinningStackMatrices ? static_cast<Matrix4x4f*>(NERIN_MALLOC_ALIGNED(kMemSkinningTemp, sizeof(Matrix4x4f) * count, 16))
                                              : nullptr)
    {
    }
    ~SkinningPoseBuffer()
    {
        if (heap != nullptr)
            NERIN_FREE(kMemSkinningTemp, heap);
    }
    SkinningPoseBuffer(const SkinningPoseBuffer&) = delete;
    SkinningPoseBuffer& operator=(const SkinningPoseBuffer&) = delete;
    Matrix4x4f* Get() { return heap != nullptr ? heap : stack; }

    Matrix4x4f stack[kSkinningStackMatrices];
    Matrix4x4f* heap;
};

bool IsClothKind(const SkinnedMeshRenderer& renderer)
{
    return renderer.GetCloth() != nullptr && IsWorldPlaying();
}
} // namespace

bool SkinnedMeshRenderer::DoesQualifyForMemExport() const
{
    if (m_Cloth != nullptr || m_GPUSkinningInfo == nullptr)
        return false;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}

bool SkinnedMeshRenderer::IsCPUWritingVBO() const
{
    return m_VBO != nullptr && m_VBO->GetVertexStreamMode(0) != VBO::kStreamModeNoAccess;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& base, Matrix4x4f* out, size_t count) const
{
    SkinningPoseBuffer poses(count);
    if (!CalculateAnimatedPoses(poses.Get(), count))
        return false;
    const Matrix4x4f* bindPoses = m_CachedMesh->GetBindposes().data();
    MultiplyMatrixArrayWithBase4x4REF(&base, poses.Get(), bindPoses, out, count);
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinCommon(SkinMeshInfo& info, uint32_t requiredChannels, int flags)
{
    m_UpdateBeforeRendering = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return false;

    const int bones = int(m_Bones.size());
    if (bones > 0)
    {
        // Negative indices pass the largest-index test and would read poses before their start.
        if (mesh->GetBindposes().size() != size_t(bones) || mesh->GetMaxBoneIndex() >= bones || mesh->HasNegativeBoneIndex())
        {
            ErrorStringObject("Number of bind poses doesn't match number of bones in skinned mesh.", this);
            return false;
        }
    }
    // A mesh with bind poses but without bone weights has nothing to blend: its vertices are copied.
    const bool hasWeights = !mesh->GetBoneWeights().empty();
    const int poseCount = hasWeights ? bones : 0;

    const VertexData& vertexData = mesh->GetVertexData();
    if (vertexData.GetDataPtr() == nullptr)
        return false;

    const bool wanted = DoesQualifyForMemExport();
    info.memExport = wanted && hasWeights && (flags & kAllowDeviceSkinning) != 0 && poseCount > 0;
    info.boneCount = poseCount;
    info.bonesPerVertex = GetBonesPerVertexCount();
    info.vertexCount = mesh->GetVertexCount();

    if (poseCount > 0)
    {
        Transform* root = GetActualRootBone();
        Matrix4x4f base = Matrix4x4f::identity;
        if (root != nullptr)
        {
            if (flags & kSkinInWorldOrientation)
                base.SetTranslate(-root->GetPosition());
            else
                base = root->GetWorldToLocalMatrixNoScale();
        }
        info.AllocatePose(poseCount);
        info.compactSkin = mesh->GetSkinInfluence(info.bonesPerVertex);
        if (info.cachedPose == nullptr || !CalculateSkinningMatrices(base, info.cachedPose, size_t(poseCount)))
        {
            info.ReleasePose();
            info.cachedPose = nullptr;
            return false;
        }
    }
    info.blendshapeCount = 0;

    bool want = (flags & kSkipVBOUpdate) == 0;
    bool isNew = false;
    if (m_VBO != nullptr && IsCPUWritingVBO() == info.memExport)
    {
        GetGfxDevice().DeleteVBO(m_VBO);
        m_VBO = nullptr;
        want = true;
    }
    if (m_VBO == nullptr && want && IsGfxDevice())
    {
        m_VBO = GetGfxDevice().CreateVBO();
        if (m_VBO != nullptr)
        {
            if (info.memExport)
                m_VBO->UseAsStreamOutput();
            else
            {
                m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
                m_VBO->SetIndicesDynamic(false);
            }
            isNew = true;
        }
    }
    // Nowhere to skin into.
    if (want && m_VBO == nullptr)
    {
        info.ReleasePose();
        info.cachedPose = nullptr;
        return false;
    }

    mesh->InitVertexBufferData(requiredChannels);
    m_ChannelsInVBO = mesh->GetAvailableChannels();

    const StreamInfo& hot = vertexData.GetStream(0);
    info.srcVertices = vertexData.GetDataPtr() + hot.offset;
    info.srcStride = info.destStride = int(hot.stride);
    if (hot.channelMask & ~kSkinnedStreamChannels)
        ErrorString(Format("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %lx",
                           static_cast<unsigned long>(hot.channelMask)));

    if (info.memExport)
    {
        if (isNew || (want && m_SourceMeshDirty))
            mesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        return true;
    }

    if (want && (m_SourceMeshDirty || m_VBO->IsVertexBufferLost()))
    {
        m_VBO->SetMappedFromRenderThread(m_Cloth == nullptr);
        mesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        m_SourceMeshDirty = false;
    }
    const ChannelInfo& normal = vertexData.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kShaderChannelTangent);
    info.skinNormals = normal.IsValid() && normal.stream == 0;
    info.normalOffset = info.skinNormals ? normal.offset : 0;
    info.skinTangents = tangent.IsValid() && tangent.stream == 0;
    info.tangentOffset = info.skinTangents ? tangent.offset : 0;
    info.copyDataOffset = 0;
    info.copyDataSize = 0;
    if (flags & kSkinToCPUBuffer)
    {
        const size_t bytes = size_t(info.vertexCount) * size_t(info.destStride);
        if (m_SkinnedVertices.size() < bytes)
            m_SkinnedVertices.resize_initialized(bytes, 0);
        info.destVertices = m_SkinnedVertices.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinGPU(SkinMeshInfo& info, uint32_t requiredChannels, int flags)
{
    if (!PrepareSkinCommon(info, requiredChannels, flags))
        return false;
    if (!info.memExport)
        return true;
    // The device skinning object's layout setters belong to a device that offers such objects; this
    // device layer declares none, so only the source data and the poses are handed over.
    GfxDevice& device = GetGfxDevice();
    if (!m_GPUSkinningSourceGiven || m_SourceMeshDirty)
    {
        VertexBufferData data;
        m_CachedMesh->GetVertexBufferData(data, m_ChannelsInVBO);
        device.UpdateSkinSourceData(m_GPUSkinningInfo, data.buffer + data.streams[0].offset,
                                    static_cast<const BoneInfluence*>(m_CachedMesh->GetSkinInfluence(info.bonesPerVertex)), m_SourceMeshDirty);
        m_GPUSkinningSourceGiven = true;
    }
    device.UpdateSkinBonePoses(m_GPUSkinningInfo, info.boneCount, info.cachedPose);
    info.ReleasePose();
    info.cachedPose = nullptr;
    info.gpuSkinningInfo = m_GPUSkinningInfo;
    m_SourceMeshDirty = false;
    return true;
}

bool SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& info, bool lastMemExportThisFrame, uint32_t fence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.memExport)
    {
        device.SkinOnGPU(info.gpuSkinningInfo, lastMemExportThisFrame);
        return true;
    }
    m_CachedMesh->SetCurrentCPUFence(fence);
    return device.SkinMesh(info, (flags & kSkinToCPUBuffer) ? nullptr : m_VBO);
}

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info)
{
    if (m_Cloth == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.destVertices);
    m_Cloth->SetUpSkinnedBuffers(vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                                 info.skinTangents ? vertices + info.tangentOffset : nullptr, info.destStride);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* outRenderers)
{
    int flags = kAllowDeviceSkinning;
    if (type == kUpdateCloth)
        flags = IsWorldPlaying() ? (kSkinToCPUBuffer | kSkinInWorldOrientation) : kSkinToCPUBuffer;

    const size_t listed = GetActiveSkinnedMeshCount();
    if (listed == 0 || !IsGfxDevice())
        return;

    SkinnedMeshRenderer** renderers =
        static_cast<SkinnedMeshRenderer**>(NERIN_MALLOC(kMemSkinningTemp, sizeof(SkinnedMeshRenderer*) * listed));
    SkinMeshInfo* records = static_cast<SkinMeshInfo*>(NERIN_MALLOC(kMemSkinningTemp, sizeof(SkinMeshInfo) * listed));
    if (renderers == nullptr || records == nullptr)
    {
        NERIN_FREE(kMemSkinningTemp, renderers);
        NERIN_FREE(kMemSkinningTemp, records);
        return;
    }

    size_t kept = 0;
    SkinnedMeshRenderer* lastMemExport = nullptr;
    for (ListNode<SkinnedMeshRenderer>* node = gActiveSkinnedMeshes.begin(); node != gActiveSkinnedMeshes.end() && kept < listed;
         node = node->GetNext())
    {
        SkinnedMeshRenderer* renderer = node->GetData();
        const bool cloth = IsClothKind(*renderer);
        if (cloth != (type == kUpdateCloth))
            continue;
        SkinMeshInfo* record = new (&records[kept]) SkinMeshInfo();
        if (!renderer->PrepareSkinGPU(*record, renderer->m_ChannelsInVBO, flags))
            continue;
        renderers[kept] = renderer;
        if (record->memExport)
            lastMemExport = renderer;
        ++kept;
    }

    if (kept > 0)
    {
        GfxDevice& device = GetGfxDevice();
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginSkinning(int(kept));
        for (size_t i = 0; i < kept; ++i)
            renderers[i]->SkinMesh(records[i], renderers[i] == lastMemExport, fence, flags);
        device.EndSkinning();
        device.InsertCPUFence();

        if (type == kUpdateCloth)
            for (size_t i = 0; i < kept; ++i)
                renderers[i]->ReadSkinningDataForCloth(records[i]);
        if (outRenderers != nullptr)
            outRenderers->assign(renderers, renderers + kept);
    }
    NERIN_FREE(kMemSkinningTemp, renderers);
    NERIN_FREE(kMemSkinningTemp, records);
}

void SkinnedMeshRenderer::UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_SkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData stream;
        if (!renderer->m_VBO->MapVertexStream(stream, 0))
            continue;
        std::memcpy(stream.buffer, renderer->m_SkinnedVertices.data(), renderer->m_SkinnedVertices.size());
        renderer->m_VBO->UnmapVertexStream(0);
    }
}

bool SkinnedMeshRenderer::SkinMeshImmediate(uint32_t requiredChannels)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginSkinning(1);
    SkinMeshInfo info;
    const bool prepared = PrepareSkinGPU(info, requiredChannels, 0);
    if (prepared)
        SkinMesh(info, false, fence, 0);
    device.EndSkinning();
    device.InsertCPUFence();
    return prepared;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetBoneWeights().empty() && mesh->GetShapes().empty())
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.", this);
        return;
    }
    uint32_t required = channels.GetSourceMap();
    if (m_Cloth != nullptr)
        required |= kShaderChannelMaskNormal;
    if (m_UpdateBeforeRendering || m_SourceMeshDirty || m_VBO == nullptr || m_VBO->IsVertexBufferLost())
        if (!SkinMeshImmediate(required))
            return;
    if (m_VBO == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *mesh, channels, subsetIndex, m_ChannelsInVBO);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr)
        return;
    // Baking into the renderer's own mesh would overwrite the vertices being read.
    if (&target == source)
    {
        ErrorStringObject("BakeMesh needs a mesh other than the renderer's own.", this);
        return;
    }
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();

    SkinMeshInfo info;
    if (PrepareSkinCommon(info, source->GetAvailableChannels(), kSkipVBOUpdate))
    {
        target.WaitOnRenderThreadUse();
        target.SetBoneWeights(nullptr, 0);
        target.ResizeVertices(uint32_t(info.vertexCount), m_ChannelsInVBO, source->GetStreamsLayout(), source->GetChannelsLayout());
        VertexData& out = target.GetVertexDataForWriting();
        info.destVertices = out.GetDataPtr() + out.GetStream(0).offset;
        info.destStride = int(out.GetStream(0).stride);
        DeformSkinnedMesh(info);
        info.ReleasePose();

        const uint32_t hotChannels = source->GetVertexData().GetStream(0).channelMask;
        CopyVertexDataChannels(uint32_t(info.vertexCount), m_ChannelsInVBO & ~hotChannels, source->GetVertexData(), out);
        target.CopyIndexBufferAndSubMeshes(*source);
        target.SetVertexColorsSwizzled(source->GetVertexColorsSwizzled());
        target.SetChannelsDirty(m_ChannelsInVBO, true);

        const size_t bones = m_Bones.size();
        SkinningPoseBuffer poses(bones);
        Transform* own = GetActualRootBone();
        const Matrix4x4f base = own != nullptr ? own->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MinMaxAABB bounds;
        if (CalculateAnimatedPoses(base, poses.Get(), bones) && CalculateBoneBasedBounds(poses.Get(), bounds))
            target.SetBounds(AABB(bounds));
    }
    m_RootBone = savedRoot;
}
