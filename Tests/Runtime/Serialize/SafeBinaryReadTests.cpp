// Reading data stored under an older layout: renamed, reordered, missing, extra and retyped fields,
// the standard conversions, both byte orders, and damaged data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
    class StdConvertersFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeStdConverters();
            RegisterAllowNameConversion("Thing", "m_Speed", "m_Velocity");
        }
        void TearDown() override { CleanupStdConverters(); }
    };

    // The layout as an older build stored it.
    struct ThingV1
    {
        int32_t m_A = 11;
        float m_Speed = 2.5f;
        int16_t m_Count = -3;
        std::vector<std::string> m_Names = { "ab", "", "cdefg" };
        uint8_t m_Removed = 9;
        float m_Ratio = 0.1f;
        Vector3f m_Pos = Vector3f(1, 2, 3);
        std::vector<int32_t> m_Empty;
        DECLARE_SERIALIZE(Thing)
    };
    template<class TransferFunction>
    void ThingV1::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_A);
        TRANSFER(m_Speed);
        TRANSFER(m_Count);
        transfer.Align();
        TRANSFER(m_Names);
        TRANSFER(m_Removed);
        transfer.Align();
        TRANSFER(m_Ratio);
        TRANSFER(m_Pos);
        TRANSFER(m_Empty);
    }

    // A stored type-tree node, written out by hand.
    TypeTree Node(const char* name, const char* type, int byteSize, std::initializer_list<TypeTree> children = {},
                  uint32_t metaFlags = 0, int isArray = 0)
    {
        TypeTree node;
        node.m_Name = name;
        node.m_Type = type;
        node.m_ByteSize = byteSize;
        node.m_MetaFlag = metaFlags;
        node.m_IsArray = isArray;
        for (const TypeTree& child : children)
            node.m_Children.push_back(child);
        for (TypeTree& child : node.m_Children)
            child.m_Father = &node;
        return node;
    }
    TypeTree ArrayOf(TypeTree element, uint32_t metaFlags = 0)
    {
        return Node("Array", "Array", -1, { Node("size", "SInt32", 4), element }, metaFlags, 1);
    }
    TypeTree StringNode(const char* name)
    {
        return Node(name, "string", -1, { ArrayOf(Node("data", "char", 1), kMetaAlignAfter) }, kMetaChildAligns);
    }

    // ThingV1's stored tree, as an older build described it.
    TypeTree ThingV1Tree()
    {
        TypeTree root = Node("Base", "Thing", -1,
                             { Node("m_A", "SInt32", 4), Node("m_Speed", "float", 4), Node("m_Count", "SInt16", 2, {}, kMetaAlignAfter),
                               Node("m_Names", "vector", -1, { ArrayOf(StringNode("data"), kMetaChildAligns) }, kMetaChildAligns),
                               Node("m_Removed", "UInt8", 1, {}, kMetaAlignAfter), Node("m_Ratio", "float", 4),
                               Node("m_Pos", "Vector3f", 12, { Node("x", "float", 4), Node("y", "float", 4), Node("z", "float", 4) }),
                               Node("m_Empty", "vector", -1, { ArrayOf(Node("data", "SInt32", 4)) }) },
                             kMetaChildAligns);
        root.m_Version = 1;
        return root;
    }

    // Values in a chosen byte order, written without the serialization code.
    struct SafeReadBytes
    {
        bool big;
        std::vector<uint8_t> out;
        SafeReadBytes& Raw(const void* p, size_t n)
        {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < n; ++i)
                out.push_back(b[big ? n - 1 - i : i]);
            return *this;
        }
        SafeReadBytes& U8(uint8_t v) { out.push_back(v); return *this; }
        SafeReadBytes& I16(int16_t v) { return Raw(&v, 2); }
        SafeReadBytes& I32(int32_t v) { return Raw(&v, 4); }
        SafeReadBytes& F32(float v) { return Raw(&v, 4); }
        SafeReadBytes& Str(const std::string& s)
        {
            I32(int32_t(s.size()));
            out.insert(out.end(), s.begin(), s.end());
            return Pad();
        }
        SafeReadBytes& Pad()
        {
            while (out.size() % 4)
                out.push_back(0);
            return *this;
        }
    };

    // ThingV1's default values in its stored layout.
    std::vector<uint8_t> ThingV1Bytes(bool big)
    {
        SafeReadBytes b{ big, {} };
        b.I32(11).F32(2.5f).I16(-3).Pad();
        b.I32(3).Str("ab").Str("").Str("cdefg");
        b.U8(9).Pad();
        b.F32(0.1f).F32(1).F32(2).F32(3);
        b.I32(0);
        return b.out;
    }

    // The current layout: reordered, one renamed, retyped fields, one new field, one gone.
    struct ThingV2
    {
        Vector2f m_Pos = Vector2f(0, 0);
        int32_t m_A = 0;
        float m_Velocity = 0;
        int32_t m_Count = 0;
        std::vector<std::string> m_Names;
        double m_Ratio = 0;
        int32_t m_New = 77;
        std::vector<int32_t> m_Empty = { 5 };
        std::vector<int32_t> m_Absent = { 6 };
        int m_StoredVersion = 0;
        DECLARE_SERIALIZE(Thing)
    };
    template<class TransferFunction>
    void ThingV2::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if (transfer.IsOldVersion(1))
            m_StoredVersion = 1;
        TRANSFER(m_Pos);
        TRANSFER(m_A);
        TRANSFER(m_Velocity);
        TRANSFER(m_Count);
        TRANSFER(m_Names);
        TRANSFER(m_Ratio);
        TRANSFER(m_New);
        TRANSFER(m_Empty);
        TRANSFER(m_Absent);
    }
}

