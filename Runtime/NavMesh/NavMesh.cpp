#include "Runtime/NavMesh/NavMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/NavMeshUtility.h"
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
    GetNavMeshManager().CleanupMeshDependencies(m_NavMesh);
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

// ---- Script queries ------------------------------------------------------------------------------

namespace
{
float PointDistance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(b - a);
}
} // namespace

bool NavMesh::Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr)
        return false;
    dtPolyRef start = 0;
    Vector3f snapped;
    if (m_NavMeshQuery->findNearestPoly(source.GetPtr(), m_QueryExtents.GetPtr(), &filter, &start, snapped.GetPtr()) != DT_SUCCESS || start == 0)
        return false;
    float t = 0.0F;
    Vector3f normal;
    unsigned int blockingFlags = 0;
    float cost = 0.0F;
    if (dtStatusFailed(m_NavMeshQuery->simpleRaycast(start, snapped.GetPtr(), target.GetPtr(), &filter, &t, normal.GetPtr(), &blockingFlags, &cost)))
        return false;
    if (t < 1.0F)
    {
        hit.position = snapped * (1.0F - t) + target * t;
        hit.normal = normal;
        hit.mask = blockingFlags;
        hit.hit = 1;
        hit.distance = PointDistance(hit.position, source);
        return true;
    }
    hit.position = target;
    hit.normal = normal;
    hit.mask = 0;
    hit.hit = 0;
    hit.distance = PointDistance(target, source);
    return false;
}

bool NavMesh::SamplePosition(const Vector3f& position, NavMeshHit& hit, const dtQueryFilter& filter, float maxDistance)
{
    if (m_NavMeshQuery == nullptr)
        return false;
    const Vector3f extents(maxDistance, maxDistance, maxDistance);
    dtPolyRef ref = 0;
    Vector3f nearest;
    m_NavMeshQuery->findNearestPoly(position.GetPtr(), extents.GetPtr(), &filter, &ref, nearest.GetPtr());
    const float d = ref != 0 ? PointDistance(nearest, position) : kNavInfinity;
    hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
    if (ref != 0 && d <= maxDistance)
    {
        hit.position = nearest;
        hit.mask = m_NavMeshQuery->getPolygonFlags(ref);
        hit.hit = 1;
        hit.distance = d;
        return true;
    }
    hit.position = Vector3f(kNavInfinity, kNavInfinity, kNavInfinity);
    hit.mask = 0;
    hit.hit = 0;
    hit.distance = kNavInfinity;
    return false;
}

bool NavMesh::DistanceToEdge(const Vector3f& position, NavMeshHit& hit, const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr)
        return false;
    dtPolyRef ref = 0;
    Vector3f snapped;
    if (m_NavMeshQuery->findNearestPoly(position.GetPtr(), m_QueryExtents.GetPtr(), &filter, &ref, snapped.GetPtr()) != DT_SUCCESS || ref == 0)
        return false;
    hit.distance = kNavInfinity;
    const dtStatus status = m_NavMeshQuery->findEdge(ref, snapped.GetPtr(), &filter, &hit.mask, hit.normal.GetPtr(), hit.position.GetPtr());
    hit.distance = PointDistance(hit.position, position);
    hit.hit = status == DT_SUCCESS ? 1 : 0;
    return status == DT_SUCCESS;
}

