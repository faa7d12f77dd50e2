// The modules that change how particles move within a step: velocity and force over lifetime (with their
// closed forms and bounds), limit velocity over lifetime and the wind zones' external forces.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Particles/ParticleModuleLoops.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
// The matrix that brings a module's vectors into the simulation space; false (and the identity) when the
// module's space is the simulation space.
bool GetTransformationMatrix(Matrix4x4f& out, bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld)
{
    out = Matrix4x4f();
    if (systemInWorld == moduleInWorld)
        return false;
    if (systemInWorld)
        out = localToWorld;
    else
        InvertMatrix4x4_General3D(localToWorld.GetPtr(), out.GetPtr());
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& toSimulation, Matrix4x4f& toModule, bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld)
{
    const bool convert = GetTransformationMatrix(toSimulation, systemInWorld, moduleInWorld, localToWorld);
    toModule = Matrix4x4f();
    if (convert)
        InvertMatrix4x4_General3D(toSimulation.GetPtr(), toModule.GetPtr());
    return convert;
}

float MotionNormalizedAge(const ParticleSystemParticles& ps, size_t i)
{
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

// The mode of a loop over three curves.
ParticleSystemCurveEvalMode GetCurveEvalMode3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.minMaxState == kMMCScalar && y.minMaxState == kMMCScalar && z.minMaxState == kMMCScalar)
        return ParticleSystemCurveEvalMode::Scalar;
    if (x.hasOptimizedCurves && y.hasOptimizedCurves && z.hasOptimizedCurves)
    {
        if (MinMaxCurve::UsesMinCurve(x.minMaxState) && MinMaxCurve::UsesMinCurve(y.minMaxState) && MinMaxCurve::UsesMinCurve(z.minMaxState))
            return ParticleSystemCurveEvalMode::OptimizedMinMax;
        return ParticleSystemCurveEvalMode::Optimized;
    }
    return ParticleSystemCurveEvalMode::Slow;
}

template<ParticleSystemCurveEvalMode kMode>
Vector3f Evaluate3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const ParticleSystemParticles& ps, size_t i,
                   ParticleSystemRandomOffset offset)
{
    if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
        return Vector3f(x.scalar, y.scalar, z.scalar);
    else
    {
        const float t = MotionNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], offset));
        const float rx = random.GetFloat();
        const float ry = random.GetFloat();
        const float rz = random.GetFloat();
        return Vector3f(EvaluateWithMode<kMode>(x, t, rx), EvaluateWithMode<kMode>(y, t, ry), EvaluateWithMode<kMode>(z, t, rz));
    }
}

template<ParticleSystemCurveEvalMode kMode>
void VelocityUpdateTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first,
                       size_t end, const Matrix4x4f& m, bool convert)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
        i = particleloops::VelocityBlocks<kMode>(x, y, z, ps, first, end, m, convert);
    for (; i < end; ++i)
    {
        Vector3f v = Evaluate3<kMode>(x, y, z, ps, i, kParticleSystemVelocityOverLifetimeRandomOffset);
        if (convert)
            v = m.MultiplyVector3(v);
        ps.animatedVelocity[i] += v;
    }
}

template<ParticleSystemCurveEvalMode kMode>
void ForceUpdateTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                    const Matrix4x4f& m, bool convert, float dt, const float* steps)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
        i = particleloops::ForceBlocks<kMode>(x, y, z, ps, first, end, m, convert, dt, steps);
    for (; i < end; ++i)
    {
        Vector3f f = Evaluate3<kMode>(x, y, z, ps, i, kParticleSystemForceOverLifetimeRandomOffset);
        if (convert)
            f = m.MultiplyVector3(f);
        ps.velocity[i] += f * (steps != nullptr ? steps[i - first] : dt);
    }
}

// The three curves of a closed-form module integrated once (and twice for the force).
struct IntegratedCurves3
{
    bool optimized = false;
    MinMaxOptimizedPolyCurves opt[3];
    MinMaxOptimizedPolyCurves optDouble[3];
    MinMaxPolyCurves poly[3];
    MinMaxPolyCurves polyDouble[3];

    void Build(const MinMaxCurve* curves[3], bool doubleToo)
    {
        optimized = curves[0]->hasOptimizedCurves && curves[1]->hasOptimizedCurves && curves[2]->hasOptimizedCurves;
        for (int a = 0; a < 3; ++a)
        {
            if (optimized)
            {
                opt[a] = curves[a]->polyCurves;
                opt[a].Integrate();
                if (doubleToo)
                {
                    optDouble[a] = curves[a]->polyCurves;
                    optDouble[a].DoubleIntegrate();
                }
            }
            else
            {
                BuildCurves(poly[a], curves[a]->animationCurves, curves[a]->scalar, curves[a]->minMaxState);
                poly[a].Integrate();
                if (doubleToo)
                {
                    BuildCurves(polyDouble[a], curves[a]->animationCurves, curves[a]->scalar, curves[a]->minMaxState);
                    polyDouble[a].DoubleIntegrate();
                }
            }
        }
    }
    float Integrated(int a, float t, float r) const { return optimized ? opt[a].EvaluateIntegrated(t, r) : poly[a].EvaluateIntegrated(t, r); }
    float DoubleIntegrated(int a, float t, float r) const
    {
        return optimized ? optDouble[a].EvaluateDoubleIntegrated(t, r) : polyDouble[a].EvaluateDoubleIntegrated(t, r);
    }
};

