// View IDs: the four compact encodings bit for bit against the python reference writer, short reads,
// texts and ordering; the batch allocator's numbers, requests and owners.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kViewIDBits = std::string(NETWORK_TEST_DATA) + "/ViewIDBits.py";

NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID v;
    v.SetSceneID(id);
    v.ReplaceLevelPrefix(prefix);
    return v;
}

NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}

std::string Hex(const BitStream& stream)
{
    std::string text;
    char byte[3];
    for (size_t i = 0; i < stream.GetNumberOfBytesUsed(); ++i)
    {
        std::snprintf(byte, sizeof byte, "%02x", stream.GetData()[i]);
        text += byte;
    }
    return text;
}
}

TEST(NetworkViewID, EncodingsMatchThePythonBitWriter)
{
    struct Case { NetworkViewID id; const char* line; size_t bits; };
    const Case cases[] = {
        { Scene(5, 2), "scene 5 2", 16 },
        { Scene(0, 0), "scene 0 0", 16 },
        { Scene(1023, 15), "scene 1023 15", 16 },
        { Scene(1024, 0), "scene 1024 0", 32 },
        { Scene(3, 16), "scene 3 16", 32 },
        { Scene(16383, 32767), "scene 16383 32767", 32 },
        { Scene(700, 12345), "scene 700 12345", 32 },
        { Allocated(1), "allocated 1", 16 },
        { Allocated(300), "allocated 300", 16 },
        { Allocated(16383), "allocated 16383", 16 },
        { Allocated(16384), "allocated 16384", 32 },
        { Allocated(123456789), "allocated 123456789", 32 },
        { Allocated(NetworkViewID::kMaxAllocatedViewID), "allocated 536870911", 32 },
    };
    std::string input;
    for (const Case& c : cases)
        input += std::string(c.line) + "\n";
    const std::vector<uint8_t> out = RunPythonScript(kViewIDBits, "", std::vector<uint8_t>(input.begin(), input.end()));
    std::istringstream lines(std::string(out.begin(), out.end()));
    for (const Case& c : cases)
    {
        std::string hex;
        size_t bits = 0;
        lines >> hex >> bits;
        BitStream stream;
        c.id.Write(stream);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed()) << c.line;
        EXPECT_EQ(bits, stream.GetNumberOfBitsUsed()) << c.line;
        EXPECT_EQ(hex, Hex(stream)) << c.line;

        NetworkViewID back;
        EXPECT_TRUE(back.Read(stream)) << c.line;
        EXPECT_EQ(c.id, back) << c.line;
        EXPECT_EQ(0u, stream.GetNumberOfUnreadBits()) << c.line;
    }
}

TEST(NetworkViewID, SceneIDFiveWithPrefixTwoHasItsBits)
{
    // 0, 0, prefix 0010, the ID's low byte 00000101, its bits 9 and 8 as 00.
    BitStream stream;
    Scene(5, 2).Write(stream);
    ASSERT_EQ(16u, stream.GetNumberOfBitsUsed());
    EXPECT_EQ(0x08, stream.GetData()[0]);
    EXPECT_EQ(0x14, stream.GetData()[1]);
}

TEST(NetworkViewID, IDsWithoutAnEncodingWriteNothingAndAreNotEncodable)
{
    for (const NetworkViewID& id : { Scene(16384, 0), Scene(1, 32768), Allocated(1u << 29) })
    {
        BitStream stream;
        id.Write(stream);
        EXPECT_EQ(0u, stream.GetNumberOfBitsUsed()) << id.ToString();
        EXPECT_FALSE(id.IsEncodable()) << id.ToString();
    }
    EXPECT_TRUE(Scene(16383, 32767).IsEncodable());
    EXPECT_TRUE(Allocated(NetworkViewID::kMaxAllocatedViewID).IsEncodable());
}

