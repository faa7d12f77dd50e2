#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <set>

#include "LzmaEnc.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    class ByteSink
    {
    public:
        ByteSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_Big(bigEndian) {}
        void U8(uint8_t v) { m_Out.push_back(v); }
        void U16(uint16_t v) { Put(v, 2); }
        void U32(uint32_t v) { Put(v, 4); }
        void U64(uint64_t v) { Put(v, 8); }
        void Str(const std::string& s)
        {
            m_Out.insert(m_Out.end(), s.begin(), s.end());
            m_Out.push_back(0);
        }
        void Pad(size_t alignment)
        {
            while (m_Out.size() % alignment)
                m_Out.push_back(0);
        }

    private:
        void Put(uint64_t v, int n)
        {
            for (int i = 0; i < n; ++i)
                m_Out.push_back(uint8_t(v >> (8 * (m_Big ? n - 1 - i : i))));
        }
        std::vector<uint8_t>& m_Out;
        bool m_Big;
    };

    void WriteNode(const TypeTree& node, int version, ByteSink& sink)
    {
        sink.Str(node.m_Type.c_str());
        sink.Str(node.m_Name.c_str());
        sink.U32(uint32_t(node.m_ByteSize));
        if (version == 2)
            sink.U32(0);
        if (version != 3)
            sink.U32(uint32_t(node.m_Index));
        sink.U32(uint32_t(node.m_IsArray));
        sink.U32(uint32_t(node.m_Version));
        if (version != 3)
            sink.U32(node.m_MetaFlag);
        sink.U32(uint32_t(node.m_Children.size()));
        for (const TypeTree& child : node.m_Children)
            WriteNode(child, version, sink);
    }

    bool SwapNode(const TypeTree& node, std::vector<uint8_t>& bytes, size_t& position, int depth)
    {
        if (depth > kTypeTreeMaxDepth)
            return false;
        if (node.m_IsArray)
        {
            if (node.m_Children.empty() || bytes.size() - std::min(position, bytes.size()) < 4)
                return false;
            int32_t count;
            std::memcpy(&count, &bytes[position], 4);
            std::reverse(bytes.begin() + long(position), bytes.begin() + long(position) + 4);
            position += 4;
            if (count < 0)
                return false;
            const TypeTree& element = node.m_Children.back();
            for (int32_t i = 0; i < count; ++i)
                if (!SwapNode(element, bytes, position, depth + 1))
                    return false;
        }
        else if (node.m_Children.empty())
        {
            if (node.m_ByteSize <= 0 || bytes.size() - std::min(position, bytes.size()) < size_t(node.m_ByteSize))
                return false;
            if (node.m_ByteSize == 2 || node.m_ByteSize == 4 || node.m_ByteSize == 8)
                std::reverse(bytes.begin() + long(position), bytes.begin() + long(position) + node.m_ByteSize);
            position += size_t(node.m_ByteSize);
        }
        else
        {
            for (const TypeTree& child : node.m_Children)
                if (!SwapNode(child, bytes, position, depth + 1))
                    return false;
        }
        if (node.m_MetaFlag & kMetaAlignAfter)
            position = (position + 3) & ~size_t(3);
        return true;
    }

    // Answers the reference conversions of the file being written; everything else goes to the
    // persistent manager that was installed before.
    class WriterReferenceScope : public IPersistentManager
    {
    public:
        WriterReferenceScope(SerializedFileBuilder& file, DataFolderBuilder* folder, std::vector<FileIdentifier>& externals)
            : m_File(file), m_Folder(folder), m_Externals(externals), m_Previous(GetIPersistentManager())
        {
            SetIPersistentManager(this);
        }
        ~WriterReferenceScope() override { SetIPersistentManager(m_Previous); }

        Object* ReadObject(int id) override { return m_Previous ? m_Previous->ReadObject(id) : nullptr; }
        Object* ReadObjectThreaded(int id) override { return m_Previous ? m_Previous->ReadObjectThreaded(id) : nullptr; }
        bool IsObjectAvailable(int id) override { return m_Previous ? m_Previous->IsObjectAvailable(id) : false; }
        void MakeObjectUnpersistent(int id, int mode) override
        {
            if (m_Previous)
                m_Previous->MakeObjectUnpersistent(id, mode);
        }
        void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int& out) override { out = 0; }

        void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override
        {
            out = LocalSerializedObjectIdentifier();
            if (instanceID == 0)
                return;
            if (LocalIdentifierInFileType local = m_File.FindLocalID(instanceID))
            {
                out.localIdentifierInFile = local;
                return;
            }
            std::string path;
            LocalIdentifierInFileType local = 0;
            if (m_Folder == nullptr || !m_Folder->FindObject(instanceID, path, local))
                return;
            size_t index = 0;
            while (index < m_Externals.size() && m_Externals[index].pathName != path)
                ++index;
            if (index == m_Externals.size())
                m_Externals.push_back(FileIdentifier(path, NerinGUID(), 0));
            out.localSerializedFileIndex = int32_t(index + 1);
            out.localIdentifierInFile = local;
        }

    private:
        SerializedFileBuilder& m_File;
        DataFolderBuilder* m_Folder;
        std::vector<FileIdentifier>& m_Externals;
        IPersistentManager* m_Previous;
    };

    void Fail(std::string* error, const std::string& message)
    {
        if (error)
            *error = message;
    }
}

