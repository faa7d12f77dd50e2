#include "Runtime/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    PersistentManager* s_PersistentManager = nullptr;

    const char* const kResourceImageExtensions[kResourceImageGroupCount] = { "resG", "res", "resS" };
}

PersistentManager& GetPersistentManager() { return *s_PersistentManager; }
PersistentManager* GetPersistentManagerPtr() { return s_PersistentManager; }

void CleanupPersistentManager()
{
    if (s_PersistentManager != nullptr)
    {
        PersistentManager* manager = s_PersistentManager;
        NERIN_DELETE(manager, kMemManager);
    }
    s_PersistentManager = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Remapper.

namespace
{
    // Neighbouring keys land in neighbouring buckets: a file read in local-ID order, and the IDs handed
    // out for it, walk the tables in address order instead of missing the cache once per object. The
    // bits above 15 are scattered, so keys that differ by a large power of two still spread out.
    inline uint64_t SpreadHigh(uint64_t value) { return value ^ ((value >> 15) * 0x9E3779B97F4A7C15ull); }

    struct AddressHash
    {
        size_t operator()(uint64_t key) const
        {
            const uint64_t file = key >> 32;
            return size_t(SpreadHigh(uint32_t(key)) ^ (file * 0xC2B2AE3D27D4EB4Full));
        }
    };

    // Stored instance IDs are even.
    struct InstanceIDHash
    {
        size_t operator()(int key) const { return size_t(SpreadHigh(uint32_t(key) >> 1)); }
    };

    uint64_t AddressKey(const SerializedObjectIdentifier& identifier)
    {
        return (uint64_t(uint32_t(identifier.serializedFileIndex)) << 32) | uint32_t(identifier.localIdentifierInFile);
    }

    // File index -1 is never stored, so its keys can mark empty and deleted slots. Stored instance IDs
    // are even, so two odd values can.
    const uint64_t kEmptyAddressKey = 0xFFFFFFFF00000000ull;
    const uint64_t kDeletedAddressKey = 0xFFFFFFFF00000001ull;
    const int kEmptyInstanceID = INT32_MIN + 1;
    const int kDeletedInstanceID = INT32_MIN + 3;

    bool IsReservedInstanceID(int instanceID) { return instanceID == kEmptyInstanceID || instanceID == kDeletedInstanceID; }
}

struct Remapper::HashIndex
{
    google::dense_hash_map<uint64_t, int, AddressHash, std::equal_to<uint64_t>, stl_allocator<std::pair<const uint64_t, int>, kMemSerializationId>> addressToInstanceID;
    google::dense_hash_map<int, SerializedObjectIdentifier, InstanceIDHash, std::equal_to<int>,
                           stl_allocator<std::pair<const int, SerializedObjectIdentifier>, kMemSerializationId>> instanceIDToAddress;

    HashIndex()
    {
        addressToInstanceID.set_empty_key(kEmptyAddressKey);
        addressToInstanceID.set_deleted_key(kDeletedAddressKey);
        instanceIDToAddress.set_empty_key(kEmptyInstanceID);
        instanceIDToAddress.set_deleted_key(kDeletedInstanceID);
    }
};

Remapper::Remapper()
    : m_Index(NERIN_NEW(HashIndex, kMemSerialization)()), m_HighestInstanceID(0), m_PreallocatedFirst(0),
      m_PreallocatedLast(0), m_PreallocatedFile(-1)
{
}

void Remapper::HashIndexDeleter::operator()(HashIndex* index) const { NERIN_DELETE(index, kMemSerialization); }

Remapper::~Remapper() = default;
Remapper::Remapper(Remapper&&) noexcept = default;
Remapper& Remapper::operator=(Remapper&&) noexcept = default;

int Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_PreallocatedFile != -1 && identifier.serializedFileIndex == m_PreallocatedFile)
        return m_PreallocatedFirst + 2 * identifier.localIdentifierInFile;
    const uint64_t key = AddressKey(identifier);
    auto found = m_Index->addressToInstanceID.find(key);
    if (found != m_Index->addressToInstanceID.end())
        return found->second;
    m_HighestInstanceID += 2;
    int id = m_HighestInstanceID;
    // Files are mostly read in local-ID order, so the new address usually goes last.
    ObjectToInstanceMap::iterator hint = m_ObjectToInstanceID.end();
    if (!m_ObjectToInstanceID.empty() && identifier < std::prev(hint)->first)
        hint = m_ObjectToInstanceID.lower_bound(identifier);
    m_ObjectToInstanceID.emplace_hint(hint, identifier, id);
    m_Index->addressToInstanceID.insert(std::make_pair(key, id));
    if (!IsReservedInstanceID(id))
        m_Index->instanceIDToAddress.insert(std::make_pair(id, identifier));
    return id;
}

