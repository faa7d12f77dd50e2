#pragma once
// WheelCollider (class 146): one vehicle wheel as the kit's wheel shape, carrying the suspension
// (travel, spring and damper), the forward and sideways tire functions and the motor, brake and steer
// inputs, which live only in the kit shape and are lost when it is rebuilt. It works only on a rigid
// body's actor: without a Rigidbody on its game object or above it, it logs an error and makes no shape.
// Radius and travel scale with the Transform's world Y scale only. It stores neither a material nor a
// trigger flag, is never a trigger, and wakes its body whenever one of its inputs changes. Reparenting
// does not move it to another body; a rebuild does.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointSpring.h"

// The five parameters of a tire force function (physkit::TireFunctionDesc), in its order.
struct WheelFrictionCurve
{
    float extremumSlip = 1.0F;
    float extremumValue = 20000.0F;
    float asymptoteSlip = 2.0F;
    float asymptoteValue = 10000.0F;
    float stiffnessFactor = 1.0F;

    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
};

// One ground contact of a wheel.
struct WheelHit
{
    Vector3f point = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f forwardDir = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f sidewaysDir = Vector3f(0.0F, 0.0F, 0.0F);
    float force = 0.0F;
    float forwardSlip = 0.0F;
    float sidewaysSlip = 0.0F;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider
{
    NERIN_DECLARE_OBJECT(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(WheelCollider)
public:
    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);

    // Kit inputs; without a shape the setters do nothing and the getters answer 0.
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    // Degrees.
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    // Revolutions per minute of the axle, 0 without a shape.
    float GetRpm() const;
    bool IsGrounded() const;
    bool GetGroundHit(WheelHit& hit) const;

    Vector3f GetGlobalCenter() const;
    float GetGlobalRadius() const;
    float GetGlobalSuspensionDistance() const;

    static void InitializeClass();

private:
    physkit::WheelDesc MakeWheelDesc() const;
    void WakeBody();
    template<class Change> void ChangeWheel(Change change);

    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    JointSpring m_SuspensionSpring = {1.0F, 0.0F, 0.0F};
    WheelFrictionCurve m_ForwardFriction = {1.0F, 0.02F, 2.0F, 0.01F, 1000000.0F};
    WheelFrictionCurve m_SidewaysFriction = {1.0F, 0.02F, 2.0F, 0.01F, 1000000.0F};
    float m_Radius = 1.0F;
    float m_SuspensionDistance = 0.1F;
    float m_Mass = 1.0F;
};

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip", kColliderFieldFlags);
    transfer.Transfer(extremumValue, "extremumValue", kColliderFieldFlags);
    transfer.Transfer(asymptoteSlip, "asymptoteSlip", kColliderFieldFlags);
    transfer.Transfer(asymptoteValue, "asymptoteValue", kColliderFieldFlags);
    transfer.Transfer(stiffnessFactor, "stiffnessFactor", kColliderFieldFlags);
}

// The component part and the wheel's own fields: no material, no trigger flag.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Nerin::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kColliderFieldFlags);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kColliderFieldFlags);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kColliderFieldFlags);
    transfer.Transfer(m_Mass, "m_Mass", kColliderFieldFlags);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
    transfer.Align();
}

void RegisterClass_WheelCollider();