int NavMesh::CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter, NavMeshPath& path)
{
    if (m_NavMeshQuery == nullptr)
        return 0;
    dtPolyRef endRef = 0, startRef = 0;
    Vector3f endPos, startPos;
    m_NavMeshQuery->findNearestPoly(target.GetPtr(), m_QueryExtents.GetPtr(), &filter, &endRef, endPos.GetPtr());
    if (endRef == 0)
        return 0;
    m_NavMeshQuery->findNearestPoly(source.GetPtr(), m_QueryExtents.GetPtr(), &filter, &startRef, startPos.GetPtr());
    if (startRef == 0)
        return 0;
    dtQueryFilter costed = filter;
    const NavMeshLayers* layers = GetNavMeshLayersPtr();
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costed.setAreaCost(i, layers != nullptr ? layers->GetLayerCost(i) : 1.0F);
    int count = 0;
    dtStatus status = m_NavMeshQuery->initSlicedFindPath(startRef, endRef, startPos.GetPtr(), endPos.GetPtr(), &costed);
    if (!dtStatusFailed(status))
        status = m_NavMeshQuery->updateSlicedFindPath(65535, nullptr);
    if (!dtStatusFailed(status))
        status = m_NavMeshQuery->finalizeSlicedFindPath(path.GetPolygonPath(), &count, NavMeshPath::kMaxPathPolygons);
    path.SetTimeStamp(m_NavMesh->getChangeStamp());
    path.SetPolygonCount(count);
    path.SetSourcePosition(startPos);
    path.SetTargetPosition(endPos);
    if (dtStatusFailed(status))
    {
        path.SetStatus(NavMeshPath::kPathInvalid);
        return 0;
    }
    const bool complete = count == 0 || path.GetPolygonPath()[count - 1] == endRef;
    path.SetStatus(complete ? NavMeshPath::kPathComplete : NavMeshPath::kPathPartial);
    return count;
}

int NavMesh::CalculatePathCorners(const NavMeshPath& path, Vector3f* corners, int capacity) const
{
    if (m_NavMeshQuery == nullptr || path.GetPolygonCount() <= 0)
        return 0;
    int count = 0;
    const dtStatus status =
        m_NavMeshQuery->findStraightPath(path.GetSourcePosition().GetPtr(), path.GetTargetPosition().GetPtr(), path.GetPolygonPath(),
                                         path.GetPolygonCount(), corners[0].GetPtr(), nullptr, nullptr, &count, capacity);
    return status == DT_SUCCESS ? count : 0;
}

void NavMesh::Triangulate(Triangulation& triangulation) const
{
    triangulation.indices.clear();
    triangulation.vertices.clear();
    if (m_NavMesh == nullptr)
        return;
    // Every slot that holds a tile, wherever it lies: tiles need not fill the first slots.
    for (int slot = 0; slot < m_NavMesh->getMaxTiles(); ++slot)
    {
        const dtMeshTile* tile = m_NavMesh->getTile(slot);
        if (tile->header == nullptr || tile->header->polyCount <= 0)
            continue;
        const dtPolyRef base = m_NavMesh->getPolyRefBase(tile);
        for (int ip = 0; ip < tile->header->polyCount; ++ip)
        {
            const dtPoly& poly = tile->polys[ip];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || poly.vertCount <= 2)
                continue;
            int32_t output[DT_VERTS_PER_POLYGON];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                int seen = -1;
                for (int j = 0; j < k; ++j)
                    if (poly.verts[j] == poly.verts[k])
                        seen = j;
                if (seen >= 0)
                {
                    output[k] = output[seen];
                    continue;
                }
                Vector3f v(&tile->verts[poly.verts[k] * 3]);
                float h = 0.0F;
                if (m_NavMeshQuery != nullptr && !dtStatusFailed(m_NavMeshQuery->getPolyHeight(base | dtPolyRef(ip), v.GetPtr(), &h)))
                    v.y = h;
                output[k] = int32_t(triangulation.vertices.size());
                triangulation.vertices.push_back(v);
            }
            for (int k = 2; k < poly.vertCount; ++k)
            {
                triangulation.indices.push_back(output[0]);
                triangulation.indices.push_back(output[k - 1]);
                triangulation.indices.push_back(output[k]);
            }
        }
    }
}

void SetOffMeshLinkDataFlags(OffMeshLinkData& data, unsigned int ref)
{
    data.m_Valid = 1;
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    const dtNavMesh* mesh = navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr;
    if (mesh == nullptr)
        return;
    unsigned short flags = 0, type = 0;
    int instanceID = 0;
    if (!dtStatusFailed(mesh->getOffMeshPoly4thVertFlags(ref, &flags)))
        data.m_Activated = (flags & 1) != 0 ? 1 : 0;
    if (!dtStatusFailed(mesh->getOffMeshPoly5thVertData(ref, &type)))
        data.m_LinkType = type;
    if (mesh->getOffMeshLinkInstanceIDByRef(ref, &instanceID) == DT_SUCCESS)
        data.m_InstanceID = instanceID;
}
