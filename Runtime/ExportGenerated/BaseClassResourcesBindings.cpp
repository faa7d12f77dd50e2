// The coroutine handles, script-defined assets and the resources table (Coroutine, ScriptableObject,
// Resources) of the BaseClass binding file (declared in BaseClassResourcesBindings.h, registered by the
// BaseClass table).

#include "Runtime/ExportGenerated/BaseClassResourcesBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingThreadCheck.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The managed class a System.Type names; raises the null-reference exception "(null)" for a null type.
MonoClass* ResourcesClassOfType(ScriptingSystemTypeObjectPtr type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    return GetScriptingManager().GetScriptingTypeRegistry().GetType(type);
}

// Resource paths are keyed in lower case (A to Z only).
std::string ResourcesLowerPath(ICallString path)
{
    std::string text = path.AsUTF8();
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// What a resources-table entry gives for a type: the entry's object when its wrapper is of the type, else
// the game object's component of the type; null when the entry cannot be loaded or matches neither way.
ScriptingObjectPtr ResourcesEntryOfType(PPtr<Object> entry, MonoClass* klass, ScriptingSystemTypeObjectPtr type)
{
    const int instanceID = entry.GetInstanceID();
    Object* object = dynamic_instanceID_cast<Object*>(instanceID);
    if (object == nullptr)
        return nullptr;
    GetResourceManager().PreloadDependencies(instanceID);
    ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(object);
    if (wrapper != nullptr && klass != nullptr && mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return wrapper;
    if (object->IsDerivedFrom(ClassID(GameObject)))
        return ScriptingGetComponentOfType(*static_cast<Nerin::GameObject*>(object), type);
    return nullptr;
}
} // namespace

// Coroutine

// The handle's finalizer, on the runtime's finalizer thread: the record is queued for the main thread.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseCoroutineHandle(self);
}

// ScriptableObject

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // The engine binds the instances it makes (on the loading thread too) before their constructor runs.
    if (self != nullptr && GetInstanceIDFromScriptingWrapper(self) == 0 && !CurrentThreadIsMainThread())
        RaiseBindingCalledOffMainThread("NerinEngine.ScriptableObject::Internal_CreateScriptableObject");
    CreateEngineScriptableObject(self);
}

// The player keeps no dirty state; the object must exist all the same.
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<Object>(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return CreateScriptableObject(className.AsUTF8().c_str());
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    return CreateScriptableObjectWithType(type);
}

// Resources

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindAnything);
}

ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingSystemTypeObjectPtr type)
{
    MonoClass* klass = ResourcesClassOfType(type);
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(NerinStr(ResourcesLowerPath(path).c_str()));
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
        if (ScriptingObjectPtr found = ResourcesEntryOfType(it->second, klass, type))
            return found;
    return nullptr;
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingSystemTypeObjectPtr type)
{
    MonoClass* klass = ResourcesClassOfType(type);
    const std::string folder = ResourcesLowerPath(path);
    std::vector<ScriptingObjectPtr> found;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        const ResourceManager::Range all = resources->GetAll();
        for (ResourceManager::Container::const_iterator it = all.first; it != all.second; ++it)
            if (StartsWithPath(std::string(it->first.c_str()), folder))
                if (ScriptingObjectPtr object = ResourcesEntryOfType(it->second, klass, type))
                    found.push_back(object);
    }
    MonoArray* array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().engineObject, int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(array, i, found[i]);
    return array;
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ICallString path)
{
    MonoClass* klass = ResourcesClassOfType(type);
    if (path.Length() == 0)
        RaiseArgumentException("Invalid path");
    if (klass == nullptr)
        return nullptr;
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    if (classID < 0)
        return nullptr;
    Object* resource = GetBuiltinResourceManager().GetResource(classID, path.AsUTF8());
    ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(resource);
    if (wrapper == nullptr || !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
        return nullptr;
    return wrapper;
}

ScriptingObjectPtr Resources_CUSTOM_LoadAssetAtPath(ICallString, ScriptingSystemTypeObjectPtr)
{
    return nullptr;
}

// Unloads an asset from memory; it loads again from its file when it is next used. Objects that live in
// no file are left alone: unloading one would lose it.
void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    Object* object = ResolveBindingObject<Object>(asset);
    if (object != nullptr && object->IsPersistent())
        UnloadObject(object);
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateScriptingAsyncOperation(UnloadUnusedAssetsOperation::UnloadUnusedAssets());
}
