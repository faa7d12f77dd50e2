#pragma once
// The steps every legacy emitter kind takes around its own placement of a new particle: the start (birth
// along the emitter's path during the frame), the random velocity (a point of the unit ball scaled per
// axis) and the end (rotation, angular velocity, colour, size). Each makes its draws in a fixed order.

#include "Runtime/Particles/ParticleEmitter.h"

namespace LegacyEmitterSetup
{
// position from the previous emitter position, spread over the frame and over the emitter's path.
void Start(const ParticleEmitter& emitter, Rand& rand, Particle& particle, const Vector3f& velocityOffset, float deltaTime);
void RandomVelocity(const ParticleEmitter& emitter, Rand& rand, Particle& particle, const Matrix3x3f& rotation);
// Rotation and angular velocity.
void EndRotation(const ParticleEmitter& emitter, Rand& rand, Particle& particle);
// Colour and size.
void EndColorAndSize(const ParticleEmitter& emitter, Rand& rand, Particle& particle);
}
