#pragma once
// IntermediateRenderer: one mesh drawn with one material at one matrix for one frame, without a game
// object (a script's immediate mesh drawing, terrain details and trees). It is a BaseRenderer with its own
// scene node, so culling treats it like any renderer, but it never enters the scene's arrays: it sits in
// one owning list, a camera's (drawn by that camera only) or the scene's (drawn by every camera), and is
// deleted when that list is cleared. Its placement is fixed at creation and it counts as visible for its
// whole life. Instances come from a pool of fixed-size elements ("IntermediateRenderer", 65536-byte
// bubbles, label PoolAlloc): `new` and `delete` on the class use it. Main thread only.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/NerinScene.h"

class Camera;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
    // The placement is `matrix`; `localBounds` are the bounds in the mesh's space. A layer outside
    // 0..31 becomes 0.
    IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Nerin::Material> material, int layer,
                         bool castShadows, bool receiveShadows, int subMeshIndex);
    ~IntermediateRenderer() override;

    static void* operator new(size_t size);
    static void operator delete(void* memory);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return m_Material; }
    virtual uint32_t GetLayerMask() const { return 1u << (unsigned(m_Layer) % 32u); }
    virtual void UpdateAABB() {}

    // The mesh's notifications: it was destroyed (nothing is drawn from now on), its bounds changed.
    void OnMeshDeleted() { m_Mesh = nullptr; }
    void OnMeshBoundsChanged() {}

    const Nerin::SceneNode& GetNode() const { return m_Node; }
    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    static void StaticInitialize();
    static void StaticDestroy();
    // Elements handed out by the pool and not yet returned.
    static int GetPoolAllocatedCount();

private:
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int layer, bool castShadows, bool receiveShadows);

    Nerin::SceneNode m_Node;
    // Membership in the mesh's list of one-frame users.
    ListNode<IntermediateRenderer> m_MeshUserLink;
    PPtr<Nerin::Material> m_Material;
    Mesh* m_Mesh;
    int m_Layer;
    int m_SubMeshIndex;
};

// Appends the renderer to the camera's list, or to the scene's when the camera is null; the list owns it.
// A camera holding one-frame renderers is remembered until the end of the frame.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// Deletes the renderers from `start` on (null entries skipped) and shortens the list to `start`,
// keeping its capacity.
void ClearIntermediateRendererList(IntermediateRendererList& list, size_t start);
// End of frame: deletes the scene's one-frame renderers and those still queued on any camera, including
// cameras that did not render this frame.
void ClearFrameIntermediateRenderers();
