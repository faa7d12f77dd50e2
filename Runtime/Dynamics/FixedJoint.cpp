#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, FixedJoint, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::FixedJoint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::FixedJoint)

using namespace physkit;

namespace Nerin
{
namespace
{
    D6JointDesc LockedDesc()
    {
        D6JointDesc desc;
        desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Locked;
        return desc;
    }
} // namespace

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void FixedJoint::Create()
{
    D6JointDesc desc = LockedDesc();
    ReadLiveJoint(desc);
    FinalizeCreateImpl(desc, false);
    CreateOrLoad(desc);
}

void FixedJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    D6JointDesc desc;
    UpdateFrames(desc, kSetupAxis);
}

void FixedJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    D6JointDesc desc;
    UpdateFrames(desc, kSetupAnchor);
}
} // namespace Nerin
