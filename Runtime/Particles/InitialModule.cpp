#include "Runtime/Particles/InitialModule.h"

#include <algorithm>

#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
uint32_t s_GlobalRandomSeed = 4919;
}

uint32_t GetGlobalRandomSeed()
{
    return ++s_GlobalRandomSeed;
}

void ResetGlobalRandomSeed()
{
    s_GlobalRandomSeed = 4919;
}

Vector3f GetParticlePhysicsGravity()
{
    const IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->GetPhysicsGravity() : Vector3f(0.0F, 0.0F, 0.0F);
}

InitialModule::InitialModule()
    : ParticleSystemModule(true), m_GravityModifier(0.0F), m_InheritVelocity(0.0F), m_MaxNumParticles(1000)
{
}

void InitialModule::CheckConsistency()
{
    m_Lifetime.scalar = std::min(std::max(0.05F, m_Lifetime.scalar), 100000000.0F);
    BuildCurves(m_Lifetime.polyCurves, m_Lifetime.animationCurves, m_Lifetime.scalar, m_Lifetime.minMaxState);
    m_Size.scalar = std::max(0.0F, m_Size.scalar);
    BuildCurves(m_Size.polyCurves, m_Size.animationCurves, m_Size.scalar, m_Size.minMaxState);
    m_MaxNumParticles = std::max(m_MaxNumParticles, 0);
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

namespace
{
// A start value that is the same for every particle of one call (a constant curve, a single colour or a
// single gradient at the emission time) is evaluated once; the others per particle, as Evaluate does.
struct StartCurve
{
    const MinMaxCurve& curve;
    float tn;
    bool constant;
    float value;
    StartCurve(const MinMaxCurve& c, float t)
        : curve(c), tn(t), constant(c.minMaxState == kMMCScalar), value(constant ? Evaluate(c, t, 0.0F) : 0.0F)
    {
    }
    float operator()(float u) const { return constant ? value : Evaluate(curve, tn, u); }
};

struct StartGradient
{
    const MinMaxGradient& gradient;
    float tn;
    bool constant;
    ColorRGBA32 value;
    StartGradient(const MinMaxGradient& g, float t)
        : gradient(g), tn(t), constant(g.minMaxState == kMMGColor || g.minMaxState == kMMGGradient),
          value(constant ? Evaluate(g, t, 0U) : ColorRGBA32())
    {
    }
    ColorRGBA32 operator()(uint32_t byte) const { return constant ? value : Evaluate(gradient, tn, byte); }
};
} // namespace

void InitialModule::Start(const ParticleSystemReadOnlyState& roState, ParticleSystemState&, ParticleSystemParticles& ps,
                          const Matrix4x4f& emitter, size_t first, float t)
{
    const float tn = t / roState.lengthInSec;
    const Vector3f position = emitter.GetPosition();
    const Vector3f direction = emitter.GetAxisZ();
    const size_t count = ps.array_size();
    const StartGradient color(m_Color, tn);
    const StartCurve sizeCurve(m_Size, tn);
    const StartCurve lifetimeCurve(m_Lifetime, tn);
    const StartCurve rotationCurve(m_Rotation, tn);
    // The arrays and the generator in locals: the colour stores could otherwise alias them and reload them
    // every particle.
    ColorRGBA32* const colors = ps.color.data();
    float* const rotations = ps.rotation.data();
    Vector3f* const positions = ps.position.data();
    Vector3f* const velocities = ps.velocity.data();
    Vector3f* const animatedVelocities = ps.animatedVelocity.data();
    float* const lifetimes = ps.lifetime.data();
    float* const startLifetimes = ps.startLifetime.data();
    float* const sizes = ps.size.data();
    uint32_t* const seeds = ps.randomSeed.data();
    float* const rotationalSpeeds = ps.usesRotationalSpeed ? ps.rotationalSpeed.data() : nullptr;
    Vector3f* const axes = ps.usesAxisOfRotation ? ps.axisOfRotation.data() : nullptr;
    Rand random = m_Random;
    for (size_t i = first; i < count; ++i)
    {
        const uint32_t r = random.Get();
        const float u = Rand::GetFloatFromInt(r);
        const uint32_t byte = Rand::GetByteFromInt(r);
        colors[i] = color(byte);
        const float size = sizeCurve(u);
        const float life = lifetimeCurve(u);
        rotations[i] = rotationCurve(u);
        positions[i] = position;
        velocities[i] = direction;
        animatedVelocities[i] = Vector3f(0.0F, 0.0F, 0.0F);
        lifetimes[i] = startLifetimes[i] = std::max(life, 0.0F);
        sizes[i] = std::max(size, 0.0F);
        if (rotationalSpeeds != nullptr)
            rotationalSpeeds[i] = 0.0F;
        seeds[i] = random.Get();
        if (axes != nullptr)
            axes[i] = Vector3f(0.0F, 0.0F, 1.0F);
    }
    m_Random = random;
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        std::fill(ps.emitAccumulator[a].data() + first, ps.emitAccumulator[a].data() + count, 0.0F);
}

void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState&, ParticleSystemParticles& ps,
                                       const ParticleSystemEmitReplay& replay)
{
    const float tn = replay.t / roState.lengthInSec;
    for (int32_t j = 0; j < replay.count; ++j)
    {
        const uint32_t r = m_Random.Get();
        const float u = Rand::GetFloatFromInt(r);
        const ColorRGBA32 color = Evaluate(m_Color, tn, Rand::GetByteFromInt(r));
        const float size = Evaluate(m_Size, tn, u);
        const float life = std::max(Evaluate(m_Lifetime, tn, u), 0.0F);
        const float rotation = Evaluate(m_Rotation, tn, u);
        const float birth = size_t(j) < replay.continuousCount ? replay.spacing * (float(j) + replay.emissionCarry) : 0.0F;
        const float remaining = life - replay.age - birth;
        if (remaining < 0.0F)
            continue;
        const size_t i = ps.array_size();
        ps.array_resize(i + 1);
        ps.color[i] = color;
        ps.rotation[i] = rotation;
        // The closed form runs in local space only: the emitter is the identity.
        ps.position[i] = Vector3f(0.0F, 0.0F, 0.0F);
        ps.velocity[i] = Vector3f(0.0F, 0.0F, 1.0F);
        ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
        ps.lifetime[i] = remaining;
        ps.startLifetime[i] = life;
        ps.size[i] = std::max(size, 0.0F);
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[i] = 0.0F;
        ps.randomSeed[i] = m_Random.Get();
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[i] = Vector3f(0.0F, 0.0F, 1.0F);
        for (int a = 0; a < ps.numEmitAccumulators; ++a)
            ps.emitAccumulator[a][i] = 0.0F;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, const Vector3f& worldGravity) const
{
    Vector3f gravity = worldGravity * m_GravityModifier;
    if (roState.useLocalSpace)
    {
        Matrix4x4f inverse;
        InvertMatrix4x4_Full(state.localToWorld.GetPtr(), inverse.GetPtr());
        gravity = inverse.MultiplyVector3(gravity);
    }
    return gravity;
}

void InitialModule::UpdateWithGravity(ParticleSystemParticles& ps, size_t first, size_t end, const float* steps, const Vector3f& gravity)
{
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f dv = gravity * steps[i - first];
        if (SqrMagnitude(dv) >= 9.99999905e-9F)
            ps.velocity[i] += dv;
    }
    for (size_t i = first; i < end; ++i)
        ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
    if (ps.usesRotationalSpeed)
        for (size_t i = first; i < end; ++i)
            ps.rotationalSpeed[i] = 0.0F;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                           size_t first, size_t end, float dt, const Vector3f& worldGravity) const
{
    UpdateWithGravity(ps, first, end, dt, GetGravity(roState, state, worldGravity));
}
