#pragma once
// The stored settings of the shape module and of the thirteen optional modules of a particle system,
// each with its defaults and, where it has one, the consistency check that runs after every transfer.
// Their per-particle work is built on these records; a record here only holds and checks its settings.
// Every module's layout is the base's "enabled" and an alignment to 4, then the fields below in order.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Mesh;
class ParticleSystem;
class Transform;

// A layer mask as the collision module stores it: a "BitField" of version 2 holding "m_Bits".
struct ParticleSystemLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFU;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
    }
};

// Where new particles start and which way they head (types 0..9: sphere, sphere shell, hemisphere,
// hemisphere shell, cone, box, mesh, cone base edge, cone volume, cone volume shell). Stored in version 2;
// a version-1 cone read through its type tree always spread its directions, so it reads with
// randomDirection set.
class ShapeModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ShapeModule)
    ShapeModule();
    // type into [0, 9], placementMode into [0, 2], angle into [0, 90], radius at least 0.01, length and
    // the box sizes at least 0.
    void CheckConsistency();
    Rand& GetRandom() { return m_Random; }

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    int32_t placementMode;
    PPtr<Mesh> mesh;
    bool randomDirection;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (transfer.IsReading() && transfer.IsOldVersion(1) && type == 4)
            randomDirection = true;
    }

private:
    Rand m_Random;
};

// Size over lifetime, rotation over lifetime: one curve each.
class SizeModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SizeModule)
    SizeModule() : ParticleSystemModule(false) {}
    MinMaxCurve curve;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(RotationModule)
    RotationModule() : ParticleSystemModule(false) {}
    MinMaxCurve curve;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class ColorModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ColorModule)
    ColorModule() : ParticleSystemModule(false) {}
    MinMaxGradient gradient;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

// Texture sheet animation.
class UVModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(UVModule)
    UVModule();
    // animationType into [0, 1]; tiles at least 1; cycles a whole number of at least 1; rowIndex into
    // [0, tilesY - 1]; frameOverTime's scalar into [0, 1] with its forms rebuilt.
    void CheckConsistency();

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
};

class VelocityModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(VelocityModule)
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

class ForceModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ForceModule)
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Draws of the per-frame random mode; never reseeded.
    Rand random;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ExternalForcesModule)
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0F) {}
    float multiplier;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

// Limit velocity over lifetime.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ClampVelocityModule)
    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), inWorldSpace(false), dampen(1.0F) {}
    // dampen into [0, 1]; the four scalars at least 0 (a NaN becomes 0) with their forms rebuilt.
    void CheckConsistency();
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis;
    bool inWorldSpace;
    float dampen;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};

// The by-speed modules map speeds range.x..range.y to 0..1 and keep at least 0.001 between the ends.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SizeBySpeedModule)
    SizeBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    MinMaxCurve curve;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(RotationBySpeedModule)
    RotationBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.y = max(y, x + 0.001).
    void CheckConsistency();
    MinMaxCurve curve;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ColorBySpeedModule)
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    MinMaxGradient gradient;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
};

enum
{
    kParticleSystemCollisionPlanes = 6
};

class CollisionModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(CollisionModule)
    CollisionModule();
    // dampen into [0, 1], bounce into [0, 2], energyLossOnCollision into [0, 1], particleRadius at least
    // 0.01.
    void CheckConsistency();

    int32_t type;
    PPtr<Transform> planes[kParticleSystemCollisionPlanes];
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    ParticleSystemLayerMask collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kParticleSystemCollisionPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kParticleSystemCollisionPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Align();
    }
};

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
    kParticleSystemNumSubTypes = 3
};

// Sub-emitters: two slots each for birth, collision and death.
class SubModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SubModule)
    SubModule() : ParticleSystemModule(false) {}
    PPtr<ParticleSystem> subEmitterBirth[2];
    PPtr<ParticleSystem> subEmitterCollision[2];
    PPtr<ParticleSystem> subEmitterDeath[2];

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(subEmitterBirth[0], "subEmitterBirth");
        transfer.Transfer(subEmitterBirth[1], "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision[0], "subEmitterCollision");
        transfer.Transfer(subEmitterCollision[1], "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath[0], "subEmitterDeath");
        transfer.Transfer(subEmitterDeath[1], "subEmitterDeath1");
    }
};
