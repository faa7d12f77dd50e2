// The modules' block loops, written once in the lane operations of PARTICLE_LOOPS_LANES and compiled by
// ParticleModuleLoops.cpp once per width, in the namespace PARTICLE_LOOPS_NAMESPACE (the eight-lane copy
// under the AVX2 target). Every lane computes what the module's scalar code computes for its particle,
// the same operations in the same order; each loop runs whole blocks from `first` and returns where it
// stopped, and the caller finishes the rest. No include guard: it is meant to be included twice.
//
// Sections:
//   Velocity and force over lifetime
//   Limit velocity over lifetime
//   External forces
//   Size, rotation and colour over lifetime and by speed
//   Shapes

namespace
{
namespace PARTICLE_LOOPS_NAMESPACE
{
typedef PARTICLE_LOOPS_LANES L;
typedef L::F F;
typedef L::I I;
const size_t kWidth = L::kWidth;

struct Vector3xN
{
    F x, y, z;
};

// kWidth Vector3f as the particle arrays hold them; sums and differences can be taken in this layout.
struct PackedN
{
    F a, b, c;
};

PARTICLE_LANES_INLINE PackedN LoadPacked(const Vector3f* p)
{
    PackedN v;
    L::LoadPacked(p, v.a, v.b, v.c);
    return v;
}
PARTICLE_LANES_INLINE void StorePacked(Vector3f* p, const PackedN& v) { L::StorePacked(p, v.a, v.b, v.c); }
PARTICLE_LANES_INLINE PackedN Add(const PackedN& p, const PackedN& q) { return {L::Add(p.a, q.a), L::Add(p.b, q.b), L::Add(p.c, q.c)}; }
PARTICLE_LANES_INLINE PackedN Sub(const PackedN& p, const PackedN& q) { return {L::Sub(p.a, q.a), L::Sub(p.b, q.b), L::Sub(p.c, q.c)}; }

// The shuffle transpose of four particles, applied to each group of four at once.
PARTICLE_LANES_INLINE Vector3xN Unpack(const PackedN& p)
{
    const F u = L::Shuffle<_MM_SHUFFLE(1, 0, 3, 2)>(p.b, p.c); // x2 y2 z2 x3
    const F v = L::Shuffle<_MM_SHUFFLE(1, 0, 2, 1)>(p.a, p.b); // y0 z0 y1 z1
    const F q = L::Shuffle<_MM_SHUFFLE(3, 2, 0, 3)>(p.b, p.c); // y2 y1 y3 z3
    const F r = L::Shuffle<_MM_SHUFFLE(3, 3, 2, 2)>(u, q);     // z2 z2 z3 z3
    return {L::Shuffle<_MM_SHUFFLE(3, 0, 3, 0)>(p.a, u), L::Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(v, q), L::Shuffle<_MM_SHUFFLE(2, 0, 3, 1)>(v, r)};
}

PARTICLE_LANES_INLINE PackedN Pack(const Vector3xN& v)
{
    const F lo = L::UnpackLo(v.x, v.y);                         // x0 y0 x1 y1
    const F hi = L::UnpackHi(v.x, v.y);                         // x2 y2 x3 y3
    const F s0 = L::Shuffle<_MM_SHUFFLE(2, 2, 0, 0)>(v.z, lo); // z0 z0 x1 x1
    const F s1 = L::Shuffle<_MM_SHUFFLE(1, 1, 3, 3)>(lo, v.z); // y1 y1 z1 z1
    const F s2 = L::Shuffle<_MM_SHUFFLE(2, 2, 2, 2)>(v.z, hi); // z2 z2 x3 x3
    const F s3 = L::Shuffle<_MM_SHUFFLE(3, 3, 3, 3)>(hi, v.z); // y3 y3 z3 z3
    return {L::Shuffle<_MM_SHUFFLE(2, 0, 1, 0)>(lo, s0), L::Shuffle<_MM_SHUFFLE(1, 0, 2, 0)>(s1, hi), L::Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(s2, s3)};
}

PARTICLE_LANES_INLINE Vector3xN LoadVector3(const Vector3f* p) { return Unpack(LoadPacked(p)); }
// p[0..kWidth-1] += v, added in the arrays' layout.
PARTICLE_LANES_INLINE void AddToVector3(Vector3f* p, const Vector3xN& v) { StorePacked(p, Add(LoadPacked(p), Pack(v))); }

PARTICLE_LANES_INLINE Vector3xN Sub(const Vector3xN& a, const Vector3xN& b) { return {L::Sub(a.x, b.x), L::Sub(a.y, b.y), L::Sub(a.z, b.z)}; }
PARTICLE_LANES_INLINE Vector3xN Mul(const Vector3xN& a, F s) { return {L::Mul(a.x, s), L::Mul(a.y, s), L::Mul(a.z, s)}; }
PARTICLE_LANES_INLINE Vector3xN Div(const Vector3xN& a, F s) { return {L::Div(a.x, s), L::Div(a.y, s), L::Div(a.z, s)}; }
PARTICLE_LANES_INLINE Vector3xN Select(F mask, const Vector3xN& a, const Vector3xN& b)
{
    return {L::Select(mask, a.x, b.x), L::Select(mask, a.y, b.y), L::Select(mask, a.z, b.z)};
}
// As Magnitude: √(x·x + y·y + z·z), summed in that order.
PARTICLE_LANES_INLINE F Magnitude(const Vector3xN& v) { return L::Sqrt(L::Add(L::Add(L::Mul(v.x, v.x), L::Mul(v.y, v.y)), L::Mul(v.z, v.z))); }

// A matrix's upper 3×3 broadcast, for Matrix4x4f::MultiplyVector3.
struct Matrix3xN
{
    F m[9];
    explicit Matrix3xN(const Matrix4x4f& matrix)
    {
        const float* d = matrix.GetPtr();
        const int index[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        for (int i = 0; i < 9; ++i)
            m[i] = L::Set1(d[index[i]]);
    }
    PARTICLE_LANES_INLINE Vector3xN MultiplyVector3(const Vector3xN& v) const
    {
        return {L::Add(L::Add(L::Mul(m[0], v.x), L::Mul(m[3], v.y)), L::Mul(m[6], v.z)),
                L::Add(L::Add(L::Mul(m[1], v.x), L::Mul(m[4], v.y)), L::Mul(m[7], v.z)),
                L::Add(L::Add(L::Mul(m[2], v.x), L::Mul(m[5], v.y)), L::Mul(m[8], v.z))};
    }
};

// Rand::GetFloatFromInt on each lane.
PARTICLE_LANES_INLINE F FloatFromRandom(I value)
{
    return L::Mul(L::IntToFloat(L::AndInt(value, L::Set1Int(0x7FFFFFU))), L::AsFloat(L::Set1Int(0x34000001U)));
}

// Rand generators side by side, lane i seeded with lane i of the seed. Rand::SetSeed's chain
// (each word the previous × k + 1) is taken from the seed directly: y = x·k + 1, z = x·k² + k + 1,
// w = x·k³ + k² + k + 1, the same words modulo 2^32, each one multiply that does not wait for the
// others; a generator used for one draw needs only w.
struct RandN
{
    I x, y, z, w;
    RandN() = default;
    PARTICLE_LANES_INLINE explicit RandN(I seed)
    {
        const uint32_t k = 1812433253U;
        x = seed;
        y = L::AddInt(L::MulLo32(x, L::Set1Int(k)), L::Set1Int(1U));
        z = L::AddInt(L::MulLo32(x, L::Set1Int(k * k)), L::Set1Int(k + 1U));
        w = L::AddInt(L::MulLo32(x, L::Set1Int(k * k * k)), L::Set1Int(k * k + k + 1U));
    }
    PARTICLE_LANES_INLINE I Get()
    {
        const I t = L::XorInt(x, L::ShiftLeft<11>(x));
        x = y;
        y = z;
        z = w;
        w = L::XorInt(L::XorInt(w, L::ShiftRight<19>(w)), L::XorInt(t, L::ShiftRight<8>(t)));
        return w;
    }
    PARTICLE_LANES_INLINE F GetFloat() { return FloatFromRandom(Get()); }
    // Rand::GetByteFromInt: bits 15 to 22.
    PARTICLE_LANES_INLINE I GetByte() { return L::AndInt(L::ShiftRight<15>(Get()), L::Set1Int(0xFFU)); }
};

// The generators of kWidth particles for one use: seeded with each particle's seed plus the offset.
PARTICLE_LANES_INLINE RandN ParticleRandom(const uint32_t* seeds, uint32_t offset) { return RandN(L::AddInt(L::LoadInt(seeds), L::Set1Int(offset))); }

// (startLifetime - lifetime) / startLifetime.
PARTICLE_LANES_INLINE F NormalizedAge(const float* startLifetime, const float* lifetime)
{
    const F start = L::Load(startLifetime);
    return L::Div(L::Sub(start, L::Load(lifetime)), start);
}

// std::clamp(v, lo, hi) per lane, a NaN kept.
PARTICLE_LANES_INLINE F Clamp(F v, F lo, F hi) { return L::Select(L::CmpLt(v, lo), lo, L::Select(L::CmpLt(hi, v), hi, v)); }

// Polynomial::Evaluate, Horner's order.
struct PolynomialN
{
    F c[4];
    PolynomialN() = default;
    explicit PolynomialN(const Polynomial& p)
    {
        for (int k = 0; k < 4; ++k)
            c[k] = L::Set1(p.coeff[k]);
    }
    PARTICLE_LANES_INLINE F Evaluate(F x) const { return L::Add(L::Mul(L::Add(L::Mul(L::Add(L::Mul(c[0], x), c[1]), x), c[2]), x), c[3]); }
};

// OptimizedPolynomialCurve::Evaluate: segment 1 at t - splitTime above the split, else segment 0 at t.
struct OptimizedCurveN
{
    PolynomialN segments[2];
    F splitTime;
    OptimizedCurveN() = default;
    explicit OptimizedCurveN(const OptimizedPolynomialCurve& curve) : splitTime(L::Set1(curve.splitTime))
    {
        segments[0] = PolynomialN(curve.segments[0]);
        segments[1] = PolynomialN(curve.segments[1]);
    }
    PARTICLE_LANES_INLINE F Evaluate(F t) const
    {
        const F above = L::CmpGt(t, splitTime);
        const F first = segments[0].Evaluate(t);
        if (!L::AnyLane(above))
            return first;
        return L::Select(above, segments[1].Evaluate(L::Sub(t, splitTime)), first);
    }
    // As Evaluate, where the caller has found that no lane's t lies above `split`, the lowest split
    // time of the curves it evaluates (split false) or that some may (true).
    PARTICLE_LANES_INLINE F Evaluate(F t, bool split) const { return split ? Evaluate(t) : segments[0].Evaluate(t); }
};

// Whether the two curves evaluate alike: the same coefficients and split, bit for bit.
inline bool SameCurve(const OptimizedPolynomialCurve& a, const OptimizedPolynomialCurve& b)
{
    return std::memcmp(a.segments, b.segments, sizeof(a.segments)) == 0 && std::memcmp(&a.splitTime, &b.splitTime, sizeof(float)) == 0;
}

// The lowest split time of the curves; a block none of whose times lies above it evaluates each curve's
// first segment only.
struct LowestSplit
{
    F time;
    explicit LowestSplit(std::initializer_list<const MinMaxCurve*> curves)
    {
        float lowest = curves.size() > 0 ? (*curves.begin())->polyCurves.maxCurve.splitTime : 1.0F;
        for (const MinMaxCurve* c : curves)
        {
            // A NaN split never lets a time above it; it takes no part.
            if (c->polyCurves.maxCurve.splitTime < lowest || lowest != lowest)
                lowest = c->polyCurves.maxCurve.splitTime;
            if (c->polyCurves.minCurve.splitTime < lowest || lowest != lowest)
                lowest = c->polyCurves.minCurve.splitTime;
        }
        time = L::Set1(lowest);
    }
    PARTICLE_LANES_INLINE bool AnyAbove(F t) const { return L::AnyLane(L::CmpGt(t, time)); }
};

// EvaluateWithMode<kMode> of one curve, for the modes other than key frames.
template<ParticleSystemCurveEvalMode kMode>
struct CurveWithModeN
{
    static_assert(kMode != ParticleSystemCurveEvalMode::Slow, "key frames are evaluated one particle at a time");
    F scalar;
    OptimizedCurveN maxCurve;
    OptimizedCurveN minCurve;
    explicit CurveWithModeN(const MinMaxCurve& curve) : scalar(L::Set1(curve.scalar)), maxCurve(curve.polyCurves.maxCurve), minCurve(curve.polyCurves.minCurve) {}
    PARTICLE_LANES_INLINE F Evaluate(F t, F r, bool split = true) const
    {
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            return scalar;
        else if constexpr (kMode == ParticleSystemCurveEvalMode::Optimized)
            return maxCurve.Evaluate(t, split);
        else
            return L::Add(L::Mul(maxCurve.Evaluate(t, split), r), L::Mul(L::Sub(L::Set1(1.0F), r), minCurve.Evaluate(t, split)));
    }
};

// The general Evaluate (MinMaxCurve, t, r); the caller has checked that the curve does not need its key
// frames (CanEvaluateInBlocks).
struct GeneralCurveN
{
    GeneralCurveKind kind;
    // The min polynomial is the max one (a single curve builds both from its max curve): evaluated once.
    bool oneCurve;
    F scalar;
    F maxConstant;
    F minConstant;
    OptimizedCurveN maxCurve;
    OptimizedCurveN minCurve;
    explicit GeneralCurveN(const MinMaxCurve& curve)
        : oneCurve(SameCurve(curve.polyCurves.maxCurve, curve.polyCurves.minCurve)), scalar(L::Set1(curve.scalar)), maxCurve(curve.polyCurves.maxCurve),
          minCurve(curve.polyCurves.minCurve)
    {
        const float maxKey = curve.GetMaxCurve().GetKeyCount() > 0 ? curve.GetMaxCurve().GetKey(0).value : 0.0F;
        const float minKey = curve.GetMinCurve().GetKeyCount() > 0 ? curve.GetMinCurve().GetKey(0).value : 0.0F;
        // The products as Evaluate forms them: scalar × max × r + min × scalar × (1 − r).
        maxConstant = L::Set1(curve.scalar * maxKey);
        minConstant = L::Set1(minKey * curve.scalar);
        kind = GetGeneralCurveKind(curve);
    }
    PARTICLE_LANES_INLINE F Evaluate(F t, F r, bool split) const
    {
        const F oneMinusR = L::Sub(L::Set1(1.0F), r);
        switch (kind)
        {
        case GeneralCurveKind::TwoConstants:
            return L::Add(L::Mul(maxConstant, r), L::Mul(minConstant, oneMinusR));
        case GeneralCurveKind::Constant:
            return scalar;
        default:
        {
            const F maxValue = maxCurve.Evaluate(t, split);
            return L::Add(L::Mul(maxValue, r), L::Mul(oneMinusR, oneCurve ? maxValue : minCurve.Evaluate(t, split)));
        }
        }
    }
};

// Lerp32 on colour pairs with weights.
PARTICLE_LANES_INLINE I Lerp32(I p, I q, I w)
{
    const I mask = L::Set1Int(0x00FF00FFU);
    const I pLow = L::AndInt(p, mask);
    const I lo = L::ShiftRight<8>(L::MulLo32(L::SubInt(L::AndInt(q, mask), pLow), w));
    const I red = L::AndInt(L::AddInt(p, lo), L::Set1Int(0xFFU));
    const I blue = L::AndInt(L::AddInt(pLow, lo), L::Set1Int(0x00FF0000U));
    const I hi = L::AddInt(L::AndInt(p, L::Set1Int(0xFF00FF00U)),
                           L::MulLo32(L::SubInt(L::AndInt(L::ShiftRight<8>(q), mask), L::AndInt(L::ShiftRight<8>(p), mask)), w));
    return L::OrInt(L::OrInt(red, L::AndInt(hi, L::Set1Int(0x0000FF00U))), L::OrInt(blue, L::AndInt(hi, L::Set1Int(0xFF000000U))));
}

// Signed 32-bit maximum and minimum (the lanes hold values below 2^31, or the conversion's 0x80000000).
PARTICLE_LANES_INLINE I MaxInt(I a, I b) { return L::SelectInt(L::CmpGtInt(a, b), a, b); }
PARTICLE_LANES_INLINE I MinInt(I a, I b) { return L::SelectInt(L::CmpLtInt(a, b), a, b); }

// EvaluateOptimizedGradient; the caller has checked the gradient (CanEvaluateInBlocks).
struct OptimizedGradientN
{
    const OptimizedGradient* gradient;
    I firstTime;
    I lastTime;
    explicit OptimizedGradientN(const OptimizedGradient& g) : gradient(&g)
    {
        firstTime = L::Set1Int(g.times[0]);
        const bool lastAfterFirst = g.keyCount >= 1 && g.keyCount <= 16 && g.times[g.keyCount - 1] > g.times[0];
        lastTime = L::Set1Int(lastAfterFirst ? g.times[g.keyCount - 1] : g.times[0]);
    }
    PARTICLE_LANES_INLINE I Evaluate(F t) const
    {
        const OptimizedGradient& g = *gradient;
        // A NaN time converts to 0x80000000, which the clamp raises to the first time as the scalar
        // conversion's 0 is.
        t = L::And(t, L::CmpNlt(t, L::Zero()));
        const F scaled = L::Select(L::CmpGt(t, L::Set1(1.0F)), L::Set1(65535.0F), L::Mul(t, L::Set1(65535.0F)));
        I q = L::FloatToIntTruncated(L::Add(scaled, L::Set1(0.5F)));
        q = MinInt(MaxInt(q, firstTime), lastTime);
        if (g.keyCount == 2)
        {
            const I w = L::ShiftRight<16>(L::MulLo32(L::SubInt(q, firstTime), L::Set1Int(g.rcp[1])));
            return Lerp32(L::Set1Int(g.colors[0].GetPacked()), L::Set1Int(g.colors[1].GetPacked()), w);
        }
        // The segment of q: how many of the inner times lie below it (the times are sorted).
        I index = L::AsInt(L::Zero());
        for (uint32_t k = 1; k + 1 < g.keyCount; ++k)
            index = L::SubInt(index, L::CmpLtInt(L::Set1Int(g.times[k]), q));
        alignas(32) uint32_t lanes[kWidth];
        alignas(32) uint32_t from[kWidth], rcp[kWidth], p[kWidth], n[kWidth];
        L::StoreInt(lanes, index);
        for (size_t k = 0; k < kWidth; ++k)
        {
            from[k] = g.times[lanes[k]];
            rcp[k] = g.rcp[lanes[k] + 1];
            p[k] = g.colors[lanes[k]].GetPacked();
            n[k] = g.colors[lanes[k] + 1].GetPacked();
        }
        const I w = L::ShiftRight<16>(L::MulLo32(L::SubInt(q, L::LoadInt(from)), L::LoadInt(rcp)));
        return Lerp32(L::LoadInt(p), L::LoadInt(n), w);
    }
};

// Whole blocks from first, each in two halves: front(i) loads and computes what block i needs, and
// back(i, front's result) finishes and stores it. The front of the next block runs before the back of
// the current one, so that the processor overlaps the long chains of neighbouring blocks; back(i) may
// write only what the fronts of later blocks do not read.
template<class Front, class Back>
PARTICLE_LANES_INLINE size_t PipelinedBlocks(size_t first, size_t end, const Front& front, const Back& back)
{
    size_t i = first;
    if (i + kWidth > end)
        return i;
    auto current = front(i);
    for (; i + 2 * kWidth <= end; i += kWidth)
    {
        const auto next = front(i + kWidth);
        back(i, current);
        current = next;
    }
    back(i, current);
    return i + kWidth;
}

// ---- Velocity and force over lifetime ----

// Evaluate3 of the motion modules.
template<ParticleSystemCurveEvalMode kMode>
struct MotionCurves3
{
    CurveWithModeN<kMode> x, y, z;
    LowestSplit split;
    uint32_t offset;
    MotionCurves3(const MinMaxCurve& cx, const MinMaxCurve& cy, const MinMaxCurve& cz, uint32_t randomOffset)
        : x(cx), y(cy), z(cz), split({&cx, &cy, &cz}), offset(randomOffset)
    {
    }
    PARTICLE_LANES_INLINE Vector3xN Evaluate(const ParticleSystemParticles& ps, size_t i) const
    {
        if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
            return Vector3xN{x.scalar, y.scalar, z.scalar};
        else
        {
            const F t = NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i);
            F rx = L::Zero(), ry = rx, rz = rx;
            if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
            {
                RandN random = ParticleRandom(ps.randomSeed.data() + i, offset);
                rx = random.GetFloat();
                ry = random.GetFloat();
                rz = random.GetFloat();
            }
            const bool anyAbove = split.AnyAbove(t);
            return Vector3xN{x.Evaluate(t, rx, anyAbove), y.Evaluate(t, ry, anyAbove), z.Evaluate(t, rz, anyAbove)};
        }
    }
};

template<ParticleSystemCurveEvalMode kMode>
size_t VelocityBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                      const Matrix4x4f& m, bool convert)
{
    const MotionCurves3<kMode> curves(x, y, z, kParticleSystemVelocityOverLifetimeRandomOffset);
    const Matrix3xN mN(m);
    size_t i = first;
    for (; i + kWidth <= end; i += kWidth)
    {
        Vector3xN v = curves.Evaluate(ps, i);
        if (convert)
            v = mN.MultiplyVector3(v);
        AddToVector3(ps.animatedVelocity.data() + i, v);
    }
    return i;
}

template<ParticleSystemCurveEvalMode kMode>
size_t ForceBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                   const Matrix4x4f& m, bool convert, float dt, const float* steps)
{
    const MotionCurves3<kMode> curves(x, y, z, kParticleSystemForceOverLifetimeRandomOffset);
    const Matrix3xN mN(m);
    const F dtN = L::Set1(dt);
    size_t i = first;
    for (; i + kWidth <= end; i += kWidth)
    {
        Vector3xN f = curves.Evaluate(ps, i);
        if (convert)
            f = mN.MultiplyVector3(f);
        AddToVector3(ps.velocity.data() + i, Mul(f, steps != nullptr ? L::Load(steps + (i - first)) : dtN));
    }
    return i;
}