bool Remapper::IsInPreallocatedRange(int instanceID) const
{
    return m_PreallocatedFile != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        out = SerializedObjectIdentifier(m_PreallocatedFile, (instanceID - m_PreallocatedFirst) / 2);
        return true;
    }
    if (!IsReservedInstanceID(instanceID))
    {
        auto it = m_Index->instanceIDToAddress.find(instanceID);
        if (it != m_Index->instanceIDToAddress.end())
        {
            out = it->second;
            return true;
        }
    }
    out = SerializedObjectIdentifier(-1, 0);
    return false;
}

bool Remapper::IsInstanceIDMapped(int instanceID) const
{
    if (IsInPreallocatedRange(instanceID))
        return true;
    return !IsReservedInstanceID(instanceID) && m_Index->instanceIDToAddress.find(instanceID) != m_Index->instanceIDToAddress.end();
}

void Remapper::Remove(int instanceID)
{
    if (IsReservedInstanceID(instanceID))
        return;
    auto it = m_Index->instanceIDToAddress.find(instanceID);
    if (it == m_Index->instanceIDToAddress.end())
        return;
    m_ObjectToInstanceID.erase(it->second);
    m_Index->addressToInstanceID.erase(AddressKey(it->second));
    m_Index->instanceIDToAddress.erase(it);
}

void Remapper::RemoveCompleteFile(int serializedFileIndex)
{
    ObjectToInstanceMap::iterator it = m_ObjectToInstanceID.lower_bound(SerializedObjectIdentifier(serializedFileIndex, INT32_MIN));
    while (it != m_ObjectToInstanceID.end() && it->first.serializedFileIndex == serializedFileIndex)
    {
        m_Index->addressToInstanceID.erase(AddressKey(it->first));
        if (!IsReservedInstanceID(it->second))
            m_Index->instanceIDToAddress.erase(it->second);
        it = m_ObjectToInstanceID.erase(it);
    }
}

void Remapper::GetInstanceIDsOfFile(int serializedFileIndex, std::vector<int>& out) const
{
    ObjectToInstanceMap::const_iterator it = m_ObjectToInstanceID.lower_bound(SerializedObjectIdentifier(serializedFileIndex, INT32_MIN));
    for (; it != m_ObjectToInstanceID.end() && it->first.serializedFileIndex == serializedFileIndex; ++it)
        out.push_back(it->second);
}

bool Remapper::SetPreallocatedRange(int serializedFileIndex, LocalIdentifierInFileType maxLocalID)
{
    int64_t first = int64_t(m_HighestInstanceID) + 2;
    int64_t last = first + 2 * int64_t(std::max(maxLocalID, 0));
    if (last > INT32_MAX - 2)
        return false;
    m_PreallocatedFirst = int(first);
    m_PreallocatedLast = int(last);
    m_PreallocatedFile = serializedFileIndex;
    m_HighestInstanceID = int(last);
    return true;
}

void Remapper::ClearPreallocatedRange()
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedFile = -1;
}

// ---------------------------------------------------------------------------------------------------
// LoadProgress.

void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems == 0.0f ? 1.0f : processedItems * maximum / totalItems;
}

// ---------------------------------------------------------------------------------------------------
// Construction.

PersistentManager::PersistentManager(int cacheBlockCount)
    : m_CacheBlockCount(cacheBlockCount), m_ActivationNodes(kMemSerialization),
      m_ThreadActivationQueue(NodePoolAllocator<ThreadedAwakeData>(m_ActivationNodes)),
      m_ThreadActivationIndex(NodePoolAllocator<std::pair<const int, ActivationQueue::iterator>>(m_ActivationNodes)),
      m_AllowIntegrateThreadedObjectsWithTimeout(false)
{
    s_PersistentManager = this;
    SetIPersistentManager(this);
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            DestroyStreamInternal(int(i));
        m_Remapper = Remapper();
    }
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
    if (GetIPersistentManager() == this)
        SetIPersistentManager(nullptr);
}

