// The modules' block loops compiled twice: for four SSE2 lanes and, under the AVX2 target, for eight;
// the eight-lane copy runs only where the processor has AVX2.

#include "Runtime/Graphics/ParticleSystem/ParticleModuleLoops.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "Runtime/Graphics/ParticleSystem/ParticleSimd.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSimdLanes.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// Written by tests between updates, read by the update jobs.
std::atomic<bool> s_EightLanesAllowed{true};
} // namespace

bool ParticleSimdUsesEightLanes()
{
    static const bool s_ProcessorHasAvx2 = ProcessorHasAvx2();
    return s_ProcessorHasAvx2 && s_EightLanesAllowed.load(std::memory_order_relaxed);
}

void ParticleSimdAllowEightLanes(bool allow)
{
    s_EightLanesAllowed.store(allow, std::memory_order_relaxed);
}

namespace
{
// How the general Evaluate treats a curve.
enum class GeneralCurveKind
{
    Constant,
    TwoConstants,
    Polynomial,
    KeyFrames
};

GeneralCurveKind GetGeneralCurveKind(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMMCTwoConstants)
        return GeneralCurveKind::TwoConstants;
    if (curve.minMaxState == kMMCScalar)
        return GeneralCurveKind::Constant;
    return curve.hasOptimizedCurves ? GeneralCurveKind::Polynomial : GeneralCurveKind::KeyFrames;
}
} // namespace

#define PARTICLE_LOOPS_NAMESPACE lanes4
#define PARTICLE_LOOPS_LANES particlesimd::Lanes4
#include "Runtime/Graphics/ParticleSystem/ParticleModuleLoops.inl"
#undef PARTICLE_LOOPS_NAMESPACE
#undef PARTICLE_LOOPS_LANES

PARTICLE_LANES_AVX2_BEGIN
// The eight-lane functions pass 256-bit vectors only among themselves, all under this target.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#define PARTICLE_LOOPS_NAMESPACE lanes8
#define PARTICLE_LOOPS_LANES particlesimd::Lanes8
#include "Runtime/Graphics/ParticleSystem/ParticleModuleLoops.inl"
#undef PARTICLE_LOOPS_NAMESPACE
#undef PARTICLE_LOOPS_LANES
#pragma GCC diagnostic pop
PARTICLE_LANES_AVX2_END

// Eight lanes while at least eight particles are left, then four.
#define PARTICLE_LOOPS_RUN(call)                                                                                                                    \
    do                                                                                                                                              \
    {                                                                                                                                               \
        if (ParticleSimdUsesEightLanes())                                                                                                           \
            first = lanes8::call;                                                                                                                   \
        return lanes4::call;                                                                                                                        \
    } while (false)

namespace particleloops
{
bool CanEvaluateInBlocks(const MinMaxCurve& curve)
{
    return GetGeneralCurveKind(curve) != GeneralCurveKind::KeyFrames;
}

bool CanEvaluateInBlocks(const OptimizedGradient& gradient)
{
    return gradient.keyCount >= 2 && gradient.keyCount <= 16;
}

template<ParticleSystemCurveEvalMode kMode>
size_t VelocityBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                      const Matrix4x4f& m, bool convert)
{
    PARTICLE_LOOPS_RUN(VelocityBlocks<kMode>(x, y, z, ps, first, end, m, convert));
}

template<ParticleSystemCurveEvalMode kMode>
size_t ForceBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                   const Matrix4x4f& m, bool convert, float dt)
{
    PARTICLE_LOOPS_RUN(ForceBlocks<kMode>(x, y, z, ps, first, end, m, convert, dt));
}

template<ParticleSystemCurveEvalMode kMode>
size_t MagnitudeBlocks(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t first, size_t end, float dampen)
{
    PARTICLE_LOOPS_RUN(MagnitudeBlocks<kMode>(magnitude, ps, first, end, dampen));
}

size_t PerAxisBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                     const Matrix4x4f& toSimulation, const Matrix4x4f& toModule, bool convert, float dampen)
{
    PARTICLE_LOOPS_RUN(PerAxisBlocks(x, y, z, ps, first, end, toSimulation, toModule, convert, dampen));
}

size_t WindForceBlocks(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleWindForce* forces, size_t count, float dt)
{
    PARTICLE_LOOPS_RUN(WindForceBlocks(ps, first, end, forces, count, dt));
}

template<ParticleSystemCurveEvalMode kMode>
size_t SizeBlocks(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* size, size_t first, size_t end, bool bySpeed,
                  const Vector2f& offsetScale, uint32_t offset)
{
    PARTICLE_LOOPS_RUN(SizeBlocks<kMode>(curve, ps, size, first, end, bySpeed, offsetScale, offset));
}

template<ParticleSystemCurveEvalMode kMode>
size_t RotationBlocks(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale,
                      uint32_t offset)
{
    PARTICLE_LOOPS_RUN(RotationBlocks<kMode>(curve, ps, first, end, bySpeed, offsetScale, offset));
}

template<MinMaxGradientEvalMode kMode>
size_t ColorBlocks(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized, const ParticleSystemParticles& ps, ColorRGBA32* color,
                   size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale, uint32_t offset)
{
    PARTICLE_LOOPS_RUN(ColorBlocks<kMode>(gradient, optimized, ps, color, first, end, bySpeed, offsetScale, offset));
}

#define PARTICLE_LOOPS_CURVE_MODE(kMode)                                                                                                            \
    template size_t VelocityBlocks<kMode>(const MinMaxCurve&, const MinMaxCurve&, const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t,     \
                                          const Matrix4x4f&, bool);                                                                                 \
    template size_t ForceBlocks<kMode>(const MinMaxCurve&, const MinMaxCurve&, const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t,        \
                                       const Matrix4x4f&, bool, float);                                                                             \
    template size_t MagnitudeBlocks<kMode>(const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t, float);                                     \
    template size_t SizeBlocks<kMode>(const MinMaxCurve&, const ParticleSystemParticles&, float*, size_t, size_t, bool, const Vector2f&, uint32_t);  \
    template size_t RotationBlocks<kMode>(const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t, bool, const Vector2f&, uint32_t);
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::Scalar)
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::Optimized)
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::OptimizedMinMax)
#undef PARTICLE_LOOPS_CURVE_MODE

template size_t ColorBlocks<MinMaxGradientEvalMode::OptimizedGradient>(const MinMaxGradient&, const OptimizedMinMaxGradient&, const ParticleSystemParticles&,
                                                                       ColorRGBA32*, size_t, size_t, bool, const Vector2f&, uint32_t);
template size_t ColorBlocks<MinMaxGradientEvalMode::RandomBetweenTwoGradients>(const MinMaxGradient&, const OptimizedMinMaxGradient&,
                                                                               const ParticleSystemParticles&, ColorRGBA32*, size_t, size_t, bool,
                                                                               const Vector2f&, uint32_t);
template size_t ColorBlocks<MinMaxGradientEvalMode::Slow>(const MinMaxGradient&, const OptimizedMinMaxGradient&, const ParticleSystemParticles&, ColorRGBA32*,
                                                          size_t, size_t, bool, const Vector2f&, uint32_t);
} // namespace particleloops
#undef PARTICLE_LOOPS_RUN
