#include "Runtime/PersistentManager/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

const char* const kAssetBundleVersionNumber = "1";
const char* const kSerializedFileEngineVersion = "4.2.0f4";

namespace
{
    const BuildTargetPlatform kAcceptedTargetPlatforms[] = { 2, 3, 4, 5, 6, 7, 14, 16, 17, 19, 21, 22, 23, 24, 25, 27 };

    bool IsAcceptedTargetPlatform(BuildTargetPlatform platform)
    {
        for (BuildTargetPlatform accepted : kAcceptedTargetPlatforms)
            if (accepted == platform)
                return true;
        return false;
    }

    uint32_t ReadBigEndian32(const uint8_t* p)
    {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

    // Cursor over the metadata block: every read is bounded by the block, and a read past its end marks
    // the whole block as failed.
    struct MetadataReader
    {
        const uint8_t* cursor;
        const uint8_t* end;
        bool swap;
        bool failed;

        size_t Left() const { return size_t(end - cursor); }

        template<class T>
        T Read()
        {
            T value{};
            if (Left() < sizeof(T))
            {
                failed = true;
                cursor = end;
                return value;
            }
            std::memcpy(&value, cursor, sizeof(T));
            cursor += sizeof(T);
            if (swap)
                SwapEndianBytes(value);
            return value;
        }

        // A NUL-terminated string; a block that ends before the terminator ends the string.
        std::string ReadString()
        {
            const uint8_t* start = cursor;
            while (cursor < end && *cursor != 0)
                ++cursor;
            std::string s(reinterpret_cast<const char*>(start), size_t(cursor - start));
            if (cursor < end)
                ++cursor;
            return s;
        }

        // A stored count of entries of at least minEntrySize bytes each must fit the bytes left.
        bool CountFits(int64_t count, size_t minEntrySize)
        {
            if (count < 0 || uint64_t(count) > Left() / minEntrySize)
            {
                failed = true;
                return false;
            }
            return true;
        }
    };

    bool CompareObjectEntry(const SerializedFile::ObjectEntry& entry, LocalIdentifierInFileType id) { return entry.first < id; }
}

SerializedFile::SerializedFile()
    : m_ReadOffset(0), m_SwapEndian(false), m_IsDirty(false), m_IsMemoryStream(false), m_IsCachedFileStream(false),
      m_Options(kNoTransferInstructionFlags), m_TargetPlatform(kBuildNoTargetPlatform), m_ReadFile(nullptr), m_FormatVersion(0)
{
}

SerializedFile::~SerializedFile()
{
    if (m_ReadFile != nullptr)
        NERIN_DELETE(m_ReadFile, kMemFile);
    m_Externals.clear();
    m_Objects.clear();
    m_Types.clear();
    ReleaseResourceImages();
}

void SerializedFile::ReleaseResourceImages()
{
    for (ResourceImage*& image : m_ResourceImageGroup.resourceImages)
    {
        if (image != nullptr)
            NERIN_DELETE(image, kMemResource);
        image = nullptr;
    }
}

std::string SerializedFile::GetPathName() const
{
    return m_ReadFile != nullptr ? m_ReadFile->GetPathName() : std::string();
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& group, size_t cacheBlockSize,
                                    size_t cacheBlockCount, TransferInstructionFlags options, size_t readOffset)
{
    ReleaseResourceImages();
    m_ResourceImageGroup = group;
    m_ReadFile = NERIN_NEW(FileCacherRead, kMemFile)(path, cacheBlockSize, cacheBlockCount);
    m_ReadOffset = readOffset;
    m_Options = options | kFlagFileOptions;
    m_SwapEndian = (options & kFlagSwapBytes) != 0;
    return ReadHeader();
}

bool SerializedFile::InitializeMemoryBlocks(const std::string& path, uint8_t** blocks, size_t length, size_t readOffset,
                                            TransferInstructionFlags options)
{
    m_ReadFile = NERIN_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, length, kSerializedFileMemoryBlockSize, path);
    m_IsMemoryStream = true;
    m_ReadOffset = readOffset;
    m_Options = options | kFlagFileOptions;
    m_SwapEndian = (options & kFlagSwapBytes) != 0;
    return ReadHeader();
}

