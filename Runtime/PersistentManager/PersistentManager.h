#pragma once
// PersistentManager: the one registry of the serialized files of the running player. Every file ever
// named gets a global file index for the life of the process; every object stored in a file is addressed
// by (global file index, local ID) and gets an instance ID the first time anyone asks, so references can
// be kept as instance IDs whether the target is loaded or not. Files open on demand and can be unloaded
// again without invalidating any instance ID.
//
// Loading: on the main thread ReadObject reads and awakes one object at once. On the loading thread
// whole files or lists of objects are read in batches; those objects are produced but not registered
// and wait in the activation queue until the main thread integrates them (IntegrateThreadedObjects under
// a time budget, or all at once).
//
// Locks, always taken in this order: the manager lock (file table, name spaces, active-file stack,
// Remapper; held for a whole read or batch), the integration lock (activation queue), the
// object-creation lock. Operations whose names end in Internal expect the caller to hold the manager
// lock. The manager lock is recursive because transfers call back into the Internal operations.
// How files are named and numbered is left to the subclass (PathNamePersistentManager).

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/PersistentManager/NodePool.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class AwakeFromLoadQueue;
class TypeTree;

// The address of a persistent object: (global file index, local ID). Index -1 means none.
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    LocalIdentifierInFileType localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t file, LocalIdentifierInFileType local) : serializedFileIndex(file), localIdentifierInFile(local) {}
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        if (serializedFileIndex != o.serializedFileIndex)
            return serializedFileIndex < o.serializedFileIndex;
        return localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

// Two-way map between file addresses and instance IDs, with one preallocated range for scene loads:
// IDs inside the range are not stored (local ID n of the range's file has first + 2n).
// Lookups in either direction are one hash probe; the ordered map serves the walks over one file.
class Remapper
{
public:
    Remapper();
    ~Remapper();
    Remapper(Remapper&&) noexcept;
    Remapper& operator=(Remapper&&) noexcept;

    // 0 for file index -1; the range's ID, the stored ID, or a new one (highest + 2).
    int GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out) const;
    bool IsInstanceIDMapped(int instanceID) const;
    // Forgets the ID (not possible for IDs of the range).
    void Remove(int instanceID);
    // Forgets every stored mapping of the file.
    void RemoveCompleteFile(int serializedFileIndex);
    // The stored instance IDs of the file, in local-ID order.
    void GetInstanceIDsOfFile(int serializedFileIndex, std::vector<int>& out) const;

    // Reserves IDs highest + 2 .. highest + 2 + 2 * maxLocalID for the file; false when that would
    // leave the range of instance IDs.
    bool SetPreallocatedRange(int serializedFileIndex, LocalIdentifierInFileType maxLocalID);
    void ClearPreallocatedRange();
    bool IsInPreallocatedRange(int instanceID) const;
    int GetPreallocatedFirst() const { return m_PreallocatedFirst; }

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int id) { m_HighestInstanceID = id; }
    size_t GetStoredCount() const { return m_ObjectToInstanceID.size(); }

private:
    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                     stl_allocator<std::pair<const SerializedObjectIdentifier, int>, kMemSerializationId>> ObjectToInstanceMap;
    // The two hash tables (defined with the implementation).
    struct HashIndex;
    struct HashIndexDeleter
    {
        void operator()(HashIndex* index) const;
    };

    ObjectToInstanceMap m_ObjectToInstanceID;
    std::unique_ptr<HashIndex, HashIndexDeleter> m_Index;
    int m_HighestInstanceID;
    int m_PreallocatedFirst;
    int m_PreallocatedLast;
    int m_PreallocatedFile;
};

struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    LocalIdentifierInFileType highestID = 0;
    // The file could not be opened and that was logged; later attempts stay quiet.
    bool openFailureReported = false;
};

// One entry of the activation queue.
struct ThreadedAwakeData
{
    int instanceID = 0;
    const TypeTree* oldType = nullptr;
    Object* object = nullptr;
    bool layoutChanged = false;
    bool completed = false;
};

// Progress of a batch load, owned by the caller.
struct LoadProgress
{
    float* progress = nullptr;
    float maximum = 1.0f;
    float totalItems = 0.0f;
    float processedItems = 0.0f;

    // One item done: processed is raised (never beyond total) and the output refreshed.
    void ItemProcessed();
};

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1
};

// The awake mode of objects loaded on another thread and integrated on the main thread.
const AwakeFromLoadMode kDidLoadThreadedAwakeFromLoad = AwakeFromLoadMode(3);

class PersistentManager : public IPersistentManager
{
public:
    // Becomes the global instance (and the object model's persistent manager).
    explicit PersistentManager(int cacheBlockCount);
    ~PersistentManager() override;

