#pragma once
// A kit cloth over a Bullet soft body: one node per vertex of the cooked cloth mesh, a link per triangle
// edge (stretching stiffness as the links' material), bending links two edges apart while bending is on,
// damping, friction, pressure and contact hardness in the body's configuration and the thickness as its
// margin. Each cloth has a world info of its own, so that it can fall with or without the scene's gravity.
// The body is in its scene's world from creation to release; a sleeping or static cloth is kept out of the
// simulation, and a cloth without collision meets nothing. The bound-cloth limits (ConstrainPass) are our
// own pass after each step. Internal to the kit; the kit's lock is held around every call.

#include <cstdint>
#include <memory>
#include <vector>

#include <LinearMath/btTransform.h>

#include "Runtime/PhysicsKit/PhysicsKit.h"

class btSoftBody;
class btSoftRigidDynamicsWorld;
class btRigidBody;
class btCollisionShape;
struct btSoftBodyWorldInfo;

namespace physkit
{
struct CookedMesh;

class ClothBody final
{
public:
    // Null when the mesh has no triangles or the buffers have no room for it.
    static std::unique_ptr<ClothBody> Create(btSoftRigidDynamicsWorld& world, const CookedMesh& mesh, const ClothDesc& desc,
                                             const Vector3f& sceneGravity);
    ~ClothBody();
    ClothBody(const ClothBody&) = delete;
    ClothBody& operator=(const ClothBody&) = delete;

    const ClothDesc& GetDesc() const { return m_Desc; }
    int GetParticleCount() const;
    void SetFlags(uint32_t flags);
    void SetBendingStiffness(float stiffness);
    void SetStretchingStiffness(float stiffness);
    void SetDamping(float damping);
    void SetThickness(float thickness);
    void SetSelfCollisionThickness(float thickness) { m_Desc.selfCollisionThickness = thickness; }
    void SetFriction(float friction);
    void SetPressure(float pressure);
    void SetTearFactor(float factor) { m_Desc.tearFactor = factor; }
    void SetAttachmentTearFactor(float factor) { m_Desc.attachmentTearFactor = factor; }
    void SetCollisionResponse(float coefficient);
    void SetAttachmentResponse(float coefficient);
    void SetSceneGravity(const Vector3f& gravity);
    void SetExternalAcceleration(const Vector3f& acceleration) { m_ExternalAcceleration = acceleration; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }

    bool IsSleeping() const { return m_Sleeping; }
    void PutToSleep();
    void WakeUp();

    void AddDirectedForce(const Vector3f& position, const Vector3f& force, float radius, int mode);
    // The nodes inside the convex shape at `pose` are held by `body`; the shape's key names them for
    // Detach. Non-convex shapes anchor nothing.
    void Attach(uint32_t shapeKey, const btCollisionShape& shape, const btTransform& pose, btRigidBody& body, uint32_t flags);
    void Detach(uint32_t shapeKey);
    int GetAttachmentCount() const { return int(m_Attachments.size()); }

    void SetCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t strideBytes);
    void SetPositions(const void* positions, uint32_t strideBytes);
    void SetConstrainPositions(const void* positions, uint32_t strideBytes);
    void SetConstrainNormals(const void* normals, uint32_t strideBytes);

    // Around one step of the scene: the external acceleration and a fresh distance cache before it, the
    // bound-cloth limits and the receive buffers after it.
    void BeforeStep(float seconds, bool shapesChanged);
    void AfterStep(float seconds);

private:
    ClothBody() = default;
    bool IsSimulated() const;
    void ApplySimulationState();
    void ApplyCollisions();
    void ConstrainPass(float seconds);
    void WriteReceiveBuffers();

    // Two-way attachments are the body's anchors; a one-way one holds its node (of infinite mass) at the
    // body's point, placed before each step.
    struct Attachment
    {
        uint32_t shapeKey;
        int node;
        btRigidBody* body;
        btVector3 local;
        bool twoWay;
        float inverseMass;
    };
    void PlaceHeldNodes();

    ClothDesc m_Desc;
    btSoftRigidDynamicsWorld* m_World = nullptr;
    std::unique_ptr<btSoftBodyWorldInfo> m_WorldInfo;
    std::unique_ptr<btSoftBody> m_Body;
    void* m_BendingMaterial = nullptr; // the body's btSoftBody::Material of the bending links, once made
    Vector3f m_SceneGravity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_ExternalAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    bool m_Sleeping = false;
    std::vector<Attachment> m_Attachments;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<Vector3f> m_ConstrainPositions;
    std::vector<Vector3f> m_ConstrainNormals;
};
} // namespace physkit
