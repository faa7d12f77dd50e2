#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    const int kPoolBubbleBytes = 65536;
    MemoryPool* s_Pool = nullptr;

    RegisterRuntimeInitializeAndCleanup s_MeshIntermediateRendererCallbacks(&MeshIntermediateRenderer::StaticInitialize,
                                                                             &MeshIntermediateRenderer::StaticDestroy);
}

void MeshIntermediateRenderer::StaticInitialize()
{
    if (s_Pool == nullptr)
        s_Pool = NERIN_NEW(MemoryPool, kMemPoolAlloc)(true, "MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)),
                                                     kPoolBubbleBytes, kMemPoolAlloc);
}

void MeshIntermediateRenderer::StaticDestroy()
{
    if (s_Pool != nullptr)
        NERIN_DELETE(s_Pool, kMemPoolAlloc);
}

int MeshIntermediateRenderer::GetPoolAllocatedCount()
{
    return s_Pool != nullptr ? s_Pool->GetAllocatedObjectsCount() : 0;
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    // Programs that never ran the runtime's start-up (tools, tests) get the pool on first use.
    StaticInitialize();
    void* memory = s_Pool->Allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void MeshIntermediateRenderer::operator delete(void* memory)
{
    if (memory != nullptr && s_Pool != nullptr)
        s_Pool->Deallocate(memory);
}

MeshIntermediateRenderer::MeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Nerin::Material> material,
                                                   int layer, bool castShadows, bool receiveShadows, int subMeshIndex)
    : IntermediateRenderer(matrix, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex), m_DrawnMesh(mesh), m_MeshLink(this)
{
    if (mesh != nullptr)
        mesh->AddIntermediateUser(m_MeshLink);
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    m_MeshLink.RemoveFromList();
    m_CustomProperties = nullptr;
}

void MeshIntermediateRenderer::SetProperties(const MaterialPropertyBlock& block)
{
    m_Properties = block;
    m_CustomProperties = &m_Properties;
}

void MeshIntermediateRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_DrawnMesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_DrawnMesh, subsetIndex);
}

void MeshIntermediateRenderer::OnMeshDeleted()
{
    m_DrawnMesh = nullptr;
    m_MeshLink.RemoveFromList();
}
