// Reading objects: on demand on the main thread, in batches on the loading thread, and the integration
// of threaded reads through the activation queue.

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

Object* PersistentManager::ReadObject(int instanceID)
{
    if (!CurrentThreadIsMainThread())
        return ReadObjectThreaded(instanceID);

    Mutex::AutoLock lock(m_Mutex);
    if (Object* queued = LoadFromActivationQueue(instanceID))
        return queued;

    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr)
        return nullptr;

    Object* object = nullptr;
    const TypeTree* oldType = nullptr;
    bool layoutChanged = false;
    m_ActiveFiles.push_back(identifier.serializedFileIndex);
    file->ReadObject(identifier.localIdentifierInFile, instanceID, kObjectCreateDefault, true, &oldType, &layoutChanged, &object);
    m_ActiveFiles.pop_back();

    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldType, kDidLoadFromDisk, layoutChanged);
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object);
        return false;
    }
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object);
        return false;
    }
    const TypeTree* oldType = nullptr;
    bool layoutChanged = false;
    Object* target = object;
    m_ActiveFiles.push_back(identifier.serializedFileIndex);
    file->ReadObject(identifier.localIdentifierInFile, object->GetInstanceID(), kObjectCreateDefault, true, &oldType, &layoutChanged, &target);
    m_ActiveFiles.pop_back();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldType, kDidLoadFromDisk, layoutChanged);
    return true;
}

Object* PersistentManager::LoadFromActivationQueue(int instanceID)
{
    m_IntegrationMutex.Lock();
    ActivationIndex::iterator found = m_ThreadActivationIndex.find(instanceID);
    if (found == m_ThreadActivationIndex.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!found->second->completed)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    ThreadedAwakeData entry = *found->second;
    m_ThreadActivationQueue.erase(found->second);
    m_ThreadActivationIndex.erase(found);
    if (m_ThreadActivationQueue.empty())
        ActivationQueueDrainedInternal();
    return RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(entry);
}

Object* PersistentManager::RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(ThreadedAwakeData entry)
{
    if (entry.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object::RegisterInstanceID(entry.object);
    m_IntegrationMutex.Unlock();
    // The awake may read further objects, so no integration lock is held across it.
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*entry.object, entry.oldType, kDidLoadThreadedAwakeFromLoad, entry.layoutChanged);
    return entry.object;
}

void PersistentManager::ActivationQueueDrainedInternal()
{
    m_ActivationNodes.ReleaseIfUnused();
    m_ActivationQueueDrained.Signal();
}

ThreadedAwakeData* PersistentManager::CreateThreadActivationQueueEntry(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    ThreadedAwakeData data;
    data.instanceID = instanceID;
    m_ThreadActivationQueue.push_back(data);
    ActivationQueue::iterator position = std::prev(m_ThreadActivationQueue.end());
    // A batch creates its entries in ascending ID order, so the new key usually goes last.
    if (m_ThreadActivationIndex.empty() || std::prev(m_ThreadActivationIndex.end())->first < instanceID)
        m_ThreadActivationIndex.emplace_hint(m_ThreadActivationIndex.end(), instanceID, position);
    else
        m_ThreadActivationIndex[instanceID] = position;
    return &*position;
}

void PersistentManager::SetupThreadActivationQueueObject(ThreadedAwakeData& entry, Object* object, const TypeTree* oldType, bool layoutChanged)
{
    if (object != nullptr)
    {
        entry.object = object;
        entry.oldType = oldType;
        entry.layoutChanged = layoutChanged;
        object->AwakeFromLoadThreaded();
    }
    Mutex::AutoLock lock(m_IntegrationMutex);
    entry.completed = true;
}

Object* PersistentManager::ReadAndActivateObjectThreaded(int instanceID, const SerializedObjectIdentifier& identifier, SerializedFile& file, bool isPersistent)
{
    ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(instanceID);
    Object* object = nullptr;
    const TypeTree* oldType = nullptr;
    bool layoutChanged = false;
    file.ReadObject(identifier.localIdentifierInFile, instanceID, kObjectCreateFromLoadingThread, isPersistent, &oldType, &layoutChanged, &object);
    SetupThreadActivationQueueObject(*entry, object, oldType, layoutChanged);
    return object;
}

