// The modules' block loops compiled twice: for four SSE2 lanes and, under the AVX2 target, for eight;
// the eight-lane copy runs only where the processor has AVX2.

#include "Runtime/Particles/ParticleModuleLoops.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "Runtime/Particles/ParticleSimd.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/PolynomialCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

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

namespace
{
// Polynomials over GF(2) below degree 128, bit i of (lo, hi) the coefficient of x^i.
struct RandPolynomial
{
    uint64_t lo = 0, hi = 0;
    bool Bit(int i) const { return ((i < 64 ? lo >> i : hi >> (i - 64)) & 1U) != 0; }
};

// The generator's step is linear over GF(2) on its 128 bits of state; its characteristic polynomial
// is x^128 + low. A jump by n steps is x^n modulo it, applied as the sum of the states after i steps
// over the polynomial's bits i.
struct RandCharacteristic
{
    bool found = false;
    RandPolynomial low;
};

// a·x modulo x^128 + low.
RandPolynomial RandMulX(RandPolynomial a, const RandPolynomial& low)
{
    const uint64_t carry = 0U - (a.hi >> 63);
    a.hi = (a.hi << 1) | (a.lo >> 63);
    a.lo <<= 1;
    a.lo ^= low.lo & carry;
    a.hi ^= low.hi & carry;
    return a;
}

RandPolynomial RandMulMod(const RandPolynomial& a, const RandPolynomial& b, const RandPolynomial& low)
{
    RandPolynomial product;
    for (int i = 127; i >= 0; --i)
    {
        product = RandMulX(product, low);
        if (b.Bit(i))
        {
            product.lo ^= a.lo;
            product.hi ^= a.hi;
        }
    }
    return product;
}

// x^n modulo x^128 + low.
RandPolynomial RandPowerOfX(uint64_t n, const RandPolynomial& low)
{
    RandPolynomial result, base;
    result.lo = 1U;
    base.lo = 2U;
    for (; n != 0; n >>= 1)
    {
        if (n & 1U)
            result = RandMulMod(result, base, low);
        base = RandMulMod(base, base, low);
    }
    return result;
}

void RandApplyJump(Rand& random, const RandPolynomial& jump)
{
    Rand step = random;
    uint32_t x = 0, y = 0, z = 0, w = 0;
    for (int i = 0; i < 128; ++i)
    {
        const uint32_t mask = jump.Bit(i) ? 0xFFFFFFFFU : 0U;
        x ^= step.x & mask;
        y ^= step.y & mask;
        z ^= step.z & mask;
        w ^= step.w & mask;
        step.Get();
    }
    random.x = x;
    random.y = y;
    random.z = z;
    random.w = w;
}

// The shortest linear recurrence of the lowest bits of 256 draws (grown one bit at a time, corrected
// by the last shorter one whenever it mispredicts) is the one of degree 128 every bit of the state
// follows; a jump is checked against stepping before the polynomial is used.
RandCharacteristic FindRandCharacteristic()
{
    const int kBits = 256;
    uint8_t sequence[kBits];
    Rand source(1U);
    for (int n = 0; n < kBits; ++n)
        sequence[n] = uint8_t(source.Get() & 1U);
    uint8_t c[kBits + 1] = {1}, b[kBits + 1] = {1}, previous[kBits + 1];
    int degree = 0, gap = 1;
    for (int n = 0; n < kBits; ++n)
    {
        uint8_t discrepancy = sequence[n];
        for (int i = 1; i <= degree; ++i)
            discrepancy ^= c[i] & sequence[n - i];
        if (discrepancy == 0)
        {
            ++gap;
            continue;
        }
        std::memcpy(previous, c, sizeof(c));
        for (int i = 0; i + gap <= kBits; ++i)
            c[i + gap] ^= b[i];
        if (2 * degree <= n)
        {
            degree = n + 1 - degree;
            std::memcpy(b, previous, sizeof(b));
            gap = 1;
        }
        else
            ++gap;
    }
    RandCharacteristic out;
    if (degree != 128)
        return out;
    // The connection polynomial's c[i] is the characteristic polynomial's coefficient of x^(128 − i).
    for (int j = 0; j < 128; ++j)
        if (c[128 - j] != 0)
            (j < 64 ? out.low.lo : out.low.hi) |= uint64_t(1) << (j % 64);
    for (uint64_t distance : {uint64_t(1), uint64_t(127), uint64_t(128), uint64_t(1000)})
    {
        Rand jumped(12345U), stepped(12345U);
        RandApplyJump(jumped, RandPowerOfX(distance, out.low));
        for (uint64_t k = 0; k < distance; ++k)
            stepped.Get();
        if (std::memcmp(&jumped, &stepped, sizeof(Rand)) != 0)
            return out;
    }
    out.found = true;
    return out;
}

const RandCharacteristic& GetRandCharacteristic()
{
    static const RandCharacteristic s_Characteristic = FindRandCharacteristic();
    return s_Characteristic;
}

// The jump masks of each draw count 1 to 5, built once; none when the polynomial was not found.
const particleloops::ShapeStreamMasks* GetShapeStreamMasks(int draws)
{
    static particleloops::ShapeStreamMasks s_Masks[5];
    static const bool s_Built = [] {
        const RandCharacteristic& characteristic = GetRandCharacteristic();
        if (!characteristic.found)
            return false;
        for (int k = 1; k <= 5; ++k)
        {
            const RandPolynomial run = RandPowerOfX(uint64_t(k) * particleloops::kShapeStreamParticles, characteristic.low);
            RandPolynomial jump;
            jump.lo = 1U;
            for (int lane = 0; lane < 8; ++lane)
            {
                for (int i = 0; i < 128; ++i)
                    s_Masks[k - 1].lanes[i][lane] = jump.Bit(i) ? 0xFFFFFFFFU : 0U;
                jump = RandMulMod(jump, run, characteristic.low);
            }
        }
        return true;
    }();
    return s_Built && draws >= 1 && draws <= 5 ? &s_Masks[draws - 1] : nullptr;
}
} // namespace