// ---- Limit velocity over lifetime ----

// Damp: q reduced towards limit by dampen when it exceeds it.
PARTICLE_LANES_INLINE F Damp(F q, F limit, F dampen, F keep) { return L::Select(L::CmpLt(limit, q), L::Add(L::Mul(q, keep), L::Mul(limit, dampen)), q); }

template<ParticleSystemCurveEvalMode kMode>
size_t MagnitudeBlocks(const MinMaxCurve& magnitude, ParticleSystemParticles& ps, size_t first, size_t end, float dampen)
{
    const CurveWithModeN<kMode> curve(magnitude);
    const F dampenN = L::Set1(dampen);
    const F keepN = L::Set1(1.0F - dampen);
    const F tiny = L::Set1(0.00001F);
    // A block's speed and limit, then its direction and store.
    struct Front
    {
        PackedN animated;
        Vector3xN total;
        F s, limit;
    };
    const auto front = [&](size_t i) PARTICLE_LANES_INLINE_LAMBDA {
        Front f;
        f.animated = LoadPacked(ps.animatedVelocity.data() + i);
        f.total = Unpack(Add(LoadPacked(ps.velocity.data() + i), f.animated));
        f.s = Magnitude(f.total);
        f.limit = curve.scalar;
        if constexpr (kMode != ParticleSystemCurveEvalMode::Scalar)
        {
            F r = L::Zero();
            if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
                r = ParticleRandom(ps.randomSeed.data() + i, kParticleSystemClampVelocityRandomOffset).GetFloat();
            f.limit = curve.Evaluate(NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i), r);
        }
        return f;
    };
    const auto back = [&](size_t i, const Front& f) PARTICLE_LANES_INLINE_LAMBDA {
        const F limited = Damp(f.s, f.limit, dampenN, keepN);
        const Vector3xN direction = Select(L::CmpGt(f.s, tiny), Div(f.total, f.s), Vector3xN{L::Zero(), L::Zero(), L::Zero()});
        StorePacked(ps.velocity.data() + i, Sub(Pack(Mul(direction, limited)), f.animated));
    };
    return PipelinedBlocks(first, end, front, back);
}

