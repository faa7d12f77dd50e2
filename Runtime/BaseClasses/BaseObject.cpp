#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectDestructionCount.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHashFunctor
{
    size_t operator()(int key) const
    {
        uint32_t a = (uint32_t)key;
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

typedef std::pair<const int, Object*> InstanceIdToObjectPair;
typedef google::dense_hash_map<int, Object*, InstanceIDHashFunctor, std::equal_to<int>,
                               stl_allocator<InstanceIdToObjectPair, kMemSTLId>>
    InstanceIdToObjectPtrHashMap;

namespace
{
const int kInstanceIDMapEmptyKey = -1;
const int kInstanceIDMapDeletedKey = -2;
// Fewer than half of 2^17 buckets in use: the library sizes the table to exactly 131,072 buckets.
const size_t kInstanceIDMapExpectedItems = 65535;

InstanceIdToObjectPtrHashMap* ms_IDToPointer = nullptr;
int gLowestInstanceID = -10;
Mutex gCreateObjectMutex;
ObjectDestroyedCallbackFunction s_DestroyedCallback = nullptr;
bool s_DisableImmediateDestruction = false;

// The class registry.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<int, Object::RTTI*, std::less<int>, stl_allocator<std::pair<const int, Object::RTTI*>, kMemPermanentId>> RTTIMap;
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemPermanentId>> StringToClassIDMap;

struct ClassCallbacks
{
    RegisterClassCallback registerClass = nullptr;
    RegisterClassCallback initializeClass = nullptr;
    RegisterClassCallback postInitializeClass = nullptr;
    RegisterClassCallback cleanupClass = nullptr;
};
typedef std::vector<ClassCallbacks, stl_allocator<ClassCallbacks, kMemPermanentId>> ClassCallbackVector;
typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemPermanentId>> BitWords;

RTTIMap* gRTTI = nullptr;
StringToClassIDMap* gStringToClassID = nullptr;
ClassCallbackVector* gRegisterClassCallbacks = nullptr;
BitWords* gIsDerivedFromBitMap = nullptr;
BitWords* gRegisteredClassIDs = nullptr;

const std::string& EmptyString()
{
    static const std::string s_Empty;
    return s_Empty;
}

inline void SetBit(BitWords& words, unsigned index, bool value)
{
    if (value)
        words[index >> 5] |= 1u << (index & 31);
    else
        words[index >> 5] &= ~(1u << (index & 31));
}

void InsertIntoMap(Object* object)
{
    Assert(ms_IDToPointer != nullptr);
    Assert(object->GetInstanceID() != 0);
    if (ms_IDToPointer == nullptr || object == nullptr)
        return;
    // insert keeps an existing entry.
    ms_IDToPointer->insert(InstanceIdToObjectPair(object->GetInstanceID(), object));
}

int NextRunTimeInstanceID()
{
    gLowestInstanceID -= 2;
    return gLowestInstanceID;
}
}

static RegisterRuntimeInitializeAndCleanup s_BaseObjectManagerCallbacks(&BaseObjectManager::StaticInitialize, &BaseObjectManager::StaticDestroy);

int Object::ms_MaxClassID = 0;
const uint32_t* Object::ms_IsDerivedFromBitMap = nullptr;

// ---------------------------------------------------------------------------------------------------
// Construction and the virtual interface.

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0), m_EventIndex(nullptr), m_MonoReference(0), m_CachedScriptingObject(nullptr)
{
    // The cached class ID starts at 0 and is filled when the object enters the ID map.
    m_Bits = (uint32_t)label.label & kMemLabelMask;
}

Object::~Object()
{
    SetCachedScriptingObject(nullptr);
}

bool Object::MainThreadCleanup() { return false; }
void Object::AwakeFromLoad(AwakeFromLoadMode) {}
void Object::AwakeFromLoadThreaded() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::SmartReset() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::ShouldIgnoreInGarbageDependencyTracking() { return false; }
void Object::SetHideFlags(int flags)
{
    m_Bits = (m_Bits & ~(uint32_t)kHideFlagsMask) | (((uint32_t)flags & 0xFu) << kHideFlagsShift);
}
int Object::GetRuntimeMemorySize() const { return 0; }
int Object::GetClassIDVirtualInternal() const { return ClassID(Object); }
bool Object::GetNeedsPerObjectTypeTree() const { return false; }
void Object::VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
void Object::VirtualRedirectTransfer(RemapPPtrTransfer&) {}
void Object::VirtualRedirectTransfer(ProxyTransfer&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
void Object::VirtualRedirectTransfer(SafeBinaryRead&) {}
void Object::VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= 1u << kIsPersistentShift;
    else
        m_Bits &= ~(1u << kIsPersistentShift);
}

void Object::SetTemporaryFlags(bool value)
{
    if (value)
        m_Bits |= 1u << kTemporaryFlagShift;
    else
        m_Bits &= ~(1u << kTemporaryFlagShift);
}

void Object::CalculateCachedClassID()
{
    m_Bits = (m_Bits & ~(uint32_t)kCachedClassIDMask) | (((uint32_t)GetClassIDVirtualInternal() & 0xFFFu) << kCachedClassIDShift);
}

const std::string& Object::GetClassName() const { return ClassIDToString(GetClassID()); }

// ---------------------------------------------------------------------------------------------------
// Identity and the ID map.

void Object::StaticInitialize()
{
    if (ms_IDToPointer != nullptr)
        return;
    ms_IDToPointer = NERIN_NEW(InstanceIdToObjectPtrHashMap, kMemBaseObject)(kInstanceIDMapExpectedItems);
    ms_IDToPointer->set_empty_key(kInstanceIDMapEmptyKey);
    ms_IDToPointer->set_deleted_key(kInstanceIDMapDeletedKey);
}

void Object::StaticDestroy()
{
    NERIN_DELETE(ms_IDToPointer, kMemBaseObject);
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    return AllocateAndAssignInstanceIDNoLock(object);
}

Object* Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = NextRunTimeInstanceID();
    object->CalculateCachedClassID();
    InsertIntoMap(object);
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    RegisterInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    object->CalculateCachedClassID();
    InsertIntoMap(object);
}