void WriteTypeTreeForVersion(const TypeTree& tree, int version, bool bigEndian, std::vector<uint8_t>& out)
{
    ByteSink sink(out, bigEndian);
    WriteNode(tree, version, sink);
}

bool SwapObjectBytesByLayout(const TypeTree& layout, std::vector<uint8_t>& bytes)
{
    size_t position = 0;
    return SwapNode(layout, bytes, position, 1) && position == bytes.size();
}

// ---------------------------------------------------------------------------------------------------

SerializedFileBuilder::SerializedFileBuilder(const std::string& pathName, DataFolderBuilder* folder) : m_PathName(pathName), m_Folder(folder) {}

LocalIdentifierInFileType SerializedFileBuilder::AddObject(Object& object, LocalIdentifierInFileType localID)
{
    if (localID == 0)
        localID = m_Entries.empty() ? 1 : m_Entries.rbegin()->first + 1;
    std::string path;
    LocalIdentifierInFileType existing = 0;
    if (m_Entries.count(localID) != 0 || FindLocalID(object.GetInstanceID()) != 0 ||
        (m_Folder != nullptr && m_Folder->FindObject(object.GetInstanceID(), path, existing)))
        return 0;
    Entry& entry = m_Entries[localID];
    entry.localID = localID;
    entry.object = &object;
    entry.classID = object.GetClassID();
    m_LocalIDs[object.GetInstanceID()] = localID;
    return localID;
}

bool SerializedFileBuilder::AddRawObject(LocalIdentifierInFileType localID, int classID, const std::vector<uint8_t>& bytes, const TypeTree* storedLayout)
{
    if (localID == 0 || m_Entries.count(localID) != 0)
        return false;
    Entry& entry = m_Entries[localID];
    entry.localID = localID;
    entry.classID = classID;
    entry.rawBytes = bytes;
    if (storedLayout != nullptr)
        entry.rawLayout = std::make_unique<TypeTree>(*storedLayout);
    return true;
}

bool SerializedFileBuilder::SetObjectBytes(int instanceID, const std::vector<uint8_t>& bytes, const TypeTree* storedLayout)
{
    const LocalIdentifierInFileType localID = FindLocalID(instanceID);
    if (localID == 0)
        return false;
    Entry& entry = m_Entries[localID];
    entry.object = nullptr;
    entry.rawBytes = bytes;
    entry.rawLayout = storedLayout != nullptr ? std::make_unique<TypeTree>(*storedLayout) : nullptr;
    return true;
}

LocalIdentifierInFileType SerializedFileBuilder::FindLocalID(int instanceID) const
{
    if (instanceID == 0)
        return 0;
    auto it = m_LocalIDs.find(instanceID);
    return it != m_LocalIDs.end() ? it->second : 0;
}

