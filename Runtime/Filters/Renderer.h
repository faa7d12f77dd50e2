#pragma once
// Renderer (class 25, abstract): the component every drawable component derives from. It joins the
// object side (a component on a game object) to the drawing side (SceneRenderer, what the scene,
// culling and the render loops see) and adds the material slots with the submesh each draws, the
// static batch root, the light-probe settings and the enabled and visible switches.
//
// Scene membership is lazy: a renderer belongs in the scene while it is enabled, visible and on an active
// game object. Leaving takes effect at once; joining links the renderer into the per-frame update list
// and the next RenderManager::UpdateAllRenderers registers it. Transform, bounds and layer changes only
// set dirty flags and queue the node's bounds once; the placement (TransformInfo) is recomputed when the
// bounds are next read. A renderer that statically batches (non-empty subset list) is placed by its
// static batch root, or at the origin without one.
//
// Visibility: the scene reports when a camera first sees the renderer and when no camera saw it for a
// frame; both reach the object's event list (kinds 0 and 1) and the game object's scripts
// ("OnBecameVisible", "OnBecameInvisible"). Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;
struct VisibleNode;

class Renderer : public Nerin::Component, public SceneRenderer
{
    NERIN_DECLARE_OBJECT(Renderer, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Renderer)
public:
    typedef dynamic_array<PPtr<Nerin::Material>, 16, kMemRendererId> MaterialArray;
    typedef dynamic_array<uint32_t, 16, kMemRendererId> IndexArray;

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    // Object and component.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // BaseRenderer.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    // The index is not checked.
    PPtr<Nerin::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int materialIndex) const override;
    Nerin::Component* GetRendererComponent() override { return this; }
    // Derived renderers that keep local bounds write m_TransformInfo.localAABB here.
    virtual void UpdateLocalAABB() {}

    // Scene membership and the update list.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetVisible(bool visible);
    bool GetVisible() const { return m_Visible; }
    // Adds the renderer to the scene or removes it, and refreshes its node.
    void UpdateRenderer() override;
    void UpdateSceneHandle();
    void RemoveFromScene();
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    void UpdateLODGroup();
    // Whether it is enabled, visible and on an active game object.
    bool ShouldBeInScene() const;

    // Change tracking.
    void BoundsChanged();
    void TransformChanged();
    void LayerChanged();
    void LayerMaskChanged() { LayerChanged(); }

    // Placement: the game object's Transform, or for a statically batched renderer its static batch root
    // (the identity transform when there is none). Hides the component's own GetTransform.
    Transform* GetTransform() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    // Where light probes are sampled: the anchor's position, else the centre of the node's world bounds
    // (given a node) or of the renderer's own (given none; (0, 0, 0) when they are not finite).
    Vector3f GetLightProbeInterpolationPosition(const VisibleNode* node) override;

    // Materials and subsets. SetMaterial needs an existing slot; SetMaterialArray stores both lists as
    // given, unrepaired.
    void SetMaterial(PPtr<Nerin::Material> material, int index);
    void SetMaterialArray(const MaterialArray& materials, const IndexArray& subsetIndices);
    void SetMaterialCount(int count);
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    // The slot's own copy of its material (created and stored when the slot had a shared one).
    Nerin::Material* GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode);
    void SetSubsetIndex(int materialIndex, int subsetIndex);
    void ClearSubsetIndices();
    // Makes a non-empty subset list as long as the material list, new entries naming their own index.
    void HealSubsetIndices();
    const IndexArray& GetSubsetIndices() const { return m_SubsetIndices; }
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }

    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    bool GetUseLightProbes() const override { return m_UseLightProbes; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    int GetLastLightProbeTetIndex() const override { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) override { m_LastLightProbeTetIndex = index; }

    // Lightmap. Neither marks anything dirty.
    void SetLightmapIndexInt(int index) { SetLightmapIndexIntNoDirty(index); }
    void SetLightmapST(const Vector4f& scaleOffset);
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }

    // The per-renderer property overrides: created empty on first use; set copies the block.
    MaterialPropertyBlock& GetPropertyBlock();
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();
    const MaterialPropertyBlock* GetPropertyBlockIfSet() const { return m_CustomProperties; }

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

protected:
    // The bounds step: dirty bounds, and the node queued for a bounds refresh once.
    void MarkBoundsDirty();

    MaterialArray m_Materials;
    IndexArray m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex;
    bool m_Enabled;
    bool m_Visible;
    bool m_UseLightProbes;
};

// The transform that places statically batched renderers without a root: at the origin, unrotated and
// unscaled, on a hidden game object made at class post-initialisation; null before it.
Transform* GetIdentityTransform();

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

void RegisterClass_Renderer();