int PersistentManager::LoadFileCompletely(const std::string& path)
{
    int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr);
    IntegrateAllThreadedObjects();
    return result;
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, LocalIdentifierInFileType* localIDs, int* instanceIDs, int count,
                                                  bool sceneFlag, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return 1;
    SerializedFile* file = GetSerializedFileInternal(index);
    if (file == nullptr)
        return 1;

    std::vector<LocalIdentifierInFileType> ownLocalIDs;
    std::vector<int> ownInstanceIDs;
    if (count == -1)
    {
        file->GetAllFileIDs(ownLocalIDs);
        count = int(ownLocalIDs.size());
        ownInstanceIDs.assign(ownLocalIDs.size(), 0);
        localIDs = ownLocalIDs.data();
        instanceIDs = ownInstanceIDs.data();
        if (progress != nullptr)
            progress->totalItems += float(count);
    }
    if (count < 0 || (count > 0 && (localIDs == nullptr || instanceIDs == nullptr)))
        return 1;

    bool isPersistent = true;
    if (sceneFlag)
    {
        LocalIdentifierInFileType maxLocalID = 0;
        for (int i = 0; i < count; ++i)
            maxLocalID = std::max(maxLocalID, localIDs[i]);
        if (!m_Remapper.SetPreallocatedRange(index, maxLocalID))
        {
            ErrorString("The scene '" + path + "' holds local IDs too large to be loaded.");
            return 1;
        }
        // Negative local IDs would fall below the range onto other objects' IDs.
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = localIDs[i] >= 0 ? m_Remapper.GetPreallocatedFirst() + 2 * localIDs[i] : 0;
        isPersistent = false;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(index, localIDs[i]));
        CheckInstanceIDsLoaded(instanceIDs, count);
    }

    m_ActiveFiles.push_back(index);
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == 0)
        {
            if (progress)
                progress->ItemProcessed();
            continue;
        }
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (m_OnDemandThreadLoadedObjects.count(instanceIDs[i]) == 0)
            ReadAndActivateObjectThreaded(instanceIDs[i], SerializedObjectIdentifier(index, localIDs[i]), *file, isPersistent);
        if (progress)
            progress->ItemProcessed();
    }
    m_ActiveFiles.pop_back();

    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_OnDemandThreadLoadedObjects.clear();
    }
    if (sceneFlag)
        m_Remapper.ClearPreallocatedRange();
    return 0;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (int id : ids)
    {
        bool onDemand;
        {
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            onDemand = m_OnDemandThreadLoadedObjects.count(id) != 0;
        }
        SerializedObjectIdentifier identifier;
        SerializedFile* file = nullptr;
        if (id != 0 && !onDemand && m_Remapper.InstanceIDToSerializedObjectIdentifier(id, identifier))
            file = GetSerializedFileInternal(identifier.serializedFileIndex);
        if (file != nullptr)
        {
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            m_ActiveFiles.push_back(identifier.serializedFileIndex);
            ReadAndActivateObjectThreaded(id, identifier, *file, true);
            m_ActiveFiles.pop_back();
        }
        if (progress)
            progress->ItemProcessed();
    }
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_OnDemandThreadLoadedObjects.clear();
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        ActivationIndex::iterator found = m_ThreadActivationIndex.find(instanceID);
        if (found != m_ThreadActivationIndex.end() && found->second->object != nullptr)
            return found->second->object;
        // Being read right now further up this thread's stack: the object is not there yet.
        if (found != m_ThreadActivationIndex.end() && !found->second->completed)
            return nullptr;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr)
        return nullptr;

    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_OnDemandThreadLoadedObjects.insert(instanceID);
    m_ActiveFiles.push_back(identifier.serializedFileIndex);
    Object* object = ReadAndActivateObjectThreaded(instanceID, identifier, *file, !m_Remapper.IsInPreallocatedRange(instanceID));
    m_ActiveFiles.pop_back();
    return object;
}

void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_ThreadActivationIndex.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

// Called under the integration lock: the object of the entry that many places behind the head is fetched
// while the head's is registered and awoken (only a hint: that entry is looked at again in its turn).
void PersistentManager::PrefetchQueuedObject(int distance)
{
    ActivationQueue::iterator it = m_ThreadActivationQueue.begin();
    for (int i = 0; i < distance && it != m_ThreadActivationQueue.end(); ++i)
        ++it;
    if (it != m_ThreadActivationQueue.end())
        __builtin_prefetch(it->object);
}

