// The writer's bytes against a layout written independently (a python script that follows the file
// format), and data folders written by it read back through the persistent manager.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/File/File.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using namespace PersistentTest;

namespace
{
    TestAsset* MakeAsset(std::vector<int>& ids, const char* name, int32_t value, float scale, int16_t shortValue)
    {
        TestAsset* asset = CreateObjectFromCode<TestAsset>();
        asset->SetName(name);
        asset->m_Value = value;
        asset->m_Scale = scale;
        asset->m_Short = shortValue;
        ids.push_back(asset->GetInstanceID());
        return asset;
    }

    // The scene of the python script: level0 with two assets, one referring into sharedassets0.assets.
    struct Scene
    {
        std::vector<int> ids;
        DataFolderBuilder folder;
        SerializedFileBuilder* level = nullptr;

        Scene()
        {
            level = &folder.AddFile("level0");
            SerializedFileBuilder& shared = folder.AddFile(DataFolderBuilder::SharedAssetsFileName(0));
            TestAsset* target = MakeAsset(ids, "target", 99, 3.0f, 9);
            TestAsset* first = MakeAsset(ids, "first", 7, 0.25f, 300);
            TestAsset* second = MakeAsset(ids, "second", -5, 2.0f, -2);
            first->m_Ref = target;
            second->m_Ref = first;
            EXPECT_EQ(3, shared.AddObject(*target, 3));
            EXPECT_EQ(1, level->AddObject(*first));
            EXPECT_EQ(2, level->AddObject(*second));
        }
        ~Scene() { DestroyObjects(ids); }
    };
}

TEST(SerializedFileWriter, BytesMatchTheIndependentLayout)
{
    struct Case
    {
        int version;
        bool bigEndian;
        bool typeTrees;
        bool longIDs;
    };
    const Case cases[] = {
        { 9, false, true, false }, { 9, true, true, false }, { 9, false, false, true }, { 9, true, false, false },
        { 8, true, true, true },   { 7, false, false, false }, { 6, false, true, false }, { 5, true, true, false },
        { 3, false, true, false }, { 2, true, true, false },   { 0, false, true, false },
    };
    Scene scene;
    for (const Case& c : cases)
    {
        SerializedFileWriteOptions options;
        options.version = c.version;
        options.bigEndian = c.bigEndian;
        options.typeTrees = c.typeTrees;
        options.longIDs = c.longIDs;
        std::vector<uint8_t> written;
        std::string error;
        ASSERT_TRUE(scene.level->Write(written, options, &error)) << error;

        PythonScriptRun run;
        const std::string arguments = std::to_string(c.version) + (c.bigEndian ? " be" : " le") + (c.typeTrees ? " trees" : " notrees") +
                                      (c.longIDs ? " long " : " short ") + run.Argument("expected");
        ASSERT_TRUE(run.Run(NERIN_WRITER_EXPECTED_SCRIPT, arguments));
        EXPECT_EQ(run.ReadBytes("expected"), written) << arguments;
    }
}

