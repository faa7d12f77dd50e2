#include "Runtime/Dynamics/HingeJoint.h"

#include <utility>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, HingeJoint, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::HingeJoint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::HingeJoint)

using namespace physkit;

namespace Nerin
{
namespace
{
    JointMotorDesc ToKitMotor(const JointMotor& motor)
    {
        JointMotorDesc desc;
        desc.velTarget = JointDegreesToRadians(motor.targetVelocity);
        desc.maxForce = motor.force;
        desc.freeSpin = motor.freeSpin;
        return desc;
    }
    SpringDesc ToKitSpring(const JointSpring& spring)
    {
        SpringDesc desc;
        desc.spring = spring.spring;
        desc.damper = spring.damper;
        desc.targetValue = JointDegreesToRadians(spring.targetPosition);
        return desc;
    }
    float ClampHingeLimit(float degrees)
    {
        const char* const kOutOfBounds = "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";
        if (degrees < -360.0F)
        {
            ErrorString(kOutOfBounds);
            return -360.0F;
        }
        if (degrees > 360.0F)
        {
            ErrorString(kOutOfBounds);
            return 360.0F;
        }
        return degrees;
    }
} // namespace

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

JointLimitPairDesc HingeJoint::ToNovodex(const JointLimits& limits)
{
    JointLimitPairDesc pair;
    pair.low = {limits.min, limits.minBounce, limits.minHardness};
    pair.high = {limits.max, limits.maxBounce, limits.maxHardness};
    pair.low.value = JointDegreesToRadians(ClampHingeLimit(pair.low.value));
    pair.high.value = JointDegreesToRadians(ClampHingeLimit(pair.high.value));
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

void HingeJoint::Create()
{
    RevoluteJointDesc desc;
    ReadLiveJoint(desc);
    desc.motor = ToKitMotor(m_Motor);
    desc.limit = ToNovodex(m_Limits);
    desc.spring = ToKitSpring(m_Spring);
    desc.flags = (m_UseMotor ? uint32_t(kRevoluteMotorEnabled) : 0u) | (m_UseLimits ? uint32_t(kRevoluteLimitEnabled) : 0u) | (m_UseSpring ? uint32_t(kRevoluteSpringEnabled) : 0u);
    FinalizeCreateImpl(desc, false);
    CreateOrLoad(desc);
}

void HingeJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    RevoluteJointDesc desc;
    UpdateFrames(desc, kSetupAxis);
}

void HingeJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RevoluteJointDesc desc;
    UpdateFrames(desc, kSetupAnchor);
}

void HingeJoint::SetFlag(uint32_t bit, bool on)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Joint)
        return;
    const uint32_t flags = kit->GetJointFlags(m_Joint);
    kit->SetJointFlags(m_Joint, on ? flags | bit : flags & ~bit);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetFlag(kRevoluteMotorEnabled, use);
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetFlag(kRevoluteLimitEnabled, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetFlag(kRevoluteSpringEnabled, use);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetRevoluteMotor(m_Joint, ToKitMotor(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetRevoluteSpring(m_Joint, ToKitSpring(m_Spring));
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
    {
        kit->SetRevoluteLimits(m_Joint, ToNovodex(m_Limits));
        kit->SetRevoluteMotor(m_Joint, ToKitMotor(m_Motor));
    }
}

float HingeJoint::GetAngle() const
{
    PhysicsKit* kit = Kit();
    return kit && m_Joint ? JointRadiansToDegrees(kit->GetRevoluteAngle(m_Joint)) : 0.0F;
}

float HingeJoint::GetVelocity() const
{
    PhysicsKit* kit = Kit();
    return kit && m_Joint ? JointRadiansToDegrees(kit->GetRevoluteVelocity(m_Joint)) : 0.0F;
}
} // namespace Nerin