void Object::ReserveInstanceIDsNoLock(size_t count)
{
    if (ms_IDToPointer != nullptr && count != 0)
        ms_IDToPointer->resize(ms_IDToPointer->size() + count);
}

void Object::InsertObjectInMap(Object* object) { InsertIntoMap(object); }

Object* Object::IDToPointerNoThreadCheck(int instanceID)
{
    if (ms_IDToPointer == nullptr)
        return nullptr;
    InstanceIdToObjectPtrHashMap::const_iterator it = ms_IDToPointer->find(instanceID);
    return it != ms_IDToPointer->end() ? it->second : nullptr;
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    return IDToPointerNoThreadCheck(instanceID);
}

void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    if (ms_IDToPointer == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (ms_IDToPointer->find(instanceIDs[i]) != ms_IDToPointer->end())
            instanceIDs[i] = 0;
}

void Object::DoneLoadingManagers()
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    if (gLowestInstanceID >= -9999)
        gLowestInstanceID = -10000;
}

void Object::RegisterDestroyedCallback(ObjectDestroyedCallbackFunction callback) { s_DestroyedCallback = callback; }
ObjectDestroyedCallbackFunction Object::GetDestroyedCallback() { return s_DestroyedCallback; }

size_t Object::GetLoadedObjectCount() { return ms_IDToPointer ? ms_IDToPointer->size() : 0; }
size_t Object::GetInstanceIDMapBucketCount() { return ms_IDToPointer ? ms_IDToPointer->bucket_count() : 0; }
int Object::GetLowestInstanceIDForTests() { return gLowestInstanceID; }
void Object::SetLowestInstanceIDForTests(int value)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    gLowestInstanceID = value;
}

void LockObjectCreation() { gCreateObjectMutex.Lock(); }
void UnlockObjectCreation() { gCreateObjectMutex.Unlock(); }

Object* ReadObjectFromPersistentManager(int instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    IPersistentManager* manager = GetIPersistentManager();
    return manager ? manager->ReadObject(instanceID) : nullptr;
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (CurrentThreadIsMainThread())
    {
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        if (object)
            return object;
        return ReadObjectFromPersistentManager(instanceID);
    }
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object)
        return object;
    IPersistentManager* manager = GetIPersistentManager();
    return manager ? manager->ReadObjectThreaded(instanceID) : nullptr;
}

std::string PPtrTypeString(const char* className) { return std::string("PPtr<") + className + ">"; }

