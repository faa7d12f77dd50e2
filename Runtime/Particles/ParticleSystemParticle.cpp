#include "Runtime/Particles/ParticleSystemParticle.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
template<class T, size_t A>
void CopyRange(dynamic_array<T, A>& dst, size_t offset, const dynamic_array<T, A>& src, size_t count)
{
    std::memcpy((void*)(dst.data() + offset), (const void*)src.data(), count * sizeof(T));
}

// Makes the array a view of count elements at cursor and moves the cursor past them.
template<class T, size_t A>
void AssignExternal(dynamic_array<T, A>& array, unsigned char*& cursor, size_t count)
{
    T* first = reinterpret_cast<T*>(cursor);
    array.assign_external(first, first + count);
    cursor += count * sizeof(T);
}

// The records carry the axis and both accumulators: the caller switches them on and stays in bounds.
bool HasRecordArrays(const ParticleSystemParticles& particles, size_t count)
{
    const bool ok = count <= particles.array_size() && particles.usesAxisOfRotation
                    && particles.numEmitAccumulators == kParticleSystemMaxNumEmitAccumulators;
    AssertMsg(ok, "Particle records need the axis of rotation, both emit accumulators and a count within the particles");
    return ok;
}

template<class T, size_t A>
void Swap(dynamic_array<T, A>& array, size_t i, size_t j)
{
    std::swap(array[i], array[j]);
}
}

void InitializeEmitAccumulator(ParticleSystemFloatArray& array, size_t count)
{
    array.resize_uninitialized(count);
    std::fill(array.begin(), array.end(), 0.0F);
}

ParticleSystemParticles::ParticleSystemParticles()
    : usesAxisOfRotation(false), usesRotationalSpeed(false), usesCollisionEvents(false), numEmitAccumulators(0)
{
}

void ParticleSystemParticles::array_resize(size_t n)
{
    position.resize_uninitialized(n);
    velocity.resize_uninitialized(n);
    animatedVelocity.resize_uninitialized(n);
    rotation.resize_uninitialized(n);
    if (usesRotationalSpeed)
        rotationalSpeed.resize_uninitialized(n);
    size.resize_uninitialized(n);
    color.resize_uninitialized(n);
    randomSeed.resize_uninitialized(n);
    lifetime.resize_uninitialized(n);
    startLifetime.resize_uninitialized(n);
    if (usesAxisOfRotation)
        axisOfRotation.resize_uninitialized(n);
    for (int i = 0; i < numEmitAccumulators; ++i)
        emitAccumulator[i].resize_uninitialized(n);
}

void ParticleSystemParticles::array_assign(const ParticleSystemParticles& other)
{
    position = other.position;
    velocity = other.velocity;
    animatedVelocity = other.animatedVelocity;
    rotation = other.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed = other.rotationalSpeed;
    size = other.size;
    color = other.color;
    randomSeed = other.randomSeed;
    lifetime = other.lifetime;
    startLifetime = other.startLifetime;
    if (usesAxisOfRotation)
        axisOfRotation = other.axisOfRotation;
    for (int i = 0; i < numEmitAccumulators; ++i)
        emitAccumulator[i] = other.emitAccumulator[i];
}

size_t ParticleSystemParticles::GetExternalBlockSize(size_t count) const
{
    const size_t perParticle = 60 + (usesRotationalSpeed ? 4 : 0) + (usesAxisOfRotation ? 12 : 0) + 4 * size_t(numEmitAccumulators);
    return count * perParticle;
}

void ParticleSystemParticles::array_assign_external(void* buffer, size_t count)
{
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    AssignExternal(position, cursor, count);
    AssignExternal(velocity, cursor, count);
    AssignExternal(animatedVelocity, cursor, count);
    AssignExternal(rotation, cursor, count);
    if (usesRotationalSpeed)
        AssignExternal(rotationalSpeed, cursor, count);
    AssignExternal(size, cursor, count);
    AssignExternal(color, cursor, count);
    AssignExternal(randomSeed, cursor, count);
    AssignExternal(lifetime, cursor, count);
    AssignExternal(startLifetime, cursor, count);
    if (usesAxisOfRotation)
        AssignExternal(axisOfRotation, cursor, count);
    for (int i = 0; i < numEmitAccumulators; ++i)
        AssignExternal(emitAccumulator[i], cursor, count);
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& other, size_t offset, bool copyAxisOfRotation, bool copyEmitAccumulators)
{
    const size_t count = other.array_size();
    if (count == 0)
        return;
    Assert(offset + count <= array_size());
    CopyRange(position, offset, other.position, count);
    CopyRange(velocity, offset, other.velocity, count);
    CopyRange(animatedVelocity, offset, other.animatedVelocity, count);
    CopyRange(rotation, offset, other.rotation, count);
    if (usesRotationalSpeed)
        CopyRange(rotationalSpeed, offset, other.rotationalSpeed, count);
    CopyRange(size, offset, other.size, count);
    CopyRange(color, offset, other.color, count);
    CopyRange(randomSeed, offset, other.randomSeed, count);
    CopyRange(lifetime, offset, other.lifetime, count);
    CopyRange(startLifetime, offset, other.startLifetime, count);
    if (copyAxisOfRotation)
        CopyRange(axisOfRotation, offset, other.axisOfRotation, count);
    if (copyEmitAccumulators)
    {
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyRange(emitAccumulator[i], offset, other.emitAccumulator[i], count);
    }
}

