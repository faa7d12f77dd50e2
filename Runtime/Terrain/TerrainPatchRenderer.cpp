#include "Runtime/Terrain/TerrainPatchRenderer.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
const int kPatchRendererPoolBubbleBytes = 65536;
MemoryPool* s_PatchRendererPool = nullptr;
}

TerrainPatchRenderer::TerrainPatchRenderer(const Matrix4x4f& matrix, Mesh& mesh, PPtr<Nerin::Material> material, int layer, bool castShadows)
    : IntermediateRenderer(matrix, mesh.GetBounds(), material, layer, castShadows, true, 0), m_DrawnMesh(&mesh), m_MeshLink(this)
{
    mesh.AddIntermediateUser(m_MeshLink);
}

TerrainPatchRenderer::~TerrainPatchRenderer()
{
    m_MeshLink.RemoveFromList();
    m_CustomProperties = nullptr;
}

void* TerrainPatchRenderer::operator new(size_t size)
{
    if (s_PatchRendererPool == nullptr)
        s_PatchRendererPool = NERIN_NEW(MemoryPool, kMemPoolAlloc)(true, "TerrainPatchRenderer", int(sizeof(TerrainPatchRenderer)),
                                                                 kPatchRendererPoolBubbleBytes, kMemPoolAlloc);
    void* memory = s_PatchRendererPool->Allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void TerrainPatchRenderer::operator delete(void* memory)
{
    if (memory != nullptr && s_PatchRendererPool != nullptr)
        s_PatchRendererPool->Deallocate(memory);
}

void TerrainPatchRenderer::SetProperties(const MaterialPropertyBlock& block)
{
    m_Properties = block;
    m_CustomProperties = &m_Properties;
}

void TerrainPatchRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_DrawnMesh != nullptr)
        DrawUtil::DrawMeshRaw(channels, *m_DrawnMesh, subsetIndex);
}

void TerrainPatchRenderer::OnMeshDeleted()
{
    m_DrawnMesh = nullptr;
    m_MeshLink.RemoveFromList();
}
