#pragma once
// The particles of one particle system, stored as a structure of arrays: one array per attribute, all
// of the particle count, particle i being element i of each. Modules stream over one attribute of a range
// of particles at a time. Four kinds of array are optional (axis of rotation, rotational speed, up to two
// emit accumulators, collision events); a flag per kind says whether it is present, and every bulk
// operation touches only present arrays. An absent array keeps whatever length it last had and is never
// read. Once on, the axis of rotation and the rotational speed stay on for the life of the container.
//
// Growth reallocates to exactly the requested length, never initialises new elements and never shrinks
// storage; removal copies the last particle over the removed one, so order is not stable. An array made a
// view of a caller's block (array_assign_external) moves into owned storage at its first growth. All of it
// runs on the thread that owns the system at the time; nothing here reports failure.

#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/ParticleCollisionEvents.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

enum { kParticleSystemMaxNumEmitAccumulators = 2 };

// The 84-byte record in which scripts read, write and emit particles; scripts' arrays have this layout.
struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float rotationalSpeed;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator[kParticleSystemMaxNumEmitAccumulators];
};
static_assert(sizeof(ParticleSystemParticle) == 84, "scripts' particle records are 84 bytes");

typedef dynamic_array<float, 4> ParticleSystemFloatArray;

// Sizes the array to count and fills every element with 0.
void InitializeEmitAccumulator(ParticleSystemFloatArray& array, size_t count);

struct ParticleSystemParticles
{
    ParticleSystemParticles();

    dynamic_array<Vector3f, 4> position;
    dynamic_array<Vector3f, 4> velocity;
    dynamic_array<Vector3f, 4> animatedVelocity;
    dynamic_array<Vector3f, 4> axisOfRotation;
    ParticleSystemFloatArray rotation;
    ParticleSystemFloatArray rotationalSpeed;
    ParticleSystemFloatArray size;
    dynamic_array<ColorRGBA32, 1> color;
    dynamic_array<uint32_t, 4> randomSeed;
    ParticleSystemFloatArray lifetime;
    ParticleSystemFloatArray startLifetime;
    ParticleSystemFloatArray emitAccumulator[kParticleSystemMaxNumEmitAccumulators];
    CollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool usesCollisionEvents;
    int32_t numEmitAccumulators;

    size_t array_size() const { return position.size(); }
    // Every present array to length n; new elements are left unset.
    void array_resize(size_t n);
    // A copy of other, array by array (the arrays present in this container).
    void array_assign(const ParticleSystemParticles& other);
    // Every present array becomes a view of one part of the caller's block of count particles, laid out
    // array after array (see GetExternalBlockSize); the block must outlive the view.
    void array_assign_external(void* buffer, size_t count);
    // The bytes array_assign_external lays out for count particles with this container's arrays.
    size_t GetExternalBlockSize(size_t count) const;
    // Copies all of other's particles to indices offset.. of this container, which is long enough already.
    void array_merge_preallocated(const ParticleSystemParticles& other, size_t offset, bool copyAxisOfRotation, bool copyEmitAccumulators);
    // out = a * (1 - t) + b * t over position, both velocities, rotation, lifetime and (when a uses it)
    // rotational speed, for a's count; out's other arrays are not written. b holds at least a's count.
    static void array_lerp(ParticleSystemParticles& out, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float t);

    // Particle src copied over particle dst, and particles i and j exchanged, in every present array.
    void element_assign(size_t dst, size_t src);
    void element_swap(size_t i, size_t j);

    // Appends one particle from the record; its animated velocity and accumulators in use start at 0.
    void AddParticle(const ParticleSystemParticle& record);
    // Particles 0..count-1 to records and back. The axis of rotation and both accumulators must be on
    // (GetParticlesExternal switches them on); rotational speed travels only when present.
    void CopyToArrayAOS(ParticleSystemParticle* records, size_t count) const;
    void CopyFromArrayAOS(const ParticleSystemParticle* records, size_t count);

    // Switch the optional arrays on; new axes are (0, 1, 0), new speeds and accumulators 0.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // n is 0..2; lowering it keeps the arrays beyond n allocated but unused.
    void SetUsesEmitAccumulator(int n);
    // Switching off empties the collision events.
    void SetUsesCollisionEvents(bool on);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }

    static size_t GetParticleSize() { return sizeof(ParticleSystemParticle); }
};

// One draw's per-particle values of the renderer, which owns and frees the arrays.
struct ParticleSystemParticlesTempData
{
    ParticleSystemParticlesTempData() : color(nullptr), size(nullptr), sheetIndex(nullptr), particleCount(0) {}
    // Exchanges entries i and j of the colours and sizes, and of the sheet frames when present.
    void element_swap(size_t i, size_t j);

    ColorRGBA32* color;
    float* size;
    float* sheetIndex;
    size_t particleCount;
};