TEST_F(StdConvertersFixture, OlderLayoutIsReadByNameInBothByteOrders)
{
    for (bool swap : { false, true })
    {
        ThingV1 old;
        TypeTree stored = ThingV1Tree();
        std::vector<uint8_t> bytes = ThingV1Bytes(swap);
        ThingV2 now;
        ASSERT_TRUE(SafeReadValue(now, stored, bytes, "Thing", swap ? kFlagSwapBytes : kNoTransferInstructionFlags));
        EXPECT_EQ(1.0f, now.m_Pos.x);
        EXPECT_EQ(2.0f, now.m_Pos.y);
        EXPECT_EQ(11, now.m_A);
        EXPECT_EQ(2.5f, now.m_Velocity);
        EXPECT_EQ(-3, now.m_Count);
        EXPECT_EQ(old.m_Names, now.m_Names);
        EXPECT_EQ(double(0.1f), now.m_Ratio);
        EXPECT_EQ(77, now.m_New);
        EXPECT_TRUE(now.m_Empty.empty());
        EXPECT_EQ(std::vector<int32_t>{ 6 }, now.m_Absent);
        EXPECT_EQ(1, now.m_StoredVersion);
    }
}

namespace
{
    template<class T>
    struct One
    {
        T m_Value{};
        const char* m_TypeName = SerializeTraits<T>::GetTypeString();
        DECLARE_SERIALIZE(One)
    };
    template<class T>
    template<class TransferFunction>
    void One<T>::Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Value, "m_Value", m_TypeName);
    }

    // Stores `from` under the type name `storedName` and reads it back as a To with default `fallback`.
    template<class From, class To>
    To Convert(From from, const char* storedName, To fallback)
    {
        TypeTree tree = Node("Base", "One", int(sizeof(From)), { Node("m_Value", storedName, int(sizeof(From))) });
        std::vector<uint8_t> bytes = SafeReadBytes{ false, {} }.Raw(&from, sizeof(From)).out;
        One<To> read;
        read.m_Value = fallback;
        EXPECT_TRUE(SafeReadValue(read, tree, bytes, "One"));
        return read.m_Value;
    }
}

