// Opening serialized files of every format version and byte order, reading their objects, and refusing
// damaged files with a clear error.

#include <algorithm>

#include "Runtime/PersistentManager/SerializedFile.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    const int kAsset = TestAsset::kClassID;

    RawFile OneAssetFile(int version, bool bigEndian, bool withTypeTree)
    {
        RawFile file;
        file.version = version;
        file.bigEndian = bigEndian;
        if (withTypeTree)
            file.types.push_back({ kAsset, TestAssetTypeTreeBytes(bigEndian, version) });
        file.objects.push_back({ 5, TestAssetBytes("stone", 42, 1.5f, 0, 0, -3, bigEndian), kAsset, int16_t(kAsset) });
        return file;
    }

    struct OpenedFile
    {
        TempFolder folder;
        SerializedFile file;
        bool opened = false;

        explicit OpenedFile(const std::vector<uint8_t>& bytes, TransferInstructionFlags options = kNoTransferInstructionFlags)
        {
            folder.Write("file", bytes);
            opened = file.InitializeRead(folder.Path("file"), ResourceImageGroup(), 7168, 2, options, 0);
        }
    };

    TestAsset* ReadAsset(SerializedFile& file, LocalIdentifierInFileType localID, bool* layoutChanged = nullptr)
    {
        Object* object = nullptr;
        const TypeTree* oldType = nullptr;
        bool changed = false;
        file.ReadObject(localID, 0, kObjectCreateDefault, true, &oldType, &changed, &object);
        if (layoutChanged)
            *layoutChanged = changed;
        return static_cast<TestAsset*>(object);
    }
}

struct VersionCase
{
    int version;
    bool bigEndian;
    bool typeTree;
};

class SerializedFileVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SerializedFileVersions, OpensAndYieldsItsObject)
{
    VersionCase c = GetParam();
    RawFile raw = OneAssetFile(c.version, c.bigEndian, c.typeTree);
    raw.externals.push_back({ "sharedassets0.assets", { 1, 2, 3, 4 }, 3 });
    OpenedFile opened(raw.Build());
    // Files before version 7 carry no engine version, so only a type tree makes them acceptable.
    if (c.version < 7 && !c.typeTree)
    {
        EXPECT_FALSE(opened.opened);
        return;
    }
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ(c.bigEndian, opened.file.ShouldSwapEndian());
    ASSERT_TRUE(opened.file.IsAvailable(5));
    EXPECT_EQ(kAsset, opened.file.GetClassID(5));
    ASSERT_EQ(1u, opened.file.GetExternalRefCount());
    EXPECT_EQ("sharedassets0.assets", opened.file.GetExternalRef(0).pathName);
    if (c.version >= 5)
    {
        EXPECT_EQ(NerinGUID(1, 2, 3, 4), opened.file.GetExternalRef(0).guid);
        EXPECT_EQ(3, opened.file.GetExternalRef(0).type);
    }
    else
        EXPECT_FALSE(opened.file.GetExternalRef(0).guid.IsValid());

    bool layoutChanged = true;
    TestAsset* asset = ReadAsset(opened.file, 5, &layoutChanged);
    ASSERT_NE(asset, nullptr);
    EXPECT_STREQ("stone", asset->GetName());
    EXPECT_EQ(42, asset->m_Value);
    EXPECT_EQ(1.5f, asset->m_Scale);
    EXPECT_EQ(-3, asset->m_Short);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_FALSE(layoutChanged);  // the stored tree equals the class's: streamed read
    DestroySingleObject(asset);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, SerializedFileVersions,
                         ::testing::Values(VersionCase{ 9, false, true }, VersionCase{ 9, true, true }, VersionCase{ 9, false, false },
                                           VersionCase{ 9, true, false }, VersionCase{ 8, false, true }, VersionCase{ 8, true, false },
                                           VersionCase{ 7, false, false }, VersionCase{ 6, true, true }, VersionCase{ 5, false, true },
                                           VersionCase{ 4, false, true }, VersionCase{ 2, true, true }, VersionCase{ 2, true, false },
                                           VersionCase{ 0, false, true }, VersionCase{ 0, false, false }));