// One axis of the per-axis limit: its magnitude damped, its sign kept.
PARTICLE_LANES_INLINE F LimitAxis(F c, F limit, F dampen, F keep, F sign)
{
    const F limited = Damp(L::AndNot(sign, c), limit, dampen, keep);
    return L::Select(L::CmpLt(c, L::Zero()), L::Xor(limited, sign), limited);
}

// How the per-axis limits' curves are evaluated: each by its kind; or, where all three are single
// polynomial curves (the min polynomial the max one), as that without asking each block which kind;
// or, where the three are the same single curve (one limit on every axis), that curve once a block.
enum class PerAxisCurves
{
    General,
    SingleCurves,
    OneSingleCurve
};

// The general Evaluate of a single curve from its polynomial's value.
PARTICLE_LANES_INLINE F SingleCurveLimit(F value, F r) { return L::Add(L::Mul(value, r), L::Mul(L::Sub(L::Set1(1.0F), r), value)); }

template<PerAxisCurves kCurves>
PARTICLE_LANES_INLINE Vector3xN PerAxisLimit(const GeneralCurveN& x, const GeneralCurveN& y, const GeneralCurveN& z, F t, F rx, F ry, F rz, bool split)
{
    if constexpr (kCurves == PerAxisCurves::General)
        return {x.Evaluate(t, rx, split), y.Evaluate(t, ry, split), z.Evaluate(t, rz, split)};
    else if constexpr (kCurves == PerAxisCurves::SingleCurves)
        return {SingleCurveLimit(x.maxCurve.Evaluate(t, split), rx), SingleCurveLimit(y.maxCurve.Evaluate(t, split), ry),
                SingleCurveLimit(z.maxCurve.Evaluate(t, split), rz)};
    else
    {
        const F value = x.maxCurve.Evaluate(t, split);
        return {SingleCurveLimit(value, rx), SingleCurveLimit(value, ry), SingleCurveLimit(value, rz)};
    }
}

