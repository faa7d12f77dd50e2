#include "Runtime/Particles/LegacyEmitterSetup.h"

#include <cmath>

namespace LegacyEmitterSetup
{
void Start(const ParticleEmitter& emitter, Rand& rand, Particle& particle, const Vector3f& velocityOffset, float deltaTime)
{
    particle.position = emitter.m_PreviousEmitterPos;
    const float t = RangedRandom(rand, 0.0F, deltaTime);
    particle.position += velocityOffset * t;
    const float f = rand.GetFloat();
    particle.position += (emitter.m_EmitterPos - emitter.m_PreviousEmitterPos) * f;
}

void RandomVelocity(const ParticleEmitter& emitter, Rand& rand, Particle& particle, const Matrix3x3f& rotation)
{
    const float z = 1.0F - 2.0F * rand.GetFloat();
    const float angle = RangedRandom(rand, 0.0F, kLegacyParticleTwoPi);
    const float r = std::pow(rand.GetFloat(), 0.33333334F);
    const float s = std::sqrt(1.0F - z * z);
    const Vector3f& extent = emitter.m_RndVelocity;
    const Vector3f v(std::cos(angle) * s * r * extent.x, std::sin(angle) * s * r * extent.y, z * r * extent.z);
    particle.velocity += rotation.MultiplyVector3(v);
}

void EndRotation(const ParticleEmitter& emitter, Rand& rand, Particle& particle)
{
    particle.rotation = emitter.m_RndRotation ? RangedRandom(rand, 0.0F, kLegacyParticleTwoPi) : 0.0F;
    const float degrees = emitter.m_AngularVelocity + RangedRandom(rand, -emitter.m_RndAngularVelocity, emitter.m_RndAngularVelocity);
    particle.angularVelocity = degrees / 360.0F * 2.0F * kLegacyParticlePi;
}

void EndColorAndSize(const ParticleEmitter& emitter, Rand& rand, Particle& particle)
{
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = RangedRandom(rand, emitter.m_MinSize, emitter.m_MaxSize);
}
}
