#pragma once
// A kit cloth over a Bullet soft body: one node per vertex of the cooked cloth mesh, a link per triangle
// edge (stretching stiffness as the links' material), bending links two edges apart while bending is on,
// damping, friction, pressure and contact hardness in the body's configuration and the thickness as its
// margin. Each cloth has a world info of its own, so that it can fall with or without the scene's gravity.
// The body is in its scene's world from creation to release; a sleeping or static cloth is kept out of the
// simulation, and a cloth without collision meets nothing. The bound-cloth limits (ConstrainPass) are our
// own pass after each step, and so is tearing (ClothBodyTearing.cpp): at a tearable cloth's link stretched
// past the tear factor, its node splits, the triangles ahead of it along the link going with a copy that
// remembers the mesh vertex it came from; a tearable attachment lets go of a node pulled off its anchor
// point by more than the attachment tear factor less one times the node's mean link rest length. Internal
// to the kit; the kit's lock is held around every call.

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
    // A changed acceleration wakes a resting cloth.
    void SetExternalAcceleration(const Vector3f& acceleration)
    {
        if (m_Resting && !(acceleration == m_ExternalAcceleration))
            WakeUp();
        m_ExternalAcceleration = acceleration;
    }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }

    // Asleep when put to sleep, or at rest: every free particle slower than the sleep velocity for the wake
    // counter's time (never a cloth bound to a skin). A resting cloth wakes when an awake body's bounds
    // reach its own (WakeIfTouched), when a force pushes it or when it is woken.
    bool IsSleeping() const { return m_Sleeping || m_Resting; }
    void PutToSleep();
    void WakeUp();
    bool IsResting() const { return m_Resting; }
    void WakeIfTouched(const btVector3& boundsMin, const btVector3& boundsMax);

    void AddDirectedForce(const Vector3f& position, const Vector3f& force, float radius, int mode);
    // The nodes inside the convex shape at `pose` are held by `body`; the shape's key names them for
    // Detach. Non-convex shapes anchor nothing.
    void Attach(uint32_t shapeKey, const btCollisionShape& shape, const btTransform& pose, btRigidBody& body, uint32_t flags);
    void Detach(uint32_t shapeKey);
    // Nodes held; a node torn off a tearable attachment is held no longer.
    int GetAttachmentCount() const { return int(m_Attachments.size()); }
    // Links moved to or doubled onto torn-off nodes so far.
    int GetTornLinkCount() const { return m_TornLinks; }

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
    void TearStretchedLinks();
    void TearPulledAttachments();
    // Splits the node, the triangles ahead of it along `towards` going with the copy; the nodes made.
    int SplitNode(int node, const btVector3& towards);

    // Two-way attachments are anchors on the body. A one-way one holds its node (of infinite mass) at the
    // body's point, placed before each step, unless it is tearable: then the node keeps its mass and is the
    // anchor of a static stand-in that follows the body (a Follower), so that the cloth can pull it off its
    // point without pushing the body.
    struct Attachment
    {
        uint32_t shapeKey;
        int node;
        btRigidBody* body;
        btVector3 local;
        bool twoWay;
        bool tearable;
        float inverseMass;
        float restLength; // the mean rest length of the node's links when attached
        bool IsPinned() const { return !twoWay && !tearable; }
    };
    struct Follower
    {
        uint32_t shapeKey;
        btRigidBody* body;
        std::unique_ptr<btRigidBody> standIn;
    };
    void RebuildAnchors();
    void PlaceHeldNodes();
    void PlaceFollowers(float seconds);
    btRigidBody* AnchorBodyOf(const Attachment& attachment) const;

    ClothDesc m_Desc;
    btSoftRigidDynamicsWorld* m_World = nullptr;
    std::unique_ptr<btSoftBodyWorldInfo> m_WorldInfo;
    std::unique_ptr<btSoftBody> m_Body;
    void* m_BendingMaterial = nullptr; // the body's btSoftBody::Material of the bending links, once made
    Vector3f m_SceneGravity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_ExternalAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    bool m_Sleeping = false;
    bool m_Resting = false;
    float m_RestSeconds = 0.0F;
    void UpdateRest(float seconds);
    std::vector<Attachment> m_Attachments;
    std::vector<Follower> m_Followers;
    // Of every node, the mesh vertex it stands for (itself unless torn off another).
    std::vector<uint16_t> m_Parents;
    int m_TornLinks = 0;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<Vector3f> m_ConstrainPositions;
    std::vector<Vector3f> m_ConstrainNormals;
};
} // namespace physkit
