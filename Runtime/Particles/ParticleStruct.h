#pragma once
// The records the older particle components share: the emitter's own particle (48 bytes, rotation in
// radians, colour in bytes), the record scripts exchange (60 bytes, degrees and float colour), and the
// per-emitter state the emitter hands to its animator, collider and renderer every frame. An emitter never
// holds more than kMaxParticlesPerEmitter particles. Main thread only; the four generators are
// process-wide, seeded once at start-up and never reseeded.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

constexpr uint32_t kMaxParticlesPerEmitter = 16250;
// The legacy components' pi and 2 pi as single-precision constants.
constexpr float kLegacyParticlePi = 3.1415927F;
constexpr float kLegacyParticleTwoPi = 6.2831855F;

struct Particle
{
    Vector3f position;
    // Units per second, in the same space as the position.
    Vector3f velocity;
    float size;
    // Radians, and radians per second.
    float rotation;
    float angularVelocity;
    // Remaining and starting life, seconds.
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "legacy particles are 48 bytes");

// The script record: rotation in degrees, colour as floats in [0, 1].
struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 60, "script particles are 60 bytes");

typedef dynamic_array<Particle, 16, kMemParticlesId> ParticleArray;

struct PrivateParticleInfo
{
    // Particle positions only (no sizes); empty is +inf to -inf.
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0F;
    // The largest size a particle can reach, raised by the animator for growth.
    float maxParticleSize = 0.0F;
    float maxEnergy = 0.0F;
    bool useWorldSpace = false;
    bool hadEverEmitted = false;
    bool isEmitting = false;
};

// The legacy generators: emission counts (seed 5), ellipsoid (3), mesh (4) and animator (2) draws.
extern Rand gEmitterRand;
extern Rand gEllipsoidEmitterRand;
extern Rand gMeshEmitterRand;
extern Rand gParticleAnimRand;

// Float colour channel to byte: negatives 0, above 1 gives 255, else trunc(x * 255 + 0.5).
inline uint8_t LegacyParticleColorByte(float x)
{
    const float c = x > 0.0F ? x : 0.0F;
    return uint8_t(int((c > 1.0F ? 255.0F : c * 255.0F) + 0.5F));
}
inline ColorRGBA32 LegacyParticleColor(const ColorRGBAf& c)
{
    return ColorRGBA32(LegacyParticleColorByte(c.r), LegacyParticleColorByte(c.g), LegacyParticleColorByte(c.b), LegacyParticleColorByte(c.a));
}