TEST_F(StdConvertersFixture, StandardConversions)
{
    EXPECT_EQ(double(0.1f), (Convert<float, double>(0.1f, "float", -1.0)));
    EXPECT_NE(0.1, (Convert<float, double>(0.1f, "float", -1.0)));
    EXPECT_EQ(16777216.0f, (Convert<int32_t, float>(16777217, "SInt32", -1.0f)));
    EXPECT_EQ(4294967294u, (Convert<int16_t, uint32_t>(-2, "SInt16", 0u)));
    EXPECT_EQ(65534, (Convert<uint16_t, int32_t>(65534, "UInt16", 0)));
    EXPECT_EQ(-1, (Convert<uint32_t, int32_t>(4294967295u, "UInt32", 0)));
    EXPECT_EQ(44, (Convert<uint32_t, uint8_t>(300, "UInt32", 0)));
    EXPECT_EQ(true, (Convert<int32_t, bool>(2, "SInt32", false)));
    EXPECT_EQ(true, (Convert<uint8_t, bool>(2, "UInt8", false)));
    // A stored bool byte of 2 read as SInt32 stays 2; read as a bool it is true, never the bit pattern 2.
    EXPECT_EQ(2, (Convert<uint8_t, int32_t>(2, "bool", 0)));
    EXPECT_EQ(1, int(Convert<uint8_t, bool>(2, "bool", false)));
    // An older type name maps to the current one for the converter lookup.
    EXPECT_EQ(4294967295u, (Convert<int32_t, uint32_t>(-1, "int", 0u)));
    // No converter from float to an integer: the value keeps its default.
    EXPECT_EQ(123, (Convert<float, int32_t>(5.0f, "float", 123)));
    EXPECT_EQ(-7, (Convert<int32_t, int32_t>(99, "unknown", -7)));
}

namespace
{
    // Bulk bytes stored as typeless data, followed by a number.
    struct Blob
    {
        std::vector<uint8_t> m_Bytes;
        int32_t m_After = -1;
        DECLARE_SERIALIZE(Blob)
    };
    template<class TransferFunction>
    void Blob::Transfer(TransferFunction& transfer)
    {
        int32_t length = int32_t(m_Bytes.size());
        transfer.TransferTypeless(&length, "m_Image");
        if constexpr (TransferFunction::IsReading())
            m_Bytes.resize(size_t(length));
        transfer.TransferTypelessData(uint32_t(length), m_Bytes.data());
        TRANSFER(m_After);
    }
}

TEST_F(StdConvertersFixture, TypelessDataLongerThanTheBytesLeftFailsTheObject)
{
    const TypeTree tree = Node("Base", "Blob", -1,
                               { Node("m_Image", "TypelessData", -1, { Node("size", "SInt32", 4), Node("data", "UInt8", 1) }, kMetaAlignAfter, 1),
                                 Node("m_After", "SInt32", 4) },
                               kMetaChildAligns);
    const struct
    {
        int32_t storedLength;
        bool valid;
    } cases[] = { { 3, true }, { 9, false }, { 1000, false }, { 0x7FFFFFFF, false }, { -1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.storedLength);
        // Three bytes of data, padding, then m_After: 8 bytes follow the stored length.
        std::vector<uint8_t> bytes = SafeReadBytes{ false, {} }.I32(c.storedLength).U8(1).U8(2).U8(3).Pad().I32(77).out;
        LogCapture log;
        Blob read;
        EXPECT_EQ(c.valid, SafeReadValue(read, tree, bytes, "Blob"));
        if (c.valid)
        {
            EXPECT_EQ((std::vector<uint8_t>{ 1, 2, 3 }), read.m_Bytes);
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            // Nothing is allocated for the stored length and nothing is read past the object.
            EXPECT_TRUE(read.m_Bytes.empty());
            EXPECT_EQ(1u, log.Count("corrupted"));
        }
    }
}

// An object whose bytes start at an odd place of their stream (a file inside a bundle lies anywhere in
// it) is read as written: its fields align to 4 bytes from the object's start, not from the stream's.
TEST_F(StdConvertersFixture, FieldsAlignFromTheObjectsStartWhereverItLiesInItsStream)
{
    for (size_t lead : {0u, 1u, 2u, 3u, 5u})
    {
        SCOPED_TRACE(lead);
        ThingV1 old;
        const std::vector<uint8_t> object = ThingV1Bytes(false);
        std::vector<uint8_t> stream(lead, 0xEE);
        stream.insert(stream.end(), object.begin(), object.end());
        MemoryCacheReader cacher(stream.data(), stream.size());
        SafeBinaryRead reader;
        const TypeTree stored = ThingV1Tree();
        CachedReader& cache = reader.Init(stored, lead, object.size(), kNoTransferInstructionFlags);
        cache.InitRead(cacher, lead, object.size());
        ThingV2 now;
        SerializeDetail::TransferRootSafe(now, reader, "Thing");
        cache.End();
        EXPECT_FALSE(cache.IsOutOfBounds());
        EXPECT_EQ(-3, now.m_Count);
        EXPECT_EQ(old.m_Names, now.m_Names);
        EXPECT_EQ(double(0.1f), now.m_Ratio);
        EXPECT_EQ(2.0f, now.m_Pos.y);
    }
}

