#include "Runtime/NavMesh/NavMesh.h"

#include <cstring>

#include "External/Navigation/NavMesh.h"
#include "External/Navigation/NavMeshQuery.h"
#include "Runtime/Interfaces/INavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(NavMesh, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)
INSTANTIATE_TEMPLATE_TRANSFER(NavMesh)

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_QueryExtents(1.0F, 1.0F, 1.0F), m_MeshData(kMemNavigation), m_Heightmaps(kMemNavigation), m_NavMesh(nullptr),
      m_NavMeshQuery(nullptr)
{
}

NavMesh::~NavMesh()
{
    Cleanup();
}

void NavMesh::SetMeshData(const uint8_t* bytes, size_t size)
{
    m_MeshData.assign(bytes, bytes + size);
}

void NavMesh::Cleanup()
{
    if (INavMeshManager* manager = GetINavMeshManager())
        manager->CleanupMeshDependencies(m_NavMesh);
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
}

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Cleanup();
    if (m_MeshData.empty())
        return;
    Create();
}

void NavMesh::Create()
{
    const int size = m_MeshData.size() > 0x7fffffff ? -1 : int(m_MeshData.size());
    dtNavMesh* mesh = nullptr;
    if (size >= 0 && dtStatusSucceed(dtValidateTileSet(m_MeshData.data(), size)))
    {
        mesh = dtAllocNavMesh();
        if (mesh != nullptr && dtStatusFailed(mesh->initTiles(m_MeshData.data(), size)))
        {
            dtFreeNavMesh(mesh);
            mesh = nullptr;
        }
    }
    dtNavMeshQuery* query = mesh != nullptr ? dtAllocNavMeshQuery(mesh, 2048) : nullptr;
    if (query == nullptr)
    {
        dtFreeNavMesh(mesh);
        ErrorString("Creating NavMesh failed");
        m_QueryExtents = Vector3f(1.0F, 1.0F, 1.0F);
        return;
    }
    m_NavMesh = mesh;
    m_NavMeshQuery = query;
    const dtMeshTile* first = mesh->getMaxTiles() > 0 ? mesh->getTile(0) : nullptr;
    if (first != nullptr && first->header != nullptr)
        m_QueryExtents = Vector3f(first->header->walkableRadius, first->header->walkableHeight, first->header->walkableRadius);
    else
        m_QueryExtents = Vector3f(1.0F, 1.0F, 1.0F);
}

template<class TransferFunction>
void NavMesh::TransferMeshData(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsWriting())
    {
        // The other byte order is written from a converted copy; the bytes kept are the machine's.
        if (transfer.ConvertEndianess() && !m_MeshData.empty())
        {
            dynamic_array<uint8_t> copy(kMemNavigationTemp);
            copy.assign(m_MeshData.begin(), m_MeshData.end());
            if (!dtNavMeshSetSwapEndian(copy.data(), int(copy.size())))
                ErrorString("!dtNavMeshSetSwapEndian (&copy[0], copy.size ())");
            transfer.Transfer(copy, "m_MeshData", kHideInEditorMask);
        }
        else
            transfer.Transfer(m_MeshData, "m_MeshData", kHideInEditorMask);
        transfer.Align();
    }
    else
    {
        transfer.Transfer(m_MeshData, "m_MeshData", kHideInEditorMask);
        transfer.Align();
        // Bytes of the other byte order are brought into the machine's; a set that does not convert is
        // kept as read and then refused when the mesh is built.
        if constexpr (TransferFunction::IsReading())
            if (transfer.ConvertEndianess() && !m_MeshData.empty() &&
                !dtNavMeshSetToMachineEndian(m_MeshData.data(), m_MeshData.size() > 0x7fffffff ? 0 : int(m_MeshData.size())))
                ErrorString("!dtNavMeshSetSwapEndian (&data[0], data.size ())");
    }
}

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferMeshData(transfer);
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
