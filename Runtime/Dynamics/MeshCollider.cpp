#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
INSTANTIATE_TEMPLATE_TRANSFER(MeshCollider)

using namespace physkit;

namespace
{
    void OnMeshColliderDidDeleteMesh(void* receiver, int, MessageData&)
    {
        static_cast<MeshCollider*>(static_cast<Object*>(receiver))->DidDeleteMesh();
    }
} // namespace

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_MeshUserNode(this) {}

MeshCollider::~MeshCollider()
{
    MeshCollider::Cleanup();
    m_MeshUserNode.RemoveFromList();
}

void MeshCollider::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshCollider), kDidDeleteMesh, &OnMeshColliderDidDeleteMesh, kMessageParamNone);
}

void MeshCollider::Reset()
{
    Super::Reset();
    if (GetGameObjectPtr() != nullptr && m_Mesh.GetInstanceID() == 0)
        if (MeshFilter* filter = GetGameObject().QueryComponent<MeshFilter>())
        {
            m_Mesh = filter->GetSharedMesh();
            if (m_Mesh.GetInstanceID() != 0 && IsActiveAndEnabled())
                Create(nullptr);
        }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    Mesh* mesh = m_Mesh;
    m_ShapeMeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0 || Kit() == nullptr || QueryTransform() == nullptr)
        return;
    Matrix4x4f scale;
    const TransformType type = GetTransform().CalculateTransformMatrixScaleDelta(scale);
    TriangleMeshHandle triangles;
    ConvexMeshHandle convex;
    m_ShapeReversesWindings = false;
    if (type != kNoScaleTransform || mesh->GetCollisionMeshData().IsDirty())
    {
        m_SharedPhysicsMesh = false;
        m_ShapeReversesWindings = !m_Convex && (type & kOddNegativeScaleTransform) != 0;
        const CookedPhysicsMesh cooked = CreateNxTriangleMesh(*mesh, m_Convex, scale, type);
        triangles = cooked.triangleMesh;
        convex = cooked.convexMesh;
    }
    else
    {
        m_SharedPhysicsMesh = true;
        if (m_Convex)
            convex = mesh->GetSharedNxConvexMesh();
        else
            triangles = mesh->GetSharedNxMesh();
    }
    if (!triangles && !convex)
        return;
    if (!m_SharedPhysicsMesh)
    {
        m_PrivateTriangleMesh = triangles;
        m_PrivateConvexMesh = convex;
    }
    m_MeshUserNode.RemoveFromList();
    mesh->AddObjectUser(m_MeshUserNode);
    CreateShape(triangles, convex, ignoreRigidbody);
    // Nothing holds the private mesh when the kit refused the shape.
    if (!m_Shape)
        ReleasePrivateMesh();
}

void MeshCollider::KitHitToSourceTriangle(RaycastHit& hit) const
{
    if (m_Convex)
        return;
    if (m_ShapeReversesWindings)
        hit.barycentric = Vector2f(hit.barycentric.y, hit.barycentric.x);
    uint32_t corners[3];
    const Mesh* mesh = m_Mesh;
    if (hit.faceID == 1 && mesh != nullptr && !mesh->ExtractTriangle(1, corners))
        hit.faceID = 0;
}

void MeshCollider::CreateShape(TriangleMeshHandle triangleMesh, ConvexMeshHandle convexMesh, const Rigidbody* ignoreRigidbody)
{
    if (!triangleMesh && !convexMesh)
        return;
    ShapeDesc desc;
    desc.type = convexMesh ? ShapeType::ConvexMesh : ShapeType::TriangleMesh;
    desc.triangleMesh = triangleMesh;
    desc.convexMesh = convexMesh;
    desc.meshFlags = m_SmoothSphereCollisions ? kMeshSmoothSphereCollisions : 0;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void MeshCollider::ReleasePrivateMesh()
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr)
    {
        if (m_PrivateTriangleMesh)
            kit->ReleaseTriangleMesh(m_PrivateTriangleMesh);
        if (m_PrivateConvexMesh)
            kit->ReleaseConvexMesh(m_PrivateConvexMesh);
    }
    m_PrivateTriangleMesh = TriangleMeshHandle{};
    m_PrivateConvexMesh = ConvexMeshHandle{};
}

void MeshCollider::Cleanup()
{
    m_MeshUserNode.RemoveFromList();
    Collider::Cleanup();
    ReleasePrivateMesh();
}

void MeshCollider::ReCreate()
{
    PhysicsKit* kit = Kit();
    ShapeDesc desc;
    if (kit == nullptr || !m_Shape || !kit->GetShapeDesc(m_Shape, desc))
        return;
    // The cooked mesh, the sharing flag and the mesh link stay: nothing is cooked again.
    Collider::Cleanup();
    CreateShape(desc.triangleMesh, desc.convexMesh, nullptr);
}

void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::DidDeleteMesh() { Cleanup(); }

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (!m_Shape)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    UpdateShapePlacement(mask, true);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_ShapeMeshID && m_ShapeMeshID != 0)
        return;
    m_Mesh = mesh;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape)
        Create(nullptr);
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    PhysicsKit* kit = Kit();
    ShapeDesc desc;
    if (kit != nullptr && m_Shape && kit->GetShapeDesc(m_Shape, desc) && m_Convex != (desc.type == ShapeType::ConvexMesh))
        Create(nullptr);
    if (kit != nullptr && m_Shape && kit->GetShapeDesc(m_Shape, desc) &&
        m_SmoothSphereCollisions != ((desc.meshFlags & kMeshSmoothSphereCollisions) != 0))
        Create(nullptr);
    if (m_Shape && m_Mesh.GetInstanceID() != m_ShapeMeshID && IsActiveAndEnabled())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}
