// The particle storage: the optional arrays switched on late, the accumulators, merging, lerping,
// removal and external views as one table of cases; the scripts' 84-byte record and the external block
// against offsets written by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Tests/Support/Engine/ByteTable.h"

namespace
{
// Particle i has position (i, 2i, 3i), velocity (10 + i, ...), rotation 100 + i, size 200 + i, colour
// bytes (i, i + 1, i + 2, i + 3), seed 7i, lifetime 300 + i, start lifetime 400 + i.
void AppendParticles(ParticleSystemParticles& ps, int count)
{
    const size_t first = ps.array_size();
    ps.array_resize(first + count);
    for (size_t k = first; k < first + count; ++k)
    {
        const float i = float(k);
        ps.position[k] = Vector3f(i, 2 * i, 3 * i);
        ps.velocity[k] = Vector3f(10 + i, 11 + i, 12 + i);
        ps.animatedVelocity[k] = Vector3f(20 + i, 21 + i, 22 + i);
        ps.rotation[k] = 100 + i;
        if (ps.usesRotationalSpeed)
            ps.rotationalSpeed[k] = 150 + i;
        ps.size[k] = 200 + i;
        ps.color[k] = ColorRGBA32(uint8_t(k), uint8_t(k + 1), uint8_t(k + 2), uint8_t(k + 3));
        ps.randomSeed[k] = uint32_t(7 * k);
        ps.lifetime[k] = 300 + i;
        ps.startLifetime[k] = 400 + i;
        if (ps.usesAxisOfRotation)
            ps.axisOfRotation[k] = Vector3f(1, 0, i);
        for (int a = 0; a < ps.numEmitAccumulators; ++a)
            ps.emitAccumulator[a][k] = 500 + 100 * a + i;
    }
}

// Every present array of particle i of a equals particle j of b.
void ExpectSameParticle(const ParticleSystemParticles& a, size_t i, const ParticleSystemParticles& b, size_t j)
{
    EXPECT_EQ(a.position[i], b.position[j]);
    EXPECT_EQ(a.velocity[i], b.velocity[j]);
    EXPECT_EQ(a.animatedVelocity[i], b.animatedVelocity[j]);
    EXPECT_EQ(a.rotation[i], b.rotation[j]);
    EXPECT_EQ(a.size[i], b.size[j]);
    EXPECT_EQ(a.color[i], b.color[j]);
    EXPECT_EQ(a.randomSeed[i], b.randomSeed[j]);
    EXPECT_EQ(a.lifetime[i], b.lifetime[j]);
    EXPECT_EQ(a.startLifetime[i], b.startLifetime[j]);
    if (a.usesRotationalSpeed)
    {
        EXPECT_EQ(a.rotationalSpeed[i], b.rotationalSpeed[j]);
    }
    if (a.usesAxisOfRotation)
    {
        EXPECT_EQ(a.axisOfRotation[i], b.axisOfRotation[j]);
    }
    for (int k = 0; k < a.numEmitAccumulators; ++k)
        EXPECT_EQ(a.emitAccumulator[k][i], b.emitAccumulator[k][j]);
}

ParticleSystemParticle Record(float base)
{
    ParticleSystemParticle p;
    p.position = Vector3f(base, base + 1, base + 2);
    p.velocity = Vector3f(base + 3, base + 4, base + 5);
    p.animatedVelocity = Vector3f(base + 6, base + 7, base + 8);
    p.axisOfRotation = Vector3f(1, 0, 0);
    p.rotation = base + 9;
    p.rotationalSpeed = base + 10;
    p.size = base + 11;
    p.color = ColorRGBA32(1, 2, 3, 4);
    p.randomSeed = 0xDEADBEEF;
    p.lifetime = base + 12;
    p.startLifetime = base + 13;
    p.emitAccumulator[0] = base + 14;
    p.emitAccumulator[1] = base + 15;
    return p;
}

struct StorageCase
{
    const char* name;
    std::function<void()> run;
};

const StorageCase kStorageCases[] = {
    {"axis of rotation switched on with 10 particles, then a record's axis",
     [] {
         ParticleSystemParticles ps;
         AppendParticles(ps, 10);
         ps.SetUsesAxisOfRotation();
         ASSERT_EQ(ps.axisOfRotation.size(), 10u);
         for (size_t i = 0; i < 10; ++i)
             EXPECT_EQ(ps.axisOfRotation[i], Vector3f(0, 1, 0));
         ps.AddParticle(Record(1000));
         ASSERT_EQ(ps.array_size(), 11u);
         EXPECT_EQ(ps.axisOfRotation.size(), 11u);
         EXPECT_EQ(ps.axisOfRotation[10], Vector3f(1, 0, 0));
         EXPECT_EQ(ps.animatedVelocity[10], Vector3f(0, 0, 0));
     }},
    {"rotational speed switched on late starts at 0 and takes the record's speed",
     [] {
         ParticleSystemParticles ps;
         AppendParticles(ps, 4);
         ps.SetUsesRotationalSpeed();
         for (size_t i = 0; i < 4; ++i)
             EXPECT_EQ(ps.rotationalSpeed[i], 0.0F);
         ps.AddParticle(Record(1000));
         EXPECT_EQ(ps.rotationalSpeed[4], 1010.0F);
     }},
    {"accumulators 1 then 2: only the second is zeroed",
     [] {
         ParticleSystemParticles ps;
         AppendParticles(ps, 5);
         ps.SetUsesEmitAccumulator(1);
         for (size_t i = 0; i < 5; ++i)
             ps.emitAccumulator[0][i] = 9 + float(i);
         ps.emitAccumulator[1].resize_initialized(5, 77.0F);
         ps.SetUsesEmitAccumulator(2);
         EXPECT_EQ(ps.numEmitAccumulators, 2);
         for (size_t i = 0; i < 5; ++i)
         {
             EXPECT_EQ(ps.emitAccumulator[0][i], 9 + float(i));
             EXPECT_EQ(ps.emitAccumulator[1][i], 0.0F);
         }
         ps.AddParticle(Record(1000));
         EXPECT_EQ(ps.emitAccumulator[0][5], 0.0F);
         EXPECT_EQ(ps.emitAccumulator[1][5], 0.0F);
     }},
    {"accumulators 2 then 0: resize and element copy leave them alone",
     [] {
         ParticleSystemParticles ps;
         ps.SetUsesEmitAccumulator(2);
         AppendParticles(ps, 5);
         ps.SetUsesEmitAccumulator(0);
         ps.array_resize(8);
         EXPECT_EQ(ps.position.size(), 8u);
         EXPECT_EQ(ps.emitAccumulator[0].size(), 5u);
         EXPECT_EQ(ps.emitAccumulator[1].size(), 5u);
         ps.element_assign(0, 4);
         EXPECT_EQ(ps.emitAccumulator[0][0], 500.0F);
         EXPECT_EQ(ps.emitAccumulator[1][0], 600.0F);
         EXPECT_EQ(ps.position[0], Vector3f(4, 8, 12));
     }},
    {"merge of an empty source changes nothing, whatever the flags",
     [] {
         ParticleSystemParticles ps, before, empty;
         ps.SetUsesAxisOfRotation();
         ps.SetUsesRotationalSpeed();
         ps.SetUsesEmitAccumulator(2);
         before.SetUsesAxisOfRotation();
         before.SetUsesRotationalSpeed();
         before.SetUsesEmitAccumulator(2);
         AppendParticles(ps, 3);
         before.array_assign(ps);
         for (bool axis : {false, true})
             for (bool accumulators : {false, true})
                 ps.array_merge_preallocated(empty, 0, axis, accumulators);
         ASSERT_EQ(ps.array_size(), 3u);
         for (size_t i = 0; i < 3; ++i)
             ExpectSameParticle(ps, i, before, i);
     }},
    {"merge copies the source at the offset, axes and accumulators only when asked",
     [] {
         ParticleSystemParticles live, staged;
         for (ParticleSystemParticles* p : {&live, &staged})
         {
             p->SetUsesAxisOfRotation();
             p->SetUsesEmitAccumulator(1);
         }
         AppendParticles(live, 2);
         AppendParticles(staged, 4);
         live.array_resize(6);
         live.axisOfRotation[4] = Vector3f(9, 9, 9);
         live.emitAccumulator[0][4] = -1;
         live.array_merge_preallocated(staged, 2, false, false);
         EXPECT_EQ(live.position[4], staged.position[2]);
         EXPECT_EQ(live.color[5], staged.color[3]);
         EXPECT_EQ(live.axisOfRotation[4], Vector3f(9, 9, 9));
         EXPECT_EQ(live.emitAccumulator[0][4], -1.0F);
         live.array_merge_preallocated(staged, 2, true, true);
         for (size_t i = 0; i < 4; ++i)
             ExpectSameParticle(live, 2 + i, staged, i);
     }},
    {"lerp at t = 0 reproduces a exactly; out's sizes and colours stay",
     [] {
         ParticleSystemParticles a, b, out;
         for (ParticleSystemParticles* p : {&a, &b, &out})
             p->SetUsesRotationalSpeed();
         AppendParticles(a, 4);
         AppendParticles(b, 6);
         for (size_t i = 0; i < 6; ++i)
         {
             b.position[i] = Vector3f(1e7F, -3.3F, 0.1F);
             b.rotationalSpeed[i] = 12345.678F;
         }
         out.array_resize(4);
         for (size_t i = 0; i < 4; ++i)
         {
             out.size[i] = -5;
             out.color[i] = ColorRGBA32(9, 8, 7, 6);
         }
         ParticleSystemParticles::array_lerp(out, a, b, 0.0F);
         ASSERT_EQ(out.array_size(), 4u);
         for (size_t i = 0; i < 4; ++i)
         {
             EXPECT_EQ(out.position[i], a.position[i]);
             EXPECT_EQ(out.velocity[i], a.velocity[i]);
             EXPECT_EQ(out.animatedVelocity[i], a.animatedVelocity[i]);
             EXPECT_EQ(out.rotation[i], a.rotation[i]);
             EXPECT_EQ(out.rotationalSpeed[i], a.rotationalSpeed[i]);
             EXPECT_EQ(out.lifetime[i], a.lifetime[i]);
             EXPECT_EQ(out.size[i], -5.0F);
             EXPECT_EQ(out.color[i], ColorRGBA32(9, 8, 7, 6));
         }
         ParticleSystemParticles::array_lerp(out, a, b, 0.25F);
         EXPECT_FLOAT_EQ(out.rotation[1], 101.0F * 0.75F + 101.0F * 0.25F);
         EXPECT_FLOAT_EQ(out.position[2].x, 2.0F * 0.75F + 1e7F * 0.25F);
     }},
    {"removing particle 3 of 5 by copying the last over it",
     [] {
         ParticleSystemParticles ps, before;
         for (ParticleSystemParticles* p : {&ps, &before})
         {
             p->SetUsesAxisOfRotation();
             p->SetUsesRotationalSpeed();
             p->SetUsesEmitAccumulator(2);
         }
         AppendParticles(ps, 5);
         before.array_assign(ps);
         ps.element_assign(3, 4);
         ps.array_resize(4);
         ASSERT_EQ(ps.array_size(), 4u);
         for (size_t i = 0; i < 3; ++i)
             ExpectSameParticle(ps, i, before, i);
         ExpectSameParticle(ps, 3, before, 4);
     }},
    {"swapping exchanges every present array",
     [] {
         ParticleSystemParticles ps, before;
         for (ParticleSystemParticles* p : {&ps, &before})
         {
             p->SetUsesAxisOfRotation();
             p->SetUsesEmitAccumulator(2);
         }
         AppendParticles(ps, 3);
         before.array_assign(ps);
         ps.element_swap(0, 2);
         ExpectSameParticle(ps, 0, before, 2);
         ExpectSameParticle(ps, 2, before, 0);
         ExpectSameParticle(ps, 1, before, 1);
     }},
    {"an external view of 8 stays at 8 and moves to owned storage at 9",
     [] {
         ParticleSystemParticles source;
         AppendParticles(source, 8);
         ParticleSystemParticles view;
         std::vector<unsigned char> block(view.GetExternalBlockSize(8));
         ASSERT_EQ(block.size(), 8u * 60u);
         view.array_assign_external(block.data(), 8);
         view.array_assign(source);
         const unsigned char* begin = block.data();
         EXPECT_FALSE(view.position.owns_data());
         EXPECT_EQ((const void*)view.position.data(), (const void*)begin);
         view.array_resize(8);
         EXPECT_FALSE(view.position.owns_data());
         EXPECT_FALSE(view.startLifetime.owns_data());
         EXPECT_EQ((const void*)view.startLifetime.data(), (const void*)(begin + 8 * 56));
         view.array_resize(9);
         EXPECT_TRUE(view.position.owns_data());
         EXPECT_TRUE(view.color.owns_data());
         EXPECT_TRUE(view.startLifetime.owns_data());
         EXPECT_EQ(view.position.capacity(), 9u);
         std::memset(block.data(), 0xAB, block.size());
         for (size_t i = 0; i < 8; ++i)
             ExpectSameParticle(view, i, source, i);
     }},
};

TEST(ParticleSystemParticles, EdgeCases)
{
    for (const StorageCase& c : kStorageCases)
    {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(ParticleSystemParticles, FreshContainerIsEmptyWithEveryFlagOff)
{
    ParticleSystemParticles ps;
    EXPECT_EQ(ps.array_size(), 0u);
    EXPECT_FALSE(ps.usesAxisOfRotation);
    EXPECT_FALSE(ps.usesRotationalSpeed);
    EXPECT_FALSE(ps.GetUsesCollisionEvents());
    EXPECT_EQ(ps.numEmitAccumulators, 0);
    EXPECT_EQ(ps.collisionEvents.GetCollisionEventCount(), 0u);
    EXPECT_EQ(ParticleSystemParticles::GetParticleSize(), 84u);
    EXPECT_EQ(ps.position.get_memory_label().label, kMemDynamicArrayId);
    EXPECT_EQ(ps.color.get_memory_label().label, kMemDynamicArrayId);
}

// Growth reallocates to exactly the length asked for, and shrinking keeps the storage.
TEST(ParticleSystemParticles, GrowthIsExactAndShrinkingKeepsStorage)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    for (int i = 0; i < 5; ++i)
        ps.AddParticle(Record(float(i)));
    EXPECT_EQ(ps.position.capacity(), 5u);
    EXPECT_EQ(ps.axisOfRotation.capacity(), 5u);
    ps.array_resize(2);
    EXPECT_EQ(ps.position.capacity(), 5u);
    ps.array_resize(7);
    EXPECT_EQ(ps.randomSeed.capacity(), 7u);
}

// The record's fields at the offsets scripts read them, through CopyToArrayAOS, against a hand-made table.
TEST(ParticleSystemParticle, RecordOffsetsMatchTheScriptLayout)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetUsesEmitAccumulator(2);
    ps.array_resize(1);
    ps.position[0] = Vector3f(1, 2, 3);
    ps.velocity[0] = Vector3f(4, 5, 6);
    ps.animatedVelocity[0] = Vector3f(7, 8, 9);
    ps.axisOfRotation[0] = Vector3f(10, 11, 12);
    ps.rotation[0] = 13;
    ps.rotationalSpeed[0] = 14;
    ps.size[0] = 15;
    ps.color[0] = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    ps.randomSeed[0] = 0xCAFEF00D;
    ps.lifetime[0] = 16;
    ps.startLifetime[0] = 17;
    ps.emitAccumulator[0][0] = 18;
    ps.emitAccumulator[1][0] = 19;

    ByteTable expected;
    for (int i = 0; i < 12; ++i)
        expected.F32(4 * i, float(i + 1));
    expected.F32(48, 13).F32(52, 14).F32(56, 15);
    expected.At(60, 0x44332211, 4).At(64, 0xCAFEF00D, 4);
    expected.F32(68, 16).F32(72, 17).F32(76, 18).F32(80, 19).Size(84);

    ParticleSystemParticle record;
    std::memset((void*)&record, 0, sizeof(record));
    ps.CopyToArrayAOS(&record, 1);
    std::vector<uint8_t> bytes(84);
    std::memcpy(bytes.data(), &record, 84);
    EXPECT_EQ(bytes, expected.out);

    // Back from the hand-made bytes into a second container.
    ParticleSystemParticles back;
    back.SetUsesAxisOfRotation();
    back.SetUsesRotationalSpeed();
    back.SetUsesEmitAccumulator(2);
    back.array_resize(1);
    ParticleSystemParticle fromBytes;
    std::memcpy(&fromBytes, expected.out.data(), 84);
    back.CopyFromArrayAOS(&fromBytes, 1);
    ExpectSameParticle(back, 0, ps, 0);
}

// Without rotational speed the record's speed field is left as it was.
TEST(ParticleSystemParticle, RotationalSpeedTravelsOnlyWhenPresent)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    ps.SetUsesEmitAccumulator(2);
    AppendParticles(ps, 2);
    ParticleSystemParticle records[2];
    records[0].rotationalSpeed = records[1].rotationalSpeed = -42;
    ps.CopyToArrayAOS(records, 2);
    EXPECT_EQ(records[1].rotationalSpeed, -42.0F);
    EXPECT_EQ(records[1].emitAccumulator[1], 601.0F);
    EXPECT_EQ(records[1].position, Vector3f(1, 2, 3));
}

