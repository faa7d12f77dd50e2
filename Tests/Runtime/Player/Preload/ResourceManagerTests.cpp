#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    // Little-endian bytes written by hand, field by field, as the stored layout describes.
    class Bytes
    {
    public:
        Bytes& Int(int32_t v)
        {
            for (int i = 0; i < 4; ++i)
                m_Data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
            return *this;
        }
        Bytes& String(const char* s)
        {
            int32_t n = int32_t(std::strlen(s));
            Int(n);
            m_Data.insert(m_Data.end(), s, s + n);
            while (m_Data.size() % 4 != 0)
                m_Data.push_back(0);
            return *this;
        }
        Bytes& Ref(int32_t instanceID) { return Int(instanceID).Int(0); }
        const std::vector<uint8_t>& Data() const { return m_Data; }

    private:
        std::vector<uint8_t> m_Data;
    };

    void ReadInto(ResourceManager& manager, const std::vector<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        manager.Transfer(reader);
        ASSERT_EQ(cache.End(), bytes.size());
        ASSERT_FALSE(cache.IsOutOfBounds());
    }

    // Records the loads asked of persistent storage; nothing is ever read.
    class RecordingStorage : public IPersistentManager
    {
    public:
        RecordingStorage() { SetIPersistentManager(this); }
        ~RecordingStorage() override { SetIPersistentManager(nullptr); }
        Object* ReadObject(int instanceID) override
        {
            m_Reads.push_back(instanceID);
            return nullptr;
        }
        Object* ReadObjectThreaded(int instanceID) override { return ReadObject(instanceID); }
        bool IsObjectAvailable(int) override { return false; }
        void MakeObjectUnpersistent(int, int) override {}
        void InstanceIDToLocalSerializedObjectIdentifier(int, LocalSerializedObjectIdentifier&) override {}
        void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int&) override {}
        std::vector<int> m_Reads;
    };

    ResourceManager::Dependency Record(int object, std::vector<int> dependencies)
    {
        ResourceManager::Dependency record;
        record.m_Object.SetInstanceID(object);
        record.m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            record.m_Dependencies[i].SetInstanceID(dependencies[i]);
        return record;
    }

    std::vector<int> RangeIDs(ResourceManager::Range range)
    {
        std::vector<int> ids;
        for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
}

TEST(ResourceManager, ReadsHandWrittenTableKeepingFileOrderOfEqualKeysAndSortsDependencies)
{
    Bytes bytes;
    bytes.Int(3).String("textures/wall").Ref(20).String("audio").Ref(30).String("textures/wall").Ref(10);
    bytes.Int(2);
    bytes.Ref(40).Int(1).Ref(42);
    bytes.Ref(6).Int(2).Ref(8).Ref(10);

    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    ReadInto(*manager, bytes.Data());

    std::vector<std::string> keys;
    for (const auto& entry : manager->GetContainer())
        keys.push_back(std::string(entry.first.c_str()));
    EXPECT_EQ(keys, (std::vector<std::string>{ "audio", "textures/wall", "textures/wall" }));
    EXPECT_EQ(RangeIDs(manager->GetPathRange("textures/wall")), (std::vector<int>{ 20, 10 }));

    ASSERT_EQ(manager->GetDependentAssets().size(), 2u);
    EXPECT_EQ(manager->GetDependentAssets()[0].m_Object.GetInstanceID(), 6);
    EXPECT_EQ(manager->GetDependentAssets()[0].m_Dependencies.size(), 2u);
    EXPECT_EQ(manager->GetDependentAssets()[1].m_Object.GetInstanceID(), 40);
    DestroySingleObject(manager);
}

TEST(ResourceManager, WritesTheHandWrittenLayout)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    PPtr<Object> asset;
    asset.SetInstanceID(20);
    manager->AddAsset("textures/wall", asset);
    asset.SetInstanceID(30);
    manager->AddAsset("audio", asset);
    manager->AddDependency(Record(40, { 42 }));
    manager->AddDependency(Record(6, { 8, 10 }));

    SerializationByteArray written;
    MemoryCacheWriter cacher(written);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    manager->Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();

    Bytes expected;
    expected.Int(2).String("audio").Ref(30).String("textures/wall").Ref(20);
    expected.Int(2).Ref(6).Int(2).Ref(8).Ref(10).Ref(40).Int(1).Ref(42);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected.Data());
    DestroySingleObject(manager);
}

TEST(ResourceManager, PathLookupFoldsOnlyAsciiCapitalsOfTheQuery)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    manager->AddAsset("textures/a", PPtr<Object>());
    manager->AddAsset("Caps/b", PPtr<Object>());
    manager->AddAsset("\xc3\xa9t\xc3\xa9", PPtr<Object>());
    const struct { const char* query; size_t found; } cases[] = {
        { "textures/a", 1 }, { "Textures/A", 1 }, { "TEXTURES/a", 1 }, { "Caps/b", 0 }, { "caps/b", 0 },
        { "\xc3\xa9t\xc3\xa9", 1 }, { "\xc3\x89T\xc3\x89", 0 }, { "textures", 0 } };
    for (const auto& c : cases)
    {
        ResourceManager::Range range = manager->GetPathRange(c.query);
        EXPECT_EQ(size_t(std::distance(range.first, range.second)), c.found) << c.query;
    }
    DestroySingleObject(manager);
}

TEST(ResourceManager, PreloadDependenciesLoadsDepthFirstInListOrder)
{
    RecordingStorage storage;
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    const int A = 100, B = 102, C = 104, D = 106;
    manager->AddDependency(Record(B, { D }));
    manager->AddDependency(Record(A, { B, C }));
    manager->PreloadDependencies(A);
    EXPECT_EQ(storage.m_Reads, (std::vector<int>{ B, D, C }));
    DestroySingleObject(manager);
}

TEST(ResourceManager, PreloadDependenciesStopsOnCyclesAndVisitsLoadedAssetsWithoutReadingThem)
{
    RecordingStorage storage;
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    const int A = 200, B = 202, E = 206;
    Object* loaded = Object::Produce(ClassID(EditorExtension), 1000, kMemBaseObject, kObjectCreateDefault);
    ASSERT_NE(loaded, nullptr);
    manager->AddDependency(Record(A, { B, 1000 }));
    manager->AddDependency(Record(B, { A }));
    manager->AddDependency(Record(1000, { E }));
    manager->PreloadDependencies(A);
    EXPECT_EQ(storage.m_Reads, (std::vector<int>{ B, A, E }));

    storage.m_Reads.clear();
    manager->PreloadDependencies(404);
    EXPECT_TRUE(storage.m_Reads.empty());
    DestroySingleObject(loaded);
    DestroySingleObject(manager);
}