void ParticleSystemParticles::array_lerp(ParticleSystemParticles& out, const ParticleSystemParticles& a, const ParticleSystemParticles& b, float t)
{
    const size_t count = a.array_size();
    out.array_resize(count);
    const float s = 1.0F - t;
    for (size_t i = 0; i < count; ++i)
    {
        out.position[i] = a.position[i] * s + b.position[i] * t;
        out.velocity[i] = a.velocity[i] * s + b.velocity[i] * t;
        out.animatedVelocity[i] = a.animatedVelocity[i] * s + b.animatedVelocity[i] * t;
        out.rotation[i] = a.rotation[i] * s + b.rotation[i] * t;
        out.lifetime[i] = a.lifetime[i] * s + b.lifetime[i] * t;
    }
    if (a.usesRotationalSpeed)
    {
        // Sized here too, so that an out without the array is written in bounds.
        out.rotationalSpeed.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
            out.rotationalSpeed[i] = a.rotationalSpeed[i] * s + b.rotationalSpeed[i] * t;
    }
}

void ParticleSystemParticles::element_assign(size_t dst, size_t src)
{
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    animatedVelocity[dst] = animatedVelocity[src];
    rotation[dst] = rotation[src];
    if (usesRotationalSpeed)
        rotationalSpeed[dst] = rotationalSpeed[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    if (usesAxisOfRotation)
        axisOfRotation[dst] = axisOfRotation[src];
    for (int i = 0; i < numEmitAccumulators; ++i)
        emitAccumulator[i][dst] = emitAccumulator[i][src];
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    Swap(position, i, j);
    Swap(velocity, i, j);
    Swap(animatedVelocity, i, j);
    Swap(rotation, i, j);
    if (usesRotationalSpeed)
        Swap(rotationalSpeed, i, j);
    Swap(size, i, j);
    Swap(color, i, j);
    Swap(randomSeed, i, j);
    Swap(lifetime, i, j);
    Swap(startLifetime, i, j);
    if (usesAxisOfRotation)
        Swap(axisOfRotation, i, j);
    for (int k = 0; k < numEmitAccumulators; ++k)
        Swap(emitAccumulator[k], i, j);
}

void ParticleSystemParticles::AddParticle(const ParticleSystemParticle& record)
{
    const size_t i = array_size();
    array_resize(i + 1);
    position[i] = record.position;
    velocity[i] = record.velocity;
    animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
    lifetime[i] = record.lifetime;
    startLifetime[i] = record.startLifetime;
    size[i] = record.size;
    rotation[i] = record.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = record.rotationalSpeed;
    color[i] = record.color;
    randomSeed[i] = record.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = record.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0F;
}

void ParticleSystemParticles::CopyToArrayAOS(ParticleSystemParticle* records, size_t count) const
{
    if (!HasRecordArrays(*this, count))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemParticle& p = records[i];
        p.position = position[i];
        p.velocity = velocity[i];
        p.animatedVelocity = animatedVelocity[i];
        p.axisOfRotation = axisOfRotation[i];
        p.rotation = rotation[i];
        if (usesRotationalSpeed)
            p.rotationalSpeed = rotationalSpeed[i];
        p.size = size[i];
        p.color = color[i];
        p.randomSeed = randomSeed[i];
        p.lifetime = lifetime[i];
        p.startLifetime = startLifetime[i];
        p.emitAccumulator[0] = emitAccumulator[0][i];
        p.emitAccumulator[1] = emitAccumulator[1][i];
    }
}

void ParticleSystemParticles::CopyFromArrayAOS(const ParticleSystemParticle* records, size_t count)
{
    if (!HasRecordArrays(*this, count))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleSystemParticle& p = records[i];
        position[i] = p.position;
        velocity[i] = p.velocity;
        animatedVelocity[i] = p.animatedVelocity;
        axisOfRotation[i] = p.axisOfRotation;
        rotation[i] = p.rotation;
        if (usesRotationalSpeed)
            rotationalSpeed[i] = p.rotationalSpeed;
        size[i] = p.size;
        color[i] = p.color;
        randomSeed[i] = p.randomSeed;
        lifetime[i] = p.lifetime;
        startLifetime[i] = p.startLifetime;
        emitAccumulator[0][i] = p.emitAccumulator[0];
        emitAccumulator[1][i] = p.emitAccumulator[1];
    }
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    axisOfRotation.resize_uninitialized(array_size());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), Vector3f(0.0F, 1.0F, 0.0F));
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(array_size());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0F);
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int n)
{
    Assert(n >= 0 && n <= kParticleSystemMaxNumEmitAccumulators);
    for (int i = numEmitAccumulators; i < n; ++i)
        InitializeEmitAccumulator(emitAccumulator[i], array_size());
    numEmitAccumulators = n;
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool on)
{
    if (usesCollisionEvents == on)
        return;
    usesCollisionEvents = on;
    if (!on)
        collisionEvents.Clear();
}

void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    if (sheetIndex != nullptr)
        std::swap(sheetIndex[i], sheetIndex[j]);
}
