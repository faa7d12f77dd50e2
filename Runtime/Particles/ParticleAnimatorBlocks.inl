// The animator's block loop, written once in the lane operations of ANIMATOR_BLOCKS_LANES and compiled by
// ParticleAnimatorPass.cpp once per width, in the namespace ANIMATOR_BLOCKS_NAMESPACE (the eight-lane copy
// under the AVX2 target). The including file defines, in that namespace: LoadChunk and StoreChunk (one
// 16-byte quarter of the block's records: record r in lane r, and with eight lanes record r + 4 in lane
// r + 4), LoadFront and StoreFront (the first two quarters of the same records), MinOf and MaxOf
// (a < b ? a : b and a > b ? a : b), BlendKeys (the colour blend of packed keys) and LookUpColors (the
// colour table). Every lane makes the float operations one particle alone makes, in the same order. No
// include guard: it is meant to be included twice.

namespace
{
namespace ANIMATOR_BLOCKS_NAMESPACE
{
typedef ANIMATOR_BLOCKS_LANES L;
typedef L::F F;
typedef L::I I;
const size_t kWidth = L::kWidth;

// Four registers, each a quarter of four records, turned into four fields of those records, in each
// 128-bit half; its own inverse.
LEGACY_PARTICLE_INLINE void Transpose(F& a, F& b, F& c, F& d)
{
    const F t0 = L::UnpackLo(a, b), t1 = L::UnpackLo(c, d), t2 = L::UnpackHi(a, b), t3 = L::UnpackHi(c, d);
    a = L::Shuffle<_MM_SHUFFLE(1, 0, 1, 0)>(t0, t1);
    b = L::Shuffle<_MM_SHUFFLE(3, 2, 3, 2)>(t0, t1);
    c = L::Shuffle<_MM_SHUFFLE(1, 0, 1, 0)>(t2, t3);
    d = L::Shuffle<_MM_SHUFFLE(3, 2, 3, 2)>(t2, t3);
}

// The settings in registers.
struct BlockStep
{
    explicit BlockStep(const AnimatorStep& s)
        : dt(L::Set1(s.deltaTime)), damping(L::Set1(s.dampingFactor)), grow(L::Set1(s.growFactor)), fx(L::Set1(s.forceStep.x)),
          fy(L::Set1(s.forceStep.y)), fz(L::Set1(s.forceStep.z)), ax(L::Set1(s.axisStep.x)), ay(L::Set1(s.axisStep.y)), az(L::Set1(s.axisStep.z)),
          hiX(L::Set1(s.rndStep.x)), hiY(L::Set1(s.rndStep.y)), hiZ(L::Set1(s.rndStep.z)), loX(L::Set1(-s.rndStep.x)), loY(L::Set1(-s.rndStep.y)),
          loZ(L::Set1(-s.rndStep.z))
    {
        for (int i = 0; i < 5; ++i)
        {
            uint32_t word;
            std::memcpy(&word, &s.keys[i], sizeof(word));
            keys[i] = L::Set1Int(word);
        }
    }
    F dt, damping, grow, fx, fy, fz, ax, ay, az, hiX, hiY, hiZ, loX, loY, loZ;
    I keys[5];
};

// The colour from the keys over the life left: u = 4 energy / start energy, capped, selects the keys
// (k = trunc(u), 0 to 3) and the weight (w = the rest out of 255, rounded). With a table, one look-up each.
template<bool kTable>
LEGACY_PARTICLE_INLINE F BlockColor(F energy, F startEnergy, const BlockStep& s, const ColorTable& table)
{
    F u = L::Div(L::Mul(L::Set1(4.0F), energy), startEnergy);
    // MinOf(u, cap) is u < cap ? u : cap, so a NaN takes the cap, as std::min does.
    u = MaxOf(MinOf(u, L::Set1(kColorCap)), L::Zero());
    const I k = L::FloatToIntTruncated(u);
    const I w = L::FloatToIntTruncated(L::Add(L::Mul(L::Sub(u, L::IntToFloat(k)), L::Set1(255.0F)), L::Set1(0.5F)));
    if constexpr (kTable)
        return L::AsFloat(LookUpColors(table, L::AddInt(L::ShiftLeft<8>(k), w)));
    I from = s.keys[4], to = s.keys[3];
    for (int key = 1; key <= 3; ++key)
    {
        const I reached = L::CmpGtInt(k, L::Set1Int(uint32_t(key - 1)));
        from = L::SelectInt(reached, s.keys[4 - key], from);
        to = L::SelectInt(reached, s.keys[3 - key], to);
    }
    return L::AsFloat(BlendKeys(from, to, w));
}

// The generator's low 23 bits times its scale, 1/8388607 rounded to float.
LEGACY_PARTICLE_INLINE F DrawFloats(const uint32_t* draws)
{
    const I bits = L::AndInt(L::LoadInt(draws), L::Set1Int(0x7FFFFFU));
    return L::Mul(L::IntToFloat(bits), L::AsFloat(L::Set1Int(0x34000001U)));
}

LEGACY_PARTICLE_INLINE F Ranged(F u, F lo, F hi) { return L::Add(L::Mul(hi, L::Sub(L::Set1(1.0F), u)), L::Mul(lo, u)); }

struct BlockBounds
{
    explicit BlockBounds(const LaneBounds& box)
        : minX(L::Set1(box.min[0])), minY(L::Set1(box.min[1])), minZ(L::Set1(box.min[2])), maxX(L::Set1(box.max[0])), maxY(L::Set1(box.max[1])),
          maxZ(L::Set1(box.max[2]))
    {
    }
    // The extremes over the lanes; of equal +0 and -0 either may come out.
    void Fold(LaneBounds& box) const
    {
        alignas(32) float lanes[6][kWidth];
        const F all[6] = {minX, minY, minZ, maxX, maxY, maxZ};
        for (int a = 0; a < 6; ++a)
            L::Store(lanes[a], all[a]);
        for (int a = 0; a < 3; ++a)
        {
            box.min[a] = lanes[a][0];
            box.max[a] = lanes[a + 3][0];
            for (size_t lane = 1; lane < kWidth; ++lane)
            {
                box.min[a] = Min(box.min[a], lanes[a][lane]);
                box.max[a] = Max(box.max[a], lanes[a + 3][lane]);
            }
        }
    }
    F minX, minY, minZ, maxX, maxY, maxZ;
};

// Whole blocks from run.end on; run.end becomes where they stop. When the array runs out within a block,
// run.tailSettled is set: the records from run.end to run.count have had their energy step. Quarter q of
// record r starts at float 12 r + 4 q: the life quarter (angular velocity, energy, start energy, colour)
// is read first, so that a block with a death settles before the rest is read.
template<bool kDraws, BlockColoring kColoring>
void AnimateBlocks(BlockRun& run, const AnimatorStep& step, const ColorTable& table, Rand& rand, LaneBounds& box)
{
    const BlockStep s(step);
    BlockBounds bounds(box);
    Particle* data = run.data;
    size_t i = run.end;
    while (i + kWidth <= run.count)
    {
        float* f = reinterpret_cast<float*>(data + i);
        F angularVelocity = LoadChunk(f + 8), energy = LoadChunk(f + 20), startEnergy = LoadChunk(f + 32), color = LoadChunk(f + 44);
        Transpose(angularVelocity, energy, startEnergy, color);
        energy = L::Sub(energy, s.dt);
        // !(energy > 0), NaNs included.
        if (L::AnyLane(L::CmpNlt(L::Zero(), energy)))
        {
            bool settled = true;
            for (size_t lane = 0; lane < kWidth && settled; ++lane)
                settled = Settle(data, run.count, i + lane, step.deltaTime);
            if (!settled)
            {
                run.tailSettled = true;
                break;
            }
            angularVelocity = LoadChunk(f + 8), energy = LoadChunk(f + 20), startEnergy = LoadChunk(f + 32), color = LoadChunk(f + 44);
            Transpose(angularVelocity, energy, startEnergy, color);
        }
        if constexpr (kColoring != BlockColoring::kNone)
            color = BlockColor<kColoring == BlockColoring::kTable>(energy, startEnergy, s, table);

        F px, py, pz, vx, vy, vz, size, rotation;
        LoadFront(f, px, vy);
        LoadFront(f + 12, py, vz);
        LoadFront(f + 24, pz, size);
        LoadFront(f + 36, vx, rotation);
        Transpose(px, py, pz, vx);
        Transpose(vy, vz, size, rotation);
        vx = L::Add(L::Mul(vx, s.damping), s.fx);
        vy = L::Add(L::Mul(vy, s.damping), s.fy);
        vz = L::Add(L::Mul(vz, s.damping), s.fz);
        if constexpr (kDraws)
        {
            // Each particle draws z, y, x in turn.
            alignas(32) uint32_t z[kWidth], y[kWidth], x[kWidth];
            for (size_t lane = 0; lane < kWidth; ++lane)
            {
                z[lane] = rand.Get();
                y[lane] = rand.Get();
                x[lane] = rand.Get();
            }
            vx = L::Add(vx, Ranged(DrawFloats(x), s.loX, s.hiX));
            vy = L::Add(vy, Ranged(DrawFloats(y), s.loY, s.hiY));
            vz = L::Add(vz, Ranged(DrawFloats(z), s.loZ, s.hiZ));
        }
        else
        {
            // Without a random force every draw gives +0, which still turns a -0 into +0.
            const F zero = L::Zero();
            vx = L::Add(vx, zero);
            vy = L::Add(vy, zero);
            vz = L::Add(vz, zero);
        }
        const F cx = L::Sub(L::Mul(s.ay, vz), L::Mul(s.az, vy));
        const F cy = L::Sub(L::Mul(s.az, vx), L::Mul(s.ax, vz));
        const F cz = L::Sub(L::Mul(s.ax, vy), L::Mul(s.ay, vx));
        vx = L::Add(vx, cx);
        vy = L::Add(vy, cy);
        vz = L::Add(vz, cz);
        px = L::Add(px, L::Mul(vx, s.dt));
        py = L::Add(py, L::Mul(vy, s.dt));
        pz = L::Add(pz, L::Mul(vz, s.dt));
        size = L::Mul(size, s.grow);
        // MinOf(p, m) is p < m ? p : m, as MinMaxAABB::Encapsulate; MaxOf likewise.
        bounds.minX = MinOf(px, bounds.minX);
        bounds.minY = MinOf(py, bounds.minY);
        bounds.minZ = MinOf(pz, bounds.minZ);
        bounds.maxX = MaxOf(px, bounds.maxX);
        bounds.maxY = MaxOf(py, bounds.maxY);
        bounds.maxZ = MaxOf(pz, bounds.maxZ);
        rotation = L::Add(rotation, L::Mul(angularVelocity, s.dt));

        Transpose(px, py, pz, vx);
        Transpose(vy, vz, size, rotation);
        Transpose(angularVelocity, energy, startEnergy, color);
        StoreFront(f, px, vy);
        StoreFront(f + 12, py, vz);
        StoreFront(f + 24, pz, size);
        StoreFront(f + 36, vx, rotation);
        StoreChunk(f + 8, angularVelocity), StoreChunk(f + 20, energy), StoreChunk(f + 32, startEnergy), StoreChunk(f + 44, color);
        i += kWidth;
    }
    if (i > run.end)
        bounds.Fold(box);
    run.end = i;
}

void AnimateBlocks(BlockRun& run, const AnimatorStep& step, bool draws, BlockColoring coloring, const ColorTable& table, Rand& rand, LaneBounds& box)
{
    switch (coloring)
    {
        case BlockColoring::kNone:
            return draws ? AnimateBlocks<true, BlockColoring::kNone>(run, step, table, rand, box)
                         : AnimateBlocks<false, BlockColoring::kNone>(run, step, table, rand, box);
        case BlockColoring::kBlend:
            return draws ? AnimateBlocks<true, BlockColoring::kBlend>(run, step, table, rand, box)
                         : AnimateBlocks<false, BlockColoring::kBlend>(run, step, table, rand, box);
        case BlockColoring::kTable:
            return draws ? AnimateBlocks<true, BlockColoring::kTable>(run, step, table, rand, box)
                         : AnimateBlocks<false, BlockColoring::kTable>(run, step, table, rand, box);
    }
}
} // namespace ANIMATOR_BLOCKS_NAMESPACE
} // namespace
