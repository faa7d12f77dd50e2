#include "Runtime/Particles/ParticleEmitter.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

Rand gEmitterRand(5);
Rand gEllipsoidEmitterRand(3);
Rand gMeshEmitterRand(4);
Rand gParticleAnimRand(2);

namespace
{
    // The active emitters in join order.
    std::vector<ParticleEmitter*> s_ActiveEmitters;
    // The frame's copy walked by the update, so that an emitter may leave during its own update.
    std::vector<ParticleEmitter*> s_UpdateScratch;

    float EmitterFrameDeltaTime()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetDeltaTime() : 0.0F;
    }

    float DegreesToRadians(float degrees) { return degrees / 360.0F * 2.0F * kLegacyParticlePi; }
    float RadiansToDegrees(float radians) { return radians * 0.5F / kLegacyParticlePi * 360.0F; }
}

NERIN_IMPLEMENT_ABSTRACT_CLASS(ParticleEmitter, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)
INSTANTIATE_TEMPLATE_TRANSFER(ParticleEmitter)

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_EmitterPos(0.0F, 0.0F, 0.0F), m_PreviousEmitterPos(0.0F, 0.0F, 0.0F), m_EmissionFrac(0.0F), m_MinSize(0.1F),
      m_MaxSize(0.1F), m_MinEnergy(3.0F), m_MaxEnergy(3.0F), m_MinEmission(50.0F), m_MaxEmission(50.0F), m_EmitterVelocityScale(0.05F),
      m_WorldVelocity(0.0F, 0.0F, 0.0F), m_LocalVelocity(0.0F, 0.0F, 0.0F), m_TangentVelocity(0.0F, 0.0F, 0.0F), m_RndVelocity(0.0F, 0.0F, 0.0F),
      m_UseWorldSpace(true), m_RndRotation(false), m_RndAngularVelocity(0.0F), m_AngularVelocity(0.0F), m_OneShot(false),
      m_Particles(kMemParticles), m_Enabled(true), m_Emit(true), m_FirstFrame(true), m_InActiveList(false)
{
}

ParticleEmitter::~ParticleEmitter()
{
    RemoveFromActiveList();
}

// ---- The list of active emitters ----

void ParticleEmitter::AddToActiveList()
{
    if (m_InActiveList)
        return;
    s_ActiveEmitters.push_back(this);
    m_InActiveList = true;
}

void ParticleEmitter::RemoveFromActiveList()
{
    if (!m_InActiveList)
        return;
    s_ActiveEmitters.erase(std::find(s_ActiveEmitters.begin(), s_ActiveEmitters.end(), this));
    // An emitter leaving during the frame update (destroyed by a collision message) is not visited.
    std::replace(s_UpdateScratch.begin(), s_UpdateScratch.end(), this, static_cast<ParticleEmitter*>(nullptr));
    m_InActiveList = false;
}

void ParticleEmitter::UpdateManagerState()
{
    if (IsActive())
        AddToActiveList();
    else
        RemoveFromActiveList();
}

size_t ParticleEmitter::GetActiveEmitterCount()
{
    return s_ActiveEmitters.size();
}

// ---- Life cycle ----

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        ResetEmitterPos();
    if (m_OneShot)
        ClearParticles();
    UpdateManagerState();
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_PrivateInfo.hadEverEmitted = false;
    RemoveFromActiveList();
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    UpdateManagerState();
    if (emit)
        ResetEmitterPos();
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    UpdateManagerState();
}

void ParticleEmitter::ResetEmitterPos()
{
    Transform* transform = QueryComponent<Transform>();
    const Vector3f position = m_UseWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    m_EmitterPos = position;
    m_PreviousEmitterPos = position;
}

// ---- The frame ----