bool SerializedFile::FinalizeInit(TransferInstructionFlags options)
{
    m_Options = options | kFlagFileOptions;
    if (m_ReadFile == nullptr)
        return true;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    m_HeaderError.clear();
    const uint64_t length = m_ReadFile->GetFileLength();
    if (length < kSerializedFileHeaderSize || m_ReadOffset > length - kSerializedFileHeaderSize)
    {
        m_HeaderError = Format("it is %llu bytes long, shorter than the %u-byte header",
                               (unsigned long long)(length > m_ReadOffset ? length - m_ReadOffset : 0), unsigned(kSerializedFileHeaderSize));
        return false;
    }

    uint8_t header[kSerializedFileHeaderSize] = {};
    ReadFileCache(*m_ReadFile, header, m_ReadOffset, kSerializedFileHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    const uint64_t available = length - m_ReadOffset;

    if (version == 1 || version > kSerializedFileMaxVersion)
    {
        m_HeaderError = Format("its format version %u is not supported (versions 0 and 2 to %d are)", version, kSerializedFileMaxVersion);
        return false;
    }
    if (metadataSize == 0xFFFFFFFFu)
    {
        m_HeaderError = "its header gives an invalid metadata size";
        return false;
    }
    if (uint64_t(fileSize) > available)
    {
        m_HeaderError = Format("its header gives a length of %u bytes but only %llu are there (the file is truncated)", fileSize,
                               (unsigned long long)available);
        return false;
    }

    uint8_t endianness;
    uint64_t metadataPosition;
    uint64_t metadataLength;
    uint64_t objectLimit;
    if (version >= 9)
    {
        if (dataOffset > fileSize)
        {
            m_HeaderError = Format("its object data starts at %u, past its length of %u bytes", dataOffset, fileSize);
            return false;
        }
        // The metadata block must lie inside the file it describes.
        if (uint64_t(kSerializedFileHeaderSize) + metadataSize > fileSize)
        {
            m_HeaderError = Format("its metadata of %u bytes reaches past its length of %u bytes", metadataSize, fileSize);
            return false;
        }
        endianness = header[16];
        metadataPosition = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize)
        {
            m_HeaderError = Format("its metadata size of %u bytes does not fit its length of %u bytes", metadataSize, fileSize);
            return false;
        }
        const uint64_t endiannessPosition = uint64_t(fileSize) - metadataSize;
        ReadFileCache(*m_ReadFile, &endianness, m_ReadOffset + endiannessPosition, 1);
        metadataPosition = endiannessPosition + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        objectLimit = endiannessPosition;
    }
    if (endianness > 1)
    {
        m_HeaderError = Format("its byte-order flag is %u, neither 0 nor 1", unsigned(endianness));
        return false;
    }
    m_SwapEndian = endianness != 0;
    m_FormatVersion = int(version);

    dynamic_array<uint8_t> metadata(kMemSerializationTemp);
    metadata.resize_uninitialized(size_t(metadataLength));
    if (metadataLength > 0)
        ReadFileCache(*m_ReadFile, metadata.data(), size_t(m_ReadOffset + metadataPosition), size_t(metadataLength));

    if (!ReadMetadata(int(version), dataOffset, metadata.data(), metadata.size(), objectLimit, m_SwapEndian))
    {
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", m_ReadFile->GetPathName().c_str()));
        return false;
    }
    return true;
}

