#pragma once
// The modules' per-particle loops in blocks: eight particles at a time on AVX2 where the processor has
// it (ParticleSimdUsesEightLanes), then four at a time on SSE2. Each module function runs whole blocks
// from `first` and returns the index it stopped at (fewer than four particles before `end`); the caller
// runs the rest through its scalar code, which every lane equals bit for bit. The shapes run the whole
// range themselves, drawing from the module's generator in the particles' order. Nothing here allocates
// or keeps state (the shapes' jump tables are built once, on first use); the curves must not need their
// key frames (a mode other than Slow, and for the per-axis limit CanEvaluateInBlocks), the gradients a
// mode reads must pass CanEvaluateInBlocks.

#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct ParticleSystemParticles;
class ColorRGBA32;
class Rand;

struct OptimizedGradient;

namespace particleloops
{
// Whether the general Evaluate (MinMaxCurve, t, r) of the curve runs in blocks: not when it needs the
// key frames.
bool CanEvaluateInBlocks(const MinMaxCurve& curve);
// Whether the optimized gradient runs in blocks: two to sixteen entries (with fewer it is opaque white).
bool CanEvaluateInBlocks(const OptimizedGradient& gradient);

// animatedVelocity += the curves (turned by m when convert is set).
template<ParticleSystemCurveEvalMode kMode>
size_t VelocityBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                      const Matrix4x4f& m, bool convert);
// velocity += the curves (turned by m when convert is set) × dt, or × each particle's own step where
// steps is given (particle i's at steps[i - first]).
template<ParticleSystemCurveEvalMode kMode>
size_t ForceBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                   const Matrix4x4f& m, bool convert, float dt, const float* steps);
// The limit on the length of velocity + animatedVelocity.
template<ParticleSystemCurveEvalMode kMode>
size_t MagnitudeBlocks(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t first, size_t end, float dampen);
// The per-axis limits, in the module's space when convert is set.
size_t PerAxisBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                     const Matrix4x4f& toSimulation, const Matrix4x4f& toModule, bool convert, float dampen);
// One wind zone's force in the simulation space: a directional zone's velocity change of a step (with
// one step for every particle) or its direction and strength (each particle's change is direction ×
// (strength × its step)), or a spherical zone's centre, 1 / radius (infinite for a radius of 0) and
// strength.
struct ParticleWindForce
{
    bool isRadial;
    Vector3f vector;
    float inverseRadius;
    float strength;
};
// The zones' forces, each particle taking them in order (velocity += change, or the spherical push), over
// a step of dt, or of each particle's own where steps is given (particle i's at steps[i - first]).
size_t WindForceBlocks(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleWindForce* forces, size_t count, float dt,
                       const float* steps);
// size ×= max(curve, 0) by age, or by the speed mapped with offsetScale.
template<ParticleSystemCurveEvalMode kMode>
size_t SizeBlocks(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* size, size_t first, size_t end, bool bySpeed,
                  const Vector2f& offsetScale, uint32_t offset);
// rotationalSpeed += curve by age, or by the mapped speed.
template<ParticleSystemCurveEvalMode kMode>
size_t RotationBlocks(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale,
                      uint32_t offset);
// colour ×= the gradient's colour, per channel.
template<MinMaxGradientEvalMode kMode>
size_t ColorBlocks(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized, const ParticleSystemParticles& ps, ColorRGBA32* color,
                   size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale, uint32_t offset);

// The settings of a shape other than the mesh, as ShapeModule::Start takes them.
struct ParticleShapeSettings
{
    int type;
    bool randomDirection;
    float radius, length, sinA, cosA;
    Vector3f half;
};
// The draws a particle of the shape takes from the module's generator: its own, then two for a random
// direction (which the cones never take: they spread their directions themselves).
int ShapeDrawCount(int type, bool randomDirection);
// Shapes the particles [first, end) (any shape but the mesh), drawing from random in the particles'
// order: each particle's offset and direction, then EmitterStoreData's offsets, velocities and axes.
void ShapeParticles(const ParticleShapeSettings& settings, Rand& random, const Matrix4x4f& emitter, const Vector3f& scale, ParticleSystemParticles& ps,
                    size_t first, size_t end);
// The axis a shaped particle turns about: across its direction d, else across its offset p, else y.
Vector3f ShapeAxisOfRotation(const Vector3f& d, const Vector3f& p);
// The shapes' sine and cosine of 2π·(1 − u) and cube root of u for the float draws u of n draws (n a
// multiple of eight), as the shapes compute them.
void ShapeTrigonometry(const uint32_t* draws, size_t n, float* sine, float* cosine, float* cubeRoot);

// Large bursts are shaped in spans of four or eight runs of this many particles, each run's draws from
// its own copy of the generator, set to where the run starts by a jump.
const size_t kShapeStreamParticles = 128;
// The jump masks of one draw count: bit i of the polynomial x^(k × runDraws) mod the generator's
// characteristic polynomial, as all ones or zero in lane k of row i.
struct ShapeStreamMasks
{
    uint32_t lanes[128][8];
};
// Advances the generator by `draws` steps without taking them one by one (a jump through the
// characteristic polynomial of its step); the same state as that many Get calls.
void AdvanceRandom(Rand& random, uint64_t draws);
} // namespace particleloops
