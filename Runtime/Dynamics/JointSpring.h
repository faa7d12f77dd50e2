#pragma once
// JointSpring: a spring's strength, damping and target position, as joints keep, store and expose it
// (a hinge's spring, target in degrees) and as the wheel collider's suspension.

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

struct JointSpring
{
    float spring = 0.0F;
    float damper = 0.0F;
    float targetPosition = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(JointSpring)
};

template<class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", (TransferMetaFlags)2048);
    transfer.Transfer(damper, "damper", (TransferMetaFlags)2048);
    transfer.Transfer(targetPosition, "targetPosition", (TransferMetaFlags)2048);
}
