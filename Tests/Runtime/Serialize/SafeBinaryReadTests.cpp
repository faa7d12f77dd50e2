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
        TypeTree stored = BuildTypeTree(old, "Thing");
        std::vector<uint8_t> bytes = swap ? WriteValue<true>(old) : WriteValue<false>(old);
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
        One<From> stored;
        stored.m_Value = from;
        stored.m_TypeName = storedName;
        TypeTree tree = BuildTypeTree(stored, "One");
        std::vector<uint8_t> bytes = WriteValue<false>(stored);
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
    // A stored bool byte of 2 read as SInt32 stays 2.
    EXPECT_EQ(2, (Convert<uint8_t, int32_t>(2, "bool", 0)));
    // An older type name maps to the current one for the converter lookup.
    EXPECT_EQ(4294967295u, (Convert<int32_t, uint32_t>(-1, "int", 0u)));
    // No converter from float to an integer: the value keeps its default.
    EXPECT_EQ(123, (Convert<float, int32_t>(5.0f, "float", 123)));
    EXPECT_EQ(-7, (Convert<int32_t, int32_t>(99, "unknown", -7)));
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