TEST(SerializedFile, HeaderRefusalsAreSilentAndKeepTheirReason)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> valid = OneAssetFile(9, false, true).Build();
    auto withWord = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = valid;
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(value >> (24 - 8 * i));
        return b;
    };
    std::vector<uint8_t> badEndian = valid;
    badEndian[16] = 2;
    const std::string fullLength = std::to_string(valid.size());
    const std::string longer = std::to_string(valid.size() + 1);
    const Case cases[] = {
        { "empty", {}, "it is 0 bytes long, shorter than the 20-byte header" },
        { "19 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 19), "it is 19 bytes long, shorter than the 20-byte header" },
        { "version 1", withWord(8, 1), "its format version 1 is not supported" },
        { "version 10", withWord(8, 10), "its format version 10 is not supported" },
        { "metadata size all ones", withWord(0, 0xFFFFFFFFu), "its header gives an invalid metadata size" },
        { "file size beyond the file", withWord(4, uint32_t(valid.size() + 1)), "(the file is truncated)" },
        { "data offset beyond the file size", withWord(12, uint32_t(valid.size() + 1)), "its object data starts at" },
        { "metadata beyond the file size", withWord(0, uint32_t(valid.size())), "reaches past its length" },
        { "endianness byte 2", badEndian, "its byte-order flag is 2, neither 0 nor 1" },
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        OpenedFile opened(c.bytes);
        EXPECT_FALSE(opened.opened) << c.what;
        EXPECT_TRUE(log.Messages().empty()) << c.what;
        EXPECT_NE(std::string::npos, opened.file.GetHeaderError().find(c.reason)) << c.what << ": " << opened.file.GetHeaderError();
    }
    OpenedFile accepted(valid);
    EXPECT_TRUE(accepted.opened);
    EXPECT_TRUE(accepted.file.GetHeaderError().empty());
}

TEST(SerializedFile, ObjectTableWithARepeatedOrDescendingLocalIDIsRefused)
{
    for (LocalIdentifierInFileType second : { 5, 4 })
    {
        RawFile raw = OneAssetFile(9, false, true);
        raw.objects.push_back({ second, TestAssetBytes("again", 1, 1.0f, 0, 0, 0, false), kAsset, int16_t(kAsset) });
        LogCapture log;
        OpenedFile opened(raw.Build());
        EXPECT_FALSE(opened.opened) << second;
        EXPECT_EQ(1u, log.Count("because it is corrupted.")) << second;
    }
}

TEST(SerializedFile, DamagedMetadataIsReportedCorrupted)
{
    // Metadata size 0 in a version-9 file.
    {
        RawFile raw = OneAssetFile(9, false, true);
        std::vector<uint8_t> b = raw.Build();
        b[0] = b[1] = b[2] = b[3] = 0;
        LogCapture log;
        OpenedFile opened(b);
        EXPECT_FALSE(opened.opened);
        EXPECT_EQ(1u, log.Count("because it is corrupted."));
    }
    // A hostile object count and a hostile type count.
    for (int which = 0; which < 2; ++which)
    {
        RawFile raw;
        std::vector<uint8_t> b = raw.Build();
        // Layout of an empty version-9 file's metadata: "4.2.0f4\0", platform, type count, long IDs,
        // object count, external count, trailing string.
        size_t typeCount = 20 + 8 + 4;
        size_t objectCount = typeCount + 8;
        size_t at = which == 0 ? objectCount : typeCount;
        b[at] = 0xFF; b[at + 1] = 0xFF; b[at + 2] = 0xFF; b[at + 3] = 0x7F;
        LogCapture log;
        OpenedFile opened(b);
        EXPECT_FALSE(opened.opened);
        EXPECT_EQ(1u, log.Count("because it is corrupted.")) << which;
    }
}

TEST(SerializedFile, TypeTreeWithAnOversizedFloatNodeIsReportedCorrupted)
{
    RawFile raw = OneAssetFile(9, false, false);
    std::vector<uint8_t> tree = TestAssetTypeTreeBytes(false);
    const std::string field = std::string("float") + '\0' + "m_Scale" + '\0';
    auto it = std::search(tree.begin(), tree.end(), field.begin(), field.end());
    ASSERT_NE(it, tree.end());
    std::fill(it + long(field.size()), it + long(field.size()) + 4, 0xFF);
    raw.types.push_back({ kAsset, tree });
    LogCapture log;
    OpenedFile opened(raw.Build());
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(1u, log.Count("Fatal error while reading file. Header is invalid!"));
    EXPECT_EQ(1u, log.Count("because it is corrupted."));
}

