// Blobs: the layout for the running player (64-bit offsets with the debug slot) and for a 32-bit target,
// swapped byte order, shared identical pointees, and copies used in place.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Tests/Support/Engine/ByteTable.h"

namespace
{
    struct Leaf
    {
        static const char* GetTypeString() { return "Leaf"; }
        int32_t a = 0;
        float b = 0;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
        }
    };

    struct Root
    {
        uint32_t tag = 0;
        OffsetPtr<Leaf> first;
        OffsetPtr<Leaf> second;
        OffsetPtr<Leaf> none;
        uint32_t count = 0;
        OffsetPtr<int16_t> values;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(tag, "tag");
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
            transfer.Transfer(none, "none");
            transfer.Transfer(count, "count");
            OffsetPtrArrayTransfer<int16_t> array(values, count);
            transfer.Transfer(array, "values");
        }
    };

    // The source graph, scattered over separate allocations.
    struct Graph
    {
        Root root;
        Leaf leaves[2];
        int16_t shorts[3] = { 1, -2, 0x0304 };
        Graph(float secondB = 2.5f)
        {
            root.tag = 0xA1B2C3D4;
            leaves[0].a = 0x11223344;
            leaves[0].b = 1.5f;
            leaves[1].a = 0x11223344;
            leaves[1].b = secondB;
            root.first = &leaves[0];
            root.second = &leaves[1];
            root.count = 3;
            root.values = shorts;
        }
    };

    std::vector<uint8_t> Pack(Graph& graph, BuildTargetPlatform target, TransferInstructionFlags flags, bool reduce = false)
    {
        BlobBuffer buffer;
        BlobWrite writer(buffer, flags, target);
        writer.SetReduceCopies(reduce);
        writer.Transfer(graph.root, "Base");
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }
}

TEST(BlobWrite, LayoutForTheRunningPlayer)
{
    Graph graph;
    // Root: tag, three 16-byte pointers from 8, count at 56, array pointer at 64; size 80. Then the
    // pointees in the order visited: leaf at 80, leaf at 88, three shorts at 96.
    ByteTable expected{ false, {} };
    expected.At(0, 0xA1B2C3D4, 4).At(8, 80 - 8, 8).At(24, 88 - 24, 8).At(40, 0, 8).At(56, 3, 4).At(64, 96 - 64, 8);
    expected.At(80, 0x11223344, 4).F32(84, 1.5f).At(88, 0x11223344, 4).F32(92, 2.5f);
    expected.At(96, 1, 2).At(98, uint16_t(-2), 2).At(100, 0x0304, 2);
    EXPECT_EQ(expected.out, Pack(graph, kBuildNoTargetPlatform, kNoTransferInstructionFlags));
}

TEST(BlobWrite, LayoutForA32BitTargetInBothByteOrders)
{
    for (bool big : { false, true })
    {
        Graph graph;
        // 4-byte offsets, each starting on a multiple of 8: first 8, second 16, none 24, count 28,
        // values 32; root size 40.
        ByteTable expected{ big, {} };
        expected.At(0, 0xA1B2C3D4, 4).At(8, 40 - 8, 4).At(16, 48 - 16, 4).At(24, 0, 4).At(28, 3, 4).At(32, 56 - 32, 4);
        expected.At(36, 0, 4);
        expected.At(40, 0x11223344, 4).F32(44, 1.5f).At(48, 0x11223344, 4).F32(52, 2.5f);
        expected.At(56, 1, 2).At(58, uint16_t(-2), 2).At(60, 0x0304, 2);
        EXPECT_EQ(expected.out, Pack(graph, 5, big ? kFlagSwapBytes : kNoTransferInstructionFlags)) << big;
    }
    EXPECT_TRUE(IsBuildTarget64BitBlob(19));
    EXPECT_FALSE(IsBuildTarget64BitBlob(5));
    EXPECT_TRUE(DoesBuildTargetSupportBlobification(5, kFlagAllowBlobs));
    EXPECT_FALSE(DoesBuildTargetSupportBlobification(-2, kNoTransferInstructionFlags));
}

TEST(BlobWrite, IdenticalPointeesAreSharedWhenAsked)
{
    Graph same(1.5f);
    std::vector<uint8_t> plain = Pack(same, kBuildNoTargetPlatform, kNoTransferInstructionFlags);
    std::vector<uint8_t> reduced = Pack(same, kBuildNoTargetPlatform, kNoTransferInstructionFlags, true);
    EXPECT_EQ(plain.size() - 8, reduced.size());
    int64_t secondOffset;
    std::memcpy(&secondOffset, &reduced[24], 8);
    EXPECT_EQ(80 - 24, secondOffset);
    int64_t arrayOffset;
    std::memcpy(&arrayOffset, &reduced[64], 8);
    EXPECT_EQ(88 - 64, arrayOffset);
}

TEST(BlobWrite, EmptyArrayAndNullPointerAddNothing)
{
    Root root;
    root.tag = 1;
    std::vector<uint8_t> bytes;
    {
        BlobBuffer buffer;
        BlobWrite writer(buffer, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
        writer.Transfer(root, "Base");
        bytes.assign(buffer.begin(), buffer.end());
    }
    ASSERT_EQ(80u, bytes.size());
    EXPECT_EQ(1, bytes[0]);
    for (size_t i = 4; i < bytes.size(); ++i)
        EXPECT_EQ(0, bytes[i]) << i;
}

TEST(BlobWrite, CopyIsUsableInPlace)
{
    Graph graph;
    size_t size = 0;
    Root* copy = CopyBlob(graph.root, kMemDefault, size);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(102u, size);
    EXPECT_EQ(0xA1B2C3D4u, copy->tag);
    EXPECT_EQ(2.5f, copy->second->b);
    EXPECT_EQ(nullptr, copy->none.Get());
    EXPECT_EQ(-2, copy->values[1]);
    // The copy points into itself, not at the source.
    EXPECT_NE(static_cast<void*>(copy->first.Get()), static_cast<void*>(&graph.leaves[0]));
    NERIN_FREE(kMemDefault, copy);
}

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

TEST(BlobWrite, TypeTreeOfABlobStructure)
{
    Graph graph;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.BeginTransfer("Base", "Root", reinterpret_cast<char*>(&graph.root), kNoTransferFlags);
    graph.root.Transfer(proxy);
    proxy.EndTransfer();
    std::string text;
    tree.DebugPrint(text);
    EXPECT_NE(std::string::npos, text.find("\tfirst Type:OffsetPtr ByteSize:8 MetaFlag:0\n\t\tdata Type:Leaf"));
    EXPECT_NE(std::string::npos, text.find("\tnone Type:OffsetPtr ByteSize:8 MetaFlag:0\n"));
    EXPECT_NE(std::string::npos, text.find("\tvalues Type:vector ByteSize:-1 MetaFlag:0\n\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
                                           "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n\t\t\tdata Type:SInt16 ByteSize:2"));
}
