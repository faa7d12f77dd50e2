#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Particles/LegacyEmitterSetup.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    Vector3f EllipsoidTangentOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.00001F ? v / length : Vector3f(0.0F, 0.0F, 0.0F);
    }
}

NERIN_IMPLEMENT_CLASS(EllipsoidParticleEmitter, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
INSTANTIATE_TEMPLATE_TRANSFER(EllipsoidParticleEmitter)

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Ellipsoid(1.0F, 1.0F, 1.0F), m_MinEmitterRange(0.0F)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter() = default;

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation, int firstIndex)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0F;
    for (size_t i = size_t(firstIndex); i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, rotation, dt);
        m_PrivateInfo.aabb.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& rotation, float deltaTime)
{
    Rand& rand = gEllipsoidEmitterRand;
    InitParticleEnergy(rand, particle, deltaTime);
    LegacyEmitterSetup::Start(*this, rand, particle, velocityOffset, deltaTime);

    const float z = 1.0F - 2.0F * rand.GetFloat();
    const float angle = RangedRandom(rand, 0.0F, kLegacyParticleTwoPi);
    const float r = std::pow(RangedRandom(rand, m_MinEmitterRange, 1.0F), 0.33333334F);
    const float s = std::sqrt(1.0F - z * z);
    const Vector3f p(m_Ellipsoid.x * std::cos(angle) * s * r, std::sin(angle) * s * m_Ellipsoid.y * r, z * m_Ellipsoid.z * r);
    particle.position += rotation.MultiplyVector3(p);

    particle.velocity = velocityOffset;
    LegacyEmitterSetup::RandomVelocity(*this, rand, particle, rotation);
    LegacyEmitterSetup::EndRotation(*this, rand, particle);

    const Vector3f t1 = EllipsoidTangentOrZero(Vector3f(p.z, 0.0F, -p.x));
    const Vector3f t2 = EllipsoidTangentOrZero(Vector3f(p.x, 0.0F, -p.y));
    const Vector3f t3 = EllipsoidTangentOrZero(p);
    particle.velocity += rotation.MultiplyVector3(t1 * m_TangentVelocity.x);
    particle.velocity += rotation.MultiplyVector3(t2 * m_TangentVelocity.y);
    particle.velocity += rotation.MultiplyVector3(t3 * m_TangentVelocity.z);
    LegacyEmitterSetup::EndColorAndSize(*this, rand, particle);
}
