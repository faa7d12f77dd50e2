#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/AssetBundles/AssetBundleCreateRequest.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundlePreloading.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace BundleTest;

namespace
{
    const char* const kNotValid = "The nerin3d file is not a valid asset bundle.";
    const char* const kNotParsed = "Failed to parsed asset bundle header";
    const char* const kWrongVersion = "can't be loaded because it was not built with the right version or build target.";

    template<class Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (condition())
                return true;
            GetPreloadManager().UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.002);
        }
        return condition();
    }

    uint32_t BE(const std::vector<uint8_t>& b, size_t at)
    {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
    }
    void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    }

    class AssetBundleLoading : public AssetBundleTest
    {
    protected:
        std::string SampleBundle(const std::string& container = "sample.bundle", SampleBundleOptions options = SampleBundleOptions())
        {
            return WriteRawBundle(m_Run, container, { MakeSampleBundleFile(options) });
        }
        PythonScriptRun m_Run;
    };
}

TEST_F(AssetBundleLoading, ABundleFileMountsAndLoadsByNameTypeAndMainAsset)
{
    std::string path = SampleBundle();
    LogCapture log;
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(bundle, nullptr) << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(log.Messages().empty()) << ::testing::PrintToString(log.Messages());
    ASSERT_NE(bundle->GetUncompressedFiles(), nullptr);
    ASSERT_EQ(bundle->GetUncompressedFiles()->size(), 1u);
    EXPECT_EQ((*bundle->GetUncompressedFiles())[0].fileName, "CAB-test");
    EXPECT_EQ((*bundle->GetUncompressedFiles())[0].offset, 59u + 4u + 9u + 8u);

    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");

    Object* cube = LoadNamedObjectFromAssetBundle(*bundle, "Assets/Cube.PREFAB", AssetBundleClassFilter(ClassID(GameObject)));
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    Object* cubeTransform = LoadNamedObjectFromAssetBundle(*bundle, "assets/cube.prefab", AssetBundleClassFilter(ClassID(Transform)));
    ASSERT_NE(cubeTransform, nullptr);
    EXPECT_EQ(static_cast<Nerin::Component*>(cubeTransform)->GetGameObjectPtr(), cube);
    // Entries exist under the name, none of the type.
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(*bundle, "assets/cube.prefab", AssetBundleClassFilter(ClassID(Texture2D))), nullptr);
    EXPECT_EQ(LoadNamedObjectFromAssetBundle(*bundle, "assets/none", AssetBundleClassFilter(ClassID(Object))), nullptr);

    // In key order: "assets/both" (Cube, Sphere), then "assets/cube.prefab" (Cube); a game object
    // gives its first component of the type.
    std::vector<Object*> transforms;
    LoadAllFromAssetBundle(*bundle, AssetBundleClassFilter(ClassID(Transform)), transforms);
    ASSERT_EQ(transforms.size(), 3u);
    EXPECT_EQ(transforms[0], cubeTransform);
    EXPECT_STREQ(static_cast<Nerin::Component*>(transforms[1])->GetGameObjectPtr()->GetName(), "Sphere");
    EXPECT_EQ(transforms[2], cubeTransform);
    // An object of the type contributes itself and, as a game object, its component.
    std::vector<Object*> everything;
    LoadAllFromAssetBundle(*bundle, AssetBundleClassFilter(ClassID(Object)), everything);
    EXPECT_EQ(everything.size(), 6u);

    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(FindGameObject("Cube"), nullptr);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
}

