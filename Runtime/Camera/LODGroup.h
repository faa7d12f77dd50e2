#pragma once
// LODGroup (class 205): groups the renderers of one object into up to 8 levels of detail, finest first.
// Level i is drawn while the group's height on screen, relative to the view height, is above the level's
// screenRelativeHeight. While enabled on an active game object the group registers with the LOD group
// manager (index 1 and up) and binds its renderers: each renderer remembers the group, and the scene node
// of a renderer in the scene gets the group's index and the mask of the levels listing it, which culling
// compares with the frame's active mask. A group registered while disabled uses index 0, whose mask is
// always 0, so its renderers are not drawn at all. Changing the levels, size or reference point of a
// registered group registers it again. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class SceneRenderer;

class LODGroup : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(LODGroup, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(LODGroup)
public:
    struct LODRenderer
    {
        DECLARE_SERIALIZE(LODRenderer)
        // A reference to a renderer component.
        PPtr<Object> renderer;
    };
    struct LOD
    {
        DECLARE_SERIALIZE(LOD)
        float screenRelativeHeight = 0.0F;
        dynamic_array<LODRenderer> renderers;
    };
    typedef std::vector<LOD> LODArray;

    LODGroup(MemLabelId label, ObjectCreationMode mode);
    ~LODGroup() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void Deactivate(DeactivateOperation operation) override;

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    // Keeps the first kMaximumLODLevels levels.
    void SetLODArray(const LODArray& levels);
    const LODArray& GetLODArray() const { return m_LODs; }
    void SetSize(float size);
    float GetSize() const { return m_Size; }
    void SetLocalReferencePoint(const Vector3f& point);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }

    // The largest absolute component of the transform's lossy world scale.
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const { return GetWorldSpaceScale() * m_Size; }
    Vector3f GetWorldReferencePoint() const;

    // Mask bit i: level i lists the renderer; index: the group's manager index.
    void GetLODGroupIndexAndMask(const SceneRenderer& renderer, uint32_t& outIndex, uint32_t& outMask) const;
    // -1 unregistered, 0 registered while disabled, 1 and up registered.
    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    // The manager's write of the index it gave the group.
    void SetLODGroupManagerIndexInternal(int index) { m_LODGroupManagerIndex = index; }
    // The manager moved the group: stores the index and rewrites the scene nodes of its renderers.
    void NotifyLODGroupManagerIndexChange(int index);
    const dynamic_array<SceneRenderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    // Releases the renderers, keeping the registration.
    void ClearCachedRenderers();
    // The renderer is going away.
    void RemoveFromCachedRenderers(SceneRenderer* renderer);

    // Cleanup, then Create when `active`.
    void UpdateEnabledState(bool active);
    void SyncLODGroupManager();

    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    static void InitializeClass();
    static void CleanupClass();

private:
    void Create();
    void Cleanup();
    void RegisterCachedRenderers();
    bool IsGameObjectActive() const;

    Vector3f m_LocalReferencePoint;
    float m_Size;
    LODArray m_LODs;
    int m_LODGroupManagerIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    dynamic_array<SceneRenderer*> m_CachedRenderers;
};

template<class TransferFunction>
void LODGroup::LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(renderer, "renderer", "PPtr<Renderer>");
}

template<class TransferFunction>
void LODGroup::LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
}

void RegisterClass_LODGroup();