void PersistentManager::AddStream()
{
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.push_back(IndexMap());
    m_LocalToGlobalNameSpace.push_back(IndexMap());
}

bool PersistentManager::FindInIndexMap(const IndexMap& map, int key, int& value)
{
    IndexMap::const_iterator it = std::lower_bound(map.begin(), map.end(), std::make_pair(key, INT_MIN));
    if (it == map.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

void PersistentManager::InsertInIndexMap(IndexMap& map, int key, int value)
{
    IndexMap::iterator it = std::lower_bound(map.begin(), map.end(), std::make_pair(key, INT_MIN));
    if (it != map.end() && it->first == key)
        it->second = value;
    else
        map.insert(it, std::make_pair(key, value));
}

double PersistentManager::TimeSinceStartup() const
{
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

// ---------------------------------------------------------------------------------------------------
// Identifiers.

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, LocalIdentifierInFileType localID)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return 0;
    return m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(index, localID));
}

int PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper.GetOrGenerateMemoryID(identifier);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, out);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& outInstanceID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(GetActiveFileInternal(), local, outInstanceID);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(int activeFileIndex, const LocalSerializedObjectIdentifier& local, int& outInstanceID)
{
    outInstanceID = 0;
    if (local.localIdentifierInFile == 0 || activeFileIndex < 0 || size_t(activeFileIndex) >= m_Streams.size())
        return;
    int globalFileIndex = activeFileIndex;
    if (local.localSerializedFileIndex != 0 &&
        !FindInIndexMap(m_LocalToGlobalNameSpace[size_t(activeFileIndex)], local.localSerializedFileIndex, globalFileIndex))
        return;
    outInstanceID = m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(globalFileIndex, local.localIdentifierInFile));
}

LocalSerializedObjectIdentifier PersistentManager::GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier)
{
    LocalSerializedObjectIdentifier local;
    local.localIdentifierInFile = identifier.localIdentifierInFile;
    int activeFile = GetActiveFileInternal();
    if (activeFile < 0 || size_t(activeFile) >= m_Streams.size())
        return LocalSerializedObjectIdentifier();
    int localIndex = 0;
    if (FindInIndexMap(m_GlobalToLocalNameSpace[size_t(activeFile)], identifier.serializedFileIndex, localIndex))
    {
        local.localSerializedFileIndex = localIndex;
        return local;
    }
    if (identifier.serializedFileIndex == activeFile)
    {
        local.localSerializedFileIndex = 0;
        return local;
    }
    // The active file gains an external reference to the target file.
    SerializedFile* file = m_Streams[size_t(activeFile)].stream;
    if (file == nullptr)
        return LocalSerializedObjectIdentifier();
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
    localIndex = int(file->GetExternalRefCount());
    InsertInIndexMap(m_GlobalToLocalNameSpace[size_t(activeFile)], identifier.serializedFileIndex, localIndex);
    InsertInIndexMap(m_LocalToGlobalNameSpace[size_t(activeFile)], localIndex, identifier.serializedFileIndex);
    local.localSerializedFileIndex = localIndex;
    return local;
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& out)
{
    out = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    out = GlobalToLocalSerializedFileIndexInternal(identifier);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out)
{
    Mutex::AutoLock lock(m_Mutex);
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, out);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, outInstanceID);
}

std::string PersistentManager::GetPathName(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return std::string();
    return PathIDToPathNameInternal(identifier.serializedFileIndex);
}

LocalIdentifierInFileType PersistentManager::GetLocalFileID(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return 0;
    return identifier.localIdentifierInFile;
}

int PersistentManager::GetSerializedClassID(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return -1;
    return file->GetClassID(identifier.localIdentifierInFile);
}

int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, LocalIdentifierInFileType localID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassID(localID);
}

bool PersistentManager::IsInstanceIDFromCurrentFileInternal(int instanceID)
{
    if (instanceID == 0 || m_ActiveFiles.empty())
        return false;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    return identifier.serializedFileIndex == m_ActiveFiles.back();
}