TEST_F(AssetBundleLoading, TheDirectoryDecidesWhatMountsFromAFileAndFromAStream)
{
    SampleBundleOptions other;
    other.fileName = "Other";
    BundleFile first = MakeSampleBundleFile(other);
    SampleBundleOptions player;
    player.fileName = "BuildPlayer-Level";
    player.withBundleObject = false;
    BundleFile second = MakeSampleBundleFile(player);

    std::string onlyOther = WriteRawBundle(m_Run, "other.bundle", { first });
    std::string withPlayer = WriteRawBundle(m_Run, "player.bundle", { first, second });
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(onlyOther), nullptr);
    EXPECT_EQ(log.Count(kNotValid), 1);
    // A file looks at its first file's name only.
    EXPECT_EQ(ExtractAssetBundle(withPlayer), nullptr);
    EXPECT_EQ(log.Count(kNotValid), 2);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("Other"));

    {
        FedStream stream(ReadFile(onlyOther));
        EXPECT_EQ(ExtractAssetBundle(stream.Get(), "other", false), nullptr);
        EXPECT_EQ(log.Count(kNotValid), 3);
    }
    FedStream stream(ReadFile(withPlayer));
    AssetBundle* bundle = ExtractAssetBundle(stream.Get(), "player", false);
    ASSERT_NE(bundle, nullptr) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(bundle->GetWebStream(), stream.Get());
    // Mounted once: the same download gives the same bundle.
    EXPECT_EQ(ExtractAssetBundle(stream.Get(), "player", false), bundle);
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("BuildPlayer-Level"));
    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("Other"));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("BuildPlayer-Level"));
}

TEST_F(AssetBundleLoading, EveryFileOfABundleFileMountsUnderItsOwnName)
{
    // Three files: each directory entry's name, offset and size are read where the entry lies, after the
    // name and two words of the one before.
    BundleFile first = MakeSampleBundleFile();
    SampleBundleOptions more;
    more.withBundleObject = false;
    more.fileName = "CAB-more";
    BundleFile second = MakeSampleBundleFile(more);
    more.fileName = "CAB-last";
    BundleFile third = MakeSampleBundleFile(more);
    const std::string path = WriteRawBundle(m_Run, "three.bundle", { first, second, third });
    LogCapture log;
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(bundle, nullptr) << ::testing::PrintToString(log.Messages());
    ASSERT_NE(bundle->GetUncompressedFiles(), nullptr);
    const std::vector<AssetBundle::UncompressedFileInfo>& files = *bundle->GetUncompressedFiles();
    ASSERT_EQ(files.size(), 3u);
    // Header, then the directory: a count and per file its name, its NUL and two words.
    const uint32_t payload = 59u + 4u + 3u * (8u + 1u + 8u);
    const struct
    {
        const char* name;
        uint32_t offset;
        size_t size;
    } expected[] = { { "CAB-test", payload, first.bytes.size() },
                     { "CAB-more", payload + uint32_t(first.bytes.size()), second.bytes.size() },
                     { "CAB-last", payload + uint32_t(first.bytes.size() + second.bytes.size()), third.bytes.size() } };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(files[i].fileName, expected[i].name);
        EXPECT_EQ(files[i].offset, expected[i].offset);
        EXPECT_EQ(files[i].size, expected[i].size);
        EXPECT_TRUE(GetPersistentManager().IsStreamLoaded(expected[i].name));
    }
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-more"));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-last"));
}

TEST_F(AssetBundleLoading, AStreamsSecondFileCountsOnlyWithThePlayerBuildsPrefix)
{
    // The first file's name is none of the bundles'; a second file named as a bundle's first file would be
    // does not make the stream a bundle.
    SampleBundleOptions other;
    other.fileName = "Other";
    BundleFile first = MakeSampleBundleFile(other);
    for (const char* secondName : { "CustomAssetBundle-second", "CAB-second" })
    {
        SCOPED_TRACE(secondName);
        SampleBundleOptions custom;
        custom.fileName = secondName;
        custom.withBundleObject = false;
        const std::string path = WriteRawBundle(m_Run, "custom.bundle", { first, MakeSampleBundleFile(custom) });
        FedStream stream(ReadFile(path));
        LogCapture log;
        EXPECT_EQ(ExtractAssetBundle(stream.Get(), "custom", false), nullptr);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{ kNotValid }));
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("Other"));
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(secondName));
    }
}

TEST_F(AssetBundleLoading, TheSameFilesTwiceAreRefusedAndTheFirstBundleStaysUsable)
{
    std::string path = SampleBundle();
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(bundle, nullptr);
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(path), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{ "The asset bundle '" + path +
                                                         "' can't be loaded because another asset bundle with the same files are already loaded." }));
    FedStream stream(ReadFile(path));
    EXPECT_EQ(ExtractAssetBundle(stream.Get(), "copy", false), nullptr);
    // The stream's message has no final full stop.
    EXPECT_EQ(log.Messages().back(), "The asset bundle 'copy' can't be loaded because another asset bundle with the same files are already loaded");

    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");
    UnloadAssetBundle(*bundle, false);
    // Detached objects stay.
    EXPECT_NE(FindGameObject("Sphere"), nullptr);
}

