#pragma once
// Object: the base of every engine object. An object is named for its whole life by an even 32-bit
// instance ID (negative for objects made at run time, positive for objects loaded from files, 0 for none)
// and is owned by the one process-wide ID map; other objects refer to it through PPtr or ImmediatePtr.
// Objects are created by class ID through Object::Produce or from code (CreateObjectFromCode) and are
// destroyed only through DestroySingleObject / UnloadObject / delete_object_internal.
//
// Cheap: the accessors, IsDerivedFromClassID (one bit read), IDToPointerNoThreadCheck (one hash lookup, no
// lock; main thread only). Everything that changes the ID map or the run-time ID counter runs under the
// object-creation lock unless its name says NoLock.
//
// Declaring a class: put NERIN_DECLARE_OBJECT(ClassName, BaseName) in its body and
// NERIN_IMPLEMENT_CLASS(ClassName, init, postInit, cleanup) (or NERIN_IMPLEMENT_ABSTRACT_CLASS) in its .cpp;
// the class ID comes from ClassIDs.h. Serializable classes also carry a Transfer member template; the
// serialization layer's macros connect it to the VirtualRedirectTransfer slots.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializationFwd.h"

struct MonoObject;
typedef MonoObject* ScriptingObjectPtr;

class Object;
struct EventEntry;
typedef void (*EventCallback)(void* userData, void* sender, int eventKind);
typedef void (*ObjectDestroyedCallbackFunction)(int instanceID);

// What the factory does about the ID map: register under the lock, leave registration to the loader, or
// register without taking the lock (the caller holds it).
enum ObjectCreationMode
{
    kObjectCreateDefault = 0,
    kObjectCreateFromLoadingThread = 1,
    kObjectCreateNoLock = 2
};

typedef Object* (*ObjectFactoryFunction)(MemLabelId label, ObjectCreationMode mode);

// The reason handed to AwakeFromLoad.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8
};

enum ObjectEventKind
{
    kObjectBecameVisibleEvent = 0,
    kObjectBecameInvisibleEvent = 1,
    kObjectDestroyedEvent = 2
};

class Object
{
public:
    // One record per registered class, kept for the whole run.
    struct RTTI
    {
        RTTI* base;
        ObjectFactoryFunction factory;
        int classID;
        std::string className;
        int size;
        bool isAbstract;
    };

    // Bits of the flags word, from the least significant bit.
    enum
    {
        kMemLabelBits = 14,
        kMemLabelMask = (1u << kMemLabelBits) - 1,
        kTemporaryFlagShift = 14,
        kHideFlagsShift = 15,
        kHideFlagsMask = 0xFu << kHideFlagsShift,
        kIsPersistentShift = 19,
        kCachedClassIDShift = 20,
        kCachedClassIDMask = 0xFFFu << kCachedClassIDShift
    };

    Object(MemLabelId label, ObjectCreationMode mode);