// The limits of the particles [from, to) into the buffer: each axis apart (kByAxis, run stride kRun),
// or in the arrays' layout.
template<PerAxisCurves kCurves, bool kByAxis, size_t kRun>
PARTICLE_LANES_INLINE void PerAxisLimits(const GeneralCurveN& x, const GeneralCurveN& y, const GeneralCurveN& z, const LowestSplit& split,
                                         const ParticleSystemParticles& ps, size_t from, size_t to, float* limits)
{
    struct Draws
    {
        F t, rx, ry, rz;
    };
    const auto draw = [&](size_t j) PARTICLE_LANES_INLINE_LAMBDA {
        Draws d;
        d.t = NormalizedAge(ps.startLifetime.data() + j, ps.lifetime.data() + j);
        RandN random = ParticleRandom(ps.randomSeed.data() + j, kParticleSystemClampVelocityRandomOffset);
        d.rx = random.GetFloat();
        d.ry = random.GetFloat();
        d.rz = random.GetFloat();
        return d;
    };
    const auto store = [&](size_t j, const Vector3xN& limit) PARTICLE_LANES_INLINE_LAMBDA {
        if constexpr (kByAxis)
        {
            L::Store(limits + (j - from), limit.x);
            L::Store(limits + kRun + (j - from), limit.y);
            L::Store(limits + 2 * kRun + (j - from), limit.z);
        }
        else
        {
            const PackedN packed = Pack(limit);
            L::StorePacked(limits + 3 * (j - from), packed.a, packed.b, packed.c);
        }
    };
    size_t j = from;
    // Two blocks side by side, so that their long chains (draws, then polynomials) overlap; a block none
    // of whose ages lies above the split may take the full evaluation as well.
    for (; j + 2 * kWidth <= to; j += 2 * kWidth)
    {
        const Draws d0 = draw(j), d1 = draw(j + kWidth);
        const bool anyAbove = split.AnyAbove(d0.t) || split.AnyAbove(d1.t);
        const Vector3xN l0 = PerAxisLimit<kCurves>(x, y, z, d0.t, d0.rx, d0.ry, d0.rz, anyAbove);
        const Vector3xN l1 = PerAxisLimit<kCurves>(x, y, z, d1.t, d1.rx, d1.ry, d1.rz, anyAbove);
        store(j, l0);
        store(j + kWidth, l1);
    }
    for (; j < to; j += kWidth)
    {
        const Draws d = draw(j);
        store(j, PerAxisLimit<kCurves>(x, y, z, d.t, d.rx, d.ry, d.rz, split.AnyAbove(d.t)));
    }
}

size_t PerAxisBlocks(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, ParticleSystemParticles& ps, size_t first, size_t end,
                     const Matrix4x4f& toSimulation, const Matrix4x4f& toModule, bool convert, float dampen)
{
    const GeneralCurveN limitX(x), limitY(y), limitZ(z);
    const LowestSplit split({&x, &y, &z});
    const auto singleCurve = [](const GeneralCurveN& c) { return c.kind == GeneralCurveKind::Polynomial && c.oneCurve; };
    const bool singleCurves = singleCurve(limitX) && singleCurve(limitY) && singleCurve(limitZ);
    const bool oneSingleCurve = singleCurves && SameCurve(x.polyCurves.maxCurve, y.polyCurves.maxCurve) && SameCurve(x.polyCurves.maxCurve, z.polyCurves.maxCurve);
    const Matrix3xN toSimulationN(toSimulation), toModuleN(toModule);
    const F dampenN = L::Set1(dampen);
    const F keepN = L::Set1(1.0F - dampen);
    const F sign = L::AsFloat(L::Set1Int(0x80000000U));
    // Runs of particles: first their limits from ages and seeds into a buffer, then their velocities. In
    // the simulation's own space a limit applies to one float of the arrays, so the buffer holds the
    // limits in the arrays' layout (x y z x y z ...) and the velocities are limited float by float as
    // they lie; in another space it holds each axis apart for the turned vectors.
    const size_t kRun = 128;
    alignas(32) float limits[3 * kRun];
    size_t i = first;
    while (i + kWidth <= end)
    {
        const size_t runEnd = i + std::min(kRun, (end - i) / kWidth * kWidth);
        if (!convert)
        {
            if (oneSingleCurve)
                PerAxisLimits<PerAxisCurves::OneSingleCurve, false, kRun>(limitX, limitY, limitZ, split, ps, i, runEnd, limits);
            else if (singleCurves)
                PerAxisLimits<PerAxisCurves::SingleCurves, false, kRun>(limitX, limitY, limitZ, split, ps, i, runEnd, limits);
            else
                PerAxisLimits<PerAxisCurves::General, false, kRun>(limitX, limitY, limitZ, split, ps, i, runEnd, limits);
            float* velocity = &ps.velocity[i].x;
            const float* animated = &ps.animatedVelocity[i].x;
            for (size_t k = 0; k < 3 * (runEnd - i); k += kWidth)
            {
                const F a = L::Load(animated + k);
                const F total = L::Add(L::Load(velocity + k), a);
                L::Store(velocity + k, L::Sub(LimitAxis(total, L::Load(limits + k), dampenN, keepN, sign), a));
            }
            i = runEnd;
            continue;
        }
        PerAxisLimits<PerAxisCurves::General, true, kRun>(limitX, limitY, limitZ, split, ps, i, runEnd, limits);
        struct Front
        {
            PackedN animated;
            Vector3xN total;
        };
        const size_t run = i;
        const auto front = [&](size_t j) PARTICLE_LANES_INLINE_LAMBDA {
            Front f;
            f.animated = LoadPacked(ps.animatedVelocity.data() + j);
            f.total = toModuleN.MultiplyVector3(Unpack(Add(LoadPacked(ps.velocity.data() + j), f.animated)));
            return f;
        };
        const auto back = [&](size_t j, const Front& f) PARTICLE_LANES_INLINE_LAMBDA {
            const size_t k = j - run;
            const Vector3xN total{LimitAxis(f.total.x, L::Load(limits + k), dampenN, keepN, sign),
                                  LimitAxis(f.total.y, L::Load(limits + kRun + k), dampenN, keepN, sign),
                                  LimitAxis(f.total.z, L::Load(limits + 2 * kRun + k), dampenN, keepN, sign)};
            StorePacked(ps.velocity.data() + j, Sub(Pack(toSimulationN.MultiplyVector3(total)), f.animated));
        };
        i = PipelinedBlocks(i, runEnd, front, back);
    }
    return i;
}

