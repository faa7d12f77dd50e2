#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <utility>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace Nerin
{
namespace
{
    void InitializeConfigurableJointClass() {}
    void CleanupConfigurableJointClass() {}

    // Exchanges the two frames: a swapped joint's side 0 is the connected body (or the world).
    void SwapFrames(physkit::JointDesc& desc)
    {
        std::swap(desc.localNormal[0], desc.localNormal[1]);
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    }

    physkit::JointLimitSoftDesc ToKitLinearLimit(const SoftJointLimit& limit)
    {
        physkit::JointLimitSoftDesc desc;
        desc.value = limit.limit;
        desc.restitution = limit.bounciness;
        desc.spring = limit.spring;
        desc.damping = limit.damper;
        return desc;
    }
} // namespace
} // namespace Nerin

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, ConfigurableJoint, &Nerin::InitializeConfigurableJointClass, nullptr, &Nerin::CleanupConfigurableJointClass)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::ConfigurableJoint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::ConfigurableJoint)

using namespace physkit;

namespace Nerin
{
ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1F;
    m_ProjectionAngle = 5.0F;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0.0F, 0.0F, 0.0F);
    m_TargetRotation = Quaternionf::identity;
    m_TargetVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_TargetAngularVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_SecondaryAxis = Vector3f(0.0F, 1.0F, 0.0F);
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    Vector3f n = m_SecondaryAxis;
    OrthoNormalize(&a, &n);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = m_ConfiguredInWorldSpace ? a : transform.TransformDirection(a);
    normal = m_ConfiguredInWorldSpace ? n : transform.TransformDirection(n);
}

void ConfigurableJoint::SetupD6Desc(D6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    desc.linearLimit = ToKitLinearLimit(m_LinearLimit);
    desc.swing1Limit = ToKitAngularLimit(m_AngularYLimit);
    desc.swing2Limit = ToKitAngularLimit(m_AngularZLimit);
    desc.twistLimit.low = ToKitAngularLimit(m_LowAngularXLimit);
    desc.twistLimit.high = ToKitAngularLimit(m_HighAngularXLimit);
    if (desc.twistLimit.low.value > desc.twistLimit.high.value)
        std::swap(desc.twistLimit.low, desc.twistLimit.high);
    desc.xDrive = ToKitDrive(m_XDrive, m_XDrive.mode);
    desc.yDrive = ToKitDrive(m_YDrive, m_YDrive.mode);
    desc.zDrive = ToKitDrive(m_ZDrive, m_ZDrive.mode);
    desc.swingDrive = ToKitDrive(m_AngularYZDrive, m_AngularYZDrive.mode);
    desc.twistDrive = ToKitDrive(m_AngularXDrive, m_AngularXDrive.mode);
    desc.slerpDrive = ToKitDrive(m_SlerpDrive, m_SlerpDrive.mode);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointDegreesToRadians(m_ProjectionAngle);
    desc.flags = m_RotationDriveMode != 0 ? kD6SlerpDrive : 0;
    desc.driveAngularVelocity = m_TargetAngularVelocity;
    desc.driveOrientation = m_TargetRotation;
    desc.driveLinearVelocity = m_TargetVelocity;
    desc.drivePosition = m_TargetPosition;
}

void ConfigurableJoint::Create()
{
    D6JointDesc desc;
    PhysicsKit* kit = Kit();
    const bool live = kit != nullptr && m_Joint && kit->GetJointState(m_Joint) == kJointSimulating;
    ReadLiveJoint(desc);
    // A live swapped joint reads back in the kit's order; FinalizeCreateD6 expects this body's first.
    if (live && m_SwapBodies)
        SwapFrames(desc);
    SetupD6Desc(desc);
    FinalizeCreateD6(desc);
}

void ConfigurableJoint::FinalizeCreateD6(D6JointDesc& desc)
{
    FinalizeCreateImpl(desc, m_SwapBodies);
    if (m_SwapBodies)
        SwapFrames(desc);
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (m_Joint)
    {
        kit->LoadJointFromDesc(m_Joint, desc);
        if (!m_Joint || kit->GetJointState(m_Joint) != kJointBroken)
            return;
        Cleanup();
    }
    m_Joint = kit->CreateJoint(GetDynamicsScene(), desc);
}