bool PersistentManager::IsObjectAvailableDontCheckActualFile(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper.IsInstanceIDMapped(instanceID);
}

void PersistentManager::CollectLoadedInstanceIDsInternal(int serializedFileIndex, std::set<int>& out)
{
    std::vector<int> ids;
    m_Remapper.GetInstanceIDsOfFile(serializedFileIndex, ids);
    for (int id : ids)
        if (Object::IDToPointerThreadSafe(id) != nullptr)
            out.insert(id);
}

void PersistentManager::GetInstanceIDsAtPath(const std::string& path, std::set<int>* out)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return;
    if (SerializedFile* file = GetSerializedFileInternal(index))
    {
        std::vector<LocalIdentifierInFileType> localIDs;
        file->GetAllFileIDs(localIDs);
        for (LocalIdentifierInFileType localID : localIDs)
        {
            int id = m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(index, localID));
            if (id != 0)
                out->insert(id);
        }
    }
    CollectLoadedInstanceIDsInternal(index, *out);
}

void PersistentManager::GetInstanceIDsAtPath(const std::string& path, std::vector<int>* out)
{
    std::set<int> ids;
    GetInstanceIDsAtPath(path, &ids);
    out->insert(out->end(), ids.begin(), ids.end());
}

int PersistentManager::CountInstanceIDsAtPath(const std::string& path)
{
    std::set<int> ids;
    GetInstanceIDsAtPath(path, &ids);
    return int(ids.size());
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>* out)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, false);
    if (index == -1)
        return;
    CollectLoadedInstanceIDsInternal(index, *out);
}

void PersistentManager::GetPersistentInstanceIDsAtPath(const std::string& path, std::set<int>* out)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return;
    std::vector<int> ids;
    m_Remapper.GetInstanceIDsOfFile(index, ids);
    out->insert(ids.begin(), ids.end());
}

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<LocalIdentifierInFileType>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    if (SerializedFile* file = GetSerializedFileInternal(path))
        file->GetAllFileIDs(out);
}

bool PersistentManager::RemoveObjectsFromPath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, false);
    if (index == -1)
        return false;
    m_Remapper.RemoveCompleteFile(index);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier) && mode == kDestroyFromFile)
    {
        if (SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex))
            file->DestroyObject(identifier.localIdentifierInFile);
    }
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    if (SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex))
        file->DestroyObject(identifier.localIdentifierInFile);
}

void PersistentManager::DoneLoadingManagers()
{
    if (m_Remapper.GetHighestInstanceID() <= 9999)
        m_Remapper.SetHighestInstanceID(10000);
    Object::DoneLoadingManagers();
}

// ---------------------------------------------------------------------------------------------------
// Files.

SerializedFile* PersistentManager::GetSerializedFileInternal(int serializedFileIndex)
{
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(serializedFileIndex);
    return nameSpace != nullptr ? nameSpace->stream : nullptr;
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return nullptr;
    return GetSerializedFileInternal(index);
}

StreamNameSpace* PersistentManager::GetStreamNameSpaceInternal(int serializedFileIndex)
{
    if (serializedFileIndex < 0 || size_t(serializedFileIndex) >= m_Streams.size())
        return nullptr;
    StreamNameSpace& nameSpace = m_Streams[size_t(serializedFileIndex)];
    if (nameSpace.stream != nullptr)
        return &nameSpace;

    std::string path = PathIDToPathNameInternal(serializedFileIndex);
    if (path.empty())
        return &nameSpace;
    std::string absolutePath = RemapToAbsolutePath(path);
    if (!IsFileCreated(absolutePath))
        return &nameSpace;

    ResourceImageGroup group;
    for (int slot = 0; slot < kResourceImageGroupCount; ++slot)
    {
        std::string imagePath = AppendPathNameExtension(absolutePath, kResourceImageExtensions[slot]);
        if (IsFileCreated(imagePath))
            group.resourceImages[slot] = NERIN_NEW(ResourceImage, kMemResource)(imagePath, slot == kResourceImageGroupStreamed);
    }
    SerializedFile* file = NERIN_NEW(SerializedFile, kMemSerialization)();
    TransferInstructionFlags options = IsPathBuiltinResourceFile(path) ? kFlagBuiltinResources : kNoTransferInstructionFlags;
    if (!file->InitializeRead(absolutePath, group, kSerializedFileDiskBlockSize, size_t(m_CacheBlockCount), options, 0))
    {
        // A damaged header is only noticed here; metadata damage was logged by the file. The file owns
        // the images from here on; the next request tries again.
        if (!file->GetHeaderError().empty() && !nameSpace.openFailureReported)
            ErrorString(Format("The serialized file '%s' cannot be read: %s.", absolutePath.c_str(), file->GetHeaderError().c_str()));
        nameSpace.openFailureReported = true;
        NERIN_DELETE(file, kMemSerialization);
        return &nameSpace;
    }
    nameSpace.stream = file;
    PostLoadStreamNameSpace(serializedFileIndex);
    return &m_Streams[size_t(serializedFileIndex)];
}

