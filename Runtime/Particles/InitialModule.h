#pragma once
// InitialModule: the settings every particle system has (it is never switched off): the start values of
// new particles, the gravity modifier, the share of the emitter's velocity new particles inherit and the
// particle limit. Start fills the state of newly appended particles from the module's generator (two
// draws per particle); Update applies gravity and clears the per-step velocity terms at the start of
// every simulation step. Seeding takes the system's stored seed, or the next value of a global counter
// (4920 first) when that is 0. All of it runs on the thread that owns the system.

#include <cstdint>

#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct ParticleSystemEmitReplay;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// The counter behind seeds of 0: incremented and returned (4920 after a reset).
uint32_t GetGlobalRandomSeed();
void ResetGlobalRandomSeed();

// The gravity acceleration of the physics settings, zero while no physics answers; the particle systems'
// main-thread preparation reads it into each system before the jobs run.
Vector3f GetParticlePhysicsGravity();

class InitialModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(InitialModule)
    InitialModule();

    // startLifetime's scalar into [0.05, 1e8], startSize's at least 0 (both rebuilt), maxNumParticles at
    // least 0.
    void CheckConsistency();
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    void AwakeFromLoad(const ParticleSystemReadOnlyState& roState) { ResetSeed(roState); }

    // Starts particles first..end of the arrays, emitted at cycle time t; emitter is the identity in local
    // space, the system's localToWorld in world space.
    void Start(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, ParticleSystemParticles& ps,
               const Matrix4x4f& emitter, size_t first, float t);
    // Appends the particles of one recorded emission that are still alive, started as Start does with
    // the lifetime left after their age.
    void GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                            const ParticleSystemEmitReplay& replay);
    // Gravity over dt added to particles first..end (unless it is below the float 1e-8 squared), animated
    // velocity and rotational speed cleared. gravity is the physics gravity in world space.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end, float dt, const Vector3f& worldGravity) const;
    // The same with gravity already as GetGravity gives it, for callers that step many small ranges of
    // one system between two moves of its transform.
    static void UpdateWithGravity(ParticleSystemParticles& ps, size_t first, size_t end, float dt, const Vector3f& gravity)
    {
        const Vector3f dv = gravity * dt;
        if (SqrMagnitude(dv) >= 9.99999905e-9F)
            for (size_t i = first; i < end; ++i)
                ps.velocity[i] += dv;
        for (size_t i = first; i < end; ++i)
            ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
        if (ps.usesRotationalSpeed)
            for (size_t i = first; i < end; ++i)
                ps.rotationalSpeed[i] = 0.0F;
    }
    // The same with each particle's own step in place of dt (particle i's at steps[i - first]).
    static void UpdateWithGravity(ParticleSystemParticles& ps, size_t first, size_t end, const float* steps, const Vector3f& gravity);
    // worldGravity × gravityModifier, turned into local space when the system simulates there.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, const Vector3f& worldGravity) const;

    Rand& GetRandom() { return m_Random; }

    MinMaxCurve& GetLifeTimeCurve() { return m_Lifetime; }
    const MinMaxCurve& GetLifeTimeCurve() const { return m_Lifetime; }
    MinMaxCurve& GetSpeedCurve() { return m_Speed; }
    const MinMaxCurve& GetSpeedCurve() const { return m_Speed; }
    MinMaxGradient& GetColor() { return m_Color; }
    const MinMaxGradient& GetColor() const { return m_Color; }
    MinMaxCurve& GetSizeCurve() { return m_Size; }
    const MinMaxCurve& GetSizeCurve() const { return m_Size; }
    MinMaxCurve& GetRotationCurve() { return m_Rotation; }
    const MinMaxCurve& GetRotationCurve() const { return m_Rotation; }
    float GetGravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float value) { m_GravityModifier = value; }
    float GetInheritVelocity() const { return m_InheritVelocity; }
    void SetInheritVelocity(float value) { m_InheritVelocity = value; }
    int GetMaxNumParticles() const { return m_MaxNumParticles; }
    void SetMaxNumParticles(int value) { m_MaxNumParticles = value; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        m_Enabled = true;
        TransferBase(transfer);
        transfer.Transfer(m_Lifetime, "startLifetime");
        transfer.Transfer(m_Speed, "startSpeed");
        transfer.Transfer(m_Color, "startColor");
        transfer.Transfer(m_Size, "startSize");
        transfer.Transfer(m_Rotation, "startRotation");
        transfer.Transfer(m_GravityModifier, "gravityModifier");
        transfer.Transfer(m_InheritVelocity, "inheritVelocity");
        transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
    }

private:
    MinMaxCurve m_Lifetime;
    MinMaxCurve m_Speed;
    MinMaxGradient m_Color;
    MinMaxCurve m_Size;
    MinMaxCurve m_Rotation;
    float m_GravityModifier;
    float m_InheritVelocity;
    int32_t m_MaxNumParticles;
    Rand m_Random;
};
