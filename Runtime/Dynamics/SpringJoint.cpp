#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, SpringJoint, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::SpringJoint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::SpringJoint)

using namespace physkit;

namespace Nerin
{
SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0F;
    m_MaxDistance = 0.5F;
    m_Spring = 2.0F;
    m_Damper = 0.2F;
}

void SpringJoint::ApplyDistances(DistanceJointDesc& desc) const
{
    const bool ordered = m_MaxDistance > m_MinDistance;
    desc.minDistance = ordered ? m_MinDistance : m_MaxDistance;
    desc.maxDistance = ordered ? m_MaxDistance : m_MinDistance;
}

void SpringJoint::Create()
{
    DistanceJointDesc desc;
    ReadLiveJoint(desc);
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    ApplyDistances(desc);
    desc.flags |= kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled;
    FinalizeCreateImpl(desc, false);
    CreateOrLoad(desc);
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    DistanceJointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) { static_cast<DistanceJointDesc&>(live).spring.spring = m_Spring; });
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    DistanceJointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) { static_cast<DistanceJointDesc&>(live).spring.damper = m_Damper; });
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    DistanceJointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) { ApplyDistances(static_cast<DistanceJointDesc&>(live)); });
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    DistanceJointDesc desc;
    ChangeLiveJoint(desc, [&](JointDesc& live) { ApplyDistances(static_cast<DistanceJointDesc&>(live)); });
}

void SpringJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    DistanceJointDesc desc;
    UpdateFrames(desc, kSetupAxis);
}

void SpringJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    DistanceJointDesc desc;
    UpdateFrames(desc, kSetupAnchor);
}
} // namespace Nerin
