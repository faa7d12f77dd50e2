#pragma once
// Writes serialized files (and whole data folders) from engine objects created in code, for tests and
// for building sample games. The player itself never writes these files.
//
// A SerializedFileBuilder collects the objects of one file under local IDs; Write lays the file out in
// the requested format version and byte order, with or without type trees. References between objects
// are stored as (file index, local ID): objects of the same file as (0, local ID), objects of other
// files known to the same DataFolderBuilder through external references (added in order of first use),
// anything else as null. Objects are borrowed, not owned, and must live until Write returns.
//
// Layout conventions: version 9 puts the data at the first 16-byte boundary after the metadata, older
// versions at position 32; every object starts on an 8-byte boundary, in ascending local-ID order.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"

struct SerializedFileWriteOptions
{
    int version = 9;                        // 0 or 2 to 9
    bool bigEndian = false;                 // byte order of metadata and objects
    bool typeTrees = true;                  // store one type tree per class
    bool longIDs = false;                   // 8-byte local IDs (version 7 and later)
    std::string engineVersion = kSerializedFileEngineVersion;
    int32_t targetPlatform = 2;
};

class DataFolderBuilder;

class SerializedFileBuilder
{
public:
    // pathName: how other files of the folder refer to this one (its file name inside the data folder).
    explicit SerializedFileBuilder(const std::string& pathName, DataFolderBuilder* folder = nullptr);

    const std::string& GetPathName() const { return m_PathName; }
    // Adds the object under localID (0: one above the highest so far); returns the local ID used, or
    // 0 when the ID is taken or the object is already in a file of the folder.
    LocalIdentifierInFileType AddObject(Object& object, LocalIdentifierInFileType localID = 0);
    // Adds ready-made object bytes of the given class. storedLayout (copied) becomes the class's type
    // tree when the file stores trees; without one the class's trees come from its other objects.
    bool AddRawObject(LocalIdentifierInFileType localID, int classID, const std::vector<uint8_t>& bytes,
                      const TypeTree* storedLayout = nullptr);
    // Appends an external reference before any that references add.
    // Stores bytes laid out by the caller for an object already added, which keeps its local ID (so
    // references to it still resolve); false when the object is not in the file.
    bool SetObjectBytes(int instanceID, const std::vector<uint8_t>& bytes, const TypeTree* storedLayout);
    void AddExternal(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }
    LocalIdentifierInFileType FindLocalID(int instanceID) const;

    // Lays the file out into `out`; false (with a message in *error when given) on an unsupported option.
    bool Write(std::vector<uint8_t>& out, const SerializedFileWriteOptions& options, std::string* error = nullptr);
    bool WriteToFile(const std::string& path, const SerializedFileWriteOptions& options, std::string* error = nullptr);

private:
    friend class DataFolderBuilder;
    struct Entry
    {
        LocalIdentifierInFileType localID = 0;
        Object* object = nullptr;
        int classID = 0;
        std::vector<uint8_t> rawBytes;
        std::unique_ptr<TypeTree> rawLayout;
    };

    std::string m_PathName;
    DataFolderBuilder* m_Folder;
    std::map<LocalIdentifierInFileType, Entry> m_Entries;
    std::unordered_map<int, LocalIdentifierInFileType> m_LocalIDs;  // instance ID -> local ID
    std::vector<FileIdentifier> m_Externals;
};

class DataFolderBuilder
{
public:
    // A new file of the folder; the name is its file name ("mainData", LevelFileName(0), ...).
    SerializedFileBuilder& AddFile(const std::string& name);
    SerializedFileBuilder* FindFile(const std::string& name);
    // The file and local ID of an object added to any file of the folder; false when none holds it.
    bool FindObject(int instanceID, std::string& outPath, LocalIdentifierInFileType& outLocalID) const;
    // Creates the folder when needed and writes every file into it.
    bool Write(const std::string& folder, const SerializedFileWriteOptions& options, std::string* error = nullptr);

    static std::string LevelFileName(int index);
    static std::string SharedAssetsFileName(int index);

private:
    std::vector<std::unique_ptr<SerializedFileBuilder>> m_Files;
};

// Writes the node tree in the node format of the given file format version.
void WriteTypeTreeForVersion(const TypeTree& tree, int version, bool bigEndian, std::vector<uint8_t>& out);
// Swaps every 2-, 4- and 8-byte value of little-endian object bytes laid out as `layout` describes;
// false when the bytes do not match the layout.
bool SwapObjectBytesByLayout(const TypeTree& layout, std::vector<uint8_t>& bytes);

// An uncompressed asset bundle file ("NerinRaw" container, format version 3) around named serialized
// files: the header (version strings "3.x.x" and "4.2.0f4", one level spanning the payload, the complete
// size, the directory's length), the directory (count, then per file its name and its big-endian offset
// and size from the start of the payload), then the files in order.
struct BundleFileEntry
{
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> WriteUncompressedBundle(const std::vector<BundleFileEntry>& files);
// The same files in a compressed asset bundle ("NerinWeb" container, format version 3), as downloads and
// bundles mounted from memory read it: the header (one level spanning the payload: its compressed and its
// uncompressed end), then the payload (directory and files as above) compressed as one LZMA stream in the
// LZMA-alone layout (5 bytes of properties, the 8-byte little-endian uncompressed size, the data). Empty
// when the encoder fails.
std::vector<uint8_t> WriteCompressedBundle(const std::vector<BundleFileEntry>& files);