TEST_F(AssetBundleLoading, FilesOpenedBeforeAFailingOneAreClosedSoThatARetryFailsTheSameWay)
{
    BundleFile good = MakeSampleBundleFile();
    BundleFile junk{ "CAB-junk", std::vector<uint8_t>(64, 0xEE) };
    std::string path = WriteRawBundle(m_Run, "half.bundle", { good, junk });
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(path), nullptr);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    EXPECT_EQ(ExtractAssetBundle(path), nullptr);
    EXPECT_EQ(log.Count(kWrongVersion), 2);
    EXPECT_FALSE(log.Contains("already loaded"));

    FedStream stream(ReadFile(path));
    EXPECT_EQ(ExtractAssetBundle(stream.Get(), "half", false), nullptr);
    EXPECT_EQ(log.Count(kWrongVersion), 3);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
}

TEST_F(AssetBundleLoading, ABundleWithoutItsObjectMountsOnlyWithoutTheChecks)
{
    SampleBundleOptions options;
    options.withBundleObject = false;
    std::string path = SampleBundle("bare.bundle", options);
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(path), nullptr);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{ "The asset bundle '" + path +
                                                         "' could not be loaded because it is not compatible with this newer version of the Nerin runtime. Rebuild the AssetBundle to fix this error." }));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));

    FedStream stream(ReadFile(path));
    AssetBundle* bundle = ExtractAssetBundle(stream.Get(), "<unknown>", true);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_EQ(LoadMainObjectFromAssetBundle(*bundle), nullptr);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoading, ClassHashesThatDifferWarnOnceEachThenFailAndAZeroPlayerHashNeverFails)
{
    BuildSettings* build = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kObjectCreateDefault));
    build->runtimeClassHashes = { { 1, 0x11111111 }, { 4, 0 }, { 28, 0x22222222 } };
    SetManagerPtrInContext(ManagerContext::kBuildSettings, build);

    SampleBundleOptions options;
    options.classes = { { 1, 0x11111112 }, { 4, 0x99999999 }, { 28, 0x22222223 }, { 43, 0x5 } };
    std::string path = SampleBundle("classes.bundle", options);
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(path), nullptr);
    std::vector<std::string> expected = {
        "AssetBundle loading failed because the GameObject class serialization hash does not match. Supported: 11111111, loading: 11111112\n",
        "AssetBundle loading failed because the Texture2D class serialization hash does not match. Supported: 22222222, loading: 22222223\n",
        "The asset bundle '" + path + "' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.",
    };
    EXPECT_EQ(log.Messages(), expected);
    EXPECT_EQ(log.Types(), (std::vector<LogType>{ LogType_Warning, LogType_Warning, LogType_Error }));
    EXPECT_EQ(FindGameObject("Cube"), nullptr);

    options.classes = { { 4, 0x99999999 }, { 43, 0x5 } };
    std::string fits = SampleBundle("fits.bundle", options);
    AssetBundle* bundle = ExtractAssetBundle(fits);
    EXPECT_NE(bundle, nullptr);
    if (bundle != nullptr)
        UnloadAssetBundle(*bundle, true);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(build);
}

