#pragma once
// MeshRenderer (class 23, renderer type 1): draws the mesh its MeshFilter hands it, material slot i
// drawing submesh i (or the submesh its subset index names when it is part of a static batch). It keeps
// the resolved mesh and follows the mesh's change messages. A non-uniformly scaled renderer draws a copy
// of its mesh scaled on the CPU (the world matrix then carries no non-uniform scale); the copy is
// rebuilt only when the scale or the mesh changes and freed when it is no longer needed. A mesh that
// released its vertices after upload has nothing to copy: it is drawn with the whole scale in its world
// matrix instead.
//
// RenderMultiple draws the runs the batch renderer collected: ranges of one combined mesh as one static
// batch (up to 32000 indices), small meshes as one dynamic batch transformed on the CPU (at most 300
// vertices and 900 vertex-channel values per instance, 65535 vertices and 32000 indices per batch),
// the rest one by one. Main thread only.

#include "Runtime/Filters/Renderer.h"

class Mesh;
struct BatchInstanceData;

class MeshRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(MeshRenderer, Renderer)
public:
    struct ScaledMeshData
    {
        Matrix4x4f matrix;
        Mesh* mesh = nullptr;
    };

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateLocalAABB() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override;
    uint32_t GetMeshIDSmall() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    // The cached mesh, or its scaled copy; null without a mesh.
    Mesh* GetMeshUsedForRendering();
    void FreeScaledMesh();
    bool HasScaledMesh() const { return m_ScaledMesh != nullptr; }
    // The instance ID of the cached mesh while statically batched, else 0.
    int GetMeshStaticBatchIndex() const { return GetStaticBatchIndex(); }

    // Message reactions.
    void TransformChanged(int changeMask);
    void DidModifyMesh();
    void DidModifyMeshBounds();
    void DidDeleteMesh();

    // The per-instance test of dynamic batching for a pass reading channelMask.
    static bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, int vertexCount);
    // Draws instances that share one pass; the batch renderer hands it runs of two or more.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);

    static void InitializeClass();

private:
    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_SharedMesh;
    ScaledMeshData* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};

void RegisterClass_MeshRenderer();
