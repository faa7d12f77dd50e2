#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

#include <atomic>
#include <unistd.h>

#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

namespace PersistentTest
{
    IMPLEMENT_OBJECT_SERIALIZE(TestAsset)
    IMPLEMENT_OBJECT_SERIALIZE(TestBehaviour)

    namespace
    {
        template<class T>
        void InstallFactory()
        {
            Object::RTTI* rtti = Object::ClassIDToRTTI(T::kClassID);
            ASSERT_NE(rtti, nullptr);
            rtti->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* { return NERIN_NEW(T, label)(label, mode); };
            rtti->size = int(sizeof(T));
            rtti->isAbstract = false;
        }

        const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new Environment);
    }

    void Environment::SetUp()
    {
        StartObjectModel(kObjectModelClassesOnly);
        InitializeStdConverters();
        InstallFactory<TestAsset>();
        InstallFactory<TestBehaviour>();
    }

    void Environment::TearDown()
    {
        CleanupStdConverters();
        StopObjectModel();
    }

    TempFolder::TempFolder() : m_Folder("nerin-persist")
    {
    }
    TempFolder::~TempFolder() = default;
    void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void DestroyObjects(const std::vector<int>& ids)
    {
        for (int id : ids)
            if (Object* o = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(o);
    }

    std::vector<uint8_t> TestAssetBytes(const std::string& name, int32_t value, float scale, int32_t refFile, int32_t refPath,
                                        int16_t shortValue, bool bigEndian)
    {
        Bytes b(bigEndian);
        b.U32(uint32_t(name.size()));
        for (char c : name)
            b.U8(uint8_t(c));
        b.Align4().U32(uint32_t(value)).F32(scale).U32(uint32_t(refFile)).U32(uint32_t(refPath)).U16(uint16_t(shortValue)).Align4();
        return b.Data();
    }

    TypeTree TestAssetTypeTree()
    {
        TestAsset asset(kMemBaseObject, kObjectCreateDefault);
        asset.CalculateCachedClassID();
        TypeTree tree;
        GenerateTypeTree(asset, tree, kFlagFileTypeTree);
        return tree;
    }

    namespace
    {
        // Version 2 stores one more number after the byte size; version 3 has no index and no flags.
        void PutNode(const TypeTree& node, int version, Bytes& out)
        {
            out.Str(node.m_Type.c_str()).Str(node.m_Name.c_str()).U32(uint32_t(node.m_ByteSize));
            if (version == 2)
                out.U32(0);
            if (version != 3)
                out.U32(uint32_t(node.m_Index));
            out.U32(uint32_t(node.m_IsArray)).U32(uint32_t(node.m_Version));
            if (version != 3)
                out.U32(node.m_MetaFlag);
            out.U32(uint32_t(node.m_Children.size()));
            for (const TypeTree& child : node.m_Children)
                PutNode(child, version, out);
        }
    }

    std::vector<uint8_t> TestAssetTypeTreeBytes(bool bigEndian, int version)
    {
        Bytes bytes(bigEndian);
        PutNode(TestAssetTypeTree(), version, bytes);
        return bytes.Data();
    }

    std::vector<uint8_t> RawFile::Build() const
    {
        Bytes meta(bigEndian);
        if (version >= 7)
            meta.Str(engineVersion);
        if (version >= 8)
            meta.U32(uint32_t(targetPlatform));
        meta.U32(uint32_t(types.size()));
        for (const RawType& type : types)
            meta.U32(uint32_t(type.classID)).Raw(type.tree);
        if (version >= 7)
            meta.U32(longIDs ? 1 : 0);

        // Object data: after the header and metadata (version 9) or after the header (older versions).
        std::vector<uint8_t> data;
        std::vector<uint32_t> starts;
        for (const RawObject& object : objects)
        {
            while (data.size() % 8)
                data.push_back(0);
            starts.push_back(uint32_t(data.size()));
            data.insert(data.end(), object.data.begin(), object.data.end());
        }
        uint32_t objectBase = version >= 9 ? 0 : 32;

        meta.U32(uint32_t(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const RawObject& object = objects[i];
            if (longIDs)
                meta.U64(uint64_t(object.localID));
            else
                meta.U32(uint32_t(object.localID));
            meta.U32(starts[i] + objectBase).U32(uint32_t(object.data.size())).U32(uint32_t(object.typeID));
            meta.U16(uint16_t(object.classID)).U16(object.isDestroyed);
        }
        meta.U32(uint32_t(externals.size()));
        for (const RawExternal& external : externals)
        {
            if (version >= 6)
                meta.Str("");
            if (version >= 5)
                meta.U32(external.guid[0]).U32(external.guid[1]).U32(external.guid[2]).U32(external.guid[3]).U32(uint32_t(external.type));
            meta.Str(external.path);
        }
        if (version >= 5)
            meta.Str("");

        Bytes file(true);
        if (version >= 9)
        {
            uint32_t dataOffset = uint32_t(20 + meta.Size() + 15) & ~15u;
            uint32_t fileSize = dataOffset + uint32_t(data.size());
            file.U32(uint32_t(meta.Size())).U32(fileSize).U32(uint32_t(version)).U32(dataOffset);
            file.U8(bigEndian ? 1 : 0).U8(0).U8(0).U8(0);
            file.Raw(meta.Data());
            while (file.Size() < dataOffset)
                file.U8(0);
            file.Raw(data);
        }
        else
        {
            uint32_t metadataSize = uint32_t(meta.Size()) + 1;
            uint32_t fileSize = objectBase + uint32_t(data.size()) + metadataSize;
            file.U32(metadataSize).U32(fileSize).U32(uint32_t(version)).U32(0).U32(0);
            while (file.Size() < objectBase)
                file.U8(0);
            file.Raw(data);
            file.U8(bigEndian ? 1 : 0);
            file.Raw(meta.Data());
        }
        return file.Data();
    }
}