TEST_F(AssetBundleLoading, HostileFileHeadersGiveTheirMessageOrASilentNull)
{
    const std::vector<uint8_t> good = ReadFile(SampleBundle());
    const uint32_t headerSize = BE(good, 31);
    ASSERT_EQ(headerSize, 59u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message; // null: none
    };
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    std::vector<Case> cases = {
        { "shorter than the fixed header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "Error while reading asset bundle header!" },
        { "compressed container", with([](auto& b) { std::copy_n("NerinWeb", 8, b.begin()); }),
          "This asset bundle was not created with UncompressedAssetBundle flag, expected id 'NerinRaw', got 'NerinWeb'" },
        { "no signature end", with([](auto& b) { std::fill(b.begin(), b.begin() + 43, 'x'); }), nullptr },
        { "version strings too long", with([](auto& b) { std::fill(b.begin() + 13, b.begin() + 30, 'v'); }), nullptr },
        { "level table past the header", with([](auto& b) { PutBE(b, 39, 1000); }), nullptr },
        { "header longer than the file", with([&](auto& b) { PutBE(b, 31, uint32_t(good.size() + 1)); PutBE(b, 39, 200); }), kNotParsed },
        { "directory past the file", with([&](auto& b) { PutBE(b, 55, uint32_t(good.size())); }), kNotParsed },
        { "directory count beyond its bytes", with([&](auto& b) { PutBE(b, 59, 0xFFFFFFFFu); }), kNotParsed },
        { "entry past the file's end", with([&](auto& b) { PutBE(b, 59 + 4 + 9 + 4, uint32_t(good.size())); }), kNotParsed },
        { "offset wrapping 32 bits", with([&](auto& b) { PutBE(b, 59 + 4 + 9, 0xFFFFFFF0u); }), kNotParsed },
        { "name without its end", with([&](auto& b) { PutBE(b, 55, 8); }), kNotParsed },
        { "empty directory", with([&](auto& b) { PutBE(b, 59, 0); }), kNotValid },
        { "damaged serialized file", with([&](auto& b) { std::fill(b.begin() + 80, b.end(), 0xFF); }),
          "can't be loaded because it was not built with the right version or build target." },
    };
    for (const Case& c : cases)
    {
        std::string path = m_Run.Path("hostile");
        WriteFile(path, c.bytes);
        LogCapture log;
        EXPECT_EQ(ExtractAssetBundle(path), nullptr) << c.what;
        if (c.message == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << c.what << ::testing::PrintToString(log.Messages());
        else
        {
            ASSERT_EQ(log.Messages().size(), 1u) << c.what << ::testing::PrintToString(log.Messages());
            EXPECT_NE(log.Messages()[0].find(c.message), std::string::npos) << c.what << ": " << log.Messages()[0];
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test")) << c.what;
    }
    LogCapture log;
    EXPECT_EQ(ExtractAssetBundle(m_Run.Path("missing")), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AssetBundleLoading, ParsingADirectoryNeverReservesMoreThanItsBytesHold)
{
    std::vector<AssetBundle::UncompressedFileInfo> files;
    const uint8_t huge[] = { 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 2 };
    EXPECT_FALSE(ParseUncompressedFileHeader(files, huge, huge + sizeof(huge), 0));
    EXPECT_TRUE(files.empty());
    const uint8_t one[] = { 0, 0, 0, 1, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 2 };
    ASSERT_TRUE(ParseUncompressedFileHeader(files, one, one + sizeof(one), 100));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, "a");
    EXPECT_EQ(files[0].offset, 101u);
    EXPECT_EQ(files[0].size, 2u);
    EXPECT_FALSE(ParseUncompressedFileHeader(files, one, one + sizeof(one) - 1, 0));
    EXPECT_FALSE(ParseUncompressedFileHeader(files, one, one + sizeof(one), 0xFFFFFFFFu));
}

TEST_F(AssetBundleLoading, BytesFromMemoryMountInTheBackground)
{
    std::vector<uint8_t> bytes = ReadFile(SampleBundle());
    {
        LogCapture log;
        const uint8_t junk[] = { 'n', 'o', 't', 0, 1, 2, 3 };
        AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(junk, sizeof(junk));
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetProgress(), 1.0f);
        EXPECT_EQ(request->GetAssetBundle(), nullptr);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{ "Error parsing asset bundle: the 7 bytes given to AssetBundle.CreateFromMemory" }));
        request->Release();
        AssetBundleCreateRequest* cut = AssetBundleCreateRequest::Create(bytes.data(), 20);
        EXPECT_TRUE(cut->IsDone());
        EXPECT_TRUE(log.Contains("Asset bundle is incomplete: the 20 bytes given to AssetBundle.CreateFromMemory"));
        cut->Release();
    }
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes.data(), bytes.size());
    ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    AssetBundle* bundle = request->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(request->GetProgress(), 1.0f);
    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");
    request->Release();
    UnloadAssetBundle(*bundle, true);
}

