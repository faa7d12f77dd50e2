#pragma once
// EmissionModule: how many particles one simulation step emits, at a rate per second (type 0) or per unit
// of distance the emitter moves (type 1), plus up to four bursts at fixed times of the cycle (time mode
// only). It only counts; the caller adds and starts the particles. The same counting serves sub-emitters,
// whose emission settings are copied into their per-frame data. A stored burst count above 4 is limited to
// the four burst slots when it is read.

#include <cstdint>

#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

enum
{
    kParticleSystemMaxBursts = 4
};

struct ParticleSystemEmissionData
{
    ParticleSystemEmissionData();

    int32_t type;
    MinMaxCurve rate;
    float burstTime[kParticleSystemMaxBursts];
    uint16_t burstParticleCount[kParticleSystemMaxBursts];
    uint8_t burstCount;
};

// The carry of one emitter between steps: the share of the step between two continuous particles, and
// the fractional particle left over, in [0, 1).
struct ParticleSystemEmissionState
{
    float interval = 0.0F;
    float carry = 0.0F;
    void Clear() { interval = carry = 0.0F; }
};

class EmissionModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(EmissionModule)
    EmissionModule();

    // The number of particles for the step that moves the cycle time from fromT to toT (amount, bursts
    // included) and of those spread over the step (continuous amount).
    static void Emit(ParticleSystemEmissionState& state, size_t& amount, size_t& numContinuous, const ParticleSystemEmissionData& data,
                     const Vector3f& velocity, float fromT, float toT, float dt, float length);

    // rate's scalar at least 0 with its polynomial forms rebuilt; burst count at most 4 and the used
    // burst times at least 0.
    void CheckConsistency();

    const ParticleSystemEmissionData& GetEmissionData() const { return m_EmissionData; }
    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ParticleSystemEmissionData m_EmissionData;
};

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(m_EmissionData.type, "m_Type");
    transfer.Transfer(m_EmissionData.rate, "rate");
    static const char* const kCountNames[kParticleSystemMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kTimeNames[kParticleSystemMaxBursts] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < kParticleSystemMaxBursts; ++i)
        transfer.Transfer(m_EmissionData.burstParticleCount[i], kCountNames[i]);
    for (int i = 0; i < kParticleSystemMaxBursts; ++i)
        transfer.Transfer(m_EmissionData.burstTime[i], kTimeNames[i]);
    transfer.Transfer(m_EmissionData.burstCount, "m_BurstCount");
    transfer.Align();
}