bool SerializedFileBuilder::Write(std::vector<uint8_t>& out, const SerializedFileWriteOptions& options, std::string* error)
{
    out.clear();
    const int version = options.version;
    if (version == 1 || version < 0 || version > kSerializedFileMaxVersion)
    {
        Fail(error, "unsupported format version " + std::to_string(version));
        return false;
    }
    if (options.longIDs && version < 7)
    {
        Fail(error, "long local IDs need format version 7 or later");
        return false;
    }

    // Object bytes and one layout per class. Objects of one class whose layouts differ cannot share that
    // layout: script behaviours of different classes (each with its fields, whether from an instance or
    // laid out by the caller) make the file be written without type trees, as the player reads each
    // behaviour by its own class; objects of any other class laid out differently by the caller make the
    // file be refused with type trees.
    std::vector<FileIdentifier> externals = m_Externals;
    std::map<int, TypeTree> layouts;
    std::set<int> callerLaidOut;
    for (const auto& pair : m_Entries)
        if (pair.second.rawLayout != nullptr)
            callerLaidOut.insert(pair.second.classID);
    auto sameLayout = [version](const TypeTree& a, const TypeTree& b) {
        std::vector<uint8_t> first, second;
        WriteTypeTreeForVersion(a, version, false, first);
        WriteTypeTreeForVersion(b, version, false, second);
        return first == second;
    };
    auto refuseMixedLayouts = [&](int classID) {
        Fail(error, GetPathName() + ": objects of class " + std::to_string(classID) + " (" + Object::ClassIDToString(classID) +
                        ") have different layouts, which one type tree per class cannot describe: write the file without type trees "
                        "(--no-type-trees)");
        return false;
    };
    const int scriptBehaviourClassID = Object::StringToClassID("RiduRerereviz");
    std::vector<std::vector<uint8_t>> objectBytes;
    std::map<int, std::vector<uint8_t>> writtenLayouts; // the first layout of each class, as written
    std::list<TypeTree> ownLayouts;                      // an object's own when it differs from its class's
    bool mixedLayouts = false;
    for (auto& pair : m_Entries)
    {
        Entry& entry = pair.second;
        std::vector<uint8_t> bytes;
        const TypeTree* layout = entry.rawLayout.get();
        if (entry.object != nullptr)
        {
            TypeTree own;
            GenerateTypeTree(*entry.object, own, kFlagFileTypeTree);
            std::vector<uint8_t> ownBytes;
            WriteTypeTreeForVersion(own, version, false, ownBytes);
            const auto first = writtenLayouts.find(entry.classID);
            if (first == writtenLayouts.end())
            {
                writtenLayouts[entry.classID] = std::move(ownBytes);
                layout = &(layouts[entry.classID] = std::move(own));
            }
            else if (first->second == ownBytes)
                layout = &layouts[entry.classID];
            else
            {
                if (options.typeTrees && callerLaidOut.count(entry.classID) != 0 && entry.classID != scriptBehaviourClassID)
                    return refuseMixedLayouts(entry.classID);
                mixedLayouts = true;
                ownLayouts.push_back(std::move(own));
                layout = &ownLayouts.back();
            }

            SerializationByteArray written;
            MemoryCacheWriter cacher(written);
            StreamedBinaryWrite<false> writer;
            writer.Init(kFlagSerializedFile, BuildTargetSelection::NoTarget());
            writer.GetCachedWriter().InitWrite(cacher);
            {
                WriterReferenceScope scope(*this, m_Folder, externals);
                entry.object->VirtualRedirectTransfer(writer);
            }
            writer.GetCachedWriter().CompleteWriting();
            bytes.assign(written.begin(), written.end());
        }
        else
        {
            bytes = entry.rawBytes;
            if (options.typeTrees && layout != nullptr && layouts.count(entry.classID) != 0 && !sameLayout(*layout, layouts[entry.classID]))
            {
                if (entry.classID != scriptBehaviourClassID)
                    return refuseMixedLayouts(entry.classID);
                mixedLayouts = true;
            }
            if (layout != nullptr && layouts.count(entry.classID) == 0)
                layouts[entry.classID] = *layout;
            else if (layout == nullptr && layouts.count(entry.classID) != 0)
                layout = &layouts[entry.classID];
        }
        if (options.bigEndian)
        {
            if (layout == nullptr || !SwapObjectBytesByLayout(*layout, bytes))
            {
                Fail(error, "object " + std::to_string(entry.localID) + " cannot be byte-swapped without a matching layout");
                return false;
            }
        }
        objectBytes.push_back(std::move(bytes));
    }

    std::vector<uint8_t> meta;
    ByteSink m(meta, options.bigEndian);
    if (version >= 7)
        m.Str(options.engineVersion);
    if (version >= 8)
        m.U32(uint32_t(options.targetPlatform));
    if (options.typeTrees && !mixedLayouts)
    {
        m.U32(uint32_t(layouts.size()));
        for (const auto& pair : layouts)
        {
            m.U32(uint32_t(pair.first));
            WriteTypeTreeForVersion(pair.second, version, options.bigEndian, meta);
        }
    }
    else
        m.U32(0);
    if (version >= 7)
        m.U32(options.longIDs ? 1 : 0);

    // Object positions relative to the data start.
    const uint32_t objectBase = version >= 9 ? 0 : 32;
    std::vector<uint32_t> starts;
    uint32_t cursor = objectBase;
    for (const std::vector<uint8_t>& bytes : objectBytes)
    {
        cursor = (cursor + 7) & ~7u;
        starts.push_back(cursor);
        cursor += uint32_t(bytes.size());
    }
    m.U32(uint32_t(m_Entries.size()));
    size_t i = 0;
    for (const auto& pair : m_Entries)
    {
        if (options.longIDs)
            m.U64(uint64_t(uint32_t(pair.first)));
        else
            m.U32(uint32_t(pair.first));
        m.U32(starts[i]);
        m.U32(uint32_t(objectBytes[i].size()));
        m.U32(uint32_t(pair.second.classID));
        m.U16(uint16_t(pair.second.classID));
        m.U16(0);
        ++i;
    }
    m.U32(uint32_t(externals.size()));
    for (const FileIdentifier& external : externals)
    {
        if (version >= 6)
            m.Str("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid.data)
                m.U32(word);
            m.U32(uint32_t(external.type));
        }
        m.Str(external.pathName);
    }
    if (version >= 5)
        m.Str("");

    ByteSink file(out, true);
    auto placeObjects = [&](uint32_t base) {
        for (size_t k = 0; k < objectBytes.size(); ++k)
        {
            while (out.size() < base + starts[k])
                out.push_back(0);
            out.insert(out.end(), objectBytes[k].begin(), objectBytes[k].end());
        }
    };
    if (version >= 9)
    {
        const uint32_t dataOffset = uint32_t(20 + meta.size() + 15) & ~15u;
        const uint32_t fileSize = dataOffset + cursor;
        file.U32(uint32_t(meta.size()));
        file.U32(fileSize);
        file.U32(uint32_t(version));
        file.U32(dataOffset);
        file.U8(options.bigEndian ? 1 : 0);
        file.U8(0);
        file.U8(0);
        file.U8(0);
        out.insert(out.end(), meta.begin(), meta.end());
        while (out.size() < dataOffset)
            out.push_back(0);
        placeObjects(dataOffset);
    }
    else
    {
        const uint32_t metadataSize = uint32_t(meta.size()) + 1;
        const uint32_t dataEnd = std::max(cursor, objectBase);
        const uint32_t fileSize = dataEnd + metadataSize;
        file.U32(metadataSize);
        file.U32(fileSize);
        file.U32(uint32_t(version));
        file.U32(0);
        file.U32(0);
        placeObjects(0);
        while (out.size() < dataEnd)
            out.push_back(0);
        out.push_back(options.bigEndian ? 1 : 0);
        out.insert(out.end(), meta.begin(), meta.end());
    }
    return true;
}