TEST(SerializedFile, ObjectMayEndExactlyAtTheLimit)
{
    for (int extra = 0; extra < 2; ++extra)
    {
        RawFile raw = OneAssetFile(9, false, true);
        std::vector<uint8_t> b = raw.Build();
        // The object is the last thing in the file; patch its byteSize (after localID and byteStart).
        const uint32_t size = uint32_t(raw.objects[0].data.size()) + uint32_t(extra);
        // Find the entry: local ID 5 followed by byteStart 0 and the size.
        std::vector<uint8_t> needle = Bytes().U32(5).U32(0).U32(uint32_t(raw.objects[0].data.size())).Data();
        auto it = std::search(b.begin(), b.end(), needle.begin(), needle.end());
        ASSERT_NE(it, b.end());
        std::vector<uint8_t> patched = Bytes().U32(size).Data();
        std::copy(patched.begin(), patched.end(), it + 8);
        LogCapture log;
        OpenedFile opened(b);
        EXPECT_EQ(extra == 0, opened.opened) << extra;
    }
}

TEST(SerializedFile, LongIdentifiersKeepTheirLowWord)
{
    RawFile raw = OneAssetFile(9, false, true);
    raw.longIDs = true;
    raw.objects[0].localID = (int64_t(1) << 32) | 5;
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    EXPECT_TRUE(opened.file.IsAvailable(5));
    EXPECT_EQ(5, opened.file.GetHighestID());
}

TEST(SerializedFile, EngineVersionRulesForFilesWithoutTypeTrees)
{
    struct Case
    {
        std::string version;
        TransferInstructionFlags options;
        bool withObject;
        bool accepted;
    };
    const Case cases[] = {
        { "4.2.0f4", kNoTransferInstructionFlags, true, true },
        { "4.2.0f3", kNoTransferInstructionFlags, true, false },
        { "4.1.0f1\n1", kNoTransferInstructionFlags, true, true },
        { "4.2.0f4\n2", kNoTransferInstructionFlags, true, false },
        { "2.0.0", kNoTransferInstructionFlags, false, true },
        { "2.0.0", kFlagBuiltinResources, true, true },
    };
    for (const Case& c : cases)
    {
        RawFile raw = OneAssetFile(9, false, false);
        raw.engineVersion = c.version;
        if (!c.withObject)
            raw.objects.clear();
        LogCapture log;
        OpenedFile opened(raw.Build(), c.options);
        EXPECT_EQ(c.accepted, opened.opened) << c.version;
        EXPECT_EQ(c.accepted ? 0u : 1u, log.Count("Invalid serialized file version. File: \"" + opened.folder.Path("file") +
                                                  "\". Expected version: 4.2.0f4. Actual version: " + c.version + "."))
            << c.version;
    }
}

TEST(SerializedFile, OldMeshFormatFlagOnlyForThatVersionAtTheStart)
{
    for (const char* version : { "3.5.0f5", "x3.5.0f5" })
    {
        RawFile raw = OneAssetFile(9, false, true);
        raw.engineVersion = version;
        OpenedFile opened(raw.Build());
        ASSERT_TRUE(opened.opened);
        EXPECT_EQ(version[0] == '3', (opened.file.GetOptions() & kFlagFromOldMeshFormat) != 0) << version;
    }
}

TEST(SerializedFile, RefusesForeignTargetPlatform)
{
    RawFile raw = OneAssetFile(9, false, true);
    raw.targetPlatform = 9;
    LogCapture log;
    OpenedFile opened(raw.Build());
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(1u, log.Count("File's Build target is: 9\n"));
    EXPECT_EQ(1u, log.Count("because it is corrupted."));
}

TEST(SerializedFile, RenumberedClassIDIsReadAsItsSuccessor)
{
    RawFile raw;
    raw.types.push_back({ 1012, TestAssetTypeTreeBytes(false) });
    raw.objects.push_back({ 1, TestAssetBytes("", 0, 0, 0, 0, 0, false), 1012, 1012 });
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ(1011, opened.file.GetClassID(1));
    EXPECT_NE(nullptr, opened.file.GetTypeTree(1));
    EXPECT_EQ(1u, opened.file.GetTypes().count(1011));
}

