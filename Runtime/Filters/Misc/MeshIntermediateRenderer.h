#pragma once
// MeshIntermediateRenderer: the one-frame renderer of one submesh of a mesh with one material, for a
// script's Graphics.DrawMesh and for the terrain's ground and detail patches, trees and billboards. It
// forgets the mesh when the mesh is destroyed before the frame ends (it draws nothing from then on) and
// may carry its own copy of property overrides. Instances come from one pool of fixed-size elements
// ("MeshIntermediateRenderer", 65536-byte bubbles, label PoolAlloc), made on first use and destroyed at
// the run-time clean-up; `new` and `delete` on the class use it. Main thread only.

#include <cstddef>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Mesh/Mesh.h"

class MeshIntermediateRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    // Placed at `matrix`, with `localBounds` in the mesh's space; a null mesh draws nothing.
    MeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Nerin::Material> material, int layer,
                             bool castShadows, bool receiveShadows, int subMeshIndex);
    ~MeshIntermediateRenderer() override;

    static void* operator new(size_t size);
    static void operator delete(void* memory);

    // The overrides live in the renderer itself, copied from `block`.
    void SetProperties(const MaterialPropertyBlock& block);

    int GetSubsetIndex(int) const override { return GetSubMeshIndex(); }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnMeshDeleted() override;
    void OnMeshBoundsChanged() override {}

    static void StaticInitialize();
    static void StaticDestroy();
    // Elements handed out by the pool and not yet returned.
    static int GetPoolAllocatedCount();

private:
    Mesh* m_DrawnMesh;
    MeshIntermediateUserNode m_MeshLink;
    MaterialPropertyBlock m_Properties;
};