void ReportReferenceOfWrongClass(const Object& object, int expectedClassID)
{
    // One report per (object, expected class): a mistyped reference is dereferenced again every frame.
    // The object's name is not asked for: naming a component resolves its game object, which the
    // loading thread must not do.
    static Mutex s_ReportedMutex;
    static std::set<std::pair<int, int>> s_Reported;
    {
        Mutex::AutoLock lock(s_ReportedMutex);
        if (!s_Reported.insert(std::make_pair(object.GetInstanceID(), expectedClassID)).second)
            return;
    }
    auto className = [](int classID) {
        const std::string& name = Object::ClassIDToString(classID);
        return name.empty() ? Format("class %d", classID) : name;
    };
    ErrorStringWithID(Format("A reference to a %s names the object with instance ID %d, which is a %s; the reference is treated as missing.",
                             className(expectedClassID).c_str(), object.GetInstanceID(), className(object.GetClassID()).c_str()),
                      object.GetInstanceID());
}

bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
        return true;
    IPersistentManager* manager = GetIPersistentManager();
    return manager ? manager->IsObjectAvailable(instanceID) : false;
}

// ---------------------------------------------------------------------------------------------------
// Destruction.

namespace
{
std::atomic<uint64_t> s_ObjectDestructionCount{0};
}

uint64_t GetObjectDestructionCount() { return s_ObjectDestructionCount.load(std::memory_order_relaxed); }

void delete_object_internal_step1(Object* object)
{
    if (object->m_EventIndex)
    {
        GetEventManager().InvokeEvent(object->m_EventIndex, object, kObjectDestroyedEvent);
        object->m_EventIndex = GetEventManager().RemoveEvent(object->m_EventIndex);
    }
    int instanceID = object->m_InstanceID;
    if (ms_IDToPointer)
        ms_IDToPointer->erase(instanceID);
    s_ObjectDestructionCount.fetch_add(1, std::memory_order_relaxed);
    if (s_DestroyedCallback)
        s_DestroyedCallback(instanceID);
    object->m_InstanceID = 0;
}

void delete_object_internal_step2(Object* object)
{
    MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    free_alloc_internal(object, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        IPersistentManager* manager = GetIPersistentManager();
        if (manager)
            manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(object);
}

void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(object);
}

void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    IPersistentManager* manager = GetIPersistentManager();
    if (manager)
        manager->MakeObjectUnpersistent(instanceID, 0);
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object)
    {
        Mutex::AutoLock lock(gCreateObjectMutex);
        delete_object_internal(object);
    }
}

void SetDisableImmediateDestruction(bool disable) { s_DisableImmediateDestruction = disable; }
bool GetDisableImmediateDestruction() { return s_DisableImmediateDestruction; }

// ---------------------------------------------------------------------------------------------------
// Script binding.

void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    if (object)
    {
        m_MonoReference = scripting_gchandle_new(object);
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject)
    {
        SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
        scripting_gchandle_free(m_MonoReference);
        m_MonoReference = 0;
        m_CachedScriptingObject = nullptr;
    }
}

void Object::SetupWeakHandle()
{
    if (m_CachedScriptingObject == nullptr)
        return;
    ScriptingObjectPtr target = m_CachedScriptingObject;
    uint32_t weak = scripting_gchandle_weak_new(target);
    SetCachedScriptingObject(nullptr);
    m_MonoReference = weak;
}

