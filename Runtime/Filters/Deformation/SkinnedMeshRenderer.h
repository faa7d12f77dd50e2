#pragma once
// SkinnedMeshRenderer (class 137, renderer type 2): draws a mesh deformed by a list of bone transforms
// in bind-pose order (or a mesh with blend shapes only), placed by its root bone (its own transform when
// none). It keeps one blend-shape weight per shape of its mesh; the weights grow its bounds.
//
// Every renderer that is seen by a camera, enabled and on an active game object sits in the active
// list; once per rendered frame the player loop skins the whole list in one batch on the job scheduler
// (UpdateAllSkinnedMeshes). The skinned vertices go into the renderer's own vertex buffer, a copy of the
// mesh's streams whose stream 0 (position, normal, tangent) is rewritten by each skinning, in the root's
// frame. A renderer drawn before it was skinned, or whose buffer is stale, skins itself at the draw.
//
// Bounds follow the bones when m_UpdateWhenOffscreen is set (exact, world space, every frame);
// otherwise the stored m_AABB (root-local) is recomputed from the bones only while it is dirty and
// re-placed with the root each frame. Main thread only, except the skinning jobs.

#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class Transform;
class VBO;
struct GPUSkinningInfo;
struct SkinMeshInfo;

// What a skinned cloth offers its renderer; the physics components implement it.
class ISkinnedCloth
{
public:
    virtual ~ISkinnedCloth() {}
    // true adds one suspend request, false removes one.
    virtual void SetSuspended(bool suspended) = 0;
    virtual int GetSuspendCount() const = 0;
    // The skinned input of the cloth; the simulation writes positions and normals back into it.
    virtual void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, int stride) = 0;
};

class SkinnedMeshRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(SkinnedMeshRenderer)
public:
    typedef dynamic_array<PPtr<Transform>> BoneArray;

    // Flags of the skinning preparation.
    enum
    {
        kSkipVBOUpdate = 1,
        kSkinToCPUBuffer = 2,
        kSkinInWorldOrientation = 4,
        kAllowDeviceSkinning = 8
    };
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    virtual void BecameVisible();
    virtual void BecameInvisible();
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Mesh and bones.
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    PPtr<Mesh> GetMeshReference() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetBones(const BoneArray& bones);
    const BoneArray& GetBones() const { return m_Bones; }
    void Setup(Mesh* mesh, const BoneArray& bones);
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    // The root bone, or the renderer's own transform when there is none.
    Transform* GetActualRootBone() const;

    // Settings.
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    // m_Quality, or the current quality level's "blendWeights" when it is 0.
    int GetBonesPerVertexCount() const;
    void SetUpdateWhenOffscreen(bool update);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsStoredAABBDirty() const { return m_DirtyAABB; }
    void GetSkinnedMeshLocalAABB(AABB& out);

    // Blend-shape weights; an index out of range logs an error and changes nothing (the getter gives 0).
    void SetBlendShapeWeight(unsigned int index, float weight);
    float GetBlendShapeWeight(unsigned int index) const;
    size_t GetBlendShapeWeightCount() const { return m_BlendShapeWeights.size(); }

    // Message and list bookkeeping.
    void UpdateCachedMesh();
    void UpdateVisibleSkinnedMeshQueue(bool active);
    bool IsInActiveList() const { return m_ActiveSkinnedMeshNode.IsInList(); }
    void DidModifyMesh() { m_SourceMeshDirty = true; }
    void DidDeleteMesh();
    void DidModifyMeshBlendShapeCount();

    // Bounds.
    bool CalculateAnimatedPoses(Matrix4x4f* poses, size_t count) const;
    bool CalculateAnimatedPoses(const Matrix4x4f& base, Matrix4x4f* poses, size_t count) const;
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, MinMaxAABB& out);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& out);
    void CalculateBlendshapeBasedBounds(MinMaxAABB& box) const;

    // Skinning.
    bool PrepareSkinCommon(SkinMeshInfo& info, uint32_t requiredChannels, int flags);
    bool PrepareSkinGPU(SkinMeshInfo& info, uint32_t requiredChannels, int flags);
    bool PrepareSkin(SkinMeshInfo& info, uint32_t requiredChannels, int flags) { return PrepareSkinGPU(info, requiredChannels, flags); }
    bool CalculateSkinningMatrices(const Matrix4x4f& base, Matrix4x4f* out, size_t count) const;
    bool SkinMesh(SkinMeshInfo& info, bool lastMemExportThisFrame, uint32_t fence, int flags);
    bool SkinMeshImmediate(uint32_t requiredChannels);
    void ReadSkinningDataForCloth(const SkinMeshInfo& info);
    bool DoesQualifyForMemExport() const;
    static void UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* outRenderers);
    static void UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers);

    // Writes the current pose into `mesh`, in the renderer's own frame.
    void BakeMesh(Mesh& mesh);

    // Device reset.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    static void UnloadAllSkins();
    static void LoadAllSkins();

    // The cloth link, set and cleared by the cloth.
    void SetCloth(ISkinnedCloth* cloth) { m_Cloth = cloth; }
    ISkinnedCloth* GetCloth() const { return m_Cloth; }

    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    bool IsSourceMeshDirty() const { return m_SourceMeshDirty; }
    bool GetUpdateBeforeRendering() const { return m_UpdateBeforeRendering; }
    bool IsSeenByCamera() const { return m_SeenByCamera; }
    const dynamic_array<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }

    // The renderers skinned each frame, front first.
    static size_t GetActiveSkinnedMeshCount();
    static SkinnedMeshRenderer* GetActiveSkinnedMesh(size_t index);
    // Unlinks every node (process exit).
    static void ClearActiveSkinnedMeshes();

    static void InitializeClass();
    static void CleanupClass() {}

private:
    bool BonesFollow() const;
    bool IsCPUWritingVBO() const;
    void ResizeBlendShapeWeightsToMesh(Mesh* mesh);

    int m_Quality;
    bool m_UpdateWhenOffscreen;
    PPtr<Mesh> m_Mesh;
    BoneArray m_Bones;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB;

    Mesh* m_CachedMesh;
    dynamic_array<float> m_BlendShapeWeights;
    bool m_SeenByCamera;
    VBO* m_VBO;
    dynamic_array<uint8_t> m_SkinnedVertices;
    uint32_t m_ChannelsInVBO;
    bool m_SourceMeshDirty;
    bool m_UpdateBeforeRendering;
    ISkinnedCloth* m_Cloth;
    GPUSkinningInfo* m_GPUSkinningInfo;
    bool m_GPUSkinningSourceGiven;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_ActiveSkinnedMeshNode;
};

// The skinned renderers skinned each frame, in the order they joined; main thread only.
extern List<SkinnedMeshRenderer> gActiveSkinnedMeshes;

// The meta flag of the stored quality and update-when-off-screen fields.
constexpr TransferMetaFlags kSkinnedMeshSettingMetaFlag = TransferMetaFlags(1u << 11);

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", kSkinnedMeshSettingMetaFlag);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSkinnedMeshSettingMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
    transfer.Align();
}

void RegisterClass_SkinnedMeshRenderer();
