#include "Runtime/Particles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleAnimatorPass.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    // Due at the next run of delayed calls.
    constexpr float kAnimatorDestroyDelay = -100.0F;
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
    AnimatorStep step;
    step.deltaTime = deltaTime;
    step.forceStep = forceStep;
    step.axisStep = axis * deltaTime;
    step.rndStep = m_RndForce * deltaTime;
    step.dampingFactor = std::pow(m_Damping, deltaTime);
    step.growFactor = std::pow(m_SizeGrow + 1.0F, deltaTime);
    step.animateColor = m_DoesAnimateColor;
    for (int i = 0; i < kColorKeys; ++i)
        step.keys[i] = m_ColorAnimation[i];
    AnimateLegacyParticles(particles, info.aabb, step, gParticleAnimRand);
}
