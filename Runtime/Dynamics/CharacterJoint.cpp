#include "Runtime/Dynamics/CharacterJoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, CharacterJoint, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::CharacterJoint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::CharacterJoint)

using namespace physkit;

namespace Nerin
{
namespace
{
    void LimitAngularMotions(D6JointDesc& desc) { desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Limited; }
} // namespace

JointLimitSoftDesc ToKitAngularLimit(const SoftJointLimit& limit)
{
    JointLimitSoftDesc desc;
    desc.value = JointDegreesToRadians(limit.limit);
    desc.restitution = limit.bounciness;
    desc.spring = limit.spring;
    desc.damping = limit.damper;
    return desc;
}

JointDriveDesc ToKitDrive(const JointDrive& drive, int driveType)
{
    JointDriveDesc desc;
    desc.driveType = driveType;
    desc.spring = drive.positionSpring;
    desc.damping = drive.positionDamper;
    desc.forceLimit = drive.maximumForce;
    return desc;
}

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDrive.positionSpring = 50.0F;
    m_RotationDrive.positionDamper = 5.0F;
    m_RotationDrive.maximumForce = 20.0F;
    m_LowTwistLimit = {-20.0F, 0.0F, 0.0F, 0.0F};
    m_HighTwistLimit = {70.0F, 0.0F, 0.0F, 0.0F};
    m_Swing1Limit = {40.0F, 0.0F, 0.0F, 0.0F};
    m_Swing2Limit = {0.0F, 0.0F, 0.0F, 0.0F};
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0F, 180.0F);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0F, 180.0F);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0F, 180.0F);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0F, 180.0F);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    Vector3f n = m_SwingAxis;
    OrthoNormalize(&a, &n);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
    const Vector3f third = Cross(axis, normal);
    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(axis, normal, third);
    Quaternionf q;
    MatrixToQuaternion(basis, q);
    m_JointFrameRotation = q * Conjugate(transform.GetRotation());
}

void CharacterJoint::ApplyTwist(D6JointDesc& desc) const
{
    desc.twistLimit.low = ToKitAngularLimit(m_LowTwistLimit);
    desc.twistLimit.high = ToKitAngularLimit(m_HighTwistLimit);
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
}

void CharacterJoint::ApplyDrives(D6JointDesc& desc) const
{
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = ToKitDrive(m_RotationDrive, 0);
}

void CharacterJoint::Create()
{
    D6JointDesc desc;
    ReadLiveJoint(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
    LimitAngularMotions(desc);
    ApplyTwist(desc);
    desc.swing1Limit = ToKitAngularLimit(m_Swing1Limit);
    desc.swing2Limit = ToKitAngularLimit(m_Swing2Limit);
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    desc.flags = kD6SlerpDrive;
    ApplyDrives(desc);
    FinalizeCreateImpl(desc, false);
    CreateOrLoad(desc);
    if (QueryTransform() != nullptr)
        SetTargetRotation(GetTransform().GetRotation());
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        LimitAngularMotions(static_cast<D6JointDesc&>(live));
        ApplyTwist(static_cast<D6JointDesc&>(live));
    });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        LimitAngularMotions(static_cast<D6JointDesc&>(live));
        ApplyTwist(static_cast<D6JointDesc&>(live));
    });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        LimitAngularMotions(static_cast<D6JointDesc&>(live));
        static_cast<D6JointDesc&>(live).swing1Limit = ToKitAngularLimit(m_Swing1Limit);
    });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        LimitAngularMotions(static_cast<D6JointDesc&>(live));
        static_cast<D6JointDesc&>(live).swing2Limit = ToKitAngularLimit(m_Swing2Limit);
    });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        LimitAngularMotions(static_cast<D6JointDesc&>(live));
        ApplyDrives(static_cast<D6JointDesc&>(live));
    });
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetDriveAngularVelocity(m_Joint, m_TargetAngularVelocity);
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_Joint)
    {
        const float length = Magnitude(rotation);
        m_TargetRotation = length < 0.00001F ? Quaternionf::identity : rotation * (1.0F / length);
    }
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Joint)
        return;
    const Quaternionf& frame = m_JointFrameRotation;
    kit->SetDriveOrientation(m_Joint, frame * Conjugate(m_TargetRotation) * Conjugate(frame));
}

void CharacterJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    D6JointDesc desc;
    if (IsGameObjectActive())
        ChangeLiveJoint(desc, [&](JointDesc& live) {
            LimitAngularMotions(static_cast<D6JointDesc&>(live));
            SetupAxes(live, kSetupAxis);
        });
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    D6JointDesc desc;
    if (IsGameObjectActive())
        ChangeLiveJoint(desc, [&](JointDesc& live) {
            LimitAngularMotions(static_cast<D6JointDesc&>(live));
            SetupAxes(live, kSetupAxis);
        });
}

void CharacterJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    D6JointDesc desc;
    if (IsGameObjectActive())
        ChangeLiveJoint(desc, [&](JointDesc& live) {
            LimitAngularMotions(static_cast<D6JointDesc&>(live));
            SetupAxes(live, kSetupAnchor);
        });
}
} // namespace Nerin
