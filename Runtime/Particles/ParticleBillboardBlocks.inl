// The older renderer's camera-facing quads (modes 0 and 2) a block of particles at a time, written once in
// the lane operations of BILLBOARD_BLOCKS_LANES and compiled by ParticleRenderer.cpp once per width, in the
// namespace BILLBOARD_BLOCKS_NAMESPACE (the eight-lane copy under the AVX2 target). The including file
// defines, in that namespace: kRecordOfLane (the block's record in each lane), kTileBlocks (how many blocks
// have their corners formed before their quads leave), kStoresPaired (whether the stores depend on the
// destination's offset from a 32-byte boundary), LoadBlock (position, size and rotation of a block's
// records, each field in one register) and StoreQuads<kShifted> (the block's nine 16-byte groups per
// particle into its quads; kShifted: the destination starts 16 bytes past a 32-byte boundary). Every lane
// makes the float operations WriteQuad makes for one particle, in the same order. No include guard: it is
// meant to be included twice.

namespace
{
namespace BILLBOARD_BLOCKS_NAMESPACE
{
typedef BILLBOARD_BLOCKS_LANES L;
typedef L::F F;
typedef L::I I;
const size_t kWidth = L::kWidth;

// PolynomialSinCos's operations in every lane, so that each lane has its bits; outOfRange has bit l set
// for each lane l the caller is to redo by the library.
LEGACY_PARTICLE_INLINE void PolynomialSinCosLanes(F angle, F& sine, F& cosine, int& outOfRange)
{
    using namespace polynomialsincos;
    const F inRange = L::CmpLt(L::And(angle, L::AsFloat(L::Set1Int(0x7FFFFFFFU))), L::Set1(kLimit));
    outOfRange = ~L::MoveMask(inRange) & int((1U << kWidth) - 1U);
    const F x = L::And(angle, inRange);
    const F round = L::Set1(kRound);
    const F shifted = L::Add(L::Mul(x, L::Set1(kTwoOverPi)), round);
    const I q = L::SubInt(L::AsInt(shifted), L::AsInt(round));
    const F fq = L::Sub(shifted, round);
    const F r = L::Sub(L::Sub(L::Sub(x, L::Mul(fq, L::Set1(kPiOver2Hi))), L::Mul(fq, L::Set1(kPiOver2Mid))), L::Mul(fq, L::Set1(kPiOver2Lo)));
    const F z = L::Mul(r, r);
    const F sinePoly = L::Add(L::Mul(L::Add(L::Mul(L::Set1(kSin7), z), L::Set1(kSin5)), z), L::Set1(kSin3));
    const F sr = L::Add(L::Mul(L::Mul(sinePoly, z), r), r);
    const F cosinePoly = L::Add(L::Mul(L::Add(L::Mul(L::Set1(kCos8), z), L::Set1(kCos6)), z), L::Set1(kCos4));
    const F cr = L::Add(L::Sub(L::Mul(L::Mul(cosinePoly, z), z), L::Mul(L::Set1(0.5F), z)), L::Set1(1.0F));
    // The quadrant's masks in integers, the choice and the signs in the float domain.
    const I one = L::Set1Int(1), two = L::Set1Int(2);
    const F odd = L::AsFloat(L::SubInt(L::Set1Int(0), L::AndInt(q, one)));
    const F sineSign = L::AsFloat(L::ShiftLeft<30>(L::AndInt(q, two)));
    const F cosineSign = L::AsFloat(L::ShiftLeft<30>(L::AndInt(L::AddInt(q, one), two)));
    sine = L::Xor(L::Or(L::AndNot(odd, sr), L::And(cr, odd)), sineSign);
    cosine = L::Xor(L::Or(L::AndNot(odd, cr), L::And(sr, odd)), cosineSign);
}

// The view's and the size limit's numbers in registers, set once a draw.
struct BlockView
{
    explicit BlockView(const QuadSettings& q)
    {
        const float* m = q.view.GetPtr();
        for (int k = 0; k < 15; ++k)
            row[k] = L::Set1(m[k]);
        a = L::Set1(q.a);
        b = L::Set1(q.b);
    }
    F row[15], a, b;
};

// What the quads of one block take from its corner pass.
struct BlockCorners
{
    F x[4], y[4], z, color;
};

// The corners, view depth and colours of the kWidth particles from particles[0].
template<bool kSwizzle>
LEGACY_PARTICLE_INLINE BlockCorners FormCorners(const Particle* particles, const BlockView& view)
{
    const F* m = view.row;
    F px, py, pz, size, rotation;
    LoadBlock(reinterpret_cast<const float*>(particles), px, py, pz, size, rotation);
    const F X = L::Add(L::Add(L::Add(L::Mul(m[0], px), L::Mul(m[4], py)), L::Mul(m[8], pz)), m[12]);
    const F Y = L::Add(L::Add(L::Add(L::Mul(m[1], px), L::Mul(m[5], py)), L::Mul(m[9], pz)), m[13]);
    const F Z = L::Add(L::Add(L::Add(L::Mul(m[2], px), L::Mul(m[6], py)), L::Mul(m[10], pz)), m[14]);
    // min(z * a + b, s) is s < t ? s : t.
    const F h = L::Mul(L::Min(size, L::Add(L::Mul(Z, view.a), view.b)), L::Set1(0.5F));
    // Offsets of the corners from the particle (x and y of c0 to c3): unturned (-h, h), (h, h), (h, -h),
    // (-h, -h); turned, (ox, oy) becomes (ox cos + oy sin, -ox sin + oy cos) with the four products of h
    // and -h formed as the particle-by-particle loop forms them. Blocks with no turned particle skip the
    // turning; the offsets stay in named registers, since arrays chosen between at run time would go
    // through memory.
    const F negH = L::Xor(h, L::AsFloat(L::Set1Int(0x80000000U)));
    F ox0 = negH, ox1 = h, ox2 = h, ox3 = negH, oy0 = h, oy1 = h, oy2 = negH, oy3 = negH;
    const F turned = L::CmpNeq(rotation, L::Zero());
    if (L::AnyLane(turned))
    {
        F sine, cosine;
        int outOfRange;
        PolynomialSinCosLanes(rotation, sine, cosine, outOfRange);
        if (outOfRange != 0)
        {
            alignas(32) float angles[kWidth], sines[kWidth], cosines[kWidth];
            L::Store(angles, rotation);
            L::Store(sines, sine);
            L::Store(cosines, cosine);
            for (size_t lane = 0; lane < kWidth; ++lane)
                if ((outOfRange >> lane) & 1)
                {
                    sines[lane] = std::sin(angles[lane]);
                    cosines[lane] = std::cos(angles[lane]);
                }
            sine = L::Load(sines);
            cosine = L::Load(cosines);
        }
        const F hc = L::Mul(h, cosine), hs = L::Mul(h, sine), nc = L::Mul(negH, cosine), ns = L::Mul(negH, sine);
        ox0 = L::Select(turned, L::Add(nc, hs), ox0);
        ox1 = L::Select(turned, L::Add(hc, hs), ox1);
        ox2 = L::Select(turned, L::Add(hc, ns), ox2);
        ox3 = L::Select(turned, L::Add(nc, ns), ox3);
        oy0 = L::Select(turned, L::Add(hs, hc), oy0);
        oy1 = L::Select(turned, L::Add(ns, hc), oy1);
        oy2 = L::Select(turned, L::Add(ns, nc), oy2);
        oy3 = L::Select(turned, L::Add(hs, nc), oy3);
    }
    alignas(32) uint32_t words[kWidth];
    for (size_t lane = 0; lane < kWidth; ++lane)
        std::memcpy(&words[lane], &particles[kRecordOfLane[lane]].color, sizeof(uint32_t));
    I colorBits = L::LoadInt(words);
    if constexpr (kSwizzle)
    {
        const I byte = L::Set1Int(0xFF);
        colorBits = L::OrInt(L::AndInt(colorBits, L::Set1Int(0xFF00FF00U)),
                             L::OrInt(L::AndInt(L::ShiftRight<16>(colorBits), byte), L::ShiftLeft<16>(L::AndInt(colorBits, byte))));
    }
    return BlockCorners{{L::Add(X, ox0), L::Add(X, ox1), L::Add(X, ox2), L::Add(X, ox3)},
                        {L::Add(Y, oy0), L::Add(Y, oy1), L::Add(Y, oy2), L::Add(Y, oy3)},
                        Z,
                        L::AsFloat(colorBits)};
}

// The quads of one block from its corners.
template<bool kFrames, bool kShifted>
LEGACY_PARTICLE_INLINE void WriteQuads(const Particle* particles, const QuadSettings& q, const BlockCorners& corners, float* o)
{
    const F zero = L::Zero(), one = L::Set1(1.0F);
    F u[4], v[4];
    if constexpr (kFrames)
    {
        alignas(32) float us[4][kWidth], vs[4][kWidth];
        for (size_t lane = 0; lane < kWidth; ++lane)
        {
            const Rectf frame = QuadFrame(particles[kRecordOfLane[lane]], q);
            us[0][lane] = frame.x;
            vs[0][lane] = frame.y + frame.height;
            us[1][lane] = frame.x + frame.width;
            vs[1][lane] = frame.y + frame.height;
            us[2][lane] = frame.x + frame.width;
            vs[2][lane] = frame.y;
            us[3][lane] = frame.x;
            vs[3][lane] = frame.y;
        }
        for (int k = 0; k < 4; ++k)
        {
            u[k] = L::Load(us[k]);
            v[k] = L::Load(vs[k]);
        }
    }
    else
    {
        u[0] = zero, v[0] = one, u[1] = one, v[1] = one, u[2] = one, v[2] = zero, u[3] = zero, v[3] = zero;
    }
    const F(&x)[4] = corners.x;
    const F(&y)[4] = corners.y;
    const F Z = corners.z, color = corners.color;
    // Each particle's 36 words: per corner x y z, normal 0 0 1, colour, u v.
    const F groups[9][4] = {{x[0], y[0], Z, zero}, {zero, one, color, u[0]}, {v[0], x[1], y[1], Z},   {zero, zero, one, color}, {u[1], v[1], x[2], y[2]},
                            {Z, zero, zero, one},  {color, u[2], v[2], x[3]}, {y[3], Z, zero, zero}, {one, color, u[3], v[3]}};
    StoreQuads<kShifted>(groups, o);
}

// Billboards of whole blocks; returns how many particles it wrote (a multiple of kWidth). With tiles of
// more than one block, the corners of a tile first, then its quads: the turning's long chain of dependent
// operations and the quads' shuffles and stores overlap across blocks that way.
template<bool kFrames, bool kSwizzle, bool kShifted>
size_t WriteBillboardBlocks(const Particle* particles, size_t count, const QuadSettings& q, LegacyParticleVertex* out)
{
    const BlockView view(q);
    float* o = reinterpret_cast<float*>(out);
    size_t i = 0;
    if constexpr (kTileBlocks == 1)
    {
        for (; i + kWidth <= count; i += kWidth, o += kWidth * 36)
            WriteQuads<kFrames, kShifted>(particles + i, q, FormCorners<kSwizzle>(particles + i, view), o);
    }
    else
    {
        BlockCorners tile[kTileBlocks];
        while (i + kWidth <= count)
        {
            const size_t blocks = std::min(kTileBlocks, (count - i) / kWidth);
            for (size_t block = 0; block < blocks; ++block)
                tile[block] = FormCorners<kSwizzle>(particles + i + kWidth * block, view);
            for (size_t block = 0; block < blocks; ++block, i += kWidth, o += kWidth * 36)
                WriteQuads<kFrames, kShifted>(particles + i, q, tile[block], o);
        }
    }
    return i;
}

template<bool kFrames, bool kSwizzle>
size_t WriteBillboardBlocksAt(const Particle* particles, size_t count, const QuadSettings& q, LegacyParticleVertex* out)
{
    if constexpr (kStoresPaired)
        if ((reinterpret_cast<uintptr_t>(out) & 16) != 0)
            return WriteBillboardBlocks<kFrames, kSwizzle, true>(particles, count, q, out);
    return WriteBillboardBlocks<kFrames, kSwizzle, false>(particles, count, q, out);
}

// Sheets and blue-first colours are rare: the plain loops keep their uvs constant.
size_t WriteBillboards(const Particle* particles, size_t count, const QuadSettings& q, LegacyParticleVertex* out)
{
    if (q.frameCount > 0)
        return q.swizzle ? WriteBillboardBlocksAt<true, true>(particles, count, q, out) : WriteBillboardBlocksAt<true, false>(particles, count, q, out);
    return q.swizzle ? WriteBillboardBlocksAt<false, true>(particles, count, q, out) : WriteBillboardBlocksAt<false, false>(particles, count, q, out);
}
} // namespace BILLBOARD_BLOCKS_NAMESPACE
} // namespace