// ---- External forces ----

// A spherical zone's push on a block in two halves: the distance to the centre and its reciprocal,
// then the direction d × (1 / l), the fraction of the radius l × (1 / radius) and the push.
struct RadialDistanceN
{
    Vector3xN d;
    F l, inverse;
};

PARTICLE_LANES_INLINE RadialDistanceN RadialDistance(const Vector3xN& position, const Vector3xN& centre)
{
    RadialDistanceN r;
    r.d = Sub(centre, position);
    r.l = Magnitude(r.d);
    r.inverse = L::Div(L::Set1(1.0F), r.l);
    return r;
}

PARTICLE_LANES_INLINE Vector3xN RadialPush(const RadialDistanceN& r, F inverseRadius, F strength, F dt)
{
    const F one = L::Set1(1.0F);
    const F zero = L::Zero();
    const F hasDirection = L::CmpGt(r.l, L::Set1(0.00001F));
    const Vector3xN d = Mul(r.d, r.inverse);
    const Vector3xN direction{L::And(hasDirection, d.x), L::And(hasDirection, d.y), L::And(hasDirection, d.z)};
    const F q = L::Mul(r.l, inverseRadius);
    // std::min(q, 1) where q is not below 0, else 0 (a NaN as well, which the minimum takes to 1).
    const F f = L::And(L::CmpGe(q, zero), L::Min(q, one));
    const F push = L::Mul(L::Mul(strength, L::Sub(one, L::Mul(f, f))), dt);
    return Mul(direction, push);
}

size_t WindForceBlocks(ParticleSystemParticles& ps, size_t first, size_t end, const particleloops::ParticleWindForce* forces, size_t count, float dt,
                       const float* steps)
{
    // Runs of particles held in the first-level cache, each zone one pass over the run in the zones'
    // order, so that a particle still takes them in order: a directional change is added to the floats
    // of the velocities as they lie, a spherical push is worked out a block ahead of its store so that
    // the square roots and divisions of neighbouring blocks overlap.
    const size_t kRun = 256;
    const F dtN = L::Set1(dt);
    size_t i = first;
    while (i + kWidth <= end)
    {
        const size_t runEnd = i + std::min(kRun, (end - i) / kWidth * kWidth);
        for (size_t k = 0; k < count; ++k)
        {
            const particleloops::ParticleWindForce& force = forces[k];
            const Vector3xN broadcast{L::Set1(force.vector.x), L::Set1(force.vector.y), L::Set1(force.vector.z)};
            if (!force.isRadial && steps != nullptr)
            {
                // Each particle's change: the zone's direction × (strength × its own step).
                const F strength = L::Set1(force.strength);
                for (size_t j = i; j < runEnd; j += kWidth)
                    AddToVector3(ps.velocity.data() + j, Mul(broadcast, L::Mul(strength, L::Load(steps + (j - first)))));
                continue;
            }
            if (!force.isRadial)
            {
                // The change in the arrays' layout: kWidth particles' floats are three registers that
                // repeat along the run.
                alignas(32) float pattern[3 * kWidth];
                const PackedN packed = Pack(broadcast);
                L::StorePacked(pattern, packed.a, packed.b, packed.c);
                const F change[3] = {L::Load(pattern), L::Load(pattern + kWidth), L::Load(pattern + 2 * kWidth)};
                float* velocity = &ps.velocity[i].x;
                for (size_t j = 0; j < 3 * (runEnd - i); j += 3 * kWidth)
                    for (size_t c = 0; c < 3; ++c)
                        L::Store(velocity + j + c * kWidth, L::Add(L::Load(velocity + j + c * kWidth), change[c]));
                continue;
            }
            const F inverseRadius = L::Set1(force.inverseRadius);
            const F strength = L::Set1(force.strength);
            const auto front = [&](size_t j) PARTICLE_LANES_INLINE_LAMBDA { return RadialDistance(LoadVector3(ps.position.data() + j), broadcast); };
            const auto back = [&](size_t j, const RadialDistanceN& r) PARTICLE_LANES_INLINE_LAMBDA {
                AddToVector3(ps.velocity.data() + j, RadialPush(r, inverseRadius, strength, steps != nullptr ? L::Load(steps + (j - first)) : dtN));
            };
            PipelinedBlocks(i, runEnd, front, back);
        }
        i = runEnd;
    }
    return i;
}

// ---- Size, rotation and colour over lifetime and by speed ----

// The normalized age, or the speed mapped by (scale, offset) and clamped to [0, 1].
struct AppearanceInputN
{
    bool bySpeed;
    F scale, offset;
    AppearanceInputN(bool speed, const Vector2f& offsetScale) : bySpeed(speed), scale(L::Set1(offsetScale.x)), offset(L::Set1(offsetScale.y)) {}
    PARTICLE_LANES_INLINE F Evaluate(const ParticleSystemParticles& ps, size_t i) const
    {
        if (!bySpeed)
            return NormalizedAge(ps.startLifetime.data() + i, ps.lifetime.data() + i);
        const F speed = Magnitude(Unpack(Add(LoadPacked(ps.velocity.data() + i), LoadPacked(ps.animatedVelocity.data() + i))));
        return Clamp(L::Add(L::Mul(speed, scale), offset), L::Zero(), L::Set1(1.0F));
    }
};

template<ParticleSystemCurveEvalMode kMode>
PARTICLE_LANES_INLINE F AppearanceCurveValue(const CurveWithModeN<kMode>& curve, const AppearanceInputN& input, const ParticleSystemParticles& ps, size_t i,
                                             uint32_t offset)
{
    if constexpr (kMode == ParticleSystemCurveEvalMode::Scalar)
        return curve.scalar;
    else
    {
        F r = L::Zero();
        if constexpr (kMode == ParticleSystemCurveEvalMode::OptimizedMinMax)
            r = ParticleRandom(ps.randomSeed.data() + i, offset).GetFloat();
        return curve.Evaluate(input.Evaluate(ps, i), r);
    }
}

template<ParticleSystemCurveEvalMode kMode>
size_t SizeBlocks(const MinMaxCurve& curve, const ParticleSystemParticles& ps, float* size, size_t first, size_t end, bool bySpeed,
                  const Vector2f& offsetScale, uint32_t offset)
{
    const CurveWithModeN<kMode> curveN(curve);
    const AppearanceInputN input(bySpeed, offsetScale);
    size_t i = first;
    for (; i + kWidth <= end; i += kWidth)
    {
        const F value = AppearanceCurveValue(curveN, input, ps, i, offset);
        // Not above 0 (a NaN as well) counts as 0.
        L::Store(size + i, L::Mul(L::Load(size + i), L::And(L::CmpGt(value, L::Zero()), value)));
    }
    return i;
}

