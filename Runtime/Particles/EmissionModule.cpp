#include "Runtime/Particles/EmissionModule.h"

#include <algorithm>
#include <cmath>

ParticleSystemEmissionData::ParticleSystemEmissionData() : type(0), burstCount(0)
{
    for (int i = 0; i < kParticleSystemMaxBursts; ++i)
    {
        burstTime[i] = 0.0F;
        burstParticleCount[i] = 30;
    }
}

EmissionModule::EmissionModule() : ParticleSystemModule(true)
{
}

namespace
{
float RateAt(const MinMaxCurve& rate, float t)
{
    return std::max(Evaluate(rate, t, 1.0F), 0.0F);
}

void Accumulate(ParticleSystemEmissionState& state, float amount, size_t& out)
{
    state.interval = amount >= 0.0001F ? 1.0F / amount : 1.0F;
    state.carry += amount;
    const float whole = std::trunc(state.carry);
    state.carry -= whole;
    // Counts from damaged settings (an infinite or NaN rate) saturate instead of overflowing the cast.
    out = whole >= 0.0F && whole < 2147483648.0F ? size_t(whole) : (whole >= 2147483648.0F ? size_t(0x7FFFFFFF) : 0);
}
}

void EmissionModule::Emit(ParticleSystemEmissionState& state, size_t& amount, size_t& numContinuous, const ParticleSystemEmissionData& data,
                          const Vector3f& velocity, float fromT, float toT, float dt, float length)
{
    if (data.type == 1)
    {
        const float distance = Magnitude(velocity) * (dt * RateAt(data.rate, toT / length));
        Accumulate(state, distance, amount);
        numContinuous = amount;
        return;
    }

    const float from = std::max(fromT, 0.0F);
    const float to = std::max(toT, 0.0F);
    const bool wrapped = from > to;
    float continuous;
    if (wrapped)
        continuous = RateAt(data.rate, to / length) * to + RateAt(data.rate, length / length) * (length - from);
    else
        continuous = RateAt(data.rate, to / length) * (to - from);
    Accumulate(state, continuous, amount);
    numContinuous = amount;

    const int bursts = std::min<int>(data.burstCount, kParticleSystemMaxBursts);
    float upper = to;
    if (wrapped)
    {
        for (int i = 0; i < bursts; ++i)
            if (data.burstTime[i] >= 0.0F && data.burstTime[i] < to)
                amount += data.burstParticleCount[i];
        upper = length + 0.0001F;
    }
    for (int i = 0; i < bursts; ++i)
        if (data.burstTime[i] >= from && data.burstTime[i] < upper)
            amount += data.burstParticleCount[i];
}

void EmissionModule::CheckConsistency()
{
    MinMaxCurve& rate = m_EmissionData.rate;
    rate.scalar = std::max(0.0F, rate.scalar);
    BuildCurves(rate.polyCurves, rate.animationCurves, rate.scalar, rate.minMaxState);
    m_EmissionData.burstCount = std::min<uint8_t>(m_EmissionData.burstCount, kParticleSystemMaxBursts);
    for (int i = 0; i < m_EmissionData.burstCount; ++i)
        m_EmissionData.burstTime[i] = std::max(0.0F, m_EmissionData.burstTime[i]);
}