bool SerializedFileBuilder::WriteToFile(const std::string& path, const SerializedFileWriteOptions& options, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!Write(bytes, options, error))
        return false;
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!stream.good())
    {
        Fail(error, "could not write " + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------

SerializedFileBuilder& DataFolderBuilder::AddFile(const std::string& name)
{
    if (SerializedFileBuilder* existing = FindFile(name))
        return *existing;
    m_Files.push_back(std::make_unique<SerializedFileBuilder>(name, this));
    return *m_Files.back();
}

SerializedFileBuilder* DataFolderBuilder::FindFile(const std::string& name)
{
    for (auto& file : m_Files)
        if (file->GetPathName() == name)
            return file.get();
    return nullptr;
}

bool DataFolderBuilder::FindObject(int instanceID, std::string& outPath, LocalIdentifierInFileType& outLocalID) const
{
    for (const auto& file : m_Files)
        if (LocalIdentifierInFileType local = file->FindLocalID(instanceID))
        {
            outPath = file->GetPathName();
            outLocalID = local;
            return true;
        }
    return false;
}

bool DataFolderBuilder::Write(const std::string& folder, const SerializedFileWriteOptions& options, std::string* error)
{
    if (!CreateDirectoryRecursive(folder))
    {
        Fail(error, "could not create " + folder);
        return false;
    }
    for (auto& file : m_Files)
    {
        // A file name may lie in a folder of its own ("Resources/...").
        const std::string path = folder + "/" + file->GetPathName();
        const std::string parent = DeleteLastPathNameComponent(path);
        if (!CreateDirectoryRecursive(parent))
        {
            Fail(error, "could not create " + parent);
            return false;
        }
        if (!file->WriteToFile(path, options, error))
            return false;
    }
    return true;
}

std::string DataFolderBuilder::LevelFileName(int index) { return "level" + std::to_string(index); }
std::string DataFolderBuilder::SharedAssetsFileName(int index) { return "sharedassets" + std::to_string(index) + ".assets"; }

namespace
{
    void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    }
}

namespace
{
// The directory (count, then per file its name and its offset and size from the payload's start) and the
// files' bytes after it.
std::vector<uint8_t> BundlePayload(const std::vector<BundleFileEntry>& files, uint32_t& directorySize)
{
    directorySize = 4;
    for (const BundleFileEntry& file : files)
        directorySize += uint32_t(file.name.size() + 1 + 8);
    std::vector<uint8_t> out;
    AppendBigEndian32(out, uint32_t(files.size()));
    uint32_t offset = directorySize;
    for (const BundleFileEntry& file : files)
    {
        out.insert(out.end(), file.name.begin(), file.name.end());
        out.push_back(0);
        AppendBigEndian32(out, offset);
        AppendBigEndian32(out, uint32_t(file.bytes.size()));
        offset += uint32_t(file.bytes.size());
    }
    for (const BundleFileEntry& file : files)
        out.insert(out.end(), file.bytes.begin(), file.bytes.end());
    return out;
}

// The container's header before a payload of `storedSize` bytes (`payloadSize` once decompressed).
std::vector<uint8_t> BundleHeader(const char* signature, uint32_t storedSize, uint32_t payloadSize, uint32_t directorySize)
{
    // Signature, format version, then version strings of 12 characters together, so that the level
    // table starts at byte 43 as the bundle file reader takes it.
    std::vector<uint8_t> out(signature, signature + 8);
    const char fixed[] = "\0\0\0\0\x03" "3.x.x\0" "4.2.0f4";
    out.insert(out.end(), fixed, fixed + sizeof(fixed));
    const uint32_t headerSize = 43 + 8 + 4 + 4;
    AppendBigEndian32(out, 1);
    AppendBigEndian32(out, headerSize);
    AppendBigEndian32(out, 1);
    AppendBigEndian32(out, 1);
    AppendBigEndian32(out, storedSize);
    AppendBigEndian32(out, payloadSize);
    AppendBigEndian32(out, headerSize + storedSize);
    AppendBigEndian32(out, directorySize);
    return out;
}

void* LzmaAllocate(void*, size_t size) { return std::malloc(size); }
void LzmaFree(void*, void* address) { std::free(address); }
} // namespace

std::vector<uint8_t> WriteUncompressedBundle(const std::vector<BundleFileEntry>& files)
{
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BundlePayload(files, directorySize);
    std::vector<uint8_t> out = BundleHeader("NerinRaw", uint32_t(payload.size()), uint32_t(payload.size()), directorySize);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> WriteCompressedBundle(const std::vector<BundleFileEntry>& files)
{
    uint32_t directorySize = 0;
    const std::vector<uint8_t> payload = BundlePayload(files, directorySize);
    CLzmaEncProps properties;
    LzmaEncProps_Init(&properties);
    properties.level = 5;
    properties.dictSize = 1u << 20;
    // The stream: its properties, its size, then the data (which may come out a little larger than the input).
    std::vector<uint8_t> stream(LZMA_PROPS_SIZE + 8 + payload.size() + payload.size() / 2 + 1024);
    SizeT propertiesSize = LZMA_PROPS_SIZE;
    SizeT dataSize = stream.size() - LZMA_PROPS_SIZE - 8;
    ISzAlloc allocator = {LzmaAllocate, LzmaFree};
    if (LzmaEncode(stream.data() + LZMA_PROPS_SIZE + 8, &dataSize, payload.data(), payload.size(), &properties, stream.data(), &propertiesSize, 0,
                   nullptr, &allocator, &allocator) != SZ_OK)
        return std::vector<uint8_t>();
    for (int i = 0; i < 8; ++i)
        stream[LZMA_PROPS_SIZE + size_t(i)] = uint8_t(uint64_t(payload.size()) >> (8 * i));
    stream.resize(LZMA_PROPS_SIZE + 8 + dataSize);
    std::vector<uint8_t> out = BundleHeader("NerinWeb", uint32_t(stream.size()), uint32_t(payload.size()), directorySize);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}
