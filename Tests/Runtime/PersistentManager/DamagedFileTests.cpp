// Damaged files: every truncation and many single-byte corruptions of valid files are opened and all
// their objects read. Each must end in a refusal or a read, never a crash, a hang or a read outside the
// file (the sanitizer build checks the last).

#include "Runtime/PersistentManager/SerializedFile.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    std::vector<uint8_t> ValidFile(int version, bool bigEndian)
    {
        RawFile raw;
        raw.version = version;
        raw.bigEndian = bigEndian;
        raw.types.push_back({ TestAsset::kClassID, TestAssetTypeTreeBytes(bigEndian) });
        raw.objects.push_back({ 1, TestAssetBytes("first", 1, 1.0f, 1, 2, 3, bigEndian), TestAsset::kClassID, int16_t(TestAsset::kClassID) });
        raw.objects.push_back({ 2, TestAssetBytes("second", 4, 5.0f, 0, 1, 6, bigEndian), TestAsset::kClassID, int16_t(TestAsset::kClassID) });
        raw.externals.push_back({ "other" });
        return raw.Build();
    }

    // Opens the bytes from memory and reads every object; returns whether the file opened.
    bool OpenAndReadAll(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> block(bytes);
        block.resize(std::max<size_t>(block.size(), 1));
        uint8_t* blocks[1] = { block.data() };
        SerializedFile file;
        if (!file.InitializeMemoryBlocks("damaged", blocks, bytes.size(), 0, kNoTransferInstructionFlags))
            return false;
        std::vector<LocalIdentifierInFileType> ids;
        file.GetAllFileIDs(ids);
        for (LocalIdentifierInFileType id : ids)
        {
            Object* object = nullptr;
            const TypeTree* oldType = nullptr;
            bool changed = false;
            file.ReadObject(id, 0, kObjectCreateDefault, false, &oldType, &changed, &object);
            if (object != nullptr)
                DestroySingleObject(object);
        }
        return true;
    }
}

TEST(DamagedSerializedFile, EveryTruncationIsRefused)
{
    for (int version : { 9, 6 })
        for (bool bigEndian : { false, true })
        {
            std::vector<uint8_t> valid = ValidFile(version, bigEndian);
            ASSERT_TRUE(OpenAndReadAll(valid));
            LogCapture log;
            for (size_t length = 0; length < valid.size(); ++length)
                EXPECT_FALSE(OpenAndReadAll(std::vector<uint8_t>(valid.begin(), valid.begin() + long(length))))
                    << "version " << version << " length " << length;
        }
}

TEST(DamagedSerializedFile, CorruptedBytesNeverCrash)
{
    const uint8_t replacements[] = { 0x00, 0xFF, 0x7F, 0x80, 0x01 };
    for (int version : { 9, 6 })
        for (bool bigEndian : { false, true })
        {
            std::vector<uint8_t> valid = ValidFile(version, bigEndian);
            LogCapture log;
            for (size_t position = 0; position < valid.size(); ++position)
                for (uint8_t value : replacements)
                {
                    std::vector<uint8_t> damaged = valid;
                    damaged[position] = value;
                    OpenAndReadAll(damaged);
                }
        }
}
