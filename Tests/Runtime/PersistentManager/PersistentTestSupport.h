#pragma once
// Shared fixtures of the persistent-storage tests: the class registry built once per process, two test
// classes that the factory can produce, log capture, a temporary folder, and a hand-written builder of
// serialized-file bytes that follows the file layout field by field (independent of any writer code).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace PersistentTest
{
    // A small asset (produced under TextAsset's class ID) with a string, numbers and one reference.
    class TestAsset : public NamedObject
    {
    public:
        typedef NamedObject Super;
        enum { kClassID = 49 };
        TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) { ++s_Constructed; }
        int GetClassIDVirtualInternal() const override { return kClassID; }
        DECLARE_OBJECT_SERIALIZE(TestAsset)

        void Reset() override { ++m_ResetCount; }
        void AwakeFromLoad(AwakeFromLoadMode mode) override { m_AwakeModes.push_back(int(mode)); }
        void AwakeFromLoadThreaded() override
        {
            ++m_ThreadedAwakeCount;
            if (s_ResolveReferenceWhenThreaded)
                m_ResolvedReference = InstanceIDToObjectThreadSafe(m_Ref.GetInstanceID());
        }

        static inline std::atomic<int> s_Constructed{ 0 };
        static inline bool s_ResolveReferenceWhenThreaded = false;
        Object* m_ResolvedReference = nullptr;

        int32_t m_Value = 0;
        float m_Scale = 0.0f;
        PPtr<Object> m_Ref;
        int16_t m_Short = 0;

        int m_ResetCount = 0;
        int m_ThreadedAwakeCount = 0;
        std::vector<int> m_AwakeModes;
    };

    template<class TransferFunction>
    void TestAsset::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Scale);
        TRANSFER(m_Ref);
        TRANSFER(m_Short);
        transfer.Align();
    }

    // A script behaviour stand-in (class 114) with one number: its size errors name scripts.
    class TestBehaviour : public NamedObject
    {
    public:
        typedef NamedObject Super;
        enum { kClassID = 114 };
        TestBehaviour(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
        int GetClassIDVirtualInternal() const override { return kClassID; }
        bool GetNeedsPerObjectTypeTree() const override { return true; }
        DECLARE_OBJECT_SERIALIZE(TestBehaviour)
        int32_t m_Value = 0;
        int32_t m_Extra = 0;
    };
    template<class TransferFunction>
    void TestBehaviour::Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Extra);
    }

    class Environment : public ::testing::Environment
    {
    public:
        void SetUp() override;
        void TearDown() override;
    };

    // A fresh folder below the system's temporary folder, removed with its contents at the end.
    class TempFolder
    {
    public:
        TempFolder();
        ~TempFolder();
        std::string Path(const std::string& name) const { return m_Folder.Path(name); }
        const std::string& Root() const { return m_Folder.Folder(); }
        void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

    private:
        TestFolder m_Folder;
    };

    // Destroys the objects whose IDs it collected.
    void DestroyObjects(const std::vector<int>& ids);

    // Appends values in a chosen byte order.
    class Bytes
    {
    public:
        explicit Bytes(bool bigEndian = false) : m_Big(bigEndian) {}
        Bytes& U8(uint8_t v) { m_Data.push_back(v); return *this; }
        Bytes& U16(uint16_t v) { return Put(v, 2); }
        Bytes& U32(uint32_t v) { return Put(v, 4); }
        Bytes& U64(uint64_t v) { return Put(v, 8); }
        Bytes& F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); return Put(v, 4); }
        Bytes& Str(const std::string& s) { m_Data.insert(m_Data.end(), s.begin(), s.end()); m_Data.push_back(0); return *this; }
        Bytes& Raw(const std::vector<uint8_t>& b) { m_Data.insert(m_Data.end(), b.begin(), b.end()); return *this; }
        Bytes& Align4() { while (m_Data.size() % 4) m_Data.push_back(0); return *this; }
        const std::vector<uint8_t>& Data() const { return m_Data; }
        size_t Size() const { return m_Data.size(); }

    private:
        Bytes& Put(uint64_t v, int n)
        {
            for (int i = 0; i < n; ++i)
                m_Data.push_back(uint8_t(v >> (8 * (m_Big ? n - 1 - i : i))));
            return *this;
        }
        bool m_Big;
        std::vector<uint8_t> m_Data;
    };

    // The stored bytes of one TestAsset, written field by field.
    std::vector<uint8_t> TestAssetBytes(const std::string& name, int32_t value, float scale, int32_t refFile, int32_t refPath,
                                        int16_t shortValue, bool bigEndian);
    // The current type tree of TestAsset in the tree node format of the file format version.
    std::vector<uint8_t> TestAssetTypeTreeBytes(bool bigEndian, int version = 9);
    TypeTree TestAssetTypeTree();

    struct RawObject
    {
        int64_t localID;
        std::vector<uint8_t> data;
        int32_t typeID;
        int16_t classID;
        uint16_t isDestroyed = 0;
    };
    struct RawExternal
    {
        std::string path;
        uint32_t guid[4] = { 0, 0, 0, 0 };
        int32_t type = 0;
    };
    struct RawType
    {
        int32_t classID;
        std::vector<uint8_t> tree;
    };

    // Builds a whole serialized file of any format version in either byte order.
    struct RawFile
    {
        int version = 9;
        bool bigEndian = false;
        std::string engineVersion = "4.2.0f4";
        int32_t targetPlatform = 2;
        bool longIDs = false;
        std::vector<RawType> types;
        std::vector<RawObject> objects;
        std::vector<RawExternal> externals;

        std::vector<uint8_t> Build() const;
    };
}
