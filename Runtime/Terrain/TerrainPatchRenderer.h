#pragma once
// The one-frame renderer of one terrain mesh (a ground patch or a detail patch) with one material; it
// forgets the mesh when the mesh is destroyed before the frame ends, and may carry its own property
// overrides. Its storage comes from its own pool.

#include <cstddef>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Mesh/Mesh.h"

class TerrainPatchRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    TerrainPatchRenderer(const Matrix4x4f& matrix, Mesh& mesh, PPtr<Nerin::Material> material, int layer, bool castShadows);
    ~TerrainPatchRenderer() override;

    static void* operator new(size_t size);
    static void operator delete(void* memory);

    // The overrides live in the renderer itself.
    void SetProperties(const MaterialPropertyBlock& block);

    int GetSubsetIndex(int) const override { return 0; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnMeshDeleted() override;
    void OnMeshBoundsChanged() override {}

private:
    Mesh* m_DrawnMesh;
    MeshIntermediateUserNode m_MeshLink;
    MaterialPropertyBlock m_Properties;
};