bool SerializedFile::ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t length, uint64_t objectLimit, bool swap)
{
    MetadataReader reader = { data, data + length, swap, false };
    // An empty block cannot hold even the type count.
    if (length == 0)
        return false;

    if (version >= 7)
        m_EngineVersion = reader.ReadString();

    if (version >= 8)
    {
        m_TargetPlatform = reader.Read<int32_t>();
        if (reader.failed)
            return false;
        if (!IsAcceptedTargetPlatform(m_TargetPlatform))
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                               "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                               "File's Build target is: %d\n", m_TargetPlatform));
            return false;
        }
    }

    // Type table. Each entry takes its class ID and at least one tree node (two terminators, five numbers).
    int32_t typeCount = reader.Read<int32_t>();
    if (reader.failed || !reader.CountFits(typeCount, 4 + 2 + 5 * 4))
        return false;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int classID = RemapClassIDToNewClassID(reader.Read<int32_t>());
        if (reader.failed)
            return false;
        TypeTree* tree = NERIN_NEW(TypeTree, kMemTypeTree)();
        if (!ReadTypeTree(*tree, &reader.cursor, reader.end, version, swap))
        {
            NERIN_DELETE(tree, kMemTypeTree);
            return false;
        }
        m_Types[classID].SetOldType(tree);
    }

    bool longIDs = false;
    if (version >= 7)
    {
        longIDs = reader.Read<int32_t>() != 0;
        if (reader.failed)
            return false;
    }

    int32_t objectCount = reader.Read<int32_t>();
    const size_t entrySize = (longIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (reader.failed || !reader.CountFits(objectCount, entrySize))
        return false;
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        LocalIdentifierInFileType localID;
        if (longIDs)
            localID = LocalIdentifierInFileType(uint32_t(reader.Read<uint64_t>() & 0xFFFFFFFFu));
        else
            localID = reader.Read<int32_t>();
        int64_t start = int64_t(reader.Read<int32_t>()) + int64_t(dataOffset);
        int32_t size = reader.Read<int32_t>();
        ObjectInfo info;
        info.typeID = RemapClassIDToNewClassID(reader.Read<int32_t>());
        info.classID = int16_t(RemapClassIDToNewClassID(reader.Read<int16_t>()));
        info.isDestroyed = reader.Read<uint16_t>();
        if (reader.failed)
            return false;
        if (start < 0 || size < 0 || start + int64_t(size) > INT32_MAX || uint64_t(start + size) > objectLimit)
            return false;
        info.byteStart = int32_t(start);
        info.byteSize = size;
        // The table is read in file order; lookups need it sorted, which a damaged file may break.
        if (!m_Objects.empty() && m_Objects.back().first >= localID)
            return false;
        m_Objects.push_back(ObjectEntry(localID, info));
    }

    if (!m_Objects.empty() && m_Types.empty() && (m_Options & kFlagBuiltinResources) == 0)
    {
        size_t lineBreak = m_EngineVersion.find('\n');
        bool matches = lineBreak != std::string::npos ? m_EngineVersion.compare(lineBreak + 1, std::string::npos, kAssetBundleVersionNumber) == 0
                                                      : m_EngineVersion == kSerializedFileEngineVersion;
        if (!matches)
        {
            ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: 4.2.0f4. Actual version: %s.",
                               m_ReadFile->GetPathName().c_str(), m_EngineVersion.c_str()));
            return false;
        }
    }

    if (m_EngineVersion.find("3.5.0f5") == 0)
        m_Options |= kFlagFromOldMeshFormat;

    // External references: at least the path terminator each.
    int32_t externalCount = reader.Read<int32_t>();
    if (reader.failed || !reader.CountFits(externalCount, 1))
        return false;
    m_Externals.resize(size_t(externalCount));
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier& external = m_Externals[size_t(i)];
        if (version >= 6)
            reader.ReadString();
        if (version >= 5)
        {
            for (uint32_t& word : external.guid.data)
                word = reader.Read<uint32_t>();
            external.type = reader.Read<int32_t>();
        }
        external.pathName = reader.ReadString();
        if (reader.failed)
            return false;
    }

    if (version >= 5)
        reader.ReadString();
    return !reader.failed;
}

const SerializedFile::ObjectInfo* SerializedFile::FindObject(LocalIdentifierInFileType localID) const
{
    // A load asks for its objects in the table's order, each several times in a row: the entry of the
    // last look-up and the one after it are tried before the search.
    size_t count = m_Objects.size();
    for (size_t i = m_FindHint; i < count && i <= m_FindHint + 1; ++i)
    {
        if (m_Objects[i].first == localID)
        {
            m_FindHint = i;
            return &m_Objects[i].second;
        }
    }
    ObjectMap::const_iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, CompareObjectEntry);
    if (it == m_Objects.end() || it->first != localID)
        return nullptr;
    m_FindHint = (size_t)(it - m_Objects.begin());
    return &it->second;
}

bool SerializedFile::IsAvailable(LocalIdentifierInFileType localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr && info->isDestroyed == 0;
}

int SerializedFile::GetClassID(LocalIdentifierInFileType localID) const
{
    const ObjectInfo* info = FindObject(localID);
    Assert(info != nullptr);
    return info ? int(info->classID) : -1;
}

int SerializedFile::GetByteStart(LocalIdentifierInFileType localID) const
{
    const ObjectInfo* info = FindObject(localID);
    Assert(info != nullptr);
    return info ? info->byteStart : 0;
}

int SerializedFile::GetByteSize(LocalIdentifierInFileType localID) const
{
    const ObjectInfo* info = FindObject(localID);
    Assert(info != nullptr);
    return info ? info->byteSize : 0;
}

const TypeTree* SerializedFile::GetTypeTree(LocalIdentifierInFileType localID) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return nullptr;
    TypeMap::const_iterator type = m_Types.find(info->typeID);
    return type != m_Types.end() ? type->second.GetOldType() : nullptr;
}

bool SerializedFile::IsEmpty() const
{
    for (const ObjectEntry& entry : m_Objects)
        if (entry.second.isDestroyed == 0)
            return false;
    return true;
}

void SerializedFile::GetAllFileIDs(std::vector<LocalIdentifierInFileType>& out) const
{
    for (const ObjectEntry& entry : m_Objects)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
        if (rtti == nullptr || rtti->factory == nullptr)
            continue;
        out.push_back(entry.first);
    }
}

void SerializedFile::GetAllFileIDsUnchecked(std::vector<LocalIdentifierInFileType>& out) const
{
    for (const ObjectEntry& entry : m_Objects)
        if (entry.second.isDestroyed == 0)
            out.push_back(entry.first);
}