void Draw3(Rand& random, float r[3])
{
    r[0] = random.GetFloat();
    r[1] = random.GetFloat();
    r[2] = random.GetFloat();
}

void CurveBounds(MinMaxAABB& bounds, const Vector2f ranges[3], float scale, bool inWorldSpace, const Matrix4x4f& localToWorld)
{
    bounds.m_Min = Vector3f(ranges[0].x * scale, ranges[1].x * scale, ranges[2].x * scale);
    bounds.m_Max = Vector3f(ranges[0].y * scale, ranges[1].y * scale, ranges[2].y * scale);
    if (!inWorldSpace)
        return;
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(localToWorld.GetPtr(), inverse.GetPtr());
    inverse.SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    AABB out;
    TransformAABBSlow(AABB(bounds.GetCenter(), bounds.GetExtent()), inverse, out);
    bounds = MinMaxAABB(out);
}

// q reduced towards limit by dampen when it exceeds it.
float Damp(float q, float limit, float dampen)
{
    return limit < q ? q * (1.0F - dampen) + limit * dampen : q;
}

template<ParticleSystemCurveEvalMode kMode>
void MagnitudeUpdateTpl(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t first, size_t end, float dampen)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
        i = particleloops::MagnitudeBlocks<kMode>(magnitude, ps, first, end, dampen);
    for (; i < end; ++i)
    {
        const Vector3f total = ps.velocity[i] + ps.animatedVelocity[i];
        const float s = Magnitude(total);
        float limit;
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            limit = magnitude.scalar;
        else
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemClampVelocityRandomOffset));
            limit = EvaluateWithMode<kMode>(magnitude, MotionNormalizedAge(ps, i), random.GetFloat());
        }
        const float limited = Damp(s, limit, dampen);
        const Vector3f direction = s > 0.00001F ? total / s : Vector3f(0.0F, 0.0F, 0.0F);
        ps.velocity[i] = direction * limited - ps.animatedVelocity[i];
    }
}
} // namespace

// ---- Velocity over lifetime ----

void VelocityModule::GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                      ParticleSystemSpaceMatrices& out) const
{
    out.toModule = Matrix4x4f();
    out.convert = GetTransformationMatrix(out.toSimulation, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end) const
{
    ParticleSystemSpaceMatrices space;
    GetSpaceMatrices(roState, state, space);
    Update(ps, first, end, space);
}

void VelocityModule::Update(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleSystemSpaceMatrices& space) const
{
    const Matrix4x4f m = space.toSimulation;
    const bool convert = space.convert;
    switch (GetCurveEvalMode3(x, y, z))
    {
    case ParticleSystemCurveEvalMode::Scalar:
        VelocityUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(x, y, z, ps, first, end, m, convert);
        break;
    case ParticleSystemCurveEvalMode::Optimized:
        VelocityUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(x, y, z, ps, first, end, m, convert);
        break;
    case ParticleSystemCurveEvalMode::OptimizedMinMax:
        VelocityUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(x, y, z, ps, first, end, m, convert);
        break;
    default:
        VelocityUpdateTpl<ParticleSystemCurveEvalMode::Slow>(x, y, z, ps, first, end, m, convert);
        break;
    }
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps) const
{
    Matrix4x4f m;
    const bool convert = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedCurves3 integrated;
    integrated.Build(curves, false);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const float T = ps.startLifetime[i];
        const float t = MotionNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemVelocityOverLifetimeRandomOffset));
        float r[3];
        Draw3(random, r);
        Vector3f offset(integrated.Integrated(0, t, r[0]), integrated.Integrated(1, t, r[1]), integrated.Integrated(2, t, r[2]));
        Vector3f velocity(::Evaluate(x, t, r[0]), ::Evaluate(y, t, r[1]), ::Evaluate(z, t, r[2]));
        if (convert)
        {
            offset = m.MultiplyVector3(offset);
            velocity = m.MultiplyVector3(velocity);
        }
        ps.position[i] += offset * T;
        ps.animatedVelocity[i] += velocity;
    }
}

void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f ranges[3] = {x.FindMinMaxIntegrated(), y.FindMinMaxIntegrated(), z.FindMinMaxIntegrated()};
    CurveBounds(bounds, ranges, maxLifetime, inWorldSpace, localToWorld);
}