void PersistentManager::IntegrateThreadedObjects(float timeBudgetSeconds)
{
    if (!m_AllowIntegrateThreadedObjectsWithTimeout)
        return;
    if (!m_IntegrationMutex.TryLock())
        return;
    const double start = m_ThreadActivationQueue.empty() ? 0.0 : TimeSinceStartup();
    while (m_AllowIntegrateThreadedObjectsWithTimeout && !m_ThreadActivationQueue.empty())
    {
        ThreadedAwakeData& head = m_ThreadActivationQueue.front();
        if (!head.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        ThreadedAwakeData entry = head;
        // A batch queues its entries in ascending ID order: the head's ID is mostly the smallest indexed.
        ActivationIndex::iterator indexed = m_ThreadActivationIndex.begin();
        if (indexed == m_ThreadActivationIndex.end() || indexed->first != entry.instanceID)
            indexed = m_ThreadActivationIndex.find(entry.instanceID);
        if (indexed != m_ThreadActivationIndex.end() && indexed->second == m_ThreadActivationQueue.begin())
            m_ThreadActivationIndex.erase(indexed);
        m_ThreadActivationQueue.pop_front();
        if (m_ThreadActivationQueue.empty())
            ActivationQueueDrainedInternal();
        else
            PrefetchQueuedObject(kIntegrationPrefetchDistance);
        RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(entry);

        if (!m_AllowIntegrateThreadedObjectsWithTimeout || !m_IntegrationMutex.TryLock())
            return;
        // A budget of zero (or less) integrates exactly one entry per call.
        if (timeBudgetSeconds <= 0.0f || TimeSinceStartup() - start > double(timeBudgetSeconds))
            break;
    }
    m_IntegrationMutex.Unlock();
}

void PersistentManager::AllowIntegrationWithTimeoutAndWait()
{
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_AllowIntegrateThreadedObjectsWithTimeout = true;
    }
    if (Semaphore* request = m_IntegrationRequestSignal.load())
        request->Signal();
    while (true)
    {
        {
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            if (m_ThreadActivationQueue.empty())
            {
                m_AllowIntegrateThreadedObjectsWithTimeout = false;
                return;
            }
        }
        // The main thread integrates the queue frame by frame and signals once it is empty.
        m_ActivationQueueDrained.WaitForSignal();
    }
}

void PersistentManager::PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& awakeQueue)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    awakeQueue.Reserve(m_ThreadActivationQueue.size());
    for (const ThreadedAwakeData& entry : m_ThreadActivationQueue)
        if (entry.object != nullptr)
            awakeQueue.Add(*entry.object, entry.oldType, entry.layoutChanged, -1);
    m_ThreadActivationQueue.clear();
    m_ThreadActivationIndex.clear();
    ActivationQueueDrainedInternal();
}

void PersistentManager::IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& awakeQueue)
{
    awakeQueue.PersistentManagerAwakeFromLoad(kDidLoadThreadedAwakeFromLoad);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue awakeQueue(kMemSerializationTemp);
    PrepareAllThreadedObjectsStep1(awakeQueue);
    awakeQueue.RegisterObjectInstanceIDs();
    IntegrateAllThreadedObjectsStep2(awakeQueue);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (m_ThreadActivationIndex.count(instanceID) != 0 || m_OnDemandThreadLoadedObjects.count(instanceID) != 0)
            return true;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex);
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

bool PersistentManager::FindInActivationQueue(int instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return m_ThreadActivationIndex.count(instanceID) != 0 || m_OnDemandThreadLoadedObjects.count(instanceID) != 0;
}

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    ActivationIndex::iterator found = m_ThreadActivationIndex.find(instanceID);
    return found != m_ThreadActivationIndex.end() ? found->second->object : nullptr;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return !m_ThreadActivationQueue.empty();
}

bool PersistentManager::HasThreadedObjectsReadyToIntegrate()
{
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    return m_AllowIntegrateThreadedObjectsWithTimeout && !m_ThreadActivationQueue.empty();
}