bool SerializedFile::DestroyObject(LocalIdentifierInFileType localID)
{
    m_IsDirty = true;
    ObjectMap::iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, CompareObjectEntry);
    if (it != m_Objects.end() && it->first == localID)
    {
        it->second.isDestroyed = 1;
        return true;
    }
    ObjectInfo info;
    info.isDestroyed = 1;
    m_Objects.insert(it, ObjectEntry(localID, info));
    return false;
}

void SerializedFile::OutOfBoundsReadingError(int classID, int expected, int read)
{
    if (classID == ClassID(RiduRerereviz))
        ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                           "Did you #ifdef NERIN_EDITOR a section of your serialized properties in any of your scripts?", read, expected));
    else
        ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                           Object::ClassIDToString(classID).c_str(), read, expected));
}

void SerializedFile::ReadObject(LocalIdentifierInFileType localID, int instanceID, ObjectCreationMode mode, bool isPersistent,
                                const TypeTree** oldType, bool* layoutChanged, Object** object)
{
    const ObjectInfo* found = FindObject(localID);
    if (found == nullptr || found->isDestroyed != 0 || m_ReadFile == nullptr)
        return;
    const ObjectInfo info = *found;

    // A file with type trees describes every stored layout; an object whose type is missing from the
    // table cannot be read safely, so it is skipped before anything is produced.
    Type* type = nullptr;
    if (!m_Types.empty())
    {
        TypeMap::iterator it = m_Types.find(info.typeID);
        if (it == m_Types.end() || it->second.GetOldType() == nullptr)
        {
            ErrorString(Format("The type tree of type %d is missing in file '%s'; object %d of class %d is skipped.",
                               info.typeID, m_ReadFile->GetPathName().c_str(), localID, int(info.classID)));
            return;
        }
        type = &it->second;
    }

    if (*object == nullptr)
    {
        *object = Object::Produce(info.classID, instanceID, kMemBaseObject, mode);
        if (*object == nullptr)
        {
            ErrorString(Format("Could not produce class with ID %d", int(info.classID)));
            return;
        }
    }
    Object& target = **object;

    if (type != nullptr && !target.GetNeedsPerObjectTypeTree() && type->GetNewType() == nullptr)
    {
        TypeTree* current = NERIN_NEW(TypeTree, kMemTypeTree)();
        GenerateTypeTree(target, *current, m_Options | kFlagFileTypeTree);
        type->SetNewType(current);
    }

    target.SetIsPersistent(isPersistent);

    TransferInstructionFlags flags = m_Options | kFlagSerializedFile;
    if (m_SwapEndian)
        flags |= kFlagSwapBytes;
    if (mode == kObjectCreateFromLoadingThread)
        flags |= kFlagLoadingThread;
    const size_t start = m_ReadOffset + size_t(info.byteStart);
    const size_t size = size_t(info.byteSize);

    if (type == nullptr || type->EqualsTypes())
    {
        size_t end;
        if (!m_SwapEndian)
        {
            StreamedBinaryRead<false> transfer;
            CachedReader& cache = transfer.Init(flags);
            cache.InitRead(*m_ReadFile, start, size);
            cache.InitResourceImages(m_ResourceImageGroup);
            target.VirtualRedirectTransfer(transfer);
            end = cache.End();
        }
        else
        {
            StreamedBinaryRead<true> transfer;
            CachedReader& cache = transfer.Init(flags);
            cache.InitRead(*m_ReadFile, start, size);
            target.VirtualRedirectTransfer(transfer);
            end = cache.End();
        }
        if (end - start != size)
            OutOfBoundsReadingError(info.classID, int(size), int(end - start));
        *layoutChanged = false;
    }
    else
    {
        SafeBinaryRead transfer;
        CachedReader& cache = transfer.Init(*type->GetOldType(), start, size, flags);
        cache.InitRead(*m_ReadFile, start, size);
        target.Reset();
        target.VirtualRedirectTransfer(transfer);
        size_t end = cache.End();
        if (end > start + size)
            OutOfBoundsReadingError(info.classID, int(size), int(end - start));
        *layoutChanged = !target.GetNeedsPerObjectTypeTree();
    }

    *oldType = type != nullptr ? type->GetOldType() : nullptr;

    if (m_Options & kFlagBuiltinResources)
        target.SetHideFlags(15);
}

bool IsSerializedFileTextFile(const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    char head[9] = {};
    int got = file.Read(size_t(0), head, sizeof(head));
    file.Close();
    return got == int(sizeof(head)) && std::memcmp(head, "%YAML 1.1", sizeof(head)) == 0;
}