// ---- Force over lifetime ----

void ForceModule::GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                   ParticleSystemSpaceMatrices& out) const
{
    out.toModule = Matrix4x4f();
    out.convert = GetTransformationMatrix(out.toSimulation, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
}

void ForceModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                         size_t first, size_t end, float dt)
{
    ParticleSystemSpaceMatrices space;
    GetSpaceMatrices(roState, state, space);
    Update(ps, first, end, dt, space);
}

void ForceModule::Update(ParticleSystemParticles& ps, size_t first, size_t end, float dt, const ParticleSystemSpaceMatrices& space,
                         const float* steps)
{
    const Matrix4x4f m = space.toSimulation;
    const bool convert = space.convert;
    if (randomizePerFrame)
    {
        for (size_t i = first; i < end; ++i)
        {
            const float t = MotionNormalizedAge(ps, i);
            float r[3];
            Draw3(random, r);
            Vector3f f(::Evaluate(x, t, r[0]), ::Evaluate(y, t, r[1]), ::Evaluate(z, t, r[2]));
            if (convert)
                f = m.MultiplyVector3(f);
            ps.velocity[i] += f * (steps != nullptr ? steps[i - first] : dt);
        }
        return;
    }
    switch (GetCurveEvalMode3(x, y, z))
    {
    case ParticleSystemCurveEvalMode::Scalar:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(x, y, z, ps, first, end, m, convert, dt, steps);
        break;
    case ParticleSystemCurveEvalMode::Optimized:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(x, y, z, ps, first, end, m, convert, dt, steps);
        break;
    case ParticleSystemCurveEvalMode::OptimizedMinMax:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(x, y, z, ps, first, end, m, convert, dt, steps);
        break;
    default:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Slow>(x, y, z, ps, first, end, m, convert, dt, steps);
        break;
    }
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps) const
{
    Matrix4x4f m;
    const bool convert = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedCurves3 integrated;
    integrated.Build(curves, true);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const float T = ps.startLifetime[i];
        const float t = MotionNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemForceOverLifetimeRandomOffset));
        float r[3];
        Draw3(random, r);
        Vector3f offset(integrated.DoubleIntegrated(0, t, r[0]), integrated.DoubleIntegrated(1, t, r[1]), integrated.DoubleIntegrated(2, t, r[2]));
        Vector3f velocity(integrated.Integrated(0, t, r[0]), integrated.Integrated(1, t, r[1]), integrated.Integrated(2, t, r[2]));
        if (convert)
        {
            offset = m.MultiplyVector3(offset);
            velocity = m.MultiplyVector3(velocity);
        }
        ps.position[i] += offset * (T * T);
        ps.velocity[i] += velocity * T;
    }
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    const Vector2f ranges[3] = {x.FindMinMaxDoubleIntegrated(), y.FindMinMaxDoubleIntegrated(), z.FindMinMaxDoubleIntegrated()};
    CurveBounds(bounds, ranges, maxLifetime * maxLifetime, inWorldSpace, localToWorld);
}

// ---- Limit velocity over lifetime ----

void ClampVelocityModule::GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                           ParticleSystemSpaceMatrices& out) const
{
    if (separateAxis)
        out.convert = GetTransformationMatrices(out.toSimulation, out.toModule, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    else
        out = ParticleSystemSpaceMatrices();
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                                 size_t first, size_t end) const
{
    ParticleSystemSpaceMatrices space;
    GetSpaceMatrices(roState, state, space);
    Update(ps, first, end, space);
}

void ClampVelocityModule::Update(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleSystemSpaceMatrices& space) const
{
    if (!separateAxis)
    {
        if (magnitude.minMaxState == kMMCScalar)
            MagnitudeUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(magnitude, ps, first, end, dampen);
        else if (!magnitude.hasOptimizedCurves)
            MagnitudeUpdateTpl<ParticleSystemCurveEvalMode::Slow>(magnitude, ps, first, end, dampen);
        else if (MinMaxCurve::UsesMinCurve(magnitude.minMaxState))
            MagnitudeUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(magnitude, ps, first, end, dampen);
        else
            MagnitudeUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(magnitude, ps, first, end, dampen);
        return;
    }
    const Matrix4x4f toSimulation = space.toSimulation;
    const Matrix4x4f toModule = space.toModule;
    const bool convert = space.convert;
    size_t i = first;
    if (particleloops::CanEvaluateInBlocks(x) && particleloops::CanEvaluateInBlocks(y) && particleloops::CanEvaluateInBlocks(z))
        i = particleloops::PerAxisBlocks(x, y, z, ps, first, end, toSimulation, toModule, convert, dampen);
    for (; i < end; ++i)
    {
        Vector3f total = ps.velocity[i] + ps.animatedVelocity[i];
        if (convert)
            total = toModule.MultiplyVector3(total);
        const float t = MotionNormalizedAge(ps, i);
        Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemClampVelocityRandomOffset));
        float r[3];
        Draw3(random, r);
        const float limits[3] = {::Evaluate(x, t, r[0]), ::Evaluate(y, t, r[1]), ::Evaluate(z, t, r[2])};
        for (int a = 0; a < 3; ++a)
        {
            const float c = total[a];
            const float limited = Damp(std::fabs(c), limits[a], dampen);
            total[a] = c < 0.0F ? -limited : limited;
        }
        if (convert)
            total = toSimulation.MultiplyVector3(total);
        ps.velocity[i] = total - ps.animatedVelocity[i];
    }
}