void PersistentManager::PostLoadStreamNameSpace(int serializedFileIndex)
{
    StreamNameSpace& nameSpace = m_Streams[size_t(serializedFileIndex)];
    SerializedFile& file = *nameSpace.stream;
    nameSpace.highestID = std::max(nameSpace.highestID, file.GetHighestID());
    // Registering external paths may append slots: index the tables freshly each time.
    for (size_t i = 0; i < file.GetExternalRefCount(); ++i)
    {
        FileIdentifier external = file.GetExternalRef(i);
        if (!IsExternalPathAllowedInternal(external.pathName))
        {
            // Without a mapping every reference through this entry resolves to no object.
            ErrorString(Format("The serialized file '%s' refers to '%s', a path outside the data folder; references into it stay missing.",
                               PathIDToPathNameInternal(serializedFileIndex).c_str(), external.pathName.c_str()));
            continue;
        }
        int globalIndex = InsertFileIdentifierInternal(external, true);
        if (globalIndex == -1)
            continue;
        InsertInIndexMap(m_GlobalToLocalNameSpace[size_t(serializedFileIndex)], globalIndex, int(i) + 1);
        InsertInIndexMap(m_LocalToGlobalNameSpace[size_t(serializedFileIndex)], int(i) + 1, globalIndex);
    }
    InsertInIndexMap(m_GlobalToLocalNameSpace[size_t(serializedFileIndex)], serializedFileIndex, 0);
    InsertInIndexMap(m_LocalToGlobalNameSpace[size_t(serializedFileIndex)], 0, serializedFileIndex);
}

void PersistentManager::DestroyStreamInternal(int serializedFileIndex)
{
    StreamNameSpace& nameSpace = m_Streams[size_t(serializedFileIndex)];
    if (nameSpace.stream != nullptr)
        NERIN_DELETE(nameSpace.stream, kMemSerialization);
    m_GlobalToLocalNameSpace[size_t(serializedFileIndex)].clear();
    m_LocalToGlobalNameSpace[size_t(serializedFileIndex)].clear();
}

bool PersistentManager::OpenStreamFromOtherSource(int index, SerializedFile* file, bool opened, const std::string& path, bool cachedFile)
{
    if (!opened)
    {
        NERIN_DELETE(file, kMemSerialization);
        return false;
    }
    if (cachedFile)
        file->SetIsCachedFileStream(true);
    m_Streams[size_t(index)].stream = file;
    PostLoadStreamNameSpace(index);
    Mutex::AutoLock lock(m_MemoryLoadedOrCachedPathsMutex);
    m_MemoryLoadedOrCachedPaths.insert(path);
    return true;
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& absolutePath, TransferInstructionFlags options, int readOffset)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1 || m_Streams[size_t(index)].stream != nullptr || !IsFileCreated(absolutePath) || readOffset < 0)
        return false;
    SerializedFile* file = NERIN_NEW(SerializedFile, kMemSerialization)();
    bool opened = file->InitializeRead(absolutePath, ResourceImageGroup(), kSerializedFileDiskBlockSize, size_t(m_CacheBlockCount), options, size_t(readOffset));
    return OpenStreamFromOtherSource(index, file, opened, path, true);
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int readOffset, int dataEnd, const char* sourceName)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1 || readOffset < 0 || dataEnd < 0)
        return false;
    DestroyStreamInternal(index);
    SerializedFile* file = NERIN_NEW(SerializedFile, kMemSerialization)();
    TransferInstructionFlags options = IsPathBuiltinResourceFile(path) ? (kFlagBuiltinResources | kFlagFileOptions) : kFlagFileOptions;
    // Messages about a damaged file name it inside its source (the bundle's URL or "<unknown>").
    const std::string shownName = sourceName != nullptr && *sourceName != '\0' ? std::string(sourceName) + "/" + path : path;
    bool opened = file->InitializeMemoryBlocks(shownName, blocks, size_t(dataEnd), size_t(readOffset), options);
    return OpenStreamFromOtherSource(index, file, opened, path, false);
}

