#pragma once
// CharacterController (class 143): moves its game object as an upright capsule through the active scene
// by explicit requests (Move, SimpleMove, root motion) instead of by simulation. While the game object is
// active and the collider enabled it owns one kit controller (physkit::ControllerManager), whose capsule
// actor lets bodies and queries meet it; m_Shape is that capsule's shape, with this component as its
// user data. A move reports every touched collider to the game object's scripts ("OnControllerColliderHit",
// before the Transform moves), stores the flags and the achieved velocity, and writes the new position.
//
// A controller the kit refuses (negative skin width or step offset) leaves the component without one: an
// error names the component, and moves answer 0. Main thread only.

#include <cstdint>
#include <utility>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/PhysicsKit/CharacterControllerKit.h"

struct RootMotionData;

class CharacterController : public Collider
{
    NERIN_DECLARE_OBJECT(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE(CharacterController)
public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);
    ~CharacterController() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    AABB GetBounds() override;
    // Builds the controller at the world centre; the body argument is ignored (the controller brings its
    // own actor).
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;

    // Moves by `motion` (world units); returns the collision flags (1 sides, 2 top, 4 bottom).
    uint32_t Move(const Vector3f& motion);
    // Moves at `speed` (units per second, y ignored) for the frame's time with gravity; returns whether
    // the controller is grounded afterwards.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & physkit::kControllerCollisionDown) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetFallSpeed() const { return m_FallSpeed; }

    // The kit's (radius, cylinder height) for the Transform's world scale.
    std::pair<float, float> GetGlobalExtents() const;
    Vector3f GetWorldCenterPosition() const;
    // The answer to "OnAnimatorMoveBuiltin": moves by the root motion with gravity, then turns.
    void ApplyRootMotionBuiltin(RootMotionData& motion);
    physkit::ControllerHandle GetKitController() const { return m_Controller; }

    static void InitializeClass();
    // The process-wide controller manager, made by the physics manager's class set-up after the kit and
    // released before it. Null without physics.
    static void CreateControllerManager();
    static void CleanupControllerManager();
    static physkit::ControllerManager* GetControllerManager();

private:
    void PushExtents();

    physkit::ControllerHandle m_Controller;
    float m_MinMoveDistance = 0.0F;
    float m_SkinWidth = 0.08F;
    float m_SlopeLimit = 45.0F;
    float m_StepOffset = 0.3F;
    float m_Height = 2.0F;
    float m_Radius = 0.3F;
    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    bool m_DetectCollisions = true;
    float m_FallSpeed = 0.0F;
    Vector3f m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_GroundSpeed = Vector3f(0.0F, 0.0F, 0.0F);
    uint32_t m_CollisionFlags = 0;
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // Only the component base: the collider's material, trigger flag and enabled state are not stored.
    Nerin::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kColliderFieldFlags);
    transfer.Transfer(m_Radius, "m_Radius", kColliderFieldFlags);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kColliderFieldFlags);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kColliderFieldFlags);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kColliderFieldFlags);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    if (transfer.IsVersionSmallerOrEqual(1) && m_SlopeLimit > 45.0F)
        m_SlopeLimit = 45.0F;
}

void RegisterClass_CharacterController();