// ---- External forces ----

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state) const
{
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0F;
    state.windZones.clear();
    for (ListNode<WindZone>* node = WindManager::GetInstance().GetList().begin(); node != WindManager::GetInstance().GetList().end();
         node = node->GetNext())
    {
        const WindZone& zone = *node->GetData();
        ParticleSystemWindZoneRecord record;
        const Transform* transform = zone.QueryComponent<Transform>();
        record.zonePosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        record.zoneAxis = transform != nullptr ? transform->GetLocalToWorldMatrix().GetAxisZ() : Vector3f(0.0F, 0.0F, 1.0F);
        record.zoneMode = zone.GetMode();
        record.zoneRadius = zone.GetRadius();
        const float theta = zone.GetWindPulseFrequency() * (3.1415927F * time);
        const float pulse = std::cos(0.375F * theta) + std::cos(theta) + std::cos(0.05F * theta);
        record.zoneStrength = zone.GetWindMain() * (1.0F + zone.GetWindPulseMagnitude() * 0.333F * pulse);
        state.windZones.push_back(record);
    }
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    std::vector<ParticleSystemWindZoneRecord>().swap(state.windZones);
}

void ExternalForcesModule::GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                            ParticleSystemSpaceMatrices& out)
{
    out = ParticleSystemSpaceMatrices();
    out.convert = roState.useLocalSpace;
    if (roState.useLocalSpace)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), out.toSimulation.GetPtr());
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                                  size_t first, size_t end, float dt) const
{
    ParticleSystemSpaceMatrices space;
    GetSpaceMatrices(roState, state, space);
    Update(state, ps, first, end, dt, space);
}

void ExternalForcesModule::Update(const ParticleSystemState& state, ParticleSystemParticles& ps, size_t first, size_t end, float dt,
                                  const ParticleSystemSpaceMatrices& space, const float* steps) const
{
    const Matrix4x4f m = space.toSimulation;
    const AABB bounds(state.minMaxAABB.GetCenter(), state.minMaxAABB.GetExtent());
    // The zones that push, in order; the particles are walked once for each sixteen of them.
    const size_t kChunk = 16;
    particleloops::ParticleWindForce forces[kChunk];
    for (size_t from = 0; from < state.windZones.size(); from += kChunk)
    {
        size_t count = 0;
        for (size_t z = from; z < std::min(from + kChunk, state.windZones.size()); ++z)
        {
            const ParticleSystemWindZoneRecord& zone = state.windZones[z];
            const float s = zone.zoneStrength * multiplier;
            if (zone.zoneMode == 0)
            {
                // With a step for each particle the change is worked out per particle from the direction.
                const Vector3f axis = m.MultiplyVector3(zone.zoneAxis);
                forces[count++] = {false, steps != nullptr ? axis : axis * (s * dt), 0.0F, s};
            }
            else if (zone.zoneMode == 1)
            {
                const Vector3f centre = m.MultiplyPoint3(zone.zonePosition);
                if (IntersectAABBSphere(bounds, centre, zone.zoneRadius))
                    forces[count++] = {true, centre, 1.0F / zone.zoneRadius, s};
            }
        }
        if (count == 0)
            continue;
        for (size_t i = particleloops::WindForceBlocks(ps, first, end, forces, count, dt, steps); i < end; ++i)
            for (size_t k = 0; k < count; ++k)
            {
                const particleloops::ParticleWindForce& f = forces[k];
                const float step = steps != nullptr ? steps[i - first] : dt;
                if (!f.isRadial)
                {
                    ps.velocity[i] += steps != nullptr ? f.vector * (f.strength * step) : f.vector;
                    continue;
                }
                const Vector3f d = f.vector - ps.position[i];
                const float l = Magnitude(d);
                const Vector3f direction = l > 0.00001F ? d * (1.0F / l) : Vector3f(0.0F, 0.0F, 0.0F);
                const float q = l * f.inverseRadius;
                const float r = q >= 0.0F ? std::min(q, 1.0F) : 0.0F;
                ps.velocity[i] += direction * (f.strength * (1.0F - r * r) * step);
            }
    }
}
