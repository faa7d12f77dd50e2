#pragma once
// SpringJoint (class 145): a distance kit joint keeping the two anchor points between a minimum and a
// maximum distance, with a spring and a damper acting beyond them. The kit always receives the smaller
// distance as the minimum; the fields keep what was set. The axis is not stored.

#include "Runtime/Dynamics/Joint.h"

namespace Nerin
{
class SpringJoint : public Joint
{
    NERIN_DECLARE_OBJECT(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(SpringJoint)
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void Create() override;

    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);

private:
    void ApplyDistances(physkit::DistanceJointDesc& desc) const;

    // The values of Reset, so that a component made in code starts from them too.
    float m_MinDistance = 0.0F;
    float m_MaxDistance = 0.5F;
    float m_Spring = 2.0F;
    float m_Damper = 0.2F;
};

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Spring, "m_Spring", (TransferMetaFlags)2048);
    transfer.Transfer(m_Damper, "m_Damper", (TransferMetaFlags)2048);
    transfer.Transfer(m_MinDistance, "m_MinDistance", (TransferMetaFlags)2048);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", (TransferMetaFlags)2048);
    JointTransferPost(transfer);
}
} // namespace Nerin

void RegisterClass_SpringJoint();
