#include "Runtime/Camera/IntermediateRenderer.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    const int kPoolBubbleBytes = 65536;
    MemoryPool* s_PoolAllocator = nullptr;

    RegisterRuntimeInitializeAndCleanup s_IntermediateRendererCallbacks(&IntermediateRenderer::StaticInitialize,
                                                                         &IntermediateRenderer::StaticDestroy);
}

void IntermediateRenderer::StaticInitialize()
{
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = NERIN_NEW(MemoryPool, kMemPoolAlloc)(true, "IntermediateRenderer", int(sizeof(IntermediateRenderer)),
                                                             kPoolBubbleBytes, kMemPoolAlloc);
}

void IntermediateRenderer::StaticDestroy()
{
    if (s_PoolAllocator != nullptr)
        NERIN_DELETE(s_PoolAllocator, kMemPoolAlloc);
}

int IntermediateRenderer::GetPoolAllocatedCount()
{
    return s_PoolAllocator ? s_PoolAllocator->GetAllocatedObjectsCount() : 0;
}

void* IntermediateRenderer::operator new(size_t size)
{
    // Programs that never ran the runtime's start-up (tools, tests) get the pool on first use.
    StaticInitialize();
    void* memory = s_PoolAllocator->Allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void IntermediateRenderer::operator delete(void* memory)
{
    if (memory != nullptr && s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(memory);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Nerin::Material> material, int layer,
                                           bool castShadows, bool receiveShadows, int subMeshIndex)
    : BaseRenderer(RendererType::Intermediate)
    , m_MeshUserLink(this)
    , m_Material(material)
    , m_Mesh(nullptr)
    , m_Layer(0)
    , m_SubMeshIndex(subMeshIndex)
{
    Initialize(matrix, localBounds, layer, castShadows, receiveShadows);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Layer = unsigned(layer) < 32u ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;

    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    float uniformScale = 1.0F;
    info.transformType = ComputeTransformType(matrix, uniformScale, 0.00001F);
    info.invScale = 1.0F / uniformScale;
    info.localAABB = localBounds;
    TransformAABB(localBounds, matrix, info.worldAABB);

    m_Node.renderer = this;
    m_Node.layer = uint32_t(m_Layer);
    m_Node.isIntermediate = true;

    RendererBecameVisible();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisibleInScene = false;
    m_MeshUserLink.RemoveFromList();
}

void IntermediateRenderer::Render(int, const ChannelAssigns&)
{
    // Only renderers made without a mesh exist here, and they have nothing to draw.
}

void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (renderer == nullptr)
        return;
    if (camera != nullptr)
    {
        camera->GetFrameIntermediateRenderers().push_back(renderer);
        camera->RememberFrameIntermediateRenderers();
        return;
    }
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->GetIntermediateRenderers().push_back(renderer);
    else
        delete renderer;
}

void ClearIntermediateRendererList(IntermediateRendererList& list, size_t start)
{
    // Deleting may run code that appends to the list; take the entries out first.
    while (list.size() > start)
    {
        IntermediateRenderer* renderer = list.back();
        list.pop_back();
        delete renderer;
    }
}

void ClearFrameIntermediateRenderers()
{
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->ClearIntermediateRenderers();
    Camera::ClearAllFrameIntermediateRenderers();
}
