// Value arrays: numbering by type, look-up, the three copies, the weighted float operations, the blend of
// arrays with different constants, binding, and the blob layout of a constant.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;

namespace
{
// A constant from a type list with IDs, and its zeroed values, in one chained allocator.
struct Values
{
    memory::ChainedAllocator allocator{ 1024 };
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    Values(std::initializer_list<uint32_t> types, std::initializer_list<uint32_t> ids)
    {
        std::vector<uint32_t> t(types);
        constant = CreateValueArrayConstant(t.data(), uint32_t(t.size()), allocator);
        uint32_t i = 0;
        for (uint32_t id : ids)
            constant->m_ValueArray[i++].m_ID = id;
        values = CreateValueArray(constant, allocator);
    }
    float& Float(uint32_t entry) { return values->m_FloatValues[constant->m_ValueArray[entry].m_Index]; }
};
}

TEST(ValueArray, TypesAreNumberedWithinTheirTypeAndValuesStartAtZero)
{
    Values v({ 1, 3, 1, 4, 0, 1, 2, 6 }, {});
    const uint32_t expectedIndex[] = { 0, 0, 1, 0, 0, 2, 0, 0 };
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(expectedIndex[i], v.constant->m_ValueArray[i].m_Index) << i;
    EXPECT_EQ(3u, v.values->m_FloatCount);
    EXPECT_EQ(1u, v.values->m_IntCount);
    EXPECT_EQ(1u, v.values->m_BoolCount);
    EXPECT_EQ(1u, v.values->m_VectorCount);
    EXPECT_EQ(0.0F, v.values->m_FloatValues[2]);
    EXPECT_EQ(0, v.values->m_IntValues[0]);
    EXPECT_FALSE(v.values->m_BoolValues[0]);
    EXPECT_EQ(0.0F, v.values->m_VectorValues[0].w);

    memory::ChainedAllocator allocator(256);
    ValueArrayConstant* single = CreateValueArrayConstant(kInt32Type, 3, allocator);
    EXPECT_EQ(2u, single->m_ValueArray[2].m_Index);
    EXPECT_EQ(uint32_t(kInt32Type), single->m_ValueArray[2].m_Type);
    EXPECT_EQ(0u, single->m_ValueArray[2].m_ID);
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, allocator);
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    ValueArray* none = CreateValueArray(empty, allocator);
    EXPECT_TRUE(none->m_FloatValues.IsNull());
}

TEST(ValueArray, FindValueIndexReturnsTheFirstMatch)
{
    Values v({ 1, 1, 3 }, { 10, 20, 20 });
    EXPECT_EQ(1, FindValueIndex(v.constant, 20));
    EXPECT_EQ(0, FindValueIndex(v.constant, 10));
    EXPECT_EQ(-1, FindValueIndex(v.constant, 30));
    EXPECT_EQ(-1, FindValueIndex(nullptr, 10));
}

TEST(ValueArray, CopiesByPositionAndByID)
{
    Values a({ 1, 1, 3, 4, 0, 2 }, { 1, 2, 3, 4, 5, 6 });
    Values b({ 1, 3, 4, 0, 1, 2 }, { 2, 3, 4, 5, 9, 6 });
    a.Float(0) = 1.5F;
    a.Float(1) = 2.5F;
    a.values->m_IntValues[0] = 7;
    a.values->m_BoolValues[0] = true;
    a.values->m_VectorValues[0] = math::float4(1, 2, 3, 4);

    // By position: the common prefix of each typed array.
    Values prefix({ 1 }, {});
    ValueArrayCopy(a.values, prefix.values);
    EXPECT_EQ(1.5F, prefix.values->m_FloatValues[0]);

    ValueArrayCopy(a.constant, a.values, b.constant, b.values);
    EXPECT_EQ(2.5F, b.Float(0));
    EXPECT_EQ(7, b.values->m_IntValues[0]);
    EXPECT_TRUE(b.values->m_BoolValues[0]);
    EXPECT_EQ(4.0F, b.values->m_VectorValues[0].w);
    EXPECT_EQ(0.0F, b.Float(4));
    ValueArrayCopy(nullptr, a.values, b.constant, b.values);

    // Driven from the source side, with the mask of what was written; a type mismatch is skipped.
    Values c({ 3, 1 }, { 2, 1 });
    float mask[2] = { 5.0F, 5.0F };
    ValueArrayCopy(a.constant, a.values, nullptr, 6, c.constant, c.values, mask);
    EXPECT_EQ(0.0F, mask[0]);
    EXPECT_EQ(1.0F, mask[1]);
    EXPECT_EQ(1.5F, c.Float(1));
    EXPECT_EQ(0, c.values->m_IntValues[0]);
    const int32_t entries[] = { 1 };
    float mask2[2];
    ValueArrayCopy(a.constant, a.values, entries, 1, c.constant, c.values, mask2);
    EXPECT_EQ(0.0F, mask2[0]);
    EXPECT_EQ(0.0F, mask2[1]);
}

