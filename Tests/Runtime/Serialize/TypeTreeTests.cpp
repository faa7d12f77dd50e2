// The type-tree builder's output, the binary form of trees in each format version (against hand-made
// bytes), the limits of the reader, and the compatibility test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
    struct Packed
    {
        int32_t m_Count = 0;
        uint8_t m_Flag = 0;
        float m_Scale = 0;
        DECLARE_SERIALIZE(Packed)
    };
    template<class TransferFunction>
    void Packed::Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Count);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Scale);
    }

    struct Mixed
    {
        std::string m_Name;
        std::vector<Vector3f> m_Points;
        std::map<int32_t, float> m_Weights;
        PPtr<Object> m_Target;
        DECLARE_SERIALIZE(Mixed)
    };
    template<class TransferFunction>
    void Mixed::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(m_Points);
        TRANSFER(m_Weights);
        transfer.Transfer(m_Target, "m_Target", kMetaStrongReference);
    }

    const TypeTree& Child(const TypeTree& node, size_t i)
    {
        auto it = node.m_Children.begin();
        std::advance(it, i);
        return *it;
    }

    std::string Describe(const TypeTree& tree)
    {
        std::string out;
        tree.DebugPrint(out);
        return out;
    }

    struct Bytes
    {
        bool big;
        std::vector<uint8_t> out;
        Bytes& Str(const char* s) { for (; *s; ++s) out.push_back(uint8_t(*s)); out.push_back(0); return *this; }
        Bytes& I32(int32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(uint32_t(v) >> (8 * (big ? 3 - i : i))));
            return *this;
        }
    };
}

TEST(TypeTreeBuilder, AlignmentIsRecordedOnTheClosedNodeAndItsParent)
{
    Packed value;
    TypeTree tree = BuildTypeTree(value, "Packed");
    EXPECT_EQ("Base Type:Packed ByteSize:9 MetaFlag:32768\n"
              "\tm_Count Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\tm_Flag Type:UInt8 ByteSize:1 MetaFlag:16384\n"
              "\tm_Scale Type:float ByteSize:4 MetaFlag:0\n",
              Describe(tree));
    EXPECT_EQ(2, Child(tree, 1).m_Index);
    EXPECT_EQ(4, Child(tree, 1).m_ByteOffset);
    // The stream of that layout is 4 + 1 + 3 + 4 bytes.
    EXPECT_EQ(12u, WriteValue<false>(value).size());
}

TEST(TypeTreeBuilder, ContainersStringsAndReferences)
{
    Mixed value;
    TypeTree tree = BuildTypeTree(value, "Mixed");
    EXPECT_EQ("Base Type:Mixed ByteSize:-1 MetaFlag:32768\n"
              "\tm_Name Type:string ByteSize:-1 MetaFlag:32768\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:char ByteSize:1 MetaFlag:1\n"
              "\tm_Points Type:vector ByteSize:-1 MetaFlag:0\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:Vector3f ByteSize:12 MetaFlag:0\n"
              "\t\t\t\tx Type:float ByteSize:4 MetaFlag:0\n"
              "\t\t\t\ty Type:float ByteSize:4 MetaFlag:0\n"
              "\t\t\t\tz Type:float ByteSize:4 MetaFlag:0\n"
              "\tm_Weights Type:map ByteSize:-1 MetaFlag:0\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\t\tdata Type:pair ByteSize:8 MetaFlag:0\n"
              "\t\t\t\tfirst Type:SInt32 ByteSize:4 MetaFlag:0\n"
              "\t\t\t\tsecond Type:float ByteSize:4 MetaFlag:0\n"
              "\tm_Target Type:PPtr<Object> ByteSize:8 MetaFlag:64\n"
              "\t\tm_FileID Type:SInt32 ByteSize:4 MetaFlag:65\n"
              "\t\tm_PathID Type:SInt32 ByteSize:4 MetaFlag:65\n",
              Describe(tree));
    EXPECT_EQ(3, tree.m_Version);
    // Pre-order indices.
    EXPECT_EQ(18, Child(tree, 3).m_Index);
}