void ConfigurableJoint::ApplyKeepConfigurationSpace()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Joint || kit->GetJointState(m_Joint) == kJointBroken)
        return;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) { SetupD6Desc(static_cast<D6JointDesc&>(live)); });
}

void ConfigurableJoint::ApplyRebuildConfigurationSpace()
{
    Cleanup();
    Create();
}

void ConfigurableJoint::UpdateSwappedFrames(int mask)
{
    if (!IsGameObjectActive())
        return;
    D6JointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) {
        if (m_SwapBodies)
            SwapFrames(live);
        SetupAxes(live, mask);
        if (m_SwapBodies)
            SwapFrames(live);
    });
}

void ConfigurableJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    UpdateSwappedFrames(kSetupAxis);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    UpdateSwappedFrames(kSetupAxis);
}

void ConfigurableJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    UpdateSwappedFrames(kSetupAnchor);
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    m_ConfiguredInWorldSpace = worldSpace;
    ApplyRebuildConfigurationSpace();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    m_SwapBodies = swap;
    ApplyRebuildConfigurationSpace();
}

#define NERIN_CONFIGURABLE_SETTER(Name, Type, field) \
    void ConfigurableJoint::Set##Name(Type value)     \
    {                                                 \
        field = value;                                \
        ApplyKeepConfigurationSpace();                \
    }
NERIN_CONFIGURABLE_SETTER(XMotion, int, m_XMotion)
NERIN_CONFIGURABLE_SETTER(YMotion, int, m_YMotion)
NERIN_CONFIGURABLE_SETTER(ZMotion, int, m_ZMotion)
NERIN_CONFIGURABLE_SETTER(AngularXMotion, int, m_AngularXMotion)
NERIN_CONFIGURABLE_SETTER(AngularYMotion, int, m_AngularYMotion)
NERIN_CONFIGURABLE_SETTER(AngularZMotion, int, m_AngularZMotion)
NERIN_CONFIGURABLE_SETTER(LinearLimit, const SoftJointLimit&, m_LinearLimit)
NERIN_CONFIGURABLE_SETTER(LowAngularXLimit, const SoftJointLimit&, m_LowAngularXLimit)
NERIN_CONFIGURABLE_SETTER(HighAngularXLimit, const SoftJointLimit&, m_HighAngularXLimit)
NERIN_CONFIGURABLE_SETTER(AngularYLimit, const SoftJointLimit&, m_AngularYLimit)
NERIN_CONFIGURABLE_SETTER(AngularZLimit, const SoftJointLimit&, m_AngularZLimit)
NERIN_CONFIGURABLE_SETTER(XDrive, const JointDrive&, m_XDrive)
NERIN_CONFIGURABLE_SETTER(YDrive, const JointDrive&, m_YDrive)
NERIN_CONFIGURABLE_SETTER(ZDrive, const JointDrive&, m_ZDrive)
NERIN_CONFIGURABLE_SETTER(AngularXDrive, const JointDrive&, m_AngularXDrive)
NERIN_CONFIGURABLE_SETTER(AngularYZDrive, const JointDrive&, m_AngularYZDrive)
NERIN_CONFIGURABLE_SETTER(SlerpDrive, const JointDrive&, m_SlerpDrive)
NERIN_CONFIGURABLE_SETTER(ProjectionMode, int, m_ProjectionMode)
NERIN_CONFIGURABLE_SETTER(ProjectionDistance, float, m_ProjectionDistance)
NERIN_CONFIGURABLE_SETTER(ProjectionAngle, float, m_ProjectionAngle)
NERIN_CONFIGURABLE_SETTER(RotationDriveMode, int, m_RotationDriveMode)
#undef NERIN_CONFIGURABLE_SETTER

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    m_TargetPosition = position;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetDrivePosition(m_Joint, m_TargetPosition);
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetDriveOrientation(m_Joint, m_TargetRotation);
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetDriveLinearVelocity(m_Joint, m_TargetVelocity);
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetDriveAngularVelocity(m_Joint, m_TargetAngularVelocity);
}
} // namespace Nerin