template<ParticleSystemCurveEvalMode kMode>
size_t RotationBlocks(const MinMaxCurve& curve, ParticleSystemParticles& ps, size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale,
                      uint32_t offset)
{
    const CurveWithModeN<kMode> curveN(curve);
    const AppearanceInputN input(bySpeed, offsetScale);
    float* speed = ps.rotationalSpeed.data();
    size_t i = first;
    for (; i + kWidth <= end; i += kWidth)
        L::Store(speed + i, L::Add(L::Load(speed + i), AppearanceCurveValue(curveN, input, ps, i, offset)));
    return i;
}

template<MinMaxGradientEvalMode kMode>
size_t ColorBlocks(const MinMaxGradient& gradient, const OptimizedMinMaxGradient& optimized, const ParticleSystemParticles& ps, ColorRGBA32* color,
                   size_t first, size_t end, bool bySpeed, const Vector2f& offsetScale, uint32_t offset)
{
    // The min entry is filled only for two gradients.
    const OptimizedGradientN maxGradient(optimized.maxGradient);
    const OptimizedGradientN minGradient(kMode == MinMaxGradientEvalMode::RandomBetweenTwoGradients ? optimized.minGradient : optimized.maxGradient);
    const AppearanceInputN input(bySpeed, offsetScale);
    const I minColor = L::Set1Int(gradient.minColor.GetPacked());
    const I maxColor = L::Set1Int(gradient.maxColor.GetPacked());
    const bool twoColors = gradient.minMaxState == kMMGRandomBetweenTwoColors;
    size_t i = first;
    for (; i + kWidth <= end; i += kWidth)
    {
        I g;
        if constexpr (kMode == MinMaxGradientEvalMode::OptimizedGradient)
            g = maxGradient.Evaluate(input.Evaluate(ps, i));
        else if constexpr (kMode == MinMaxGradientEvalMode::RandomBetweenTwoGradients)
        {
            const F x = input.Evaluate(ps, i);
            const I a = ParticleRandom(ps.randomSeed.data() + i, offset).GetByte();
            g = Lerp32(minGradient.Evaluate(x), maxGradient.Evaluate(x), a);
        }
        else if (twoColors)
            g = Lerp32(minColor, maxColor, ParticleRandom(ps.randomSeed.data() + i, offset).GetByte());
        else
            g = maxColor;
        L::StoreInt(color + i, L::MultiplyColor(L::LoadInt(color + i), g));
    }
    return i;
}

// ---- Shapes ----

const float kShapeTwoPi = 6.28318530718F;
const int kShapeMaxDraws = 5;

// Sine and cosine of angles in [0, 2π] (the shapes' angles 2π·(1 − u)): the angle is reduced by the
// nearest multiple of π/2 (in three parts, exactly for these quadrants) and the remainder's sine and
// cosine come from minimax polynomials; within 2e-7 of the exact values.
PARTICLE_LANES_INLINE void SinCos(F angle, F& sine, F& cosine)
{
    const I quadrant = L::FloatToIntTruncated(L::Add(L::Mul(angle, L::Set1(0.63661977236F)), L::Set1(0.5F)));
    const F j = L::IntToFloat(quadrant);
    F r = L::Sub(angle, L::Mul(j, L::Set1(1.5703125F)));
    r = L::Sub(r, L::Mul(j, L::Set1(4.837512969970703125e-4F)));
    r = L::Sub(r, L::Mul(j, L::Set1(7.549789948768648e-8F)));
    const F z = L::Mul(r, r);
    F s = L::Add(L::Mul(L::Set1(-1.9515295891e-4F), z), L::Set1(8.3321608736e-3F));
    s = L::Add(L::Mul(s, z), L::Set1(-1.6666654611e-1F));
    s = L::Add(L::Mul(L::Mul(s, z), r), r);
    F c = L::Add(L::Mul(L::Set1(2.443315711809948e-5F), z), L::Set1(-1.388731625493765e-3F));
    c = L::Add(L::Mul(c, z), L::Set1(4.166664568298827e-2F));
    c = L::Add(L::Sub(L::Mul(L::Mul(c, z), z), L::Mul(L::Set1(0.5F), z)), L::Set1(1.0F));
    // Odd quadrants swap the two; the sine is negative in quadrants 2 and 3, the cosine in 1 and 2.
    const F odd = L::AsFloat(L::CmpEqInt(L::AndInt(quadrant, L::Set1Int(1U)), L::Set1Int(1U)));
    const F sineSign = L::AsFloat(L::ShiftLeft<30>(L::AndInt(quadrant, L::Set1Int(2U))));
    const F cosineSign = L::AsFloat(L::ShiftLeft<30>(L::AndInt(L::AddInt(quadrant, L::Set1Int(1U)), L::Set1Int(2U))));
    sine = L::Xor(L::Select(odd, c, s), sineSign);
    cosine = L::Xor(L::Select(odd, s, c), cosineSign);
}

// The cube root of values in [0, 1]: an estimate from the exponent bits, then two Halley steps; within
// 4 units in the last place, and 0 for 0.
PARTICLE_LANES_INLINE F CubeRoot(F u)
{
    const I bits = L::AsInt(u);
    const I estimate = L::AddInt(L::FloatToIntTruncated(L::Mul(L::IntToFloat(bits), L::Set1(1.0F / 3.0F))), L::Set1Int(709958130U));
    F y = L::AsFloat(estimate);
    const F twoU = L::Add(u, u);
    for (int k = 0; k < 2; ++k)
    {
        const F y3 = L::Mul(L::Mul(y, y), y);
        y = L::Div(L::Mul(y, L::Add(y3, twoU)), L::Add(L::Add(y3, y3), u));
    }
    return L::AndNot(L::CmpEq(u, L::Zero()), y);
}

// 2π·(1 − u) of float draws.
PARTICLE_LANES_INLINE F ShapeAngle(F u) { return L::Mul(L::Set1(kShapeTwoPi), L::Sub(L::Set1(1.0F), u)); }

// The shape's settings broadcast, with the emitter matrix and scale.
struct ShapeSettingsN
{
    int type;
    // The cones spread their directions themselves; the other shapes take a random direction when storing.
    bool coneSpread;
    bool randomDirection;
    // The emitter matrix is the identity (every system that simulates in local space).
    bool identity;
    // The box heading +z unturned: every velocity is (0, 0, 1) × speed.
    bool fixedDirection;
    PackedN boxDirection;
    F radius, length, sinA, cosA, half[3];
    F scale[3];
    F translation[3];
    Matrix3xN emitter;
    ShapeSettingsN(const particleloops::ParticleShapeSettings& s, const Matrix4x4f& matrix, const Vector3f& emitterScale)
        : type(s.type), coneSpread(s.randomDirection), randomDirection(s.randomDirection && s.type != 4 && s.type != 7),
          identity(std::memcmp(matrix.GetPtr(), Matrix4x4f::identity.GetPtr(), 16 * sizeof(float)) == 0), radius(L::Set1(s.radius)),
          length(L::Set1(s.length)), sinA(L::Set1(s.sinA)), cosA(L::Set1(s.cosA)), emitter(matrix)
    {
        for (int a = 0; a < 3; ++a)
        {
            half[a] = L::Set1(s.half[a]);
            scale[a] = L::Set1(emitterScale[a]);
            translation[a] = L::Set1(matrix.GetPtr()[12 + a]);
        }
        fixedDirection = identity && type == 5 && !randomDirection;
        boxDirection = Pack(Vector3xN{L::Zero(), L::Zero(), L::Set1(1.0F)});
    }
};

// (ρ cos φ, ρ sin φ): φ from draw a, ρ = √(1 − u) from draw b.
PARTICLE_LANES_INLINE void ShapeDisc(I a, I b, F& x, F& y)
{
    F sine, cosine;
    SinCos(ShapeAngle(FloatFromRandom(a)), sine, cosine);
    const F rho = L::Sqrt(L::Sub(L::Set1(1.0F), FloatFromRandom(b)));
    x = L::Mul(rho, cosine);
    y = L::Mul(rho, sine);
}

