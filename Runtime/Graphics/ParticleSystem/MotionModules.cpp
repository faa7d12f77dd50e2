// The modules that change how particles move within a step: velocity and force over lifetime (with their
// closed forms and bounds), limit velocity over lifetime and the wind zones' external forces.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSimd.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Terrain/WindZone.h"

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

// Evaluate3 on four particles, for the modes other than key frames.
template<ParticleSystemCurveEvalMode kMode>
struct MotionCurves3x4
{
    particlesimd::CurveWithMode4<kMode> x, y, z;
    ParticleSystemRandomOffset offset;
    MotionCurves3x4(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, ParticleSystemRandomOffset randomOffset)
        : x(cx), y(cy), z(cz), offset(randomOffset)
    {
    }
    particlesimd::Vector3x4 Evaluate(const ParticleSystemParticles& ps, size_t i) const
    {
        using namespace particlesimd;
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            return Vector3x4{x.scalar, y.scalar, z.scalar};
        else
        {
            const F4 t = NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i);
            F4 rx = _mm_setzero_ps(), ry = rx, rz = rx;
            if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
            {
                Rand4 random = ParticleRandom(ps.randomSeed.data() + i, offset);
                rx = random.GetFloat();
                ry = random.GetFloat();
                rz = random.GetFloat();
            }
            return Vector3x4{x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz)};
        }
    }
};