    // Naming and numbering of files, supplied by the subclass. All expect the manager lock.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int serializedFileIndex) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int serializedFileIndex) = 0;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // ---- Identifiers ---------------------------------------------------------------------------
    int GetInstanceIDFromPathAndFileID(const std::string& path, LocalIdentifierInFileType localID);
    int SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // False (and (-1, 0)) for an unknown ID.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out);
    // A reference read from the file on top of the active-file stack (or the given file).
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local, int& outInstanceID);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(int activeFileIndex, const LocalSerializedObjectIdentifier& local, int& outInstanceID);
    // A reference written into the active file; adds an external reference when the file needs one.
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& out);
    LocalSerializedObjectIdentifier GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier);

    std::string GetPathName(int instanceID);
    LocalIdentifierInFileType GetLocalFileID(int instanceID);
    int GetSerializedClassID(int instanceID);
    int GetClassIDFromPathAndFileID(const std::string& path, LocalIdentifierInFileType localID);
    bool IsInstanceIDFromCurrentFileInternal(int instanceID);
    bool IsObjectAvailableDontCheckActualFile(int instanceID);

    void GetInstanceIDsAtPath(const std::string& path, std::set<int>* out);
    void GetInstanceIDsAtPath(const std::string& path, std::vector<int>* out);
    int CountInstanceIDsAtPath(const std::string& path);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>* out);
    void GetPersistentInstanceIDsAtPath(const std::string& path, std::set<int>* out);
    void GetAllFileIDs(const std::string& path, std::vector<LocalIdentifierInFileType>& out);
    bool RemoveObjectsFromPath(const std::string& path);

    void MakeObjectUnpersistent(int instanceID, int mode) override;
    void DestroyFromFileInternal(int instanceID);
    // Start-up: the global managers are loaded; later IDs start above 10000.
    void DoneLoadingManagers();

    // ---- Files ---------------------------------------------------------------------------------
    SerializedFile* GetSerializedFileInternal(int serializedFileIndex);
    SerializedFile* GetSerializedFileInternal(const std::string& path);
    StreamNameSpace* GetStreamNameSpaceInternal(int serializedFileIndex);

    bool LoadExternalStream(const std::string& path, const std::string& absolutePath, TransferInstructionFlags options, int readOffset = 0);
    // The blocks (kSerializedFileMemoryBlockSize bytes each) stay owned by the caller and must outlive
    // the stream (UnloadStream / UnloadMemoryStreams).
    bool LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int readOffset, int dataEnd, const char* sourceName = nullptr);
    bool LoadCachedFile(const std::string& path, const std::string& absoluteCachePath);

    bool IsStreamLoaded(const std::string& path);
    bool HasMemoryOrCachedSerializedFile(const std::string& path);
    bool IsFileEmpty(const std::string& path);

    void UnloadStream(const std::string& path);
    void UnloadStreams();
    void UnloadMemoryStreams();
    void UnloadNonDirtyStreams();

    // An empty target removes the remap. Paths are compared without regard to ASCII case.
    void SetPathRemap(const std::string& path, const std::string& absolutePath);
    std::string RemapToAbsolutePath(const std::string& path);
    // Whether a serialized file may refer to the file at `path`: a remapped path (the built-in
    // resources), or a relative path that does not climb out of the data folder.
    bool IsExternalPathAllowedInternal(const std::string& path) const;
    void ResetHighestFileIDAtPath(const std::string& path);
    static bool IsPathBuiltinResourceFile(const std::string& path);

    // ---- Loading (main thread) -----------------------------------------------------------------
    // Off the main thread this forwards to ReadObjectThreaded.
    Object* ReadObject(int instanceID) override;
    bool ReloadFromDisk(Object* object) override;
    Object* LoadFromActivationQueue(int instanceID);
    void IntegrateThreadedObjects(float timeBudgetSeconds);
    void IntegrateAllThreadedObjects();
    void PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& awakeQueue);
    void IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& awakeQueue);
    // 0 on success, 1 on failure.
    int LoadFileCompletely(const std::string& path);

    // ---- Loading (loading thread) --------------------------------------------------------------
    // localIDs / instanceIDs of `count` entries, or count -1 for every object of the file (the arrays may
    // then be null). With sceneFlag the objects get IDs from one fresh contiguous range.
    int LoadFileCompletelyThreaded(const std::string& path, LocalIdentifierInFileType* localIDs, int* instanceIDs, int count,
                                   bool sceneFlag, LoadProgress* progress);
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    Object* ReadObjectThreaded(int instanceID) override;
    // Lets the main thread integrate, and waits until the queue is empty. Signals the integration
    // request first, so that a main thread waiting for loading work wakes at once.
    void AllowIntegrationWithTimeoutAndWait();
    // The semaphore signalled when a loading thread starts waiting for integration (null: none). The
    // preload manager's main-thread waits use it.
    void SetIntegrationRequestSignal(Semaphore* signal) { m_IntegrationRequestSignal.store(signal); }

    // ---- Any thread ----------------------------------------------------------------------------
    bool IsObjectAvailable(int instanceID) override;
    bool FindInActivationQueue(int instanceID);
    Object* GetFromActivationQueue(int instanceID);
    bool HasThreadedObjectsToIntegrate();
    // Objects are queued and a loading thread lets the main thread integrate them now.
    bool HasThreadedObjectsReadyToIntegrate();
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    ThreadedAwakeData* CreateThreadActivationQueueEntry(int instanceID);
    void SetupThreadActivationQueueObject(ThreadedAwakeData& entry, Object* object, const TypeTree* oldType, bool layoutChanged);
    // Expects the integration lock held once; releases it before the awake.
    Object* RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(ThreadedAwakeData entry);
    // Does nothing: nothing in the player deletes objects in load order, and nothing registers one.
    void RegisterInOrderDeleteCallback(void (*callback)(int)) {}

    // IPersistentManager reference conversions (take the manager lock).
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override;
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& outInstanceID) override;

    Remapper& GetRemapperInternal() { return m_Remapper; }
    size_t GetStreamCount() const { return m_Streams.size(); }
    // The file whose object is being read or written; conversions of references are relative to it.
    int GetActiveFileInternal() const { return m_ActiveFiles.empty() ? -1 : m_ActiveFiles.back(); }
    void PushActiveFileInternal(int serializedFileIndex) { m_ActiveFiles.push_back(serializedFileIndex); }
    void PopActiveFileInternal() { m_ActiveFiles.pop_back(); }

