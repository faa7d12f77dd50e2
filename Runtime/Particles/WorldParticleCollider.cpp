#include "Runtime/Particles/WorldParticleCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    void SendLegacyParticleCollision(Nerin::GameObject& receiver, Nerin::GameObject& other)
    {
        MessageData data;
        data.SetPointer(&other, ClassID(GameObject));
        receiver.SendMessageAny(kParticleCollisionEvent, data);
    }
}

NERIN_IMPLEMENT_CLASS(WorldParticleCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
INSTANTIATE_TEMPLATE_TRANSFER(WorldParticleCollider)

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BounceFactor(0.0F), m_CollisionEnergyLoss(0.0F), m_CollidesWith(0), m_SendCollisionMessage(false), m_MinKillVelocity(0.0F)
{
}

WorldParticleCollider::~WorldParticleCollider() = default;

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5F;
    m_CollisionEnergyLoss = 0.0F;
    m_CollidesWith = 0xFFFFFFFFU;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0F;
}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    Matrix4x4f toWorld;
    toWorld.SetIdentity();
    const Transform* transform = QueryComponent<Transform>();
    if (!info.useWorldSpace && transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(toWorld);
    const Matrix3x3f rotation(toWorld);
    const Vector3f translation = toWorld.GetPosition();
    const float minKillSquared = m_MinKillVelocity * m_MinKillVelocity;

    for (size_t i = 0; i < particles.size();)
    {
        Particle* p = &particles[i];
        const Vector3f d = rotation.MultiplyVector3(p->velocity * deltaTime);
        const float length = Magnitude(d);
        if (length < 0.00001F)
        {
            ++i;
            continue;
        }
        PhysicsRaycastHit hit;
        const Vector3f from = toWorld.MultiplyPoint3(p->position) - d;
        if (!physics->PhysicsRaycast(Ray(from, d / length), length + 0.5F * p->size, m_CollidesWith, hit))
        {
            ++i;
            continue;
        }
        const Vector3f v = rotation.MultiplyVector3(p->velocity) * m_BounceFactor;
        const Vector3f w = v - hit.normal * (2.0F * Dot(hit.normal, v));
        const Vector3f position = hit.point + hit.normal * (0.51F * p->size);
        p->position = rotation.InverseMultiplyVector3Affine(position - translation);
        p->velocity = rotation.InverseMultiplyVector3Affine(w);

        if (m_SendCollisionMessage && hit.collider != nullptr)
        {
            Nerin::GameObject* own = GetGameObjectPtr();
            Nerin::GameObject* other = hit.collider->GetGameObjectPtr();
            if (own != nullptr && other != nullptr)
            {
                SendLegacyParticleCollision(*own, *other);
                SendLegacyParticleCollision(*other, *own);
            }
            // A script may have changed the particles meanwhile.
            if (i >= particles.size())
                break;
            p = &particles[i];
        }
        p->energy -= m_CollisionEnergyLoss;
        if (p->energy <= 0.0F || minKillSquared > SqrMagnitude(p->velocity))
        {
            *p = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        info.aabb.Encapsulate(p->position);
        ++i;
    }
}