void ParticleEmitter::UpdateAllParticleSystems()
{
    const float dt = EmitterFrameDeltaTime();
    if (dt < 0.0001F)
        return;
    s_UpdateScratch.assign(s_ActiveEmitters.begin(), s_ActiveEmitters.end());
    for (size_t i = 0; i < s_UpdateScratch.size(); ++i)
        if (ParticleEmitter* emitter = s_UpdateScratch[i])
            emitter->UpdateParticleSystem(dt);
    s_UpdateScratch.clear();
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !m_Enabled)
        return;
    m_PrivateInfo.maxEmitterParticleSize = m_MaxSize;
    m_PrivateInfo.maxParticleSize = m_MaxSize;
    m_PrivateInfo.maxEnergy = std::clamp(m_MaxEnergy, 0.0F, 1e20F);
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitted = true;
    m_PrivateInfo.isEmitting = m_Emit;

    ParticleAnimator* animator = go->QueryComponent<ParticleAnimator>();
    if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->WillAutoDestructIfNoParticles(m_PrivateInfo)))
        TimedEmit(deltaTime);
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);
    if (WorldParticleCollider* collider = go->QueryComponent<WorldParticleCollider>())
        collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, deltaTime);
    if (ParticleRenderer* renderer = go->QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    const float limit = float(kMaxParticlesPerEmitter);
    // A negative setting reserves nothing rather than a wrapped-around count.
    const float wanted = m_OneShot ? std::min(limit, m_MaxEmission) + 0.5F : std::min(limit, m_MaxEmission * m_MaxEnergy) + 0.99999994F;
    const int maxParticles = wanted > 0.0F ? int(wanted) : 0;
    if (size_t(maxParticles) > m_Particles.capacity())
        m_Particles.reserve(size_t(maxParticles));

    const float emission = std::min(float(maxParticles), RangedRandom(gEmitterRand, m_MinEmission, m_MaxEmission));
    int count = 0;
    if (!m_OneShot)
    {
        const float accumulated = emission * deltaTime + m_EmissionFrac;
        count = int(accumulated);
        m_EmissionFrac = accumulated - float(count);
    }
    else if (m_Particles.empty())
        count = int(emission + 0.5F);
    count = std::min(count, int(m_Particles.capacity()) - int(m_Particles.size()));

    if (m_UseWorldSpace)
    {
        m_PreviousEmitterPos = m_EmitterPos;
        Transform* transform = QueryComponent<Transform>();
        m_EmitterPos = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    }
    else
    {
        m_PreviousEmitterPos = Vector3f(0.0F, 0.0F, 0.0F);
        m_EmitterPos = Vector3f(0.0F, 0.0F, 0.0F);
    }
    if (count > 0)
        Emit(uint32_t(count), CalcInvDeltaTime(deltaTime));
}

void ParticleEmitter::Emit(uint32_t count, float invDeltaTime)
{
    if (count == 0)
        return;
    if (m_FirstFrame)
    {
        ResetEmitterPos();
        m_FirstFrame = false;
    }
    const uint32_t current = uint32_t(m_Particles.size());
    const uint32_t newCount = std::min(current + count, kMaxParticlesPerEmitter);
    if (newCount == current)
        return;
    m_Particles.resize_initialized(newCount, Particle{});
    Vector3f velocityOffset;
    Matrix3x3f rotation;
    CalcOffsets(velocityOffset, rotation, invDeltaTime);
    SetupParticles(m_Particles, velocityOffset, rotation, int(current));
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color, float rotation,
                           float angularVelocity)
{
    if (m_Particles.size() >= kMaxParticlesPerEmitter)
        return;
    Particle particle{};
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    particle.energy = energy;
    particle.startEnergy = energy;
    particle.color = color;
    particle.rotation = DegreesToRadians(rotation);
    particle.angularVelocity = DegreesToRadians(angularVelocity);
    m_Particles.push_back(particle);
    m_PrivateInfo.aabb.Encapsulate(position);
    UpdateManagerState();
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime)
{
    Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace)
    {
        m_EmitterPos = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
        if (transform != nullptr)
            QuaternionToMatrix(transform->GetRotation(), rotation);
        else
            rotation.SetIdentity();
        velocityOffset = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                         (m_EmitterPos - m_PreviousEmitterPos) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        velocityOffset = m_LocalVelocity + (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime) const
{
    const float energy = std::clamp(RangedRandom(rand, m_MinEnergy, m_MaxEnergy), 0.0F, 1e20F);
    particle.startEnergy = energy;
    particle.energy = (deltaTime + energy) + 0.001F;
}

// ---- Particles for scripts ----

void ParticleEmitter::ReadParticles(SimpleParticle* out, int start, int count) const
{
    if (start < 0 || count < 0 || int64_t(start) + int64_t(count) > int64_t(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[size_t(start + i)];
        SimpleParticle& s = out[i];
        s.position = p.position;
        s.velocity = p.velocity;
        s.size = p.size;
        s.rotation = RadiansToDegrees(p.rotation);
        s.angularVelocity = RadiansToDegrees(p.angularVelocity);
        s.energy = p.energy;
        s.startEnergy = p.startEnergy;
        s.color = ColorRGBAf(p.color.r / 255.0F, p.color.g / 255.0F, p.color.b / 255.0F, p.color.a / 255.0F);
    }
}

void ParticleEmitter::WriteParticles(const SimpleParticle* in, int count)
{
    if (count < 0)
        count = 0;
    if (count > int(kMaxParticlesPerEmitter))
    {
        ErrorString(Format("You are assigning more than %d particles", int(kMaxParticlesPerEmitter)));
        count = int(kMaxParticlesPerEmitter);
    }
    m_PrivateInfo.aabb = MinMaxAABB();
    m_Particles.resize_uninitialized(size_t(count));
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& s = in[i];
        Particle& p = m_Particles[kept];
        p.position = s.position;
        m_PrivateInfo.aabb.Encapsulate(s.position);
        p.velocity = s.velocity;
        p.size = s.size;
        p.rotation = DegreesToRadians(s.rotation);
        p.angularVelocity = DegreesToRadians(s.angularVelocity);
        p.energy = s.energy;
        p.startEnergy = std::max(s.energy, s.startEnergy);
        p.color = LegacyParticleColor(s.color);
        if (s.energy > 0.0F)
            ++kept;
    }
    m_Particles.resize_uninitialized(kept);
}