protected:
    // Appends an empty slot (stream and name spaces) for a newly registered file index.
    void AddStream();

private:
    typedef std::vector<std::pair<int, int>, stl_allocator<std::pair<int, int>, kMemSerializationId>> IndexMap;
    // The queue's and the index's nodes come from m_ActivationNodes (guarded by the integration lock).
    typedef std::list<ThreadedAwakeData, NodePoolAllocator<ThreadedAwakeData>> ActivationQueue;
    typedef std::map<int, ActivationQueue::iterator, std::less<int>,
                     NodePoolAllocator<std::pair<const int, ActivationQueue::iterator>>> ActivationIndex;

    static bool FindInIndexMap(const IndexMap& map, int key, int& value);
    static void InsertInIndexMap(IndexMap& map, int key, int value);

    void PostLoadStreamNameSpace(int serializedFileIndex);
    void DestroyStreamInternal(int serializedFileIndex);
    bool OpenStreamFromOtherSource(int serializedFileIndex, SerializedFile* file, bool opened, const std::string& path, bool cachedFile);
    // Seconds of the process's monotonic clock since the first call; the integration budget is measured with it.
    double TimeSinceStartup() const;
    // Reads one object on this thread into a new activation entry (manager lock held).
    Object* ReadAndActivateObjectThreaded(int instanceID, const SerializedObjectIdentifier& identifier, SerializedFile& file, bool isPersistent);
    void CollectLoadedInstanceIDsInternal(int serializedFileIndex, std::set<int>& out);
    // The queue just became empty (integration lock held): wakes the waiting loader, frees the nodes.
    void ActivationQueueDrainedInternal();
    void PrefetchQueuedObject(int distance);
    enum { kIntegrationPrefetchDistance = 3 };

    std::vector<StreamNameSpace, stl_allocator<StreamNameSpace, kMemSerializationId>> m_Streams;
    std::vector<IndexMap, stl_allocator<IndexMap, kMemSerializationId>> m_GlobalToLocalNameSpace;
    std::vector<IndexMap, stl_allocator<IndexMap, kMemSerializationId>> m_LocalToGlobalNameSpace;
    Remapper m_Remapper;
    std::map<std::string, std::string> m_PathRemap;
    int m_CacheBlockCount;
    std::deque<int> m_ActiveFiles;
    std::set<std::string> m_MemoryLoadedOrCachedPaths;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    // Signalled whenever the activation queue becomes empty: AllowIntegrationWithTimeoutAndWait waits on it.
    Semaphore m_ActivationQueueDrained;
    std::atomic<Semaphore*> m_IntegrationRequestSignal{ nullptr };
    Mutex m_MemoryLoadedOrCachedPathsMutex;

    NodePool m_ActivationNodes;
    ActivationQueue m_ThreadActivationQueue;
    ActivationIndex m_ThreadActivationIndex;
    std::set<int, std::less<int>, stl_allocator<int, kMemSerializationId>> m_OnDemandThreadLoadedObjects;
    // Written under the integration lock; IntegrateThreadedObjects reads it once without the lock as an early-out.
    std::atomic<bool> m_AllowIntegrateThreadedObjectsWithTimeout;
};

PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
void CleanupPersistentManager();
