#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    // Due at the next run of delayed calls.
    constexpr float kAnimatorDestroyDelay = -100.0F;

    uint8_t AnimatorBlendChannel(uint8_t a, uint8_t b, int w) { return uint8_t(int(a) + ((int(b) - int(a)) * w >> 8)); }

    ColorRGBA32 AnimatorBlendKeys(const ColorRGBA32& a, const ColorRGBA32& b, int w)
    {
        return ColorRGBA32(AnimatorBlendChannel(a.r, b.r, w), AnimatorBlendChannel(a.g, b.g, w), AnimatorBlendChannel(a.b, b.b, w), AnimatorBlendChannel(a.a, b.a, w));
    }
}

NERIN_IMPLEMENT_CLASS(ParticleAnimator, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
INSTANTIATE_TEMPLATE_TRANSFER(ParticleAnimator)

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_WorldRotationAxis(0.0F, 0.0F, 0.0F), m_LocalRotationAxis(0.0F, 0.0F, 0.0F), m_RndForce(0.0F, 0.0F, 0.0F),
      m_Force(0.0F, 0.0F, 0.0F), m_Damping(1.0F), m_SizeGrow(0.0F), m_DoesAnimateColor(true), m_StopSimulation(false), m_Autodestruct(0)
{
    const uint8_t alphas[kColorKeys] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

ParticleAnimator::~ParticleAnimator() = default;

void ParticleAnimator::GetColorAnimation(ColorRGBAf out[kColorKeys]) const
{
    for (int i = 0; i < kColorKeys; ++i)
    {
        const ColorRGBA32& c = m_ColorAnimation[i];
        out[i] = ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
    }
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf in[kColorKeys])
{
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = LegacyParticleColor(in[i]);
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    return m_Autodestruct != 0 && IsWorldPlaying() && (m_Autodestruct == 2 || (info.hadEverEmitted && !info.isEmitting));
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        if (WillAutoDestructIfNoParticles(info))
            if (Nerin::GameObject* go = GetGameObjectPtr())
                DestroyObjectDelayed(go, kAnimatorDestroyDelay);
        return;
    }
    if (m_Autodestruct == 1)
        m_Autodestruct = 2;
    if (m_StopSimulation)
        return;
    info.aabb = MinMaxAABB();
    UpdateParticles(particles, info, deltaTime);
    info.maxParticleSize = m_SizeGrow < 0.0F ? info.maxEmitterParticleSize : std::pow(1.0F + m_SizeGrow, info.maxEnergy) * info.maxEmitterParticleSize;
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const
{
    const Vector3f forceStep = m_Force * deltaTime;
    Vector3f axis = m_WorldRotationAxis + m_LocalRotationAxis;
    if (const Transform* transform = QueryComponent<Transform>())
        axis = info.useWorldSpace ? transform->TransformDirection(m_LocalRotationAxis) + m_WorldRotationAxis
                                  : transform->InverseTransformDirection(m_WorldRotationAxis) + m_LocalRotationAxis;
    const Vector3f axisStep = axis * deltaTime;
    const Vector3f rndStep = m_RndForce * deltaTime;
    const float dampingFactor = std::pow(m_Damping, deltaTime);
    const float growFactor = std::pow(m_SizeGrow + 1.0F, deltaTime);
    ColorRGBA32 keys[kColorKeys];
    for (int i = 0; i < kColorKeys; ++i)
        keys[i] = m_ColorAnimation[i];

    Rand& rand = gParticleAnimRand;
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        p.energy -= deltaTime;
        if (!(p.energy > 0.0F))
        {
            p = particles[count - 1];
            --count;
            continue;
        }
        if (m_DoesAnimateColor)
        {
            const float u = std::max(0.0F, std::min(4.0F - 0.00001F, 4.0F * p.energy / p.startEnergy));
            const int k = int(u);
            const int w = int((u - float(k)) * 255.0F + 0.5F);
            p.color = AnimatorBlendKeys(keys[4 - k], keys[3 - k], w);
        }
        p.velocity = p.velocity * dampingFactor + forceStep;
        Vector3f random;
        random.z = RangedRandom(rand, -rndStep.z, rndStep.z);
        random.y = RangedRandom(rand, -rndStep.y, rndStep.y);
        random.x = RangedRandom(rand, -rndStep.x, rndStep.x);
        p.velocity += random;
        p.velocity += Cross(axisStep, p.velocity);
        p.position += p.velocity * deltaTime;
        p.size *= growFactor;
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * deltaTime;
        ++i;
    }
    particles.resize_uninitialized(count);
}
