#pragma once
// CharacterJoint (class 144): a D6 kit joint with the linear degrees of freedom locked and the angular
// ones limited: a twist about the joint axis between a low and a high limit, and two swings up to one
// limit each (degrees). The swing axis gives the frame's second direction. The rotation drive's spring,
// damper and force limit reach the kit's swing, twist and slerp drives, which drive nothing (their drive
// type stays 0); the drive orientation and angular velocity follow the targets. Limits reach the kit
// unclamped from the setters; CheckConsistency clamps the stored ones after loading.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointSettings.h"
#include "Runtime/Math/Quaternion.h"

namespace Nerin
{
class CharacterJoint : public Joint
{
    NERIN_DECLARE_OBJECT(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(CharacterJoint)
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    // Also derives the joint frame's rotation relative to the Transform's (the drive's frame).
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    // Only with a kit joint: the normalized rotation (identity when nearly zero) becomes the target.
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const Quaternionf& GetJointFrameRotation() const { return m_JointFrameRotation; }
    // Sends the kit the target in the joint frame: F * T^-1 * F^-1.
    void UpdateTargetRotation();

private:
    void ApplyTwist(physkit::D6JointDesc& desc) const;
    void ApplyDrives(physkit::D6JointDesc& desc) const;

    Quaternionf m_TargetRotation = Quaternionf::identity;
    Vector3f m_TargetAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    mutable Quaternionf m_JointFrameRotation = Quaternionf::identity;
    Vector3f m_SwingAxis = Vector3f(0.0F, 1.0F, 0.0F);
    // The values of Reset, the drive's mode 0, so that a component made in code starts from them too.
    JointDrive m_RotationDrive = {0, 50.0F, 5.0F, 20.0F};
    SoftJointLimit m_LowTwistLimit = {-20.0F, 0.0F, 0.0F, 0.0F};
    SoftJointLimit m_HighTwistLimit = {70.0F, 0.0F, 0.0F, 0.0F};
    SoftJointLimit m_Swing1Limit = {40.0F, 0.0F, 0.0F, 0.0F};
    SoftJointLimit m_Swing2Limit = {0.0F, 0.0F, 0.0F, 0.0F};
};

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    JointTransferPost(transfer);
}

// A soft limit for the kit: the angle in radians, bounciness as restitution, spring, damper as damping.
physkit::JointLimitSoftDesc ToKitAngularLimit(const SoftJointLimit& limit);
// A drive for the kit of that drive type.
physkit::JointDriveDesc ToKitDrive(const JointDrive& drive, int driveType);
} // namespace Nerin

void RegisterClass_CharacterJoint();