    // Virtual interface, in slot order.
    virtual ~Object();
    virtual bool MainThreadCleanup();
    virtual void AwakeFromLoad(AwakeFromLoadMode awakeMode);
    virtual void AwakeFromLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void SmartReset();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool ShouldIgnoreInGarbageDependencyTracking();
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const;
    virtual int GetClassIDVirtualInternal() const;
    virtual bool GetNeedsPerObjectTypeTree() const;
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer);
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer);
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer);
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer);
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer);

    // Object has no serialized fields.
    template<class TransferFunction> void Transfer(TransferFunction&) {}

    // Accessors of the identity and the flags word.
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    int GetClassID() const { return (int)((m_Bits & kCachedClassIDMask) >> kCachedClassIDShift); }
    MemLabelId GetMemoryLabel() const { return MemLabelId((MemLabelIdentifier)(m_Bits & kMemLabelMask)); }
    bool IsPersistent() const { return (m_Bits >> kIsPersistentShift) & 1u; }
    void SetIsPersistent(bool persistent);
    int GetHideFlags() const { return (int)((m_Bits & kHideFlagsMask) >> kHideFlagsShift); }
    bool GetTemporaryFlags() const { return (m_Bits >> kTemporaryFlagShift) & 1u; }
    void SetTemporaryFlags(bool value);
    uint32_t GetFlagsWord() const { return m_Bits; }
    // Refills the cached class ID from GetClassIDVirtualInternal.
    void CalculateCachedClassID();
    // Registered name of the cached class ID; empty when not registered.
    const std::string& GetClassName() const;
    bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }

    // Identity and the ID map (process-wide).
    static Object* AllocateAndAssignInstanceID(Object* object);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Makes the ID map ready for count more entries at once (under the object-creation lock), so that a
    // batch registration grows it in one step instead of doubling it again and again.
    static void ReserveInstanceIDsNoLock(size_t count);
    static void InsertObjectInMap(Object* object);
    // Lock-free lookup for the main thread; null for 0, an ID not in the map, or while the map does not exist.
    static Object* IDToPointerNoThreadCheck(int instanceID);
    static Object* IDToPointerThreadSafe(int instanceID);
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    static void DoneLoadingManagers();
    // One process-wide hook told of every destroyed object; nothing in the player registers one (the
    // object tests do).
    static void RegisterDestroyedCallback(ObjectDestroyedCallbackFunction callback);
    static ObjectDestroyedCallbackFunction GetDestroyedCallback();
    // Number of live objects in the map, and its bucket count.
    static size_t GetLoadedObjectCount();
    static size_t GetInstanceIDMapBucketCount();
    // Test seam: the counter of run-time IDs (the next ID handed out is this minus 2). The instance-ID
    // tests (BaseObjectTests, ClassRegistryTests) start from known values and from values around the
    // -10000 of DoneLoadingManagers, which a process otherwise reaches only after thousands of objects.
    static int GetLowestInstanceIDForTests();
    static void SetLowestInstanceIDForTests(int value);

    // Create and free the ID map alone.
    static void StaticInitialize();
    static void StaticDestroy();

    // Script binding.
    void SetCachedScriptingObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptHandle() const { return m_MonoReference; }
    void SetupWeakHandle();
    bool RevertWeakHandle();

    // Events: pooled subscriptions, invoked most recent first.
    void AddEvent(EventCallback callback, void* userData);
    void RemoveEvent(EventCallback callback, void* userData);
    bool HasEvent(EventCallback callback, void* userData) const;
    void InvokeEvent(int eventKind);
    bool HasAnyEvents() const { return m_EventIndex != nullptr; }

    // Class registry.
    static void RegisterClass();
    static void RegisterClass(int classID, int baseClassID, const char* name, int size,
                              ObjectFactoryFunction factory, bool isAbstract);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();
    static RTTI* ClassIDToRTTI(int classID);
    static int GetSuperClassID(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }
    static int StringToClassIDCaseInsensitive(const std::string& name);
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        if ((unsigned)derivedClassID >= (unsigned)ms_MaxClassID || (unsigned)baseClassID >= (unsigned)ms_MaxClassID
            || ms_IsDerivedFromBitMap == nullptr)
            return false;
        unsigned index = (unsigned)derivedClassID * (unsigned)ms_MaxClassID + (unsigned)baseClassID;
        return (ms_IsDerivedFromBitMap[index >> 5] >> (index & 31)) & 1u;
    }
    static void FindAllDerivedClasses(int baseClassID, std::vector<int>& out, bool onlyNonAbstract);
    static int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted = false);
    static int FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted = false);
    static int DerivedObjectCount(int classID) { return FindObjectsOfType(classID, nullptr, false); }

    // The one factory by class ID; see the class registry for the creation modes.
    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);

    // Static class information of Object itself.
    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    static bool IsAbstractStatic() { return true; }

    static int ms_MaxClassID;
    static const uint32_t* ms_IsDerivedFromBitMap;

private:
    friend void delete_object_internal_step1(Object* object);
    friend struct ObjectInternals;

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    uint32_t m_MonoReference;
    ScriptingObjectPtr m_CachedScriptingObject;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

// Registration hooks of a class, collected by RegisterInitializeClassCallback.
typedef void (*RegisterClassCallback)();
void RegisterInitializeClassCallback(int classID, RegisterClassCallback registerClass,
                                     RegisterClassCallback initializeClass,
                                     RegisterClassCallback postInitializeClass,
                                     RegisterClassCallback cleanupClass);

// Lookups that may load from the persistent manager.
Object* InstanceIDToObjectThreadSafe(int instanceID);
Object* ReadObjectFromPersistentManager(int instanceID);
bool IsObjectAvailable(int instanceID);

// The object-creation lock (recursive), for callers that register many objects at once.
void LockObjectCreation();
void UnlockObjectCreation();

// Destruction. Main thread only.
void DestroySingleObject(Object* object);
void UnloadObject(Object* object);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);
void delete_object_internal(Object* object);
void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Creates an object of a known class from code: constructed under the label, given a run-time ID, Reset,
// then awoken with the given mode.
template<class T>
T* CreateObjectFromCode(AwakeFromLoadMode awakeMode = kInstantiateOrCreateFromCodeAwakeFromLoad,
                        MemLabelId label = kMemBaseObject)
{
    T* object = NERIN_NEW(T, label)(label, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    object->AwakeFromLoad(awakeMode);
    return object;
}

// Creates the class registry containers and the ID map (the runtime initialiser); frees them without
// destroying objects.
struct BaseObjectManager
{
    static void StaticInitialize();
    static void StaticDestroy();
};