TEST_F(StdConvertersFixture, ScriptReferenceAcceptsAnyStoredReference)
{
    One<PPtr<Object>> stored;
    stored.m_Value = PPtr<Object>(40);
    stored.m_TypeName = "PPtr<Texture2D>";
    TypeTree tree = BuildTypeTree(stored, "One");
    std::vector<uint8_t> bytes = WriteValue<false>(stored);
    One<PPtr<Object>> read;
    read.m_TypeName = "PPtr<$Texture2D>";
    ASSERT_TRUE(SafeReadValue(read, tree, bytes, "One"));
    EXPECT_EQ(40, read.m_Value.GetInstanceID());
}

TEST_F(StdConvertersFixture, RenamedFieldIsFoundOnlyUnderItsEnclosingType)
{
    ThingV1 old;
    TypeTree stored = BuildTypeTree(old, "Thing");
    std::vector<uint8_t> bytes = WriteValue<false>(old);
    ThingV2 now;
    // Read under another root type name: the rename registered for "Thing" does not apply.
    LogCapture log;
    ASSERT_TRUE(SafeReadValue(now, stored, bytes, "Other"));
    EXPECT_EQ(0.0f, now.m_Velocity);
    EXPECT_EQ(11, now.m_A);
}

TEST_F(StdConvertersFixture, DamagedDataGivesAnErrorAndNoCrash)
{
    ThingV1 old;
    TypeTree stored = BuildTypeTree(old, "Thing");
    std::vector<uint8_t> bytes = WriteValue<false>(old);

    // Every truncation.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        LogCapture log;
        std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + length);
        ThingV2 now;
        SafeReadValue(now, stored, truncated, "Thing");
        EXPECT_LE(log.Count("corrupted"), 1u) << length;
    }

    // A hostile count in the string array (offset 12: after m_A, m_Speed, m_Count and padding).
    struct Case { const char* what; uint32_t count; };
    const Case cases[] = { { "huge", 0x7FFFFFFF }, { "negative", 0xFFFFFFFF }, { "one too many", 0x100000 } };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(&damaged[12], &c.count, 4);
        ThingV2 now;
        EXPECT_FALSE(SafeReadValue(now, stored, damaged, "Thing")) << c.what;
        EXPECT_TRUE(now.m_Names.empty()) << c.what;
        EXPECT_EQ(1u, log.Count("corrupted")) << c.what;
    }
}

// Damaged stored trees and damaged data together: every result is either a read or a reported error.
TEST_F(StdConvertersFixture, MutatedTreesAndDataNeverCrash)
{
    ThingV1 old;
    TypeTree stored = BuildTypeTree(old, "Thing");
    SerializationByteArray treeBytes;
    WriteTypeTree(stored, treeBytes, false);
    const std::vector<uint8_t> tree = ToVector(treeBytes);
    const std::vector<uint8_t> data = WriteValue<false>(old);

    uint32_t seed = 12345;
    auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    for (int round = 0; round < 400; ++round)
    {
        std::vector<uint8_t> t = tree;
        std::vector<uint8_t> d = data;
        for (int k = 0; k < 3; ++k)
        {
            if (round % 2 == 0)
                t[next() % t.size()] = uint8_t(next());
            else
                d[next() % d.size()] = uint8_t(next());
        }
        LogCapture log;
        TypeTree damaged;
        const uint8_t* cursor = t.data();
        if (!ReadTypeTree(damaged, &cursor, t.data() + t.size(), 9, false))
            continue;
        ThingV2 now;
        SafeReadValue(now, damaged, d, "Thing");
        EXPECT_LE(log.Count("corrupted"), 1u) << round;
    }
}