bool Object::RevertWeakHandle()
{
    ScriptingObjectPtr target = scripting_gchandle_get_target(m_MonoReference);
    scripting_gchandle_free(m_MonoReference);
    m_MonoReference = 0;
    if (target == nullptr)
        return false;
    SetCachedScriptingObject(target);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Events.

void Object::AddEvent(EventCallback callback, void* userData)
{
    m_EventIndex = GetEventManager().AddEvent(m_EventIndex, callback, userData);
}

void Object::RemoveEvent(EventCallback callback, void* userData)
{
    m_EventIndex = GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventCallback callback, void* userData) const
{
    return GetEventManager().HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventKind)
{
    GetEventManager().InvokeEvent(m_EventIndex, this, eventKind);
}

// ---------------------------------------------------------------------------------------------------
// The class registry.

void BaseObjectManager::StaticInitialize()
{
    if (gRTTI == nullptr)
        gRTTI = NERIN_NEW(RTTIMap, kMemPermanent)();
    if (gStringToClassID == nullptr)
        gStringToClassID = NERIN_NEW(StringToClassIDMap, kMemPermanent)();
    if (gIsDerivedFromBitMap == nullptr)
        gIsDerivedFromBitMap = NERIN_NEW(BitWords, kMemPermanent)();
    if (gRegisteredClassIDs == nullptr)
        gRegisteredClassIDs = NERIN_NEW(BitWords, kMemPermanent)();
    Object::StaticInitialize();
}

void BaseObjectManager::StaticDestroy()
{
    Object::StaticDestroy();
    if (gRTTI)
    {
        for (RTTIMap::iterator it = gRTTI->begin(); it != gRTTI->end(); ++it)
            NERIN_DELETE(it->second, kMemPermanent);
    }
    NERIN_DELETE(gStringToClassID, kMemPermanent);
    NERIN_DELETE(gRTTI, kMemPermanent);
    NERIN_DELETE(gIsDerivedFromBitMap, kMemPermanent);
    NERIN_DELETE(gRegisteredClassIDs, kMemPermanent);
    Object::ms_IsDerivedFromBitMap = nullptr;
    Object::ms_MaxClassID = 0;
}

void RegisterInitializeClassCallback(int classID, RegisterClassCallback registerClass,
                                     RegisterClassCallback initializeClass,
                                     RegisterClassCallback postInitializeClass,
                                     RegisterClassCallback cleanupClass)
{
    if (classID < 0)
        return;
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = NERIN_NEW(ClassCallbackVector, kMemPermanent)();
    if ((int)gRegisterClassCallbacks->size() < classID + 1)
        gRegisterClassCallbacks->resize(classID + 1);
    ClassCallbacks& slot = (*gRegisterClassCallbacks)[classID];
    if (slot.registerClass || slot.initializeClass || slot.postInitializeClass || slot.cleanupClass)
    {
        char message[128];
        snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        DebugStringToFile(message, 0, __FILE__, __LINE__, kError | kFatal | kReportBug);
    }
    slot.registerClass = registerClass;
    slot.initializeClass = initializeClass;
    slot.postInitializeClass = postInitializeClass;
    slot.cleanupClass = cleanupClass;
}

void Object::RegisterClass()
{
    if (ClassIDToRTTI(ClassID(Object)) == nullptr)
        RegisterClass(ClassID(Object), -1, "Object", (int)sizeof(Object), nullptr, true);
}

void Object::RegisterClass(int classID, int baseClassID, const char* name, int size,
                           ObjectFactoryFunction factory, bool isAbstract)
{
    if (gRTTI == nullptr)
        BaseObjectManager::StaticInitialize();
    if (gRTTI->find(classID) != gRTTI->end())
        return;
    RTTI* record = NERIN_NEW(RTTI, kMemPermanent)();
    record->base = ClassIDToRTTI(baseClassID);
    record->factory = factory;
    record->classID = classID;
    record->className = name;
    record->size = size;
    record->isAbstract = isAbstract;
    (*gRTTI)[classID] = record;
    (*gStringToClassID)[record->className.c_str()] = classID;
}

void Object::InitializeAllClasses()
{
    if (gRTTI == nullptr)
        BaseObjectManager::StaticInitialize();
    if (gRegisterClassCallbacks)
    {
        // Registration hooks may not add hooks, but copying keeps the walk safe if one does.
        ClassCallbackVector callbacks = *gRegisterClassCallbacks;
        for (size_t i = 0; i < callbacks.size(); ++i)
            if (callbacks[i].registerClass)
                callbacks[i].registerClass();
    }

    const unsigned count = kMaxClassID;
    ms_MaxClassID = (int)count;
    gIsDerivedFromBitMap->assign((count * count + 31) / 32, 0u);
    gRegisteredClassIDs->assign((count + 31) / 32, 0u);
    ms_IsDerivedFromBitMap = gIsDerivedFromBitMap->data();

    for (unsigned i = 0; i < count; ++i)
        if (ClassIDToRTTI((int)i))
            SetBit(*gRegisteredClassIDs, i, true);

    for (unsigned i = 0; i < count; ++i)
    {
        RTTI* derived = ClassIDToRTTI((int)i);
        if (derived == nullptr)
            continue;
        for (unsigned j = 0; j < count; ++j)
        {
            RTTI* base = ClassIDToRTTI((int)j);
            if (base == nullptr)
                continue;
            bool isDerived = false;
            for (RTTI* walk = derived; walk; walk = walk->base)
            {
                if (walk == base)
                {
                    isDerived = true;
                    break;
                }
            }
            SetBit(*gIsDerivedFromBitMap, i * count + j, isDerived);
        }
    }
}

namespace
{
template<class Member>
void CallClassHooks(Member member)
{
    if (gRegisterClassCallbacks == nullptr)
        return;
    for (size_t i = 0; i < gRegisterClassCallbacks->size(); ++i)
    {
        RegisterClassCallback hook = (*gRegisterClassCallbacks)[i].*member;
        if (hook)
            hook();
    }
}
}

void Object::CallInitializeClass() { CallClassHooks(&ClassCallbacks::initializeClass); }
void Object::CallPostInitializeClass() { CallClassHooks(&ClassCallbacks::postInitializeClass); }

void Object::CleanupAllClasses()
{
    if (gRegisterClassCallbacks == nullptr)
        return;
    CallClassHooks(&ClassCallbacks::cleanupClass);
    NERIN_DELETE(gRegisterClassCallbacks, kMemPermanent);
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    if (gRTTI == nullptr)
        return nullptr;
    RTTIMap::iterator it = gRTTI->find(classID);
    return it != gRTTI->end() ? it->second : nullptr;
}

int Object::GetSuperClassID(int classID)
{
    RTTI* record = ClassIDToRTTI(classID);
    return record && record->base ? record->base->classID : ClassID(Object);
}

const std::string& Object::ClassIDToString(int classID)
{
    RTTI* record = ClassIDToRTTI(classID);
    return record ? record->className : EmptyString();
}

int Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    StringToClassIDMap::iterator it = gStringToClassID->find(name);
    return it != gStringToClassID->end() ? it->second : -1;
}