// A point of the unit circle from one draw, zero where rounding leaves it without length.
PARTICLE_LANES_INLINE void ShapeCircle(I a, F& x, F& y)
{
    F sine, cosine;
    SinCos(ShapeAngle(FloatFromRandom(a)), sine, cosine);
    const F l = L::Sqrt(L::Add(L::Mul(cosine, cosine), L::Mul(sine, sine)));
    const F keep = L::CmpGt(l, L::Set1(0.00001F));
    const F inverse = L::Div(L::Set1(1.0F), l);
    x = L::And(keep, L::Mul(cosine, inverse));
    y = L::And(keep, L::Mul(sine, inverse));
}

// v / |v|, zero when |v| is at most 1e-5.
PARTICLE_LANES_INLINE Vector3xN ShapeNormalizeOrZero(const Vector3xN& v)
{
    const F l = Magnitude(v);
    const F keep = L::CmpGt(l, L::Set1(0.00001F));
    const Vector3xN n = Mul(v, L::Div(L::Set1(1.0F), l));
    return {L::And(keep, n.x), L::And(keep, n.y), L::And(keep, n.z)};
}

// The offset p and direction d of a block from its draws, draw k of each particle in lane order.
PARTICLE_LANES_INLINE void ShapePlace(const ShapeSettingsN& s, const I (&draws)[kShapeMaxDraws], Vector3xN& p, Vector3xN& d)
{
    const auto u = [&](int k) PARTICLE_LANES_INLINE_LAMBDA { return FloatFromRandom(draws[k]); };
    switch (s.type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    {
        const F z = L::Sub(L::Set1(1.0F), L::Mul(L::Set1(2.0F), u(0)));
        const F r = L::Sqrt(L::Max(L::Zero(), L::Sub(L::Set1(1.0F), L::Mul(z, z))));
        F sine, cosine;
        SinCos(ShapeAngle(u(1)), sine, cosine);
        const F scale = s.type == 0 || s.type == 2 ? L::Mul(CubeRoot(u(2)), s.radius) : s.radius;
        p = Vector3xN{L::Mul(L::Mul(cosine, r), scale), L::Mul(L::Mul(r, sine), scale), L::Mul(z, scale)};
        if (s.type >= 2)
            p.z = L::AndNot(L::AsFloat(L::Set1Int(0x80000000U)), p.z);
        d = p;
        break;
    }
    case 4:
    case 7:
    {
        F x, y, dx, dy;
        if (s.type == 4)
            ShapeDisc(draws[0], draws[1], x, y);
        else
            ShapeCircle(draws[0], x, y);
        dx = x;
        dy = y;
        if (s.coneSpread)
            ShapeDisc(draws[s.type == 4 ? 2 : 1], draws[s.type == 4 ? 3 : 2], dx, dy);
        p = Vector3xN{L::Mul(x, s.radius), L::Mul(y, s.radius), L::Zero()};
        d = Vector3xN{L::Mul(dx, s.sinA), L::Mul(dy, s.sinA), s.cosA};
        break;
    }
    case 5:
    {
        // x from the third draw, z from the first.
        const auto side = [](F half, F v) PARTICLE_LANES_INLINE_LAMBDA { return L::Sub(L::Mul(half, L::Sub(L::Set1(1.0F), v)), L::Mul(half, v)); };
        p = Vector3xN{side(s.half[0], u(2)), side(s.half[1], u(1)), side(s.half[2], u(0))};
        d = Vector3xN{L::Zero(), L::Zero(), L::Set1(1.0F)};
        break;
    }
    default:
    {
        F x, y;
        if (s.type == 8)
            ShapeDisc(draws[0], draws[1], x, y);
        else
            ShapeCircle(draws[0], x, y);
        d = Vector3xN{L::Mul(x, s.sinA), L::Mul(y, s.sinA), s.cosA};
        const Vector3xN n = ShapeNormalizeOrZero(d);
        const F l = L::Mul(u(s.type == 8 ? 2 : 1), s.length);
        p = Vector3xN{L::Add(L::Mul(x, s.radius), L::Mul(n.x, l)), L::Add(L::Mul(y, s.radius), L::Mul(n.y, l)), L::Mul(n.z, l)};
        break;
    }
    }
}

// EmitterStoreData on a block: the random direction from the last two draws when the shape takes one,
// then offsets and velocities; the axes of rotation one particle at a time. A block of fewer than kWidth
// particles (the last of a call) goes through arrays of its own.
template<int kDraws>
PARTICLE_LANES_INLINE void ShapeStore(const ShapeSettingsN& s, const I (&draws)[kShapeMaxDraws], ParticleSystemParticles& ps, size_t index, size_t lanes,
                                      Vector3xN p, Vector3xN d)
{
    // A random direction comes with two draws of its own (after at least two of the shape's).
    if (kDraws >= 2 && s.randomDirection)
    {
        const F z = L::Sub(L::Set1(1.0F), L::Mul(L::Set1(2.0F), FloatFromRandom(draws[std::max(kDraws - 2, 0)])));
        F sine, cosine;
        SinCos(ShapeAngle(FloatFromRandom(draws[kDraws - 1])), sine, cosine);
        const F r = L::Sqrt(L::Max(L::Zero(), L::Sub(L::Set1(1.0F), L::Mul(z, z))));
        d = Vector3xN{L::Mul(cosine, r), L::Mul(r, sine), z};
    }
    // The box's +z needs no normalising.
    if (s.type != 5 || s.randomDirection)
        d = ShapeNormalizeOrZero(d);
    p = Vector3xN{L::Mul(p.x, s.scale[0]), L::Mul(p.y, s.scale[1]), L::Mul(p.z, s.scale[2])};
    // The emitter's translation is added and taken off again, as the matrix applies it to a point. The
    // identity changes nothing but the sign of a zero.
    if (!s.identity)
    {
        const Vector3xN t{s.translation[0], s.translation[1], s.translation[2]};
        const Vector3xN turned = s.emitter.MultiplyVector3(p);
        p = Sub(Vector3xN{L::Add(turned.x, t.x), L::Add(turned.y, t.y), L::Add(turned.z, t.z)}, t);
    }

    // The velocities are loaded before the positions are stored: the arrays may lie a multiple of 4 KB
    // apart, and a load behind a store to the same low address bits waits for it.
    const auto store = [&](Vector3f* position, Vector3f* velocity) PARTICLE_LANES_INLINE_LAMBDA {
        const F speed = Magnitude(LoadVector3(velocity));
        AddToVector3(position, p);
        if (s.fixedDirection)
        {
            // d × speed formed in the arrays' layout: each particle's speed over its three floats.
            const PackedN spread{L::template Shuffle<_MM_SHUFFLE(1, 0, 0, 0)>(speed, speed), L::template Shuffle<_MM_SHUFFLE(2, 2, 1, 1)>(speed, speed),
                                 L::template Shuffle<_MM_SHUFFLE(3, 3, 3, 2)>(speed, speed)};
            StorePacked(velocity, {L::Mul(s.boxDirection.a, spread.a), L::Mul(s.boxDirection.b, spread.b), L::Mul(s.boxDirection.c, spread.c)});
            return;
        }
        const Vector3xN v = Mul(d, speed);
        StorePacked(velocity, Pack(s.identity ? v : s.emitter.MultiplyVector3(v)));
    };
    if (lanes == kWidth)
        store(ps.position.data() + index, ps.velocity.data() + index);
    else
    {
        Vector3f positions[kWidth], velocities[kWidth];
        for (size_t k = 0; k < lanes; ++k)
        {
            positions[k] = ps.position[index + k];
            velocities[k] = ps.velocity[index + k];
        }
        store(positions, velocities);
        for (size_t k = 0; k < lanes; ++k)
        {
            ps.position[index + k] = positions[k];
            ps.velocity[index + k] = velocities[k];
        }
    }
    if (ps.usesAxisOfRotation)
    {
        Vector3f offsets[kWidth], directions[kWidth];
        StorePacked(offsets, Pack(p));
        StorePacked(directions, Pack(d));
        for (size_t k = 0; k < lanes; ++k)
            ps.axisOfRotation[index + k] = particleloops::ShapeAxisOfRotation(directions[k], offsets[k]);
    }
}