#define PARTICLE_LOOPS_NAMESPACE lanes4
#define PARTICLE_LOOPS_LANES particlesimd::Lanes4
#include "Runtime/Particles/ParticleModuleLoops.inl"
#undef PARTICLE_LOOPS_NAMESPACE
#undef PARTICLE_LOOPS_LANES

PARTICLE_LANES_AVX2_BEGIN
// The eight-lane functions pass 256-bit vectors only among themselves, all under this target.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#define PARTICLE_LOOPS_NAMESPACE lanes8
#define PARTICLE_LOOPS_LANES particlesimd::Lanes8
#include "Runtime/Particles/ParticleModuleLoops.inl"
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

namespace
{
// Each particle's steps of a range that started at `start`, for the run that starts at `first`.
const float* StepsFrom(const float* steps, size_t start, size_t first)
{
    return steps != nullptr ? steps + (first - start) : nullptr;
}
} // namespace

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
                   const Matrix4x4f& m, bool convert, float dt, const float* steps)
{
    const size_t start = first;
    PARTICLE_LOOPS_RUN(ForceBlocks<kMode>(x, y, z, ps, first, end, m, convert, dt, StepsFrom(steps, start, first)));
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

size_t WindForceBlocks(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleWindForce* forces, size_t count, float dt,
                       const float* steps)
{
    const size_t start = first;
    PARTICLE_LOOPS_RUN(WindForceBlocks(ps, first, end, forces, count, dt, StepsFrom(steps, start, first)));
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
                                       const Matrix4x4f&, bool, float, const float*);                                                               \
    template size_t MagnitudeBlocks<kMode>(const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t, float);                                     \
    template size_t SizeBlocks<kMode>(const MinMaxCurve&, const ParticleSystemParticles&, float*, size_t, size_t, bool, const Vector2f&, uint32_t);  \
    template size_t RotationBlocks<kMode>(const MinMaxCurve&, ParticleSystemParticles&, size_t, size_t, bool, const Vector2f&, uint32_t);
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::Scalar)
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::Optimized)
PARTICLE_LOOPS_CURVE_MODE(ParticleSystemCurveEvalMode::OptimizedMinMax)
#undef PARTICLE_LOOPS_CURVE_MODE