template<ParticleSystemCurveEvalMode kMode>
void VelocityUpdateTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first,
                       size_t end, const Matrix4x4f& m, bool convert)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
    {
        using namespace particlesimd;
        const MotionCurves3x4<kMode> curves(x, y, z, kParticleSystemVelocityOverLifetimeRandomOffset);
        const Matrix3x4 m4(m);
        for (; i + 4 <= end; i += 4)
        {
            Vector3x4 v = curves.Evaluate(ps, i);
            if (convert)
                v = m4.MultiplyVector3(v);
            AddToVector3(ps.animatedVelocity.data() + i, v);
        }
    }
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
                    const Matrix4x4f& m, bool convert, float dt)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
    {
        using namespace particlesimd;
        const MotionCurves3x4<kMode> curves(x, y, z, kParticleSystemForceOverLifetimeRandomOffset);
        const Matrix3x4 m4(m);
        const F4 dt4 = Set1(dt);
        for (; i + 4 <= end; i += 4)
        {
            Vector3x4 f = curves.Evaluate(ps, i);
            if (convert)
                f = m4.MultiplyVector3(f);
            AddToVector3(ps.velocity.data() + i, Mul(f, dt4));
        }
    }
    for (; i < end; ++i)
    {
        Vector3f f = Evaluate3<kMode>(x, y, z, ps, i, kParticleSystemForceOverLifetimeRandomOffset);
        if (convert)
            f = m.MultiplyVector3(f);
        ps.velocity[i] += f * dt;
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

// Damp on four quantities.
particlesimd::F4 Damp4(particlesimd::F4 q, particlesimd::F4 limit, particlesimd::F4 dampen, particlesimd::F4 keep)
{
    using namespace particlesimd;
    return Select(_mm_cmplt_ps(limit, q), _mm_add_ps(_mm_mul_ps(q, keep), _mm_mul_ps(limit, dampen)), q);
}

template<ParticleSystemCurveEvalMode kMode>
void MagnitudeUpdateTpl(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t first, size_t end, float dampen)
{
    size_t i = first;
    if constexpr (kMode != ParticleSystemCurveEvalMode::Slow)
    {
        using namespace particlesimd;
        const CurveWithMode4<kMode> curve(magnitude);
        const F4 dampen4 = Set1(dampen);
        const F4 keep4 = Set1(1.0F - dampen);
        const F4 tiny = Set1(0.00001F);
        for (; i + 4 <= end; i += 4)
        {
            Vector3f* velocity = ps.velocity.data() + i;
            const Packed3x4 animated = LoadPacked(ps.animatedVelocity.data() + i);
            const Vector3x4 total = Unpack(Add(LoadPacked(velocity), animated));
            const F4 s = Magnitude(total);
            F4 limit = curve.scalar;
            if constexpr (kMode != ParticleSystemCurveEvalMode::Scalar)
            {
                F4 r = _mm_setzero_ps();
                if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
                    r = ParticleRandom(ps.randomSeed.data() + i, kParticleSystemClampVelocityRandomOffset).GetFloat();
                limit = curve.Evaluate(NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i), r);
            }
            const F4 limited = Damp4(s, limit, dampen4, keep4);
            const Vector3x4 direction = Select(_mm_cmpgt_ps(s, tiny), Div(total, s), Vector3x4{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()});
            StorePacked(velocity, Sub(Pack(Mul(direction, limited)), animated));
        }
    }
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

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                            size_t first, size_t end) const
{
    Matrix4x4f m;
    const bool convert = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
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

void ForceModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                         size_t first, size_t end, float dt)
{
    Matrix4x4f m;
    const bool convert = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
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
            ps.velocity[i] += f * dt;
        }
        return;
    }
    switch (GetCurveEvalMode3(x, y, z))
    {
    case ParticleSystemCurveEvalMode::Scalar:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Scalar>(x, y, z, ps, first, end, m, convert, dt);
        break;
    case ParticleSystemCurveEvalMode::Optimized:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Optimized>(x, y, z, ps, first, end, m, convert, dt);
        break;
    case ParticleSystemCurveEvalMode::OptimizedMinMax:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::OptimizedMinMax>(x, y, z, ps, first, end, m, convert, dt);
        break;
    default:
        ForceUpdateTpl<ParticleSystemCurveEvalMode::Slow>(x, y, z, ps, first, end, m, convert, dt);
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

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                                 size_t first, size_t end) const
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
    Matrix4x4f toSimulation, toModule;
    const bool convert = GetTransformationMatrices(toSimulation, toModule, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    size_t i = first;
    const particlesimd::GeneralCurve4 limitX(x), limitY(y), limitZ(z);
    if (limitX.CanEvaluate() && limitY.CanEvaluate() && limitZ.CanEvaluate())
    {
        using namespace particlesimd;
        const Matrix3x4 toSimulation4(toSimulation), toModule4(toModule);
        const F4 dampen4 = Set1(dampen);
        const F4 keep4 = Set1(1.0F - dampen);
        const F4 sign = _mm_castsi128_ps(Set1Int(0x80000000U));
        const auto limitAxis = [&](F4 c, F4 limit) {
            const F4 limited = Damp4(_mm_andnot_ps(sign, c), limit, dampen4, keep4);
            return Select(_mm_cmplt_ps(c, _mm_setzero_ps()), _mm_xor_ps(limited, sign), limited);
        };
        for (; i + 4 <= end; i += 4)
        {
            Vector3f* velocity = ps.velocity.data() + i;
            const Packed3x4 animated = LoadPacked(ps.animatedVelocity.data() + i);
            Vector3x4 total = Unpack(Add(LoadPacked(velocity), animated));
            if (convert)
                total = toModule4.MultiplyVector3(total);
            const F4 t = NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i);
            Rand4 random = ParticleRandom(ps.randomSeed.data() + i, kParticleSystemClampVelocityRandomOffset);
            const F4 rx = random.GetFloat();
            const F4 ry = random.GetFloat();
            const F4 rz = random.GetFloat();
            total = Vector3x4{limitAxis(total.x, limitX.Evaluate(t, rx)), limitAxis(total.y, limitY.Evaluate(t, ry)),
                              limitAxis(total.z, limitZ.Evaluate(t, rz))};
            if (convert)
                total = toSimulation4.MultiplyVector3(total);
            StorePacked(velocity, Sub(Pack(total), animated));
        }
    }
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

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                                  size_t first, size_t end, float dt) const
{
    Matrix4x4f m;
    if (roState.useLocalSpace)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), m.GetPtr());
    const AABB bounds(state.minMaxAABB.GetCenter(), state.minMaxAABB.GetExtent());
    using namespace particlesimd;
    for (const ParticleSystemWindZoneRecord& zone : state.windZones)
    {
        const float s = zone.zoneStrength * multiplier;
        if (zone.zoneMode == 0)
        {
            const Vector3f d = m.MultiplyVector3(zone.zoneAxis) * (s * dt);
            const Vector3x4 d4{Set1(d.x), Set1(d.y), Set1(d.z)};
            size_t i = first;
            for (; i + 4 <= end; i += 4)
                AddToVector3(ps.velocity.data() + i, d4);
            for (; i < end; ++i)
                ps.velocity[i] += d;
        }
        else if (zone.zoneMode == 1)
        {
            const Vector3f centre = m.MultiplyPoint3(zone.zonePosition);
            if (!IntersectAABBSphere(bounds, centre, zone.zoneRadius))
                continue;
            size_t i = first;
            const Vector3x4 centre4{Set1(centre.x), Set1(centre.y), Set1(centre.z)};
            const F4 radius4 = Set1(zone.zoneRadius);
            const F4 s4 = Set1(s);
            const F4 dt4 = Set1(dt);
            const F4 one = Set1(1.0F);
            const F4 zero = _mm_setzero_ps();
            const F4 tiny = Set1(0.00001F);
            for (; i + 4 <= end; i += 4)
            {
                Vector3f* velocity = ps.velocity.data() + i;
                const Vector3x4 d = Sub(centre4, LoadVector3(ps.position.data() + i));
                const F4 l = Magnitude(d);
                const Vector3x4 direction = Select(_mm_cmpgt_ps(l, tiny), Div(d, l), Vector3x4{zero, zero, zero});
                const F4 q = _mm_div_ps(l, radius4);
                // std::min(q, 1) where q is not below 0, else 0 (a NaN as well).
                const F4 f = _mm_and_ps(_mm_cmpge_ps(q, zero), Select(_mm_cmplt_ps(one, q), one, q));
                const F4 push = _mm_mul_ps(_mm_mul_ps(s4, _mm_sub_ps(one, _mm_mul_ps(f, f))), dt4);
                AddToVector3(velocity, Mul(direction, push));
            }
            for (; i < end; ++i)
            {
                const Vector3f d = centre - ps.position[i];
                const float l = Magnitude(d);
                const Vector3f direction = l > 0.00001F ? d / l : Vector3f(0.0F, 0.0F, 0.0F);
                const float q = l / zone.zoneRadius;
                const float f = q >= 0.0F ? std::min(q, 1.0F) : 0.0F;
                ps.velocity[i] += direction * (s * (1.0F - f * f) * dt);
            }
        }
    }
}
