#include "Runtime/Mesh/CollisionMeshData.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Mesh/VertexWelding.h"
#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace physkit;

namespace
{
    // The bits of the awake mode.
    constexpr int kAwakeFromFileBit = 1;
    constexpr int kAwakeOnLoadingThreadBit = 2;

    std::unique_ptr<MemoryStream> CookStream(const Mesh& mesh, bool convex, bool& cooked)
    {
        auto stream = std::make_unique<MemoryStream>(nullptr, 0);
        cooked = CreateTriangleMeshStream(mesh, convex, Matrix4x4f(), kNoScaleTransform, *stream);
        return stream;
    }
}

CollisionMeshData::CollisionMeshData() = default;

CollisionMeshData::~CollisionMeshData() { Cleanup(); }

bool CollisionMeshData::IsOccupied() const
{
    return m_ConvexMesh || m_TriangleMesh || m_ConvexStream != nullptr || m_TriangleStream != nullptr;
}

bool CollisionMeshData::ExtractFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                                        dynamic_array<uint16_t>& remap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (mesh.HasReleasedVertexCopy() || mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", &mesh);
        return false;
    }
    vertices.resize_uninitialized(size_t(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(vertices.data());
    // The kit refuses points that are not finite; refusing them here also keeps welding linear, as NaN
    // positions never compare equal and would all share one chain of the welding table.
    for (const Vector3f& v : vertices)
    {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            ErrorStringObject("Failed to extract collision data: a vertex position is not a finite number.", &mesh);
            return false;
        }
    }
    triangles.clear();
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = mesh.GetSubMeshFast(s);
        const uint16_t* indices = mesh.GetSubMeshBuffer16(s);
        const int count = int(submesh.indexCount);
        if (submesh.topology == kPrimitiveTriangles)
        {
            for (int i = 0; i + 2 < count; i += 3)
            {
                triangles.push_back(indices[i]);
                triangles.push_back(indices[i + 1]);
                triangles.push_back(indices[i + 2]);
            }
        }
        else if (submesh.topology == kPrimitiveTriangleStripDeprecated)
        {
            const size_t at = triangles.size();
            triangles.resize_uninitialized(at + size_t(CountTrianglesInStrip(indices, count)) * 3);
            Destripify(indices, count, triangles.data() + at, int(triangles.size() - at));
        }
        else
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", &mesh);
            return false;
        }
    }
    WeldVertexArray(vertices, triangles, remap);
    return true;
}

bool CreateTriangleMeshStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType, Stream& stream)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles;
    dynamic_array<uint16_t> remap;
    if (!CollisionMeshData::ExtractFromMesh(mesh, vertices, triangles, remap))
        return false;
    if (transformType != 0)
        TransformPoints3x3(matrix, vertices.data(), vertices.data(), vertices.size());
    if (triangles.size() == 3)
    {
        // The kit is handed two identical triangles for a single one.
        const uint16_t a = triangles[0], b = triangles[1], c = triangles[2];
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(c);
    }
    if (convex)
    {
        ConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = 12;
        desc.points = vertices.data();
        desc.flags = kMeshComputeConvex;
        return CookConvexMesh(desc, stream);
    }
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(triangles.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = vertices.data();
    desc.triangles = triangles.data();
    desc.flags = kMesh16BitIndices | ((transformType & kOddNegativeScaleTransform) ? uint32_t(kMeshFlipNormals) : 0u);
    desc.convexEdgeThreshold = 0.001F;
    return CookTriangleMesh(desc, stream);
}

CookedPhysicsMesh CreateNxTriangleMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType)
{
    CookedPhysicsMesh result;
    PhysicsKit* kit = GetCurrentPhysicsKit();
    if (kit == nullptr)
        return result;
    MemoryStream stream(nullptr, 0);
    if (!CreateTriangleMeshStream(mesh, convex, matrix, transformType, stream))
        return result;
    if (convex)
        result.convexMesh = kit->CreateConvexMesh(stream);
    else
        result.triangleMesh = kit->CreateTriangleMesh(stream);
    return result;
}

void CollisionMeshData::ForgetMeshesOfOtherKits()
{
    // Meshes of a kit that has gone went with it.
    if (m_Kit != nullptr && m_Kit != GetCurrentPhysicsKit())
    {
        m_TriangleMesh = TriangleMeshHandle{};
        m_ConvexMesh = ConvexMeshHandle{};
        m_Kit = nullptr;
    }
}

TriangleMeshHandle CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    ForgetMeshesOfOtherKits();
    if (!m_TriangleMesh)
        m_TriangleMesh = CreateNxTriangleMesh(mesh, false, Matrix4x4f(), kNoScaleTransform).triangleMesh;
    if (m_TriangleMesh)
        m_Kit = GetCurrentPhysicsKit();
    return m_TriangleMesh;
}

ConvexMeshHandle CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    ForgetMeshesOfOtherKits();
    if (!m_ConvexMesh)
        m_ConvexMesh = CreateNxTriangleMesh(mesh, true, Matrix4x4f(), kNoScaleTransform).convexMesh;
    if (m_ConvexMesh)
        m_Kit = GetCurrentPhysicsKit();
    return m_ConvexMesh;
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh)
{
    const int32_t flags = mesh.GetMeshUsageFlags();
    if (flags & 4)
        m_TriangleStream = CookStream(mesh, false, m_TriangleStreamCooked);
    if (flags & 2)
        m_ConvexStream = CookStream(mesh, true, m_ConvexStreamCooked);
}

void CollisionMeshData::AwakeFromLoad(int awakeMode)
{
    if (IsOccupied() && !(awakeMode & kAwakeFromFileBit))
        m_Dirty = true;
    if (!(awakeMode & kAwakeOnLoadingThreadBit))
        return;
    ForgetMeshesOfOtherKits();
    PhysicsKit* kit = GetCurrentPhysicsKit();
    if (m_TriangleStream != nullptr)
    {
        // A stream whose cooking failed is not handed to the kit: the slot stays empty.
        if (m_TriangleStreamCooked && kit != nullptr)
        {
            if (m_TriangleMesh)
                kit->ReleaseTriangleMesh(m_TriangleMesh);
            m_TriangleMesh = kit->CreateTriangleMesh(*m_TriangleStream);
        }
        m_TriangleStream.reset();
        m_TriangleStreamCooked = false;
    }
    if (m_ConvexStream != nullptr)
    {
        if (m_ConvexStreamCooked && kit != nullptr)
        {
            if (m_ConvexMesh)
                kit->ReleaseConvexMesh(m_ConvexMesh);
            m_ConvexMesh = kit->CreateConvexMesh(*m_ConvexStream);
        }
        m_ConvexStream.reset();
        m_ConvexStreamCooked = false;
    }
    if (m_TriangleMesh || m_ConvexMesh)
        m_Kit = kit;
}

void CollisionMeshData::VertexDataHasChanged()
{
    if (IsOccupied())
        m_Dirty = true;
}

void CollisionMeshData::Cleanup()
{
    ForgetMeshesOfOtherKits();
    if (PhysicsKit* kit = GetCurrentPhysicsKit())
    {
        if (m_TriangleMesh)
            kit->ReleaseTriangleMesh(m_TriangleMesh);
        if (m_ConvexMesh)
            kit->ReleaseConvexMesh(m_ConvexMesh);
    }
    m_TriangleMesh = TriangleMeshHandle{};
    m_ConvexMesh = ConvexMeshHandle{};
    m_TriangleStream.reset();
    m_ConvexStream.reset();
    m_Kit = nullptr;
}
