#pragma once
// ParticleEmitter (class 88, abstract): the emitter of the older particle components. It owns a plain
// array of Particle records that up to three siblings on its game object work on every frame, in this
// order: the ParticleAnimator ages, moves and colours them, the WorldParticleCollider bounces them off
// physics geometry and the ParticleRenderer draws them. The frame update visits the list of active
// emitters (those on an active game object, in the order they joined); emission is timed (a rate, or one
// burst into an empty array) and the subclasses place the new particles (SetupParticles). Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleStruct.h"
#include "Runtime/Math/Matrix3x3.h"

class ParticleEmitter : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(ParticleEmitter, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleEmitter)
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // Every active emitter in join order, with the frame's delta time; nothing below 0.0001 s.
    static void UpdateAllParticleSystems();
    // One emitter's frame: timed emission, then animator, collider and renderer.
    void UpdateParticleSystem(float deltaTime);

    // Rate-based or one-shot emission for one frame.
    void TimedEmit(float deltaTime);
    // Appends up to count particles (at most kMaxParticlesPerEmitter in all) placed by SetupParticles.
    void Emit(uint32_t count, float invDeltaTime);
    // Appends one particle with exactly these values (rotation and angular velocity in degrees); nothing
    // when the array is full.
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color, float rotation,
              float angularVelocity);
    // Both emitter positions become the transform's world position (zero in local space).
    void ResetEmitterPos();

    // Copies count particles from start; out of range logs "Reading out of bounds particles" and copies
    // nothing.
    void ReadParticles(SimpleParticle* out, int start, int count) const;
    // Replaces all particles; at most kMaxParticlesPerEmitter are taken and the lifeless ones dropped.
    void WriteParticles(const SimpleParticle* in, int count);
    void ClearParticles();

    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    int GetParticleCount() const { return int(m_Particles.size()); }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    bool IsInActiveList() const { return m_InActiveList; }
    static size_t GetActiveEmitterCount();

    // The velocity offset and rotation new particles are set up with, for the subclasses.
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime);
    void InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime) const;
    static float CalcInvDeltaTime(float deltaTime) { return deltaTime > 0.00001F ? 1.0F / deltaTime : 1.0F; }

    // Settings, read and written by scripts directly.
    Vector3f m_EmitterPos;
    Vector3f m_PreviousEmitterPos;
    float m_EmissionFrac;
    float m_MinSize, m_MaxSize;
    float m_MinEnergy, m_MaxEnergy;
    float m_MinEmission, m_MaxEmission;
    float m_EmitterVelocityScale;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_TangentVelocity;
    Vector3f m_RndVelocity;
    bool m_UseWorldSpace;
    bool m_RndRotation;
    float m_RndAngularVelocity;
    float m_AngularVelocity;
    bool m_OneShot;

protected:
    // Fills the records from firstIndex to the end of the array.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation, int firstIndex) = 0;
    PrivateParticleInfo m_PrivateInfo;

private:
    void UpdateManagerState();
    void AddToActiveList();
    void RemoveFromActiveList();

    ParticleArray m_Particles;
    bool m_Enabled;
    bool m_Emit;
    bool m_FirstFrame;
    bool m_InActiveList;
};

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_Emit, "m_Emit");
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize");
    transfer.Transfer(m_MaxSize, "maxSize");
    transfer.Transfer(m_MinEnergy, "minEnergy");
    transfer.Transfer(m_MaxEnergy, "maxEnergy");
    transfer.Transfer(m_MinEmission, "minEmission");
    transfer.Transfer(m_MaxEmission, "maxEmission");
    transfer.Transfer(m_WorldVelocity, "worldVelocity");
    transfer.Transfer(m_LocalVelocity, "localVelocity");
    transfer.Transfer(m_RndVelocity, "rndVelocity");
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    // Version 1 stored the scale 40 times as large.
    if (transfer.IsSafeBinaryRead() && transfer.IsOldVersion(1))
        m_EmitterVelocityScale /= 40.0F;
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity");
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity");
    transfer.Transfer(m_RndRotation, "rndRotation");
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

void RegisterClass_ParticleEmitter();