TEST(SerializedFile, ChangedLayoutTakesTheSafeRead)
{
    // The stored layout lacks m_Scale and has an extra field: the safe read skips and keeps defaults.
    TypeTree stored = TestAssetTypeTree();
    for (auto it = stored.m_Children.begin(); it != stored.m_Children.end(); ++it)
        if (it->m_Name == "m_Scale")
        {
            it->m_Name = "m_Unknown";
            break;
        }
    SerializationByteArray treeBytes;
    WriteTypeTree(stored, treeBytes, false);
    RawFile raw;
    raw.types.push_back({ kAsset, std::vector<uint8_t>(treeBytes.begin(), treeBytes.end()) });
    raw.objects.push_back({ 3, TestAssetBytes("moss", 7, 9.0f, 0, 0, 11, false), kAsset, int16_t(kAsset) });
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    bool layoutChanged = false;
    TestAsset* asset = ReadAsset(opened.file, 3, &layoutChanged);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(layoutChanged);
    EXPECT_EQ(1, asset->m_ResetCount);
    EXPECT_STREQ("moss", asset->GetName());
    EXPECT_EQ(7, asset->m_Value);
    EXPECT_EQ(0.0f, asset->m_Scale);
    EXPECT_EQ(11, asset->m_Short);
    DestroySingleObject(asset);
}

TEST(SerializedFile, ObjectWhoseTypeIsMissingFromTheTableIsSkippedWithAnError)
{
    RawFile raw = OneAssetFile(9, false, true);
    raw.objects[0].typeID = 77;
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    LogCapture log;
    size_t before = Object::GetLoadedObjectCount();
    EXPECT_EQ(nullptr, ReadAsset(opened.file, 5));
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    EXPECT_EQ(1u, log.Count("type tree of type 77 is missing"));
}

TEST(SerializedFile, SizeMismatchMessagesPutBytesReadFirst)
{
    // A script behaviour stores 12 bytes but its class reads 8 (no type trees: streamed read).
    RawFile raw;
    raw.objects.push_back({ 1, Bytes().U32(1).U32(2).U32(3).Data(), 114, 114 });
    raw.objects.push_back({ 2, TestAssetBytes("a", 1, 1, 0, 0, 1, false), kAsset, int16_t(kAsset) });
    raw.objects[1].data.resize(raw.objects[1].data.size() + 4);
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    LogCapture log;
    for (LocalIdentifierInFileType id : { 1, 2 })
    {
        Object* object = nullptr;
        const TypeTree* oldType = nullptr;
        bool changed = false;
        opened.file.ReadObject(id, 0, kObjectCreateDefault, true, &oldType, &changed, &object);
        ASSERT_NE(object, nullptr);
        DestroySingleObject(object);
    }
    EXPECT_EQ(1u, log.Count("A script behaviour has a different serialization layout when loading. (Read 8 bytes but expected 12 bytes)"));
    EXPECT_EQ(1u, log.Count("Mismatched serialization in the builtin class 'TextAsset'. (Read 28 bytes but expected 32 bytes)"));
}

TEST(SerializedFile, DestroyedAndUnknownEntries)
{
    RawFile raw = OneAssetFile(9, false, true);
    raw.objects.push_back({ 9, TestAssetBytes("", 0, 0, 0, 0, 0, false), kAsset, int16_t(kAsset), 1 });
    raw.objects.push_back({ 10, TestAssetBytes("", 0, 0, 0, 0, 0, false), 0, 0 });
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    SerializedFile& file = opened.file;
    EXPECT_FALSE(file.IsAvailable(9));
    EXPECT_EQ(nullptr, file.GetTypeTree(4));

    LogCapture log;
    Object* untouched = reinterpret_cast<Object*>(uintptr_t(0x10));
    const TypeTree* oldType = nullptr;
    bool changed = false;
    Object* object = nullptr;
    file.ReadObject(9, 0, kObjectCreateDefault, true, &oldType, &changed, &object);
    EXPECT_EQ(nullptr, object);
    object = untouched;
    file.ReadObject(4, 0, kObjectCreateDefault, true, &oldType, &changed, &object);
    EXPECT_EQ(untouched, object);
    EXPECT_TRUE(log.Messages().empty());

    std::vector<LocalIdentifierInFileType> ids;
    file.GetAllFileIDs(ids);
    EXPECT_EQ((std::vector<LocalIdentifierInFileType>{ 5 }), ids);  // 9 destroyed, 10 is class Object
    ids.clear();
    file.GetAllFileIDsUnchecked(ids);
    EXPECT_EQ((std::vector<LocalIdentifierInFileType>{ 5, 10 }), ids);

    EXPECT_FALSE(file.DestroyObject(7));
    EXPECT_FALSE(file.IsAvailable(7));
    EXPECT_TRUE(file.DestroyObject(5));
    EXPECT_TRUE(file.DestroyObject(10));
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_TRUE(file.IsDirty());
}