// Bytes from memory whose stream fails report the stream's own error, not a verdict on a directory that
// never became complete. The containers are the sample bundle compressed by the script, then cut, garbled
// (the LZMA data's first byte must be 0) or made to declare 3.5 GiB under a budget of 16 MiB.
TEST_F(AssetBundleLoading, BytesFromMemoryWhoseStreamFailsShowItsError)
{
    const std::vector<uint8_t> web = ReadFile(WriteRawBundle(m_Run, "web.bundle", { MakeSampleBundleFile() }, "--web"));
    const size_t lzmaData = 59 + 13;
    std::vector<uint8_t> garbled = web;
    garbled[lzmaData] = 0x01;
    const std::vector<uint8_t> truncated(web.begin(), web.end() - 40);
    const std::vector<uint8_t> bomb =
        ReadFile(WriteRawBundle(m_Run, "bomb.bundle", { MakeSampleBundleFile() }, "--web --declare=3758096384"));
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& bytes;
        std::string error;
    };
    const Case cases[] = {
        { "whole", web, "" },
        { "garbled", garbled, "Invalid Nerin Web File (Decompression Failure)." },
        { "truncated", truncated, "Bad file length." },
        { "bomb", bomb, "Not enough memory to decompress the asset bundle: it unpacks to 3758096384 bytes, and 0 of the "
                        "16777216 bytes that asset bundles may unpack into memory are in use." },
    };
    struct Limit
    {
        Limit() { SetMaximumDecompressedMemory(16 << 20); }
        ~Limit() { SetMaximumDecompressedMemory(0); }
    } limit;
    for (const Case& c : cases)
    {
        LogCapture log;
        AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(PumpUntil([&] { return request->IsDone(); })) << c.what;
        AssetBundle* bundle = request->GetAssetBundle();
        if (c.error.empty())
        {
            EXPECT_NE(bundle, nullptr) << c.what;
            EXPECT_EQ(log.Messages(), std::vector<std::string>()) << c.what;
        }
        else
        {
            EXPECT_EQ(bundle, nullptr) << c.what;
            EXPECT_EQ(log.Messages(), (std::vector<std::string>{ "The asset bundle 'the " + std::to_string(c.bytes.size()) +
                                                                 " bytes given to AssetBundle.CreateFromMemory' can't be loaded: " + c.error }))
                << c.what;
        }
        // A failed stream gave back what it held even while its request still lives.
        if (!c.error.empty())
        {
            EXPECT_EQ(GetDecompressedMemoryInUse(), 0u) << c.what;
        }
        request->Release();
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
    }
    EXPECT_TRUE(PumpUntil([] { return GetDecompressedMemoryInUse() == 0; }));
}

