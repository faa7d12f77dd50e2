// Fast-forward, prewarm and culling of a particle system, and the closed-form rebuild of its particles
// from the recorded emissions that a fast-forward uses where the settings allow it.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
bool IsStretched(const ParticleSystem& system)
{
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    return renderer != nullptr && renderer->GetData().renderMode == kParticleSystemRenderStretched;
}

float FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02F;
}

double CurrentFrameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
} // namespace

bool ParticleSystem::DetermineSupportsProcedural(const ParticleSystem& system)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    if (!ro.useLocalSpace)
        return false;
    const int lifetimeState = system.m_InitialModule.GetLifeTimeCurve().minMaxState;
    if (lifetimeState != kMMCScalar && lifetimeState != kMMCCurve)
        return false;
    if (system.m_EmissionModule.GetEmissionData().type == 1)
        return false;
    if (system.m_ExternalForcesModule->GetEnabled() || system.m_ClampVelocityModule->GetEnabled() || system.m_RotationBySpeedModule->GetEnabled() ||
        system.m_CollisionModule->GetEnabled() || system.m_SubModule->GetEnabled())
        return false;
    const auto supports = [](const MinMaxCurve& c) { return CurvesSupportProcedural(c.animationCurves, c.minMaxState); };
    if (system.m_RotationModule->GetEnabled() && !supports(system.m_RotationModule->curve))
        return false;
    const VelocityModule& velocity = *system.m_VelocityModule;
    if (velocity.GetEnabled() && !(supports(velocity.x) && supports(velocity.y) && supports(velocity.z)))
        return false;
    const ForceModule& force = *system.m_ForceModule;
    if (force.GetEnabled() && (force.randomizePerFrame || !(supports(force.x) && supports(force.y) && supports(force.z))))
        return false;
    return true;
}

bool ParticleSystem::CheckSupportsProcedural(const ParticleSystem& system)
{
    if (IsStretched(system))
        return false;
    return system.m_State->supportsProcedural && !system.m_State->invalidateProcedural;
}

void ParticleSystem::UpdateProcedural(ParticleSystem& system)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    ParticleSystemParticles& ps = system.m_Particles;
    ps.array_resize(0);
    const Matrix4x4f matrix = system.GetSimulationMatrix();
    const MinMaxCurve& speed = system.m_InitialModule.GetSpeedCurve();
    const Vector3f g = system.m_InitialModule.GetGravity(ro, state, system.m_Gravity);
    std::vector<ParticleSystemEmitReplay>& replays = state.emitReplay;
    for (size_t i = 0; i < replays.size();)
    {
        const ParticleSystemEmitReplay replay = replays[i];
        const size_t first = ps.array_size();
        system.m_InitialModule.GenerateProcedural(ro, state, ps, replay);
        if (ps.array_size() == first)
        {
            // Everything this emission made has died: the last replay takes its slot and is looked at next.
            replays[i] = replays.back();
            replays.pop_back();
            continue;
        }
        if (system.m_ShapeModule.GetEnabled())
            system.m_ShapeModule.Start(ro, state, ps, matrix, first, replay.t);
        const float tn = replay.t / ro.lengthInSec;
        for (size_t k = first, j = 0; k < ps.array_size(); ++k, ++j)
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[k], kParticleSystemStartSpeedRandomOffset));
            ps.velocity[k] = ps.velocity[k] * Evaluate(speed, tn, random.GetFloat());
            const float a = j < replay.continuousCount ? replay.age + (replay.emissionCarry + float(j)) * replay.spacing : replay.age;
            ps.position[k] += ps.velocity[k] * a + g * (a * a * 0.5F);
            ps.velocity[k] += g * a;
        }
        ++i;
    }
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->UpdateProcedural(state, ps);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->UpdateProcedural(ro, state, ps);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->UpdateProcedural(ro, state, ps);
}

void ParticleSystem::AutoPrewarm()
{
    if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping)
        Simulate(0.0F, true);
}