TEST(SerializedFileWriter, RefusesOptionsTheFormatCannotHold)
{
    SerializedFileBuilder file("x");
    std::vector<uint8_t> out;
    std::string error;
    SerializedFileWriteOptions options;
    options.version = 1;
    EXPECT_FALSE(file.Write(out, options, &error));
    options.version = 6;
    options.longIDs = true;
    EXPECT_FALSE(file.Write(out, options, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SerializedFileWriter, RefusesTypeTreesForObjectsOfOneClassLaidOutDifferently)
{
    Scene scene;
    // The second asset's bytes come with a layout of the caller's whose last field differs from its class's.
    TypeTree longer = TestAssetTypeTree();
    longer.m_Children.back().m_Name = "m_Renamed";
    std::vector<uint8_t> bytes = TestAssetBytes("second", -5, 2.0f, -2, 0, 0, false);
    ASSERT_TRUE(scene.level->SetObjectBytes(scene.ids[2], bytes, &longer));

    SerializedFileWriteOptions options;
    options.typeTrees = true;
    std::vector<uint8_t> written;
    std::string error;
    EXPECT_FALSE(scene.level->Write(written, options, &error));
    EXPECT_NE(error.find("have different layouts, which one type tree per class cannot describe: write the file without type trees"),
              std::string::npos) << error;
    // The message names the class and the option that writes such a file.
    EXPECT_NE(error.find(": objects of class "), std::string::npos) << error;
    EXPECT_NE(error.find("(--no-type-trees)"), std::string::npos) << error;
    options.typeTrees = false;
    EXPECT_TRUE(scene.level->Write(written, options, &error)) << error;

    // The class's own layout given with the bytes is no conflict.
    TypeTree same = TestAssetTypeTree();
    ASSERT_TRUE(scene.level->SetObjectBytes(scene.ids[2], bytes, &same));
    options.typeTrees = true;
    EXPECT_TRUE(scene.level->Write(written, options, &error)) << error;
}

TEST(SerializedFileWriter, SwapsObjectBytesFieldByField)
{
    std::vector<uint8_t> bytes = TestAssetBytes("ab", 0x01020304, 1.0f, 5, 6, 0x0708, false);
    ASSERT_TRUE(SwapObjectBytesByLayout(TestAssetTypeTree(), bytes));
    EXPECT_EQ(TestAssetBytes("ab", 0x01020304, 1.0f, 5, 6, 0x0708, true), bytes);
    // A hostile element count cannot walk past the bytes.
    std::vector<uint8_t> damaged = TestAssetBytes("ab", 1, 1.0f, 0, 0, 0, false);
    damaged[0] = 0xFF;
    EXPECT_FALSE(SwapObjectBytesByLayout(TestAssetTypeTree(), damaged));
}

class WrittenFolderTest : public ::testing::TestWithParam<int>
{
};

TEST_P(WrittenFolderTest, ReadsBackWithReferencesAcrossFiles)
{
    const int variant = GetParam();
    TempFolder folder;
    {
        Scene scene;
        SerializedFileWriteOptions options;
        options.bigEndian = (variant & 1) != 0;
        options.typeTrees = (variant & 2) != 0;
        std::string error;
        ASSERT_TRUE(scene.folder.Write(folder.Path("Data"), options, &error)) << error;
    }

    ReadBackLevel level(folder.Path("Data"));
    PersistentManager* manager = &level.Manager();
    std::vector<int> loaded;
    {
        TestAsset* second = dynamic_instanceID_cast<TestAsset*>(manager->GetInstanceIDFromPathAndFileID("level0", 2));
        ASSERT_NE(second, nullptr);
        loaded.push_back(second->GetInstanceID());
        EXPECT_STREQ("second", second->GetName());
        EXPECT_EQ(-5, second->m_Value);
        EXPECT_EQ(-2, second->m_Short);
        TestAsset* first = dynamic_pptr_cast<TestAsset*>(second->m_Ref);
        ASSERT_NE(first, nullptr);
        loaded.push_back(first->GetInstanceID());
        EXPECT_EQ(0.25f, first->m_Scale);
        TestAsset* target = dynamic_pptr_cast<TestAsset*>(first->m_Ref);
        ASSERT_NE(target, nullptr);
        loaded.push_back(target->GetInstanceID());
        EXPECT_STREQ("target", target->GetName());
        EXPECT_EQ(manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3), target->GetInstanceID());
    }
    for (int id : loaded)
        UnloadObject(Object::IDToPointerNoThreadCheck(id));
}

INSTANTIATE_TEST_SUITE_P(ByteOrderAndTypeTrees, WrittenFolderTest, ::testing::Values(0, 1, 2, 3));

TEST(SerializedFileWriterTool, WritesAFolderOfRegisteredClassesAndRefusesUnknownOnes)
{
    TempFolder folder;
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Data"), "--big-endian", "mainData=78@1", "level0=" } });
    ASSERT_EQ(0, written.exitStatus) << written.Describe() << "\n" << written.output;
    SerializedFile mainData;
    ASSERT_TRUE(mainData.InitializeRead(folder.Path("Data/mainData"), ResourceImageGroup(), 7168, 2, kNoTransferInstructionFlags));
    EXPECT_TRUE(mainData.ShouldSwapEndian());
    EXPECT_EQ(78, mainData.GetClassID(1));
    {
        // The tag manager's strings and arrays were swapped field by field: it reads back whole.
        LogCapture log;
        Object* tags = nullptr;
        const TypeTree* oldType = nullptr;
        bool changed = false;
        mainData.ReadObject(1, 0, kObjectCreateDefault, false, &oldType, &changed, &tags);
        ASSERT_NE(tags, nullptr);
        EXPECT_EQ(0u, log.Count("Mismatched serialization"));
        EXPECT_EQ(0u, log.Count("corrupted"));
        DestroySingleObject(tags);
    }
    SerializedFile level;
    ASSERT_TRUE(level.InitializeRead(folder.Path("Data/level0"), ResourceImageGroup(), 7168, 2, kNoTransferInstructionFlags));
    EXPECT_EQ(0u, level.GetObjectCount());

    EXPECT_NE(0, RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Other"), "mainData=999" } }).exitStatus);
}