bool PersistentManager::LoadCachedFile(const std::string& path, const std::string& absoluteCachePath)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return false;
    if (m_Streams[size_t(index)].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        DestroyStreamInternal(index);
    }
    if (!IsFileCreated(absoluteCachePath))
        return false;
    SerializedFile* file = NERIN_NEW(SerializedFile, kMemSerialization)();
    bool opened = file->InitializeRead(absoluteCachePath, ResourceImageGroup(), kSerializedFileDiskBlockSize, size_t(m_CacheBlockCount), kFlagFileOptions, 0);
    return OpenStreamFromOtherSource(index, file, opened, path, true);
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, false);
    return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryLoadedOrCachedPathsMutex);
    return m_MemoryLoadedOrCachedPaths.count(path) != 0;
}

bool PersistentManager::IsFileEmpty(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = GetSerializedFileInternal(path);
    return file == nullptr || file->IsEmpty();
}

void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, false);
    if (index == -1)
        return;
    DestroyStreamInternal(index);
    Mutex::AutoLock pathsLock(m_MemoryLoadedOrCachedPathsMutex);
    m_MemoryLoadedOrCachedPaths.erase(path);
}

void PersistentManager::UnloadStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        DestroyStreamInternal(int(i));
}

void PersistentManager::UnloadMemoryStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file != nullptr && (file->IsMemoryStream() || file->IsCachedFileStream()))
            DestroyStreamInternal(int(i));
    }
    Mutex::AutoLock pathsLock(m_MemoryLoadedOrCachedPathsMutex);
    m_MemoryLoadedOrCachedPaths.clear();
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file == nullptr)
            continue;
        if (file->IsMemoryStream() || file->IsCachedFileStream())
        {
            ++kept;
            continue;
        }
        DestroyStreamInternal(int(i));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", unloaded, kept, 0);
}

// Paths name files without regard to the case of ASCII letters, and so do their remaps: the built-in
// resources are asked for as "Library/..." and remapped as "library/...".
void PersistentManager::SetPathRemap(const std::string& path, const std::string& absolutePath)
{
    // Paths name files without regard to ASCII case, as the file table does.
    if (absolutePath.empty())
        m_PathRemap.erase(ToLower(path));
    else
        m_PathRemap[ToLower(path)] = absolutePath;
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    std::map<std::string, std::string>::const_iterator it = m_PathRemap.find(ToLower(path));
    if (it != m_PathRemap.end())
        return it->second;
    return PathToAbsolutePath(path);
}

bool PersistentManager::IsExternalPathAllowedInternal(const std::string& path) const
{
    if (m_PathRemap.count(ToLower(path)) != 0)
        return true;
    if (IsAbsoluteFilePath(path))
        return false;
    // A relative path stays inside the data folder unless some ".." climbs above where it started.
    int depth = 0;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const size_t length = end - start;
        if (length == 2 && path.compare(start, 2, "..") == 0)
        {
            if (--depth < 0)
                return false;
        }
        else if (length != 0 && !(length == 1 && path[start] == '.'))
            ++depth;
        start = end + 1;
    }
    return true;
}

void PersistentManager::ResetHighestFileIDAtPath(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index != -1)
        m_Streams[size_t(index)].highestID = 0;
}

bool PersistentManager::IsPathBuiltinResourceFile(const std::string& path)
{
    return StrICmp(path.c_str(), "library/nerin default resources") == 0 || StrICmp(path.c_str(), "library/nerin_web_old") == 0;
}