// The external block: arrays one after another, the optional ones only when present, at hand-made offsets.
TEST(ParticleSystemParticles, ExternalBlockLayout)
{
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    ps.SetUsesRotationalSpeed();
    ps.SetUsesEmitAccumulator(2);
    ASSERT_EQ(ps.GetExternalBlockSize(2), 168u);
    ByteTable block;
    // Two particles: position 0, velocity 24, animated velocity 48, rotation 72, rotational speed 80,
    // size 88, colour 96, seed 104, lifetime 112, start lifetime 120, axis 128, accumulators 152 and 160.
    block.F32(0 + 12, 1.5F).F32(24 + 16, 2.5F).F32(48 + 20, 3.5F).F32(72 + 4, 4.5F).F32(80 + 4, 5.5F).F32(88 + 4, 6.5F);
    block.At(96 + 4, 0x04030201, 4).At(104 + 4, 77, 4).F32(112 + 4, 7.5F).F32(120 + 4, 8.5F).F32(128 + 12 + 8, 9.5F);
    block.F32(152 + 4, 10.5F).F32(160 + 4, 11.5F).Size(168);
    std::vector<uint32_t> storage(168 / 4);
    std::memcpy(storage.data(), block.out.data(), 168);
    ps.array_assign_external(storage.data(), 2);
    ASSERT_EQ(ps.array_size(), 2u);
    EXPECT_EQ(ps.position[1].x, 1.5F);
    EXPECT_EQ(ps.velocity[1].y, 2.5F);
    EXPECT_EQ(ps.animatedVelocity[1].z, 3.5F);
    EXPECT_EQ(ps.rotation[1], 4.5F);
    EXPECT_EQ(ps.rotationalSpeed[1], 5.5F);
    EXPECT_EQ(ps.size[1], 6.5F);
    EXPECT_EQ(ps.color[1], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(ps.randomSeed[1], 77u);
    EXPECT_EQ(ps.lifetime[1], 7.5F);
    EXPECT_EQ(ps.startLifetime[1], 8.5F);
    EXPECT_EQ(ps.axisOfRotation[1].z, 9.5F);
    EXPECT_EQ(ps.emitAccumulator[0][1], 10.5F);
    EXPECT_EQ(ps.emitAccumulator[1][1], 11.5F);
}

TEST(ParticleSystemParticlesTempData, SwapTouchesTheSheetFramesOnlyWhenPresent)
{
    ColorRGBA32 colors[2] = {ColorRGBA32(1, 1, 1, 1), ColorRGBA32(2, 2, 2, 2)};
    float sizes[2] = {1, 2};
    float frames[2] = {3, 4};
    ParticleSystemParticlesTempData temp;
    EXPECT_EQ(temp.color, nullptr);
    EXPECT_EQ(temp.particleCount, 0u);
    temp.color = colors;
    temp.size = sizes;
    temp.particleCount = 2;
    temp.element_swap(0, 1);
    EXPECT_EQ(colors[0], ColorRGBA32(2, 2, 2, 2));
    EXPECT_EQ(sizes[0], 2.0F);
    temp.sheetIndex = frames;
    temp.element_swap(0, 1);
    EXPECT_EQ(frames[0], 4.0F);
    EXPECT_EQ(sizes[0], 1.0F);
}
}