int ShapeDrawCount(int type, bool randomDirection)
{
    switch (type)
    {
    case 0:
    case 2:
    case 5:
    case 8:
        return randomDirection ? 5 : 3;
    case 7:
        return randomDirection ? 3 : 1;
    default:
        return randomDirection ? 4 : 2;
    }
}

void ShapeParticles(const ParticleShapeSettings& settings, Rand& random, const Matrix4x4f& emitter, const Vector3f& scale, ParticleSystemParticles& ps,
                    size_t first, size_t end)
{
    if (first >= end)
        return;
    // Spans of eight runs, then of four, then the rest from draws taken in order.
    const ShapeStreamMasks* masks = GetShapeStreamMasks(ShapeDrawCount(settings.type, settings.randomDirection));
    if (ParticleSimdUsesEightLanes())
    {
        first = lanes8::ShapeStreams(settings, masks, random, emitter, scale, ps, first, end);
        first = lanes4::ShapeStreams(settings, masks, random, emitter, scale, ps, first, end);
        lanes8::ShapeTable(settings, random, emitter, scale, ps, first, end);
        return;
    }
    first = lanes4::ShapeStreams(settings, masks, random, emitter, scale, ps, first, end);
    lanes4::ShapeTable(settings, random, emitter, scale, ps, first, end);
}

Vector3f ShapeAxisOfRotation(const Vector3f& d, const Vector3f& p)
{
    const Vector3f zAxis(0.0F, 0.0F, 1.0F);
    Vector3f axis = Cross(zAxis, d);
    if (double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z <= 0.01)
    {
        axis = Cross(zAxis, p);
        if (double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z <= 0.01)
            axis = Vector3f(0.0F, 1.0F, 0.0F);
    }
    return Normalize(axis);
}

void ShapeTrigonometry(const uint32_t* draws, size_t n, float* sine, float* cosine, float* cubeRoot)
{
    if (ParticleSimdUsesEightLanes())
        lanes8::ShapeTrigonometry(draws, n, sine, cosine, cubeRoot);
    else
        lanes4::ShapeTrigonometry(draws, n, sine, cosine, cubeRoot);
}

void AdvanceRandom(Rand& random, uint64_t draws)
{
    const RandCharacteristic& characteristic = GetRandCharacteristic();
    if (!characteristic.found)
    {
        for (uint64_t k = 0; k < draws; ++k)
            random.Get();
        return;
    }
    RandApplyJump(random, RandPowerOfX(draws, characteristic.low));
}

template size_t ColorBlocks<MinMaxGradientEvalMode::OptimizedGradient>(const MinMaxGradient&, const OptimizedMinMaxGradient&, const ParticleSystemParticles&,
                                                                       ColorRGBA32*, size_t, size_t, bool, const Vector2f&, uint32_t);
template size_t ColorBlocks<MinMaxGradientEvalMode::RandomBetweenTwoGradients>(const MinMaxGradient&, const OptimizedMinMaxGradient&,
                                                                               const ParticleSystemParticles&, ColorRGBA32*, size_t, size_t, bool,
                                                                               const Vector2f&, uint32_t);
template size_t ColorBlocks<MinMaxGradientEvalMode::Slow>(const MinMaxGradient&, const OptimizedMinMaxGradient&, const ParticleSystemParticles&, ColorRGBA32*,
                                                          size_t, size_t, bool, const Vector2f&, uint32_t);
} // namespace particleloops
#undef PARTICLE_LOOPS_RUN