TEST(TypeTreeBinary, FullFormMatchesHandMadeBytesAndReadsBack)
{
    TypeTree root("Base", "Thing", 4);
    root.m_Index = 0;
    root.m_Version = 2;
    TypeTree leaf("m_X", "SInt32", 4);
    leaf.m_Index = 1;
    leaf.m_IsArray = 0;
    leaf.m_MetaFlag = 0x4001;
    AppendTypeTree(root, leaf);
    root.m_Version = 2;

    for (bool big : { false, true })
    {
        Bytes expected{ big, {} };
        expected.Str("Thing").Str("Base").I32(4).I32(0).I32(0).I32(2).I32(0).I32(1);
        expected.Str("SInt32").Str("m_X").I32(4).I32(1).I32(0).I32(1).I32(0x4001).I32(0);
        SerializationByteArray written;
        WriteTypeTree(root, written, big);
        EXPECT_EQ(expected.out, ToVector(written));

        TypeTree read;
        const uint8_t* cursor = expected.out.data();
        ASSERT_TRUE(ReadTypeTree(read, &cursor, cursor + expected.out.size(), 9, big));
        EXPECT_EQ(expected.out.data() + expected.out.size(), cursor);
        EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(root, read));
        const TypeTree& x = Child(read, 0);
        EXPECT_EQ(0x4001u, x.m_MetaFlag);
        EXPECT_EQ(1, x.m_Index);
        EXPECT_EQ(&read, x.m_Father);
    }
}

TEST(TypeTreeBinary, OlderFormatVersions)
{
    // Version 2 has 4 skipped bytes after the byte size; version 3 has no index and no meta flags.
    Bytes v2{ false, {} };
    v2.Str("float").Str("m_F").I32(4).I32(0x55555555).I32(7).I32(0).I32(1).I32(0x10).I32(0);
    TypeTree tree;
    const uint8_t* cursor = v2.out.data();
    ASSERT_TRUE(ReadTypeTree(tree, &cursor, cursor + v2.out.size(), 2, false));
    EXPECT_EQ(7, tree.m_Index);
    EXPECT_EQ(0x10u, tree.m_MetaFlag);

    Bytes v3{ false, {} };
    v3.Str("float").Str("m_F").I32(4).I32(0).I32(5).I32(0);
    TypeTree old;
    cursor = v3.out.data();
    ASSERT_TRUE(ReadTypeTree(old, &cursor, cursor + v3.out.size(), 3, false));
    EXPECT_EQ(5, old.m_Version);
    EXPECT_EQ(-1, old.m_Index);
    EXPECT_EQ(v3.out.data() + v3.out.size(), cursor);

    // A versioned stand-alone tree carries its format version first.
    Bytes versioned{ false, {} };
    versioned.I32(3);
    versioned.out.insert(versioned.out.end(), v3.out.begin(), v3.out.end());
    cursor = versioned.out.data();
    TypeTree fromVector;
    EXPECT_TRUE(ReadVersionedTypeTreeFromVector(fromVector, &cursor, cursor + versioned.out.size(), false));
    EXPECT_EQ("m_F", std::string(fromVector.m_Name.c_str()));
    EXPECT_FALSE(ReadVersionedTypeTreeFromVector(fromVector, &cursor, cursor, false));
}

namespace
{
    Bytes NodeWithChildren(int children, int depth)
    {
        Bytes b{ false, {} };
        // A chain `depth` deep whose last node has `children` leaf children (version 3 form).
        for (int d = 0; d < depth; ++d)
        {
            b.Str("T").Str("n").I32(-1).I32(0).I32(1).I32(d + 1 < depth ? 1 : children);
        }
        for (int c = 0; c < children; ++c)
            b.Str("UInt8").Str("c").I32(1).I32(0).I32(1).I32(0);
        return b;
    }
}