TEST(NetworkViewID, ReadsWithTooFewBitsGiveTheAllZeroID)
{
    struct Case { std::vector<uint8_t> bytes; size_t bits; bool ok; };
    const Case cases[] = {
        { { 0x40 }, 8, false },                   // a short form cut to 8 bits
        { { 0x40, 0x01 }, 15, false },            // one bit short of 16
        { { 0xA0, 0x00, 0x00 }, 24, false },      // long allocated form with 22 bits after its flags
        { { 0xA0, 0x00, 0x00, 0x00 }, 31, false },
        { { 0xE0, 0, 0, 0, 0, 0, 0 }, 56, false }, // extra-long flag set but fewer than 62 bits after it
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.WriteBits(c.bytes.data(), c.bits, false);
        NetworkViewID id = Allocated(77);
        EXPECT_EQ(c.ok, id.Read(stream)) << c.bits;
        EXPECT_EQ(NetworkViewID(), id) << c.bits;
        EXPECT_EQ(c.bits, stream.GetNumberOfUnreadBits()) << "a failed read consumes nothing";
    }

    // The extra-long form with its 62 bits reads as its type with ID 0.
    BitStream extra;
    const uint8_t bytes[8] = { 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    extra.WriteBits(bytes, 64, false);
    NetworkViewID id = Scene(9, 9);
    EXPECT_TRUE(id.Read(extra));
    EXPECT_TRUE(id.IsAllocatedID());
    EXPECT_EQ(0u, id.GetIDValue());
    EXPECT_EQ(0u, id.GetLevelPrefix());
}

TEST(NetworkViewID, TextsAndOrdering)
{
    EXPECT_EQ("SceneID: 5 Level Prefix: 2", Scene(5, 2).ToString());
    EXPECT_EQ("AllocatedID: 16384", Allocated(16384).ToString());
    EXPECT_EQ("AllocatedID: 0", NetworkViewID().ToString());

    // By ID, then prefix, then type.
    EXPECT_LT(Scene(1, 9), Allocated(2));
    EXPECT_LT(Allocated(3), Scene(3, 1));
    EXPECT_LT(Allocated(3), Scene(3, 0));
    EXPECT_FALSE(Scene(3, 0) < Allocated(3));
    EXPECT_NE(Scene(3, 0), Allocated(3));
    EXPECT_EQ(Scene(3, 4), Scene(3, 4));
}

TEST(NetworkViewIDAllocator, ServerBatchZeroSkipsIDZeroAndTheFirstAllocationFeedsTwoBatches)
{
    NetworkViewIDAllocator allocator;
    allocator.Clear(50, 100, 0, -1);
    ASSERT_EQ(0, allocator.AllocateBatch(0));
    allocator.FeedAvailableBatchOnServer(0);
    EXPECT_EQ(49, allocator.GetAvailableCount());
    // (100 - 49 - 1) / 50 + 1
    EXPECT_EQ(2, allocator.ShouldRequestMoreBatches());

    std::vector<uint32_t> ids;
    for (int i = 0; i < 49; ++i)
        ids.push_back(allocator.AllocateViewID().GetIDValue());
    EXPECT_EQ(1u, ids.front());
    EXPECT_EQ(49u, ids.back());
    EXPECT_EQ(NetworkViewID(), allocator.AllocateViewID()) << "nothing left";

    EXPECT_EQ(1, allocator.AllocateBatch(3));
    allocator.FeedAvailableBatchOnServer(1);
    EXPECT_EQ(50u, allocator.AllocateViewID().GetIDValue());
    EXPECT_EQ(3, allocator.FindOwner(Allocated(99)));
    EXPECT_EQ(0, allocator.FindOwner(Allocated(49)));
    EXPECT_EQ(-1, allocator.FindOwner(Allocated(100))) << "past the batch owners";
    EXPECT_EQ(0, allocator.FindOwner(Scene(700, 3)));
}

TEST(NetworkViewIDAllocator, ClientRequestsOneBatchOnceNinetyNineAreLeft)
{
    NetworkViewIDAllocator allocator;
    allocator.Clear(50, 100, 0, 4);
    allocator.FeedAvailableBatchOnClient(1);
    allocator.FeedAvailableBatchOnClient(2);
    EXPECT_EQ(0, allocator.ShouldRequestMoreBatches());
    EXPECT_EQ(50u, allocator.AllocateViewID().GetIDValue());
    EXPECT_EQ(1, allocator.ShouldRequestMoreBatches());
    allocator.AddRequestedBatches(1);
    EXPECT_EQ(0, allocator.ShouldRequestMoreBatches()) << "the request under way counts";

    // Owners seen from a client: its batches are its own, every other allocated ID the server's.
    EXPECT_EQ(4, allocator.FindOwner(Allocated(75)));
    EXPECT_EQ(4, allocator.FindOwner(Allocated(149)));
    EXPECT_EQ(0, allocator.FindOwner(Allocated(150)));
    EXPECT_EQ(0, allocator.FindOwner(Allocated(3)));

    // Batches run out in order: the rest of batch 1, then batch 2.
    uint32_t last = 0;
    for (int i = 0; i < 99; ++i)
        last = allocator.AllocateViewID().GetIDValue();
    EXPECT_EQ(149u, last);
    EXPECT_EQ(NetworkViewID(), allocator.AllocateViewID());
}

TEST(NetworkViewIDAllocator, NewBatchesFormula)
{
    struct Case { int minimum, batchSize, available, outstanding, expected; };
    const Case cases[] = {
        { 100, 50, 49, 0, 2 },  { 100, 50, 99, 0, 1 }, { 100, 50, 100, 0, 0 }, { 100, 50, 49, 1, 1 },
        { 100, 50, 0, 0, 2 },   { 1, 50, 0, 0, 1 },    { 101, 50, 0, 0, 3 },   { 100, 50, 49, 2, 0 },
    };
    for (const Case& c : cases)
    {
        NetworkViewIDAllocator allocator;
        allocator.Clear(c.batchSize, c.minimum, 0, 1);
        // Two client batches cut to `available` IDs.
        allocator.FeedAvailableBatchOnClient(1);
        allocator.FeedAvailableBatchOnClient(2);
        for (int i = c.available; i < 2 * c.batchSize; ++i)
            allocator.AllocateViewID();
        ASSERT_EQ(c.available, allocator.GetAvailableCount());
        allocator.AddRequestedBatches(c.outstanding);
        EXPECT_EQ(c.expected, allocator.ShouldRequestMoreBatches())
            << c.minimum << " " << c.available << " " << c.outstanding;
    }
}

TEST(NetworkViewIDAllocator, NoBatchReachesPastTheLargestEncodableID)
{
    NetworkViewIDAllocator allocator;
    // Batches of 2^28: batches 0 and 1 fit in 29 bits, batch 2 does not.
    allocator.Clear(1 << 28, 1, 0, -1);
    EXPECT_EQ(0, allocator.AllocateBatch(0));
    EXPECT_EQ(1, allocator.AllocateBatch(0));
    EXPECT_EQ(-1, allocator.AllocateBatch(0));
    EXPECT_EQ(2u, allocator.GetBatchOwners().size());

    // A client told of a batch beyond the range keeps it out of its available IDs.
    allocator.Clear(1 << 28, 1, 0, 1);
    allocator.FeedAvailableBatchOnClient(2);
    EXPECT_EQ(NetworkViewID(), allocator.AllocateViewID());
    allocator.FeedAvailableBatchOnClient(1);
    const NetworkViewID id = allocator.AllocateViewID();
    EXPECT_EQ(uint32_t(1) << 28, id.GetIDValue());
    EXPECT_TRUE(id.IsEncodable());
}