// Places and stores particles [index, index + n) from a table of their draws: draw k of the p-th at
// table[k × stride + p], the table's last block padded to whole blocks.
template<int kDraws>
PARTICLE_LANES_INLINE void ShapeFromTable(const ShapeSettingsN& s, const uint32_t* table, size_t stride, ParticleSystemParticles& ps, size_t index, size_t n)
{
    for (size_t p = 0; p < n; p += kWidth)
    {
        // The shapes that take fewer draws never read the rest.
        I draws[kShapeMaxDraws] = {};
        for (int k = 0; k < kDraws; ++k)
            draws[k] = L::LoadInt(table + size_t(k) * stride + p);
        Vector3xN offset, direction;
        ShapePlace(s, draws, offset, direction);
        ShapeStore<kDraws>(s, draws, ps, index + p, std::min(kWidth, n - p), offset, direction);
    }
}

// The particles shaped in chunks, the draws taken one after the other from the generator into a table
// and the chunk then placed a block at a time.
template<int kDraws>
void ShapeTableTpl(const ShapeSettingsN& s, Rand& random, ParticleSystemParticles& ps, size_t first, size_t end)
{
    const size_t kChunk = 64;
    alignas(32) uint32_t table[kDraws][kChunk];
    for (size_t chunk = first; chunk < end; chunk += kChunk)
    {
        const size_t n = std::min(kChunk, end - chunk);
        for (size_t p = 0; p < n; ++p)
            for (int k = 0; k < kDraws; ++k)
                table[k][p] = random.Get();
        for (size_t p = n; p < (n + kWidth - 1) / kWidth * kWidth; ++p)
            for (int k = 0; k < kDraws; ++k)
                table[k][p] = 0;
        ShapeFromTable<kDraws>(s, &table[0][0], kChunk, ps, chunk, n);
    }
}

// kWidth copies of the generator, copy k advanced by k × the draws of kShapeStreamParticles particles:
// the sum of its states after i steps over the bits i of the jump polynomial set in lane k of the masks.
PARTICLE_LANES_INLINE RandN ShapeStreamStarts(const Rand& random, const particleloops::ShapeStreamMasks& masks)
{
    I x = L::Set1Int(random.x), y = L::Set1Int(random.y), z = L::Set1Int(random.z), w = L::Set1Int(random.w);
    RandN out;
    out.x = out.y = out.z = out.w = L::AsInt(L::Zero());
    for (int i = 0; i < 128; ++i)
    {
        const I m = L::LoadInt(masks.lanes[i]);
        out.x = L::XorInt(out.x, L::AndInt(x, m));
        out.y = L::XorInt(out.y, L::AndInt(y, m));
        out.z = L::XorInt(out.z, L::AndInt(z, m));
        out.w = L::XorInt(out.w, L::AndInt(w, m));
        const I t = L::XorInt(x, L::ShiftLeft<11>(x));
        x = y;
        y = z;
        z = w;
        w = L::XorInt(L::XorInt(w, L::ShiftRight<19>(w)), L::XorInt(t, L::ShiftRight<8>(t)));
    }
    return out;
}

// Spans of kWidth × kShapeStreamParticles particles, their draws taken from kWidth copies of the
// generator side by side, copy k at the draws of the span's k-th run of kShapeStreamParticles (the same
// numbers the one generator gives in its order) into a table in the particles' order, the span then
// placed in order; returns where the spans stopped, the generator past them.
template<int kDraws>
size_t ShapeStreamsTpl(const ShapeSettingsN& s, const particleloops::ShapeStreamMasks& masks, Rand& random, ParticleSystemParticles& ps, size_t first,
                       size_t end)
{
    const size_t kRun = particleloops::kShapeStreamParticles;
    const size_t kSpan = kWidth * kRun;
    static_assert(particleloops::kShapeStreamParticles % kWidth == 0, "a run is whole blocks");
    alignas(32) uint32_t table[kDraws][kSpan];
    for (; end - first >= kSpan; first += kSpan)
    {
        RandN streams = ShapeStreamStarts(random, masks);
        for (size_t r = 0; r < kRun; r += kWidth)
        {
            // Steps q·kDraws + k of every copy, turned into draw k of the block of each copy.
            I draws[kDraws][kWidth];
            for (size_t q = 0; q < kWidth; ++q)
                for (int k = 0; k < kDraws; ++k)
                    draws[k][q] = streams.Get();
            for (int k = 0; k < kDraws; ++k)
            {
                L::Transpose(draws[k]);
                for (size_t copy = 0; copy < kWidth; ++copy)
                    L::StoreInt(&table[k][copy * kRun + r], draws[k][copy]);
            }
        }
        // The last copy ends where the span ends.
        alignas(32) uint32_t words[4][kWidth];
        L::StoreInt(words[0], streams.x);
        L::StoreInt(words[1], streams.y);
        L::StoreInt(words[2], streams.z);
        L::StoreInt(words[3], streams.w);
        random.x = words[0][kWidth - 1];
        random.y = words[1][kWidth - 1];
        random.z = words[2][kWidth - 1];
        random.w = words[3][kWidth - 1];
        ShapeFromTable<kDraws>(s, &table[0][0], kSpan, ps, first, kSpan);
    }
    return first;
}

size_t ShapeStreams(const particleloops::ParticleShapeSettings& settings, const particleloops::ShapeStreamMasks* masks, Rand& random,
                    const Matrix4x4f& emitter, const Vector3f& scale, ParticleSystemParticles& ps, size_t first, size_t end)
{
    if (masks == nullptr)
        return first;
    const ShapeSettingsN s(settings, emitter, scale);
    switch (particleloops::ShapeDrawCount(settings.type, settings.randomDirection))
    {
    case 1:
        return ShapeStreamsTpl<1>(s, *masks, random, ps, first, end);
    case 2:
        return ShapeStreamsTpl<2>(s, *masks, random, ps, first, end);
    case 3:
        return ShapeStreamsTpl<3>(s, *masks, random, ps, first, end);
    case 4:
        return ShapeStreamsTpl<4>(s, *masks, random, ps, first, end);
    default:
        return ShapeStreamsTpl<5>(s, *masks, random, ps, first, end);
    }
}

void ShapeTable(const particleloops::ParticleShapeSettings& settings, Rand& random, const Matrix4x4f& emitter, const Vector3f& scale,
                ParticleSystemParticles& ps, size_t first, size_t end)
{
    const ShapeSettingsN s(settings, emitter, scale);
    switch (particleloops::ShapeDrawCount(settings.type, settings.randomDirection))
    {
    case 1:
        return ShapeTableTpl<1>(s, random, ps, first, end);
    case 2:
        return ShapeTableTpl<2>(s, random, ps, first, end);
    case 3:
        return ShapeTableTpl<3>(s, random, ps, first, end);
    case 4:
        return ShapeTableTpl<4>(s, random, ps, first, end);
    default:
        return ShapeTableTpl<5>(s, random, ps, first, end);
    }
}

// The shapes' sine, cosine and cube root of float draws, a block at a time.
void ShapeTrigonometry(const uint32_t* draws, size_t n, float* sine, float* cosine, float* cubeRoot)
{
    for (size_t i = 0; i + kWidth <= n; i += kWidth)
    {
        const F u = FloatFromRandom(L::LoadInt(draws + i));
        F s, c;
        SinCos(ShapeAngle(u), s, c);
        L::Store(sine + i, s);
        L::Store(cosine + i, c);
        L::Store(cubeRoot + i, CubeRoot(u));
    }
}
} // namespace PARTICLE_LOOPS_NAMESPACE
} // namespace
