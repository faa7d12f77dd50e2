#pragma once
// WorldParticleCollider (class 76): bounces the particles of the legacy emitter on its game object off
// physics colliders. Once per frame (called by the emitter after the animator) each moving particle casts
// one ray along this frame's movement, reaching half a particle size beyond; on a hit the velocity is
// reflected and scaled, the particle moved out to 0.51 size in front of the surface, energy taken, and
// optionally "OnParticleCollision" sent both ways. Without physics nothing is hit. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleStruct.h"

class WorldParticleCollider : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(WorldParticleCollider, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(WorldParticleCollider)
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
    ~WorldParticleCollider() override;

    // Bounce 0.5, no energy loss, every layer, no messages, no minimum speed.
    void Reset() override;
    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    uint32_t m_CollidesWith;
    bool m_SendCollisionMessage;
    float m_MinKillVelocity;
};

// A layer mask as the collider stores it: a "BitField" of version 2 holding "m_Bits".
struct WorldParticleColliderLayers
{
    explicit WorldParticleColliderLayers(uint32_t& bits) : m_Bits(bits) {}
    uint32_t& m_Bits;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
    }
};

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    WorldParticleColliderLayers layers(m_CollidesWith);
    transfer.Transfer(layers, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

void RegisterClass_WorldParticleCollider();
