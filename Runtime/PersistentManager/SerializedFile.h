#pragma once
// SerializedFile: one serialized data file opened for reading. Opening checks the 20-byte big-endian
// header and parses the metadata once (engine version, target platform, one type tree per stored type,
// the object table sorted by local ID, the external references); afterwards ReadObject produces and
// fills single objects on request. An object whose stored layout equals its class's current layout is
// read with the streamed read; any other with the type-tree-driven safe read.
//
// Format versions 0 and 2 to 9 are read; version 9 keeps its metadata after the header, older versions
// at the end of the file. Every range the metadata names is checked against the file before use, so a
// damaged file is refused (or one object is skipped) with an error, never read outside its bytes.
//
// No lock of its own: the persistent manager serialises all access to one file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/dynamic_block_vector.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class CacheReaderBase;

typedef int32_t LocalIdentifierInFileType;

// A serialized file's reference to another file. The player resolves it by path name alone.
struct FileIdentifier
{
    std::string pathName;
    int32_t type = 0;
    NerinGUID guid;

    FileIdentifier() = default;
    FileIdentifier(const std::string& path, const NerinGUID& g, int32_t t) : pathName(path), type(t), guid(g) {}
};

// The bundle format number expected after the line break of an asset bundle's version string.
extern const char* const kAssetBundleVersionNumber;
// The engine version whose files without type trees this player reads.
extern const char* const kSerializedFileEngineVersion;

enum
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileMaxVersion = 9,
    kSerializedFileDiskBlockSize = 7168,
    kSerializedFileMemoryBlockSize = 102400
};

class SerializedFile
{
public:
    struct ObjectInfo
    {
        int32_t byteStart = 0;  // already includes the data offset
        int32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        uint16_t isDestroyed = 0;
    };
    typedef std::pair<LocalIdentifierInFileType, ObjectInfo> ObjectEntry;
    typedef std::vector<ObjectEntry, stl_allocator<ObjectEntry, kMemSerializationId>> ObjectMap;
    typedef std::map<int, Type, std::less<int>, stl_allocator<std::pair<const int, Type>, kMemSerializationId>> TypeMap;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at `path` through a block cache and reads header and metadata. Takes ownership of
    // the resource images in `group` (they live as long as this file). False: the file is unusable.
    bool InitializeRead(const std::string& path, const ResourceImageGroup& group, size_t cacheBlockSize,
                        size_t cacheBlockCount, TransferInstructionFlags options, size_t readOffset = 0);
    // The same over caller-owned memory blocks of kSerializedFileMemoryBlockSize bytes holding `length`
    // bytes; the blocks must outlive this file. The path is only the name messages give the file.
    bool InitializeMemoryBlocks(const std::string& path, uint8_t** blocks, size_t length, size_t readOffset,
                                TransferInstructionFlags options);
    // Stores the options and reads the header when a reader is attached; true when there is none.
    bool FinalizeInit(TransferInstructionFlags options);

    // Reads one object. A missing or destroyed local ID does nothing. When *object is null the object is
    // produced (with `instanceID` and `mode`) and handed back; else the given object is read anew.
    // *oldType receives the stored type tree (null without type trees; owned by this file) and
    // *layoutChanged whether the type-tree-driven read ran for a class sharing one tree per class.
    void ReadObject(LocalIdentifierInFileType localID, int instanceID, ObjectCreationMode mode, bool isPersistent,
                    const TypeTree** oldType, bool* layoutChanged, Object** object);

    bool IsAvailable(LocalIdentifierInFileType localID) const;
    // Callers ask IsAvailable (or know the ID is present) first.
    int GetClassID(LocalIdentifierInFileType localID) const;
    int GetByteStart(LocalIdentifierInFileType localID) const;
    int GetByteSize(LocalIdentifierInFileType localID) const;
    // The stored tree of the object's type, or null when the ID or its type is unknown.
    const TypeTree* GetTypeTree(LocalIdentifierInFileType localID) const;
    LocalIdentifierInFileType GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().first; }
    bool IsEmpty() const;
    size_t GetObjectCount() const { return m_Objects.size(); }

    // Local IDs of the objects that are not destroyed and whose class can be produced, in table order.
    void GetAllFileIDs(std::vector<LocalIdentifierInFileType>& out) const;
    void GetAllFileIDsUnchecked(std::vector<LocalIdentifierInFileType>& out) const;

    void AddExternalRef(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }
    size_t GetExternalRefCount() const { return m_Externals.size(); }
    const FileIdentifier& GetExternalRef(size_t i) const { return m_Externals[i]; }

    // Marks the entry destroyed (true) or, for an unknown ID, inserts it as destroyed (false).
    bool DestroyObject(LocalIdentifierInFileType localID);
    bool IsDirty() const { return m_IsDirty; }

    bool IsMemoryStream() const { return m_IsMemoryStream; }
    bool IsCachedFileStream() const { return m_IsCachedFileStream; }
    void SetIsCachedFileStream(bool cached) { m_IsCachedFileStream = cached; }
    TransferInstructionFlags GetOptions() const { return m_Options; }
    BuildTargetPlatform GetTargetPlatform() const { return m_TargetPlatform; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    int GetFormatVersion() const { return m_FormatVersion; }
    bool ShouldSwapEndian() const { return m_SwapEndian; }
    bool HasTypeTrees() const { return !m_Types.empty(); }
    const TypeMap& GetTypes() const { return m_Types; }
    const ObjectMap& GetObjects() const { return m_Objects; }
    // The reader's path (for memory blocks the name they were given; empty before initialisation).
    std::string GetPathName() const;
    // Why the header was refused, as a phrase ("format version 10 is not supported"); empty when the
    // header was accepted or the refusal came from the metadata, which is logged where it is found.
    // Header refusals themselves log nothing: the caller decides whether the file matters.
    const std::string& GetHeaderError() const { return m_HeaderError; }

    // Logs the size mismatch of a read: bytes read first, the expected size second.
    static void OutOfBoundsReadingError(int classID, int expected, int read);

private:
    bool ReadHeader();
    bool ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t length, uint64_t objectLimit, bool swap);
    const ObjectInfo* FindObject(LocalIdentifierInFileType localID) const;
    void ReleaseResourceImages();

    size_t m_ReadOffset;
    TypeMap m_Types;
    ObjectMap m_Objects;
    // Where the last look-up found its entry (only a guess: checked before use).
    mutable size_t m_FindHint = 0;
    bool m_SwapEndian;
    bool m_IsDirty;
    bool m_IsMemoryStream;
    bool m_IsCachedFileStream;
    TransferInstructionFlags m_Options;
    BuildTargetPlatform m_TargetPlatform;
    dynamic_block_vector<FileIdentifier> m_Externals;
    CacheReaderBase* m_ReadFile;
    ResourceImageGroup m_ResourceImageGroup;
    std::string m_EngineVersion;
    std::string m_HeaderError;
    int m_FormatVersion;
};

// True when the file's first 9 bytes are "%YAML 1.1".
bool IsSerializedFileTextFile(const std::string& path);
// Class 1012 was renumbered to 1011; every class ID read from a file goes through this.
inline int RemapClassIDToNewClassID(int classID) { return classID == 1012 ? 1011 : classID; }