void ParticleSystem::Simulate(float t, bool restart)
{
    ParticleSystemState& state = *m_State;
    bool useProcedural = false;
    if (restart)
    {
        m_InitialModule.ResetSeed(*m_ReadOnlyState);
        m_ShapeModule.ResetSeed(*m_ReadOnlyState);
        Stop();
        Clear(true);
        Play(false);
        if (state.delayT > 0.0F)
        {
            const float d = state.delayT - t;
            state.delayT = std::max(0.0F, d);
            t = std::max(0.0F, -d);
        }
        float simTime = 0.0F;
        if (!ComputePrewarmStartParameters(simTime, t))
        {
            Stop();
            Clear(true);
            return;
        }
        useProcedural = !IsStretched(*this) && state.supportsProcedural && !state.invalidateProcedural;
        t = simTime;
    }
    else
        state.playing = true;

    state.recordSubEmits = false;
    Update0(*this, t);
    Update1(*this, t, true, useProcedural);
    Update2(*this);
    state.playing = false;
    state.needRestart = false;
    RemoveFromManager();
}

bool ParticleSystem::ComputePrewarmStartParameters(float& simTime, float t)
{
    const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    const float dtF = FixedDeltaTime();
    const float L = ro.lengthInSec;
    const float lifeMax = std::max(m_InitialModule.GetLifeTimeCurve().FindMinMax().x, m_InitialModule.GetLifeTimeCurve().FindMinMax().y);
    if (!ro.looping && t > lifeMax + L)
        return false;
    const float s = std::max(lifeMax, m_SubModule->GetEnabled() ? CalculateSubEmitterMaximumLifeTime(lifeMax) : 0.0F);
    const float r = dtF > 0.0F ? std::fmod(t, dtF) : 0.0F;
    float start = t - s - r;
    simTime = s + r;
    if (!ro.prewarm)
    {
        start = std::max(0.0F, start);
        simTime = std::min(simTime, t);
    }
    float span, w;
    if (start < 0.0F)
    {
        span = -start;
        w = start;
        while (w < 0.0F)
            w += L;
    }
    else
        span = w = start;
    state.t = std::fmod(w, L);

    ParticleSystemEmissionState emission;
    float c = 0.0F;
    if (dtF > 0.0F && m_EmissionModule.GetEnabled())
    {
        // The emission carry the fast-forward starts with, counted over the time skipped.
        const Vector3f still(0.0F, 0.0F, 0.0F);
        for (float w0 = w; span + w > w0 + 0.0001F; w0 += dtF)
        {
            size_t amount = 0, numContinuous = 0;
            EmissionModule::Emit(emission, amount, numContinuous, m_EmissionModule.GetEmissionData(), still, std::fmod(w0, L),
                                 std::fmod(w0 + dtF, L), dtF, L);
        }
        c = emission.carry;
    }
    state.emissionState.carry = (start < 0.0F ? 1.0F - c : c) + 0.0001F;
    return true;
}

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    ParticleSystemState& state = *m_State;
    state.culled = true;
    m_Particles.array_resize(0);
    m_StagingParticles.array_resize(0);
    state.emitReplay.clear();
    if (state.stopEmitting)
        state.playing = false;
    state.cullTime = CurrentFrameTime();
    RemoveFromManager();
}

void ParticleSystem::RendererBecameInvisible()
{
    if (m_State->culled || IsStretched(*this))
        return;
    if (m_State->supportsProcedural && !m_State->invalidateProcedural)
        Cull();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    if (state.stopEmitting || !state.playing || !IsWorldPlaying() || IsStretched(*this) || !state.supportsProcedural || state.invalidateProcedural)
        return;
    const double e = (double(state.t) + double(state.numLoops) * double(m_ReadOnlyState->lengthInSec)) + (CurrentFrameTime() - state.cullTime);
    Simulate(float(e), true);
    Play(true);
}