TEST(TypeTreeBinary, LimitsAndDamagedInput)
{
    struct Case { const char* what; int children; int depth; size_t cut; bool ok; };
    const Case cases[] = {
        { "5000 children", 5000, 1, 0, true },
        { "5001 children", 5001, 1, 0, false },
        { "nested 50 deep", 0, 50, 0, true },
        { "nested 51 deep", 0, 51, 0, false },
        { "truncated inside the numbers", 2, 2, 5, false },
        { "truncated before the last child", 3, 1, 20, false },
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Bytes b = NodeWithChildren(c.children, c.depth);
        size_t size = b.out.size() - c.cut;
        TypeTree tree;
        const uint8_t* cursor = b.out.data();
        EXPECT_EQ(c.ok, ReadTypeTree(tree, &cursor, b.out.data() + size, 3, false)) << c.what;
        EXPECT_LE(cursor, b.out.data() + size) << c.what;
        EXPECT_EQ(c.ok ? 0u : 1u, log.Count("Fatal error while reading file. Header is invalid!")) << c.what;
    }

    // A type name without its zero byte ends at the end of the buffer; the tree is then incomplete.
    LogCapture log;
    const uint8_t unterminated[] = { 'f', 'l', 'o', 'a', 't' };
    TypeTree tree;
    const uint8_t* cursor = unterminated;
    EXPECT_FALSE(ReadTypeTree(tree, &cursor, unterminated + 5, 9, false));
    EXPECT_EQ("float", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(unterminated + 5, cursor);
}

TEST(TypeTreeBinary, BasicNodeWhoseByteSizeContradictsItsTypeIsInvalid)
{
    struct Case { const char* type; int32_t byteSize; bool ok; };
    const Case cases[] = {
        { "float", 4, true }, { "float", int32_t(0xFFFFFFFF), false }, { "float", 8, false }, { "float", 0, false },
        { "SInt32", 4, true }, { "int", 2, false }, { "UInt8", 1, true }, { "bool", 4, false }, { "SInt16", 2, true },
        { "UInt16", 4, false }, { "double", 8, true }, { "UInt64", 4, false }, { "char", 1, true },
        // Structures and arrays carry whatever size their fields add up to.
        { "Vector3f", 12, true }, { "string", -1, true }, { "floats", 3, true },
    };
    for (const Case& c : cases)
    {
        // A root of fixed size -1 holding one field of the case's type (full form, version 9).
        Bytes b{ false, {} };
        b.Str("Root").Str("Base").I32(-1).I32(0).I32(0).I32(1).I32(0).I32(1);
        b.Str(c.type).Str("m_Value").I32(c.byteSize).I32(1).I32(0).I32(1).I32(0).I32(0);
        LogCapture log;
        TypeTree tree;
        const uint8_t* cursor = b.out.data();
        EXPECT_EQ(c.ok, ReadTypeTree(tree, &cursor, b.out.data() + b.out.size(), 9, false)) << c.type << " " << c.byteSize;
        EXPECT_EQ(c.ok ? 0u : 1u, log.Count("Fatal error while reading file. Header is invalid!")) << c.type << " " << c.byteSize;
    }
}

TEST(TypeTree, StreamedCompatibility)
{
    Packed value;
    const TypeTree base = BuildTypeTree(value, "Packed");
    struct Case { const char* what; void (*change)(TypeTree&); bool compatible; };
    const Case cases[] = {
        { "identical", [](TypeTree&) {}, true },
        { "other meta flag", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= kMetaStrongReference; }, true },
        { "other index", [](TypeTree& t) { t.m_Children.front().m_Index = 40; }, true },
        { "align flag", [](TypeTree& t) { t.m_Children.front().m_MetaFlag |= kMetaAlignAfter; }, false },
        { "field name", [](TypeTree& t) { t.m_Children.front().m_Name = "m_Other"; }, false },
        { "type name", [](TypeTree& t) { t.m_Children.front().m_Type = "UInt32"; }, false },
        { "byte size", [](TypeTree& t) { t.m_Children.back().m_ByteSize = 8; }, false },
        { "version", [](TypeTree& t) { t.m_Children.back().m_Version = 2; }, false },
        { "child count", [](TypeTree& t) { t.m_Children.pop_back(); }, false },
    };
    for (const Case& c : cases)
    {
        TypeTree changed = base;
        c.change(changed);
        EXPECT_EQ(c.compatible, IsStreamedBinaryCompatbile(base, changed)) << c.what;
    }

    Type type;
    type.SetOldType(NERIN_NEW(TypeTree, kMemTypeTree)(base));
    EXPECT_FALSE(type.EqualsTypes());
    type.SetNewType(NERIN_NEW(TypeTree, kMemTypeTree)(base));
    EXPECT_TRUE(type.EqualsTypes());
}

TEST(TypeTree, FindAttributeAndCopies)
{
    Mixed value;
    TypeTree tree = BuildTypeTree(value, "Mixed");
    const TypeTree* file = FindAttributeInTypeTreeNoArrays(tree, "m_Target.m_FileID");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("SInt32", std::string(file->m_Type.c_str()));
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_Target.m_File"));
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_Points.size"));

    TypeTree copy;
    copy = tree;
    const TypeTree* copied = FindAttributeInTypeTreeNoArrays(copy, "m_Target.m_PathID");
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(&Child(copy, 3), copied->m_Father);
    EXPECT_EQ(&copy, copied->m_Father->m_Father);
    std::string path;
    GetTypePath(copied, path);
    EXPECT_EQ(" ->  -> Base(Mixed) m_Target(PPtr<Object>) m_PathID(SInt32) ", path);
}
