#pragma once
// FixedJoint (class 138): a D6 kit joint with all six degrees of freedom locked, holding the two bodies
// in the relative pose they had when the joint was made. Anchor and axis are not stored, so a loaded
// fixed joint has anchor (0, 0, 0) and axis (1, 0, 0); the setters still move a live joint's frames.

#include "Runtime/Dynamics/Joint.h"

namespace Nerin
{
class FixedJoint : public Joint
{
    NERIN_DECLARE_OBJECT(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(FixedJoint)
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);

    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;
};

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Nerin::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", (TransferMetaFlags)2048);
    JointTransferPost(transfer);
}
} // namespace Nerin

void RegisterClass_FixedJoint();