// A damaged file inside a bundle mounted from a stream is named in its source: the bundle's name, then the
// file's. Each byte of the file's last stretch (the objects) is set to 0xFF in turn.
TEST_F(AssetBundleLoading, ADamagedFileFromAStreamIsNamedByItsSource)
{
    const std::vector<uint8_t> good = ReadFile(SampleBundle());
    const std::string source = "http://127.0.0.1/damaged.bundle";
    int named = 0;
    for (size_t at = good.size() - 96; at < good.size(); ++at)
    {
        std::vector<uint8_t> bytes = good;
        bytes[at] = 0xFF;
        FedStream stream(bytes);
        LogCapture log;
        if (AssetBundle* bundle = ExtractAssetBundle(stream.Get(), source, true))
        {
            LoadMainObjectFromAssetBundle(*bundle);
            UnloadAssetBundle(*bundle, true);
        }
        for (const std::string& message : log.Messages())
        {
            EXPECT_EQ(message.find("'none'"), std::string::npos) << at << ": " << message;
            if (message.find("'" + source + "/CAB-test'") != std::string::npos)
                ++named;
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test")) << at;
    }
    EXPECT_GT(named, 0);
}

TEST_F(AssetBundleLoading, BackgroundPreloadReadsAnAssetsRunOrFinishesAtOnce)
{
    AssetBundle* bundle = ExtractAssetBundle(SampleBundle());
    ASSERT_NE(bundle, nullptr);
    const int sphereID = bundle->m_MainAsset.asset.GetInstanceID();
    const int cubeID = bundle->GetPathRange("assets/cube.prefab").first->second.asset.GetInstanceID();
    ASSERT_EQ(Object::IDToPointerNoThreadCheck(sphereID), nullptr);

    PreloadLevelOperation* none = PreloadBundleAsset(*bundle, "assets/none");
    EXPECT_TRUE(none->IsDone());
    EXPECT_EQ(none->GetProgress(), 1.0f);
    none->Release();

    // Mixed case finds the entry; its run (the Cube's objects) is read.
    PreloadLevelOperation* cube = PreloadBundleAsset(*bundle, "ASSETS/Cube.prefab");
    EXPECT_EQ(cube->GetPreloadList().size(), 2u);
    ASSERT_TRUE(PumpUntil([&] { return cube->IsDone(); }));
    EXPECT_NE(Object::IDToPointerNoThreadCheck(cubeID), nullptr);
    cube->Release();
    // Now loaded: nothing is queued.
    PreloadLevelOperation* again = PreloadBundleAsset(*bundle, "assets/cube.prefab");
    EXPECT_TRUE(again->IsDone());
    again->Release();

    // With the first "assets/both" entry gone, the path names the Sphere, whose run reaches past the
    // table: only what lies inside is taken.
    bundle->m_Container.erase(bundle->m_Container.find("assets/both"));
    PreloadLevelOperation* cut = PreloadBundleAsset(*bundle, "assets/both");
    EXPECT_EQ(cut->GetPreloadList(), (std::vector<int>{ bundle->m_PreloadTable[3].GetInstanceID() }));
    ASSERT_TRUE(PumpUntil([&] { return cut->IsDone(); }));
    cut->Release();

    // The main asset through the empty path, synchronously.
    PreloadBundleAssetSync(*bundle, "");
    EXPECT_NE(Object::IDToPointerNoThreadCheck(sphereID), nullptr);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoading, TheDataBuilderWritesTheReferenceScriptsContainer)
{
    BundleFile sample = MakeSampleBundleFile();
    BundleFile second{ "CAB-second", std::vector<uint8_t>(13, 0x5A) };
    std::string reference = WriteRawBundle(m_Run, "reference.bundle", { sample, second });
    std::vector<uint8_t> written = WriteUncompressedBundle({ { sample.name, sample.bytes }, { second.name, second.bytes } });
    EXPECT_EQ(written, ReadFile(reference));

    std::string path = m_Run.Path("written.bundle");
    WriteFile(path, WriteUncompressedBundle({ { sample.name, sample.bytes } }));
    AssetBundle* bundle = ExtractAssetBundle(path);
    ASSERT_NE(bundle, nullptr);
    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoading, EveryDamagedHeaderByteAndEveryCutGivesAKnownMessageOrASilentNull)
{
    const std::vector<uint8_t> good = ReadFile(SampleBundle());
    const std::vector<std::string> known = {
        "Error while reading asset bundle header!",
        "This asset bundle was not created with UncompressedAssetBundle flag",
        kNotParsed,
        kNotValid,
        "can't be loaded because it was not built with the right version or build target.",
        "could not be loaded because it is not compatible with this newer version",
    };
    const std::string path = m_Run.Path("damaged");
    auto attempt = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        WriteFile(path, bytes);
        LogCapture log;
        AssetBundle* bundle = ExtractAssetBundle(path);
        if (bundle != nullptr)
            UnloadAssetBundle(*bundle, true);
        for (const std::string& message : log.Messages())
        {
            bool isKnown = false;
            for (const std::string& k : known)
                isKnown = isKnown || message.find(k) != std::string::npos;
            // Damage inside the serialized file reaches its own reader, which reports it in its words.
            EXPECT_TRUE(isKnown || bundle != nullptr || message.find("CAB-test") != std::string::npos || message.find("corrupt") != std::string::npos)
                << what << ": " << message;
        }
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test")) << what;
    };
    // The header and the directory: every byte set to 0x00, 0x7F and 0xFF in turn.
    for (size_t at = 0; at < 80; ++at)
        for (uint8_t value : { uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF) })
        {
            std::vector<uint8_t> bytes = good;
            bytes[at] = value;
            attempt(bytes, "byte " + std::to_string(at) + " = " + std::to_string(value));
        }
    // Every cut through the header and directory, and some through the file.
    for (size_t length = 0; length < good.size(); length += length < 100 ? 1 : 397)
        attempt(std::vector<uint8_t>(good.begin(), good.begin() + length), "cut at " + std::to_string(length));
}
