#include "Runtime/Dynamics/PhysicsHeightField.h"

#include "Runtime/Dynamics/PhysicsManager.h"

bool IsPhysicsAvailable()
{
    return GetDynamicsSDK() != nullptr;
}

physkit::HeightFieldHandle CreatePhysicsHeightField(const physkit::HeightFieldDesc& desc)
{
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    return kit != nullptr ? kit->CreateHeightField(desc) : physkit::HeightFieldHandle{};
}

void LoadPhysicsHeightField(physkit::HeightFieldHandle field, const physkit::HeightFieldDesc& desc)
{
    if (physkit::PhysicsKit* kit = GetDynamicsSDK())
        kit->LoadHeightFieldFromDesc(field, desc);
}

void UpdatePhysicsHeightFieldBlock(physkit::HeightFieldHandle field, int x, int z, int countX, int countZ, int stride,
                                   const uint32_t* samples)
{
    if (physkit::PhysicsKit* kit = GetDynamicsSDK())
        kit->UpdateHeightFieldBlock(field, x, z, countX, countZ, stride, samples);
}

void ReleasePhysicsHeightField(physkit::HeightFieldHandle field)
{
    if (physkit::PhysicsKit* kit = GetDynamicsSDK())
        kit->ReleaseHeightField(field);
}