TEST(ValueArray, MaskedSetAndAdd)
{
    Values out({ 1, 1, 3 }, {});
    Values in({ 1, 1, 3 }, {});
    in.Float(0) = 4.0F;
    in.Float(1) = 8.0F;
    out.Float(0) = 1.0F;
    out.Float(1) = 2.0F;

    ValueArraySet(out.constant, out.values, in.values, 0.0F, nullptr, nullptr);
    EXPECT_EQ(1.0F, out.Float(0));
    const float weights[] = { 0.5F, 1.0F, 1.0F };
    const bool mask[] = { true, false, true };
    ValueArraySet(out.constant, out.values, in.values, 0.5F, weights, mask);
    EXPECT_EQ(0.75F * 1.0F + 4.0F * 0.25F, out.Float(0));
    EXPECT_EQ(2.0F, out.Float(1));
    ValueArraySet(out.constant, out.values, in.values, 1.0F, nullptr, nullptr);
    EXPECT_EQ(4.0F, out.Float(0));
    EXPECT_EQ(8.0F, out.Float(1));

    ValueArrayAdd(out.constant, out.values, in.values, 0.5F, weights, mask);
    EXPECT_EQ(4.0F * 0.5F * 0.5F + 4.0F, out.Float(0));
    EXPECT_EQ(8.0F, out.Float(1));
    ValueArrayAdd(out.constant, out.values, in.values, 1.0F, nullptr, nullptr);
    EXPECT_EQ(16.0F, out.Float(1));
}

TEST(ValueArray, BlendsWithDefaultsForMissingValues)
{
    Values first({ 1, 1 }, { 100, 200 });
    Values second({ 1 }, { 200 });
    Values defaults({ 1, 1, 3 }, { 100, 200, 300 });
    Values out({ 1, 1, 3 }, { 100, 200, 300 });
    first.Float(0) = 8.0F;
    first.Float(1) = 4.0F;
    second.Float(0) = 2.0F;
    defaults.Float(0) = 16.0F;
    out.values->m_IntValues[0] = 9;
    const ValueArrayConstant* constants[] = { first.constant, second.constant };
    const ValueArray* values[] = { first.values, second.values };
    const float weights[] = { 0.25F, 0.5F };
    float sums[3] = { -1, -1, -1 };
    ValueArrayBlend(constants, values, weights, 2, out.constant, defaults.values, out.values, sums);
    EXPECT_EQ(0.25F * 8.0F + 0.5F * 16.0F, out.Float(0));
    EXPECT_EQ(0.25F * 4.0F + 0.5F * 2.0F, out.Float(1));
    EXPECT_EQ(0.75F, sums[0]);
    EXPECT_EQ(0.75F, sums[1]);
    EXPECT_EQ(0.0F, sums[2]);
    EXPECT_EQ(9, out.values->m_IntValues[0]);

    // Arrays sharing one constant.
    Values a({ 1, 3 }, {});
    Values b({ 1, 3 }, {});
    a.Float(0) = 2.0F;
    b.Float(0) = 6.0F;
    const ValueArray* shared[] = { a.values, b.values };
    ValueArrayBlend(a.constant, out.values, shared, weights, 2);
    EXPECT_EQ(0.25F * 2.0F + 0.5F * 6.0F, out.values->m_FloatValues[0]);
    ValueArrayBlend(a.constant, out.values, shared, weights, 0);
    EXPECT_EQ(0.0F, out.values->m_FloatValues[0]);
}

TEST(ValueArray, BindersPairEqualIDsUpToTheirCapacity)
{
    Values a({ 1, 1 }, { 1, 2 });
    Values b({ 1, 1, 1 }, { 2, 1, 2 });
    const ValueArrayConstant* sources[] = { a.constant };
    const ValueArray* sourceValues[] = { a.values };
    const ValueArrayConstant* destinations[] = { b.constant };
    ValueArray* destinationValues[] = { b.values };
    ValuesList list;
    list.m_SourceConstants = sources;
    list.m_SourceValues = sourceValues;
    list.m_DestinationConstants = destinations;
    list.m_DestinationValues = destinationValues;
    list.m_SourceCount = 1;
    list.m_DestinationCount = 1;
    binder4 binders[4];
    EXPECT_EQ(3u, InitializeValueBinder4(4, binders, list));
    EXPECT_EQ(0u, binders[0].m_SourceIndex);
    EXPECT_EQ(1u, binders[0].m_DestinationIndex);
    EXPECT_EQ(1u, binders[2].m_SourceIndex);
    EXPECT_EQ(2u, binders[2].m_DestinationIndex);
    EXPECT_EQ(2u, InitializeValueBinder4(2, binders, list));
    a.Float(0) = 3.0F;
    binders[0].m_Function(binders[0].m_Source, binders[0].m_SourceIndex, binders[0].m_Destination, binders[0].m_DestinationIndex);
    EXPECT_EQ(0.0F, b.Float(1));
}

TEST(ValueArray, ConstantBlobLayouts)
{
    Values v({ 1, 3 }, { 0xAABBCCDD, 0x11223344 });
    v.constant->m_ValueArray[1].m_TypeID = 0x55;
    struct Target
    {
        BuildTargetPlatform platform;
        size_t arrayAt;
        int pointerBytes;
    } targets[] = { { kBuildNoTargetPlatform, 24, 8 }, { 5, 16, 4 } };
    for (const Target& t : targets)
    {
        ByteTable expected;
        expected.At(0, 2, 4).At(8, t.arrayAt - 8, t.pointerBytes);
        expected.At(t.arrayAt, 0xAABBCCDD, 4).At(t.arrayAt + 8, 1, 4);
        expected.At(t.arrayAt + 16, 0x11223344, 4).At(t.arrayAt + 20, 0x55, 4).At(t.arrayAt + 24, 3, 4).At(t.arrayAt + 28, 0, 4);
        BlobBuffer buffer;
        BlobWrite writer(buffer, kNoTransferInstructionFlags, t.platform);
        writer.Transfer(*v.constant, "Base");
        EXPECT_EQ(expected.out, std::vector<uint8_t>(buffer.begin(), buffer.end())) << t.platform;
    }
}