int Object::StringToClassIDCaseInsensitive(const std::string& name)
{
    if (gStringToClassID == nullptr)
        return -1;
    std::string lowered = name;
    for (char& c : lowered)
        c = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
    for (StringToClassIDMap::iterator it = gStringToClassID->begin(); it != gStringToClassID->end(); ++it)
    {
        const char* key = it->first;
        size_t length = std::strlen(key);
        if (length != lowered.size())
            continue;
        bool equal = true;
        for (size_t i = 0; i < length && equal; ++i)
        {
            char c = key[i];
            c = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
            equal = c == lowered[i];
        }
        if (equal)
            return it->second;
    }
    return -1;
}

void Object::FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract)
{
    if (gRTTI == nullptr)
        return;
    for (RTTIMap::iterator it = gRTTI->begin(); it != gRTTI->end(); ++it)
    {
        if (!IsDerivedFromClassID(it->first, baseClassID))
            continue;
        if (onlyNonAbstract && it->second->isAbstract)
            continue;
        out.push_back(it->first);
    }
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted)
{
    if (ms_IDToPointer == nullptr)
        return 0;
    int count = 0;
    for (InstanceIdToObjectPtrHashMap::iterator it = ms_IDToPointer->begin(); it != ms_IDToPointer->end(); ++it)
    {
        Object* object = it->second;
        if (object && IsDerivedFromClassID(object->GetClassID(), classID))
        {
            ++count;
            if (out)
                out->push_back(object);
        }
    }
    if (out && sorted && count > 0)
        std::sort(out->begin(), out->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

int Object::FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted)
{
    if (ms_IDToPointer == nullptr)
        return 0;
    int count = 0;
    for (InstanceIdToObjectPtrHashMap::iterator it = ms_IDToPointer->begin(); it != ms_IDToPointer->end(); ++it)
    {
        Object* object = it->second;
        if (object && IsDerivedFromClassID(object->GetClassID(), classID))
        {
            ++count;
            if (out)
                out->push_back(it->first);
        }
    }
    if (out && sorted && count > 0)
        std::sort(out->begin(), out->end());
    return count;
}

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    RTTI* record = ClassIDToRTTI(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->CalculateCachedClassID();
        if (mode == kObjectCreateDefault)
        {
            Mutex::AutoLock lock(gCreateObjectMutex);
            InsertIntoMap(object);
        }
        else if (mode == kObjectCreateNoLock)
            InsertIntoMap(object);
    }
    else if (mode == kObjectCreateNoLock)
        AllocateAndAssignInstanceIDNoLock(object);
    else
        AllocateAndAssignInstanceID(object);
    return object;
}
