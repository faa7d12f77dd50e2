// The memory stream of cooked meshes: growth, reads bounded by the capacity, zeroed owned bytes, and a
// caller's buffer that is never released.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/PhysicsKit/MemoryStream.h"

TEST(MemoryStream, GrowsByBlocksOrTwiceTheStore)
{
    struct Case
    {
        uint32_t initial;
        std::vector<uint32_t> stores;
        std::vector<uint32_t> capacities; // after each store
    };
    const Case cases[] = {
        {0, {10}, {4096}},
        {0, {10, 4086}, {4096, 8192}},       // reaching the capacity exactly grows it
        {0, {10, 4085}, {4096, 4096}},
        {0, {5000}, {10000}},                // a large store grows by twice itself
        {100, {50, 49, 1}, {100, 100, 4196}},
        {16, {4097}, {16 + 8194}},
    };
    for (const Case& c : cases)
    {
        MemoryStream stream(nullptr, c.initial);
        uint32_t written = 0;
        for (size_t i = 0; i < c.stores.size(); ++i)
        {
            std::vector<uint8_t> bytes(c.stores[i], uint8_t(i + 1));
            stream.storeBuffer(bytes.data(), uint32_t(bytes.size()));
            written += c.stores[i];
            EXPECT_EQ(stream.GetCapacity(), c.capacities[i]) << "case from " << c.initial << ", store " << i;
            EXPECT_EQ(stream.GetWrittenSize(), written);
        }
        // Everything stored survives the growth, in order.
        uint32_t at = 0;
        for (size_t i = 0; i < c.stores.size(); ++i)
            for (uint32_t k = 0; k < c.stores[i]; ++k, ++at)
                ASSERT_EQ(stream.GetBuffer()[at], uint8_t(i + 1));
    }
}

TEST(MemoryStream, ValuesRoundTripInMachineOrder)
{
    MemoryStream stream(nullptr, 0);
    stream.storeByte(0xAB).storeWord(0x1234).storeDword(0xDEADBEEF).storeFloat(1.5F).storeDouble(-2.25);
    const uint8_t expected[] = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE};
    EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected, sizeof(expected)), 0);
    EXPECT_EQ(stream.readByte(), 0xAB);
    EXPECT_EQ(stream.readWord(), 0x1234);
    EXPECT_EQ(stream.readDword(), 0xDEADBEEFU);
    EXPECT_EQ(stream.readFloat(), 1.5F);
    EXPECT_EQ(stream.readDouble(), -2.25);
}

TEST(MemoryStream, ReadsStopAtTheCapacityAndOwnedBytesStartAsZero)
{
    MemoryStream stream(nullptr, 8);
    stream.storeDword(0x01020304);
    // Past the written size but inside the capacity: the zeroed rest of the buffer.
    EXPECT_EQ(stream.readDword(), 0x01020304U);
    EXPECT_EQ(stream.readDword(), 0U);
    EXPECT_EQ(stream.GetReadPosition(), 8U);
    // Past the capacity: nothing, the position stays, a smaller read still works.
    MemoryStream small(nullptr, 6);
    small.storeDword(0x0A0B0C0D);
    EXPECT_EQ(small.readWord(), 0x0C0DU);
    EXPECT_EQ(small.readDouble(), 0.0);
    EXPECT_EQ(small.GetReadPosition(), 2U);
    EXPECT_EQ(small.readWord(), 0x0A0BU);
    uint8_t untouched[4] = {9, 9, 9, 9};
    small.readBuffer(untouched, 4);
    EXPECT_EQ(untouched[0], 9);
    // Grown storage is zeroed too.
    small.storeBuffer(untouched, 4);
    for (uint32_t i = 8; i < small.GetCapacity(); ++i)
        ASSERT_EQ(small.GetBuffer()[i], 0) << i;
}

TEST(MemoryStream, CallersBufferIsUsedInPlaceAndNeverReleased)
{
    std::vector<uint8_t> buffer(16, 0x55);
    {
        MemoryStream stream(buffer.data(), uint32_t(buffer.size()));
        EXPECT_FALSE(stream.OwnsBuffer());
        stream.storeDword(0x11111111);
        EXPECT_EQ(buffer[0], 0x11);
        EXPECT_EQ(stream.readDword(), 0x11111111U);
        EXPECT_EQ(stream.readDword(), 0x55555555U);
        std::vector<uint8_t> more(20, 0x22);
        stream.storeBuffer(more.data(), uint32_t(more.size()));
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetBuffer(), buffer.data());
        EXPECT_EQ(stream.GetBuffer()[0], 0x11);
        EXPECT_EQ(stream.GetBuffer()[4], 0x22);
    }
    // The sanitizer would report a release of the vector's storage; its bytes are still ours.
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[4], 0x55);
}
