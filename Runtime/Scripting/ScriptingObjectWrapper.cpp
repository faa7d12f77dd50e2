#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#include <cstddef>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"

static_assert(offsetof(NerinEngineObjectMemoryLayout, instanceID) + sizeof(void*) * 2 == kScriptingWrapperInstanceIDOffset);
static_assert(offsetof(NerinEngineObjectMemoryLayout, cachedPtr) + sizeof(void*) * 2 == kScriptingWrapperCachedPtrOffset);

namespace
{
// The two engine fields follow the runtime's object header (vtable and synchronisation words).
NerinEngineObjectMemoryLayout* Fields(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<NerinEngineObjectMemoryLayout*>(reinterpret_cast<char*>(wrapper) + kScriptingWrapperInstanceIDOffset);
}

// Under the object-creation lock: the wrapper already bound wins, else this one is filled and bound.
ScriptingObjectPtr BindLocked(ScriptingObjectPtr wrapper, Object* object)
{
    ScriptingObjectPtr existing = object->GetCachedScriptingObject();
    if (existing != nullptr)
        return existing;
    NerinEngineObjectMemoryLayout layout = { object->GetInstanceID(), object };
    SetReferenceDataOnScriptingWrapper(wrapper, layout);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr WrapperOrNewLocked(Object* object)
{
    ScriptingObjectPtr existing = object->GetCachedScriptingObject();
    if (existing != nullptr || object->GetClassID() == ClassID(RiduRerereviz))
        return existing;
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingObjectPtr wrapper = manager ? manager->InstantiateScriptingWrapperForClassID(object->GetClassID()) : nullptr;
    return wrapper ? BindLocked(wrapper, object) : nullptr;
}
}

void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID)
{
    if (wrapper)
        Fields(wrapper)->instanceID = instanceID;
}

bool IsInstanceValid(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr && GetCachedPtrFromScriptingWrapper(wrapper) != nullptr;
}

ScriptingObjectPtr ObjectToScriptingObjectImpl(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    if (object->GetClassID() == ClassID(RiduRerereviz))
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingObjectPtr wrapper = manager ? manager->InstantiateScriptingWrapperForClassID(object->GetClassID()) : nullptr;
    if (wrapper == nullptr)
        return nullptr;
    LockObjectCreation();
    ScriptingObjectPtr result = BindLocked(wrapper, object);
    UnlockObjectCreation();
    return result;
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    LockObjectCreation();
    ScriptingObjectPtr result = BindLocked(wrapper, object);
    UnlockObjectCreation();
    return result;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ObjectToScriptingObjectImpl(InstanceIDToObjectThreadSafe(instanceID));
}

ScriptingObjectPtr TransferPPtrToMonoObjectUnChecked(int instanceID, bool threaded)
{
    if (!threaded)
        return GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    LockObjectCreation();
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object != nullptr)
    {
        ScriptingObjectPtr result = WrapperOrNewLocked(object);
        UnlockObjectCreation();
        return result;
    }
    UnlockObjectCreation();
    IPersistentManager* persistent = GetIPersistentManager();
    object = persistent ? persistent->ReadObjectThreaded(instanceID) : nullptr;
    if (object == nullptr)
        return nullptr;
    LockObjectCreation();
    ScriptingObjectPtr result = WrapperOrNewLocked(object);
    UnlockObjectCreation();
    return result;
}

bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    auto countsAsNull = [](ScriptingObjectPtr w) {
        if (w == nullptr)
            return true;
        if (GetCachedPtrFromScriptingWrapper(w) != nullptr)
            return false;
        return InstanceIDToObjectThreadSafe(GetInstanceIDFromScriptingWrapper(w)) == nullptr;
    };
    bool aNull = countsAsNull(a);
    bool bNull = countsAsNull(b);
    if (aNull || bNull)
        return aNull && bNull;
    return GetInstanceIDFromScriptingWrapper(a) == GetInstanceIDFromScriptingWrapper(b);
}

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    for (MonoClass* c = klass; c != nullptr; c = mono_class_get_parent(c))
    {
        if (std::strcmp(mono_class_get_namespace(c), kEngineNameSpace) != 0)
            continue;
        const char* name = mono_class_get_name(c);
        if (std::strcmp(name, "ScriptableObject") == 0)
            name = "RiduRerereviz";
        int classID = Object::StringToClassID(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

ScriptingClassPtr ClassIDToScriptingType(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager ? manager->ClassIDToScriptingClass(classID) : nullptr;
}
