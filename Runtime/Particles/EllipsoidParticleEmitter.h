#pragma once
// EllipsoidParticleEmitter (class 15): the legacy emitter whose particles start inside an ellipsoid around
// the emitter (or in a shell of it), with an extra velocity along the ellipsoid's surface and outward.
// Draws from gEllipsoidEmitterRand in a fixed order. Main thread only.

#include "Runtime/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    NERIN_DECLARE_OBJECT(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~EllipsoidParticleEmitter() override;

    void SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& rotation, float deltaTime);

    // Half-extents in the emitter's axes.
    Vector3f m_Ellipsoid;
    // The inner shell as the cube of the relative radius: 0 fills the volume, 1 only the surface.
    float m_MinEmitterRange;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation, int firstIndex) override;
};

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

void RegisterClass_EllipsoidParticleEmitter();
