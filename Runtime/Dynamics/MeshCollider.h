#pragma once
// MeshCollider (class 64): a shape made from a Mesh, either its triangles (a static triangle mesh) or
// their convex hull. Under a transform without scale, and while the mesh's cooked data is current, the
// shape uses the mesh's shared cooked mesh (the mesh owns it); otherwise the collider cooks a private
// copy with the scale baked in and releases it with its shape. The collider links itself into the
// mesh's users so that the mesh's deletion releases the shape; changing the mesh's vertices does not
// rebuild it. A collider without a shape tries again on every transform change of an active object.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"

class Mesh;

class MeshCollider : public Collider
{
    NERIN_DECLARE_OBJECT(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(MeshCollider)
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void Cleanup() override;
    void ReCreate() override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    // The shape's triangles are the mesh's in order, except that a mesh of one triangle is cooked
    // twice, and under an odd negative scale each triangle's last two corners swap places.
    void KitHitToSourceTriangle(RaycastHit& hit) const override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    // Whether the live shape uses the mesh's shared cooked mesh.
    bool UsesSharedPhysicsMesh() const { return m_SharedPhysicsMesh; }
    int GetShapeMeshID() const { return m_ShapeMeshID; }
    void DidDeleteMesh();

    static void InitializeClass();

private:
    void CreateShape(physkit::TriangleMeshHandle triangleMesh, physkit::ConvexMeshHandle convexMesh, const Rigidbody* ignoreRigidbody);
    // Releases the mesh cooked for this collider, if any.
    void ReleasePrivateMesh();

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    bool m_SharedPhysicsMesh = false;
    // The live shape was cooked with its windings reversed.
    bool m_ShapeReversesWindings = false;
    PPtr<Mesh> m_Mesh;
    int m_ShapeMeshID = 0;
    ListNode<Object> m_MeshUserNode;
    // The mesh cooked for this collider (kept here, so that it is released even when the shape went
    // with its actor).
    physkit::TriangleMeshHandle m_PrivateTriangleMesh;
    physkit::ConvexMeshHandle m_PrivateConvexMesh;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void RegisterClass_MeshCollider();
