#pragma once
// HingeJoint (class 59): a revolute kit joint turning about the joint axis, with an optional motor, an
// optional spring towards a target angle and optional angle limits, all in degrees. Limits outside
// -360..360 reach the kit clamped, with an error; limits given in the wrong order reach it exchanged.
// The stored fields keep what was set.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointSettings.h"

namespace Nerin
{
class HingeJoint : public Joint
{
    NERIN_DECLARE_OBJECT(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(HingeJoint)
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);

    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

    bool GetUseMotor() const { return m_UseMotor; }
    bool GetUseLimits() const { return m_UseLimits; }
    bool GetUseSpring() const { return m_UseSpring; }
    void SetUseMotor(bool use);
    void SetUseLimits(bool use);
    void SetUseSpring(bool use);
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointLimits& GetLimits() const { return m_Limits; }
    void SetMotor(const JointMotor& motor);
    void SetSpring(const JointSpring& spring);
    void SetLimits(const JointLimits& limits);
    // Degrees and degrees per second; 0 without a kit joint.
    float GetAngle() const;
    float GetVelocity() const;

    // The kit's limit pair (radians, low below high) of limits in degrees.
    static physkit::JointLimitPairDesc ToNovodex(const JointLimits& limits);

private:
    void SetFlag(uint32_t bit, bool on);

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
};

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}
} // namespace Nerin

void RegisterClass_HingeJoint();