TEST(SerializedFile, LookUpsInAnyOrderFindTheirOwnEntry)
{
    // Entries 2, 4, ..., 20, each with its own value: a look-up that trusted the entry next to the last
    // one found, or came back to the wrong one after a miss, would read a neighbour's bytes.
    RawFile raw;
    raw.version = 9;
    raw.types.push_back({ kAsset, TestAssetTypeTreeBytes(false, 9) });
    for (int id = 2; id <= 20; id += 2)
        raw.objects.push_back({ id, TestAssetBytes("a", id * 100, 0, 0, 0, 0, false), kAsset, int16_t(kAsset) });
    OpenedFile opened(raw.Build());
    ASSERT_TRUE(opened.opened);
    const LocalIdentifierInFileType order[] = { 2, 4, 4, 6, 10, 8, 20, 3, 2, 18, 16, 21, 12, 14, 1, 20 };
    for (LocalIdentifierInFileType id : order)
    {
        SCOPED_TRACE(testing::Message() << "local ID " << id);
        bool present = id >= 2 && id <= 20 && id % 2 == 0;
        EXPECT_EQ(present, opened.file.IsAvailable(id));
        if (!present)
            continue;
        TestAsset* asset = ReadAsset(opened.file, id);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(id * 100, asset->m_Value);
        DestroySingleObject(asset);
    }
}

TEST(SerializedFile, BuiltinResourcesAreHidden)
{
    OpenedFile opened(OneAssetFile(9, false, true).Build(), kFlagBuiltinResources);
    ASSERT_TRUE(opened.opened);
    TestAsset* asset = ReadAsset(opened.file, 5);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(15, asset->GetHideFlags());
    DestroySingleObject(asset);
}

TEST(SerializedFile, ReadsFromMemoryBlocksAtAnOffset)
{
    std::vector<uint8_t> bytes(12, 0xAB);
    std::vector<uint8_t> file = OneAssetFile(9, true, true).Build();
    bytes.insert(bytes.end(), file.begin(), file.end());
    bytes.resize(2 * kSerializedFileMemoryBlockSize + 10, 0);
    uint8_t* blocks[3] = { bytes.data(), bytes.data() + kSerializedFileMemoryBlockSize, bytes.data() + 2 * kSerializedFileMemoryBlockSize };
    SerializedFile serialized;
    ASSERT_TRUE(serialized.InitializeMemoryBlocks("CAB-blocks", blocks, bytes.size(), 12, kNoTransferInstructionFlags));
    EXPECT_TRUE(serialized.IsMemoryStream());
    // Messages about the file give the name it was opened under.
    EXPECT_EQ("CAB-blocks", serialized.GetPathName());
    TestAsset* asset = ReadAsset(serialized, 5);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(42, asset->m_Value);
    DestroySingleObject(asset);
}

TEST(SerializedFile, TextFilesAreRecognised)
{
    TempFolder folder;
    std::string yaml = "%YAML 1.1\n";
    folder.Write("text", std::vector<uint8_t>(yaml.begin(), yaml.end()));
    folder.Write("short", std::vector<uint8_t>(yaml.begin(), yaml.begin() + 8));
    EXPECT_TRUE(IsSerializedFileTextFile(folder.Path("text")));
    EXPECT_FALSE(IsSerializedFileTextFile(folder.Path("short")));
    EXPECT_FALSE(IsSerializedFileTextFile(folder.Path("missing")));
}
