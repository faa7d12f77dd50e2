#pragma once
// ParticleAnimator (class 12): brings the particles of the legacy emitter on its game object to life.
// Each frame (called by the emitter, after emission) it ages every particle and removes the dead ones by
// moving the last record into their place, blends the colour through five keys over the particle's life,
// applies force, random force, damping and a turn of the velocity about an axis, moves, grows and turns
// the particles and recomputes the emitter's bounds. With autodestruct on it destroys its game object
// once the particles have run out, while the world plays. Main thread only.

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleStruct.h"

class ParticleAnimator : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(ParticleAnimator, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleAnimator)
public:
    enum
    {
        kColorKeys = 5
    };
    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);
    ~ParticleAnimator() override;

    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    // Whether an empty array now would destroy the game object.
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;

    // Each key byte / 255; setting rounds each channel to a byte.
    void GetColorAnimation(ColorRGBAf out[kColorKeys]) const;
    void SetColorAnimation(const ColorRGBAf in[kColorKeys]);
    bool GetAutodestruct() const { return m_Autodestruct != 0; }
    void SetAutodestruct(bool on) { m_Autodestruct = on ? 1 : 0; }
    int GetAutodestructMode() const { return m_Autodestruct; }

    // Settings, read and written by scripts directly; damping is used unchanged when out of [0, 1].
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    float m_SizeGrow;
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    bool m_DoesAnimateColor;
    bool m_StopSimulation;

private:
    // 0 off; 1 on, no particle seen yet; 2 on and particles have been seen.
    int m_Autodestruct;
};

// The colour keys as stored: a "ColorRGBA" of version 2 holding the four bytes as one UInt32 "rgba".
struct ParticleAnimatorColorKey
{
    explicit ParticleAnimatorColorKey(ColorRGBA32& color) : color(color) {}
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The word in memory order: a visitor that swaps basic values swaps it.
        uint32_t rgba;
        std::memcpy(&rgba, &color, sizeof(rgba));
        transfer.Transfer(rgba, "rgba");
        std::memcpy(static_cast<void*>(&color), &rgba, sizeof(rgba));
    }
};

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]",
                                                      "colorAnimation[4]"};
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int i = 0; i < kColorKeys; ++i)
    {
        ParticleAnimatorColorKey key(m_ColorAnimation[i]);
        transfer.Transfer(key, kKeyNames[i]);
    }
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    m_Damping = m_Damping < 0.0F ? 0.0F : (m_Damping > 1.0F ? 1.0F : m_Damping);
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_Autodestruct = 0;
        else if (m_Autodestruct == 0)
            m_Autodestruct = 1;
    }
}

void RegisterClass_ParticleAnimator();
