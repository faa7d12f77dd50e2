#pragma once
// Rigidbody (class 54): makes its game object a simulated body. It owns one dynamic kit actor, made when it
// awakes: in the active scene while its game object is active, in the inactive scene otherwise, so that a
// deactivated body keeps its velocities and sleep state until it comes back. The body's settings (mass,
// drag, gravity, kinematic state, constraints) are stored in the component and mirrored into the actor;
// forces, velocities and sweeps go to the actor. Moving the Transform moves the actor (a kinematic body
// gets the pose as its target too).
//
// Without an actor (no physics, or before the body awoke) the setters only store and the getters answer
// the stored value, or zero for what only the actor knows. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Collider;
struct RootMotionData;
struct RigidbodyInterpolationInfo;

class Rigidbody : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Rigidbody, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Rigidbody)
public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // Makes the actor in the scene that matches `active`, moving an existing one with its body state.
    void Create(bool active);
    physkit::ActorHandle GetActor() const { return m_Actor; }
    bool IsInActiveScene() const { return m_InActiveScene; }
    void FetchPoseFromTransform();
    // The handler of "OnTransformChanged" (mask bits: 1 position, 2 rotation, 8 scale, 16 animated physics).
    void TransformChanged(int mask);
    void UpdateMassDistribution();
    // Joins the manager's depth list of the Transform's depth while in the active scene.
    void UpdateSortedBody();
    // Keeps an interpolation record, linked into the manager's list, while the body interpolates in the
    // active scene.
    void UpdateInterpolationNode();
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_Interpolation; }
    const ListNode<Rigidbody>& GetDepthNode() const { return m_DepthNode; }
    // The handler of "OnAnimatorMoveBuiltin".
    void ApplyRootMotionBuiltin(RootMotionData& motion);

    float GetMass() const;
    void SetMass(float mass);
    void SetDensity(float density);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    // Freeze bits: 2, 4, 8 position x, y, z; 16, 32, 64 rotation x, y, z.
    int GetConstraints() const;
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;

    // Modes: 0 force, 1 impulse, 2 velocity change, 5 acceleration. Kinematic bodies take none.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Sweeps the body's shapes along `direction` (unit) for `distance` (infinity: 1,000,000).
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit) const;
    // Every hit, nearest first; the list is shared by all calls.
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance) const;

    bool GetKinematicTargetFlag() const { return m_KinematicTarget != 0; }

    static void InitializeClass();

private:
    void CleanupInternal(bool recreateColliders);
    // The colliders whose shapes are on the actor, in shape order.
    std::vector<Collider*> GetAttachedColliders() const;
    void RecreateAttachedColliders();
    void DeleteInterpolationNode();
    void SkipInterpolation();
    std::vector<RaycastHit> Sweep(const Vector3f& direction, float distance, int maxHits) const;
    physkit::PhysicsKit* Kit() const;
    // After a read: a stored mass, drag or angular drag that is NaN, infinite or negative, and an
    // interpolation or detection mode past the known ones, are read as their defaults; AwakeFromLoad, on
    // the main thread, names the body and what was refused.
    void RefuseStoredValuesOutOfRange();

    float m_Mass = 1.0F;
    float m_Drag = 0.0F;
    float m_AngularDrag = 0.05F;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    physkit::ActorHandle m_Actor;
    bool m_InActiveScene = false;
    bool m_AutomaticMass = true;
    int m_BuiltDetectionMode = 0;
    int m_KinematicTarget = 0;
    RigidbodyInterpolationInfo* m_Interpolation = nullptr;
    ListNode<Rigidbody> m_DepthNode{this};
    std::string m_RefusedValues;
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    if (transfer.IsOldVersion(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        m_Constraints = freezeRotation ? 0x70 : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    if (transfer.IsReading())
        RefuseStoredValuesOutOfRange();
}

void RegisterClass_Rigidbody();
