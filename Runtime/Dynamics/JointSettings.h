#pragma once
// The joints' setting records as the components keep, store and expose them: a hinge's motor and angle
// limits (degrees), soft limits (degrees for angles, distance for the linear limit) and drives. The
// joint spring is in JointSpring.h; the wheel collider shares it. Every field is 32 bits wide.

#include <cstdint>

#include "Runtime/Dynamics/JointSpring.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// A hinge motor: target velocity in degrees per second, the force it may use, and freeSpin (a boolean).
struct JointMotor
{
    float targetVelocity = 0.0F;
    float force = 0.0F;
    int32_t freeSpin = 0;

    DECLARE_SERIALIZE_NO_PPTR(JointMotor)
};

// A hinge's angle limits in degrees with their bounces; the hardness words are never stored.
struct JointLimits
{
    float min = 0.0F;
    float minBounce = 0.0F;
    float minHardness = 0.0F;
    float max = 0.0F;
    float maxBounce = 0.0F;
    float maxHardness = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(JointLimits)
};

struct SoftJointLimit
{
    float limit = 0.0F;
    float bounciness = 0.0F;
    float spring = 0.0F;
    float damper = 0.0F;

    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
};

// A drive: mode holds the kit's drive bits (1 towards the target position, 2 towards the target
// velocity), then the position spring and damper and the largest force.
struct JointDrive
{
    int32_t mode = 0;
    float positionSpring = 0.0F;
    float positionDamper = 0.0F;
    float maximumForce = 3.4028235e38F;

    DECLARE_SERIALIZE_NO_PPTR(JointDrive)
};

template<class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", (TransferMetaFlags)2048);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", (TransferMetaFlags)256);
}

// The angles are stored before the bounces.
template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", (TransferMetaFlags)2048);
    transfer.Transfer(max, "max", (TransferMetaFlags)2048);
    transfer.Transfer(minBounce, "minBounce", (TransferMetaFlags)2048);
    transfer.Transfer(maxBounce, "maxBounce", (TransferMetaFlags)2048);
}

template<class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", (TransferMetaFlags)2048);
    transfer.Transfer(bounciness, "bounciness", (TransferMetaFlags)2048);
    transfer.Transfer(spring, "spring", (TransferMetaFlags)2048);
    transfer.Transfer(damper, "damper", (TransferMetaFlags)2048);
}

// Version 2; a version-1 drive towards the position only had no force limit.
template<class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", (TransferMetaFlags)2048);
    transfer.Transfer(positionSpring, "positionSpring", (TransferMetaFlags)2048);
    transfer.Transfer(positionDamper, "positionDamper", (TransferMetaFlags)2048);
    transfer.Transfer(maximumForce, "maximumForce", (TransferMetaFlags)2048);
    if (transfer.IsOldVersion(1) && mode == 1)
        maximumForce = 3.4028235e38F;
}
