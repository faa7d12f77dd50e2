// AssetBundle binding file. The three static members need no bundle; the others resolve `this` with the
// null-object exception, after checking their type argument where they take one. Mounting and loading
// failures are logged by the loader and show here as null results.

#include "Runtime/ExportGenerated/AssetBundleBindings.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/AssetBundles/AssetBundleCreateRequest.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundlePreloading.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"

static AssetBundleCreateRequest* Request(ScriptingObjectPtr self)
{
    AssetBundleCreateRequest* request = static_cast<AssetBundleCreateRequest*>(GetNativeRecordFromHolder(self));
    if (request == nullptr)
        RaiseNullException("");
    return request;
}

static ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(Request(self)->GetAssetBundle());
}

static void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    Request(self)->DisableCompatibilityChecks();
}

// Null bytes give null without an exception; bytes that are not a container give a request that is
// done at once.
static ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromMemory(ScriptingArrayPtr binary)
{
    if (binary == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().assetBundleCreateRequest;
    const size_t length = size_t(mono_array_length_safe(binary));
    const uint8_t* bytes = length != 0 ? reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(binary, 1, 0)) : nullptr;
    AssetBundleCreateRequest* request = AssetBundleCreateRequest::Create(bytes, length);
    ScriptingObjectPtr holder = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (holder == nullptr)
    {
        request->Release();
        return nullptr;
    }
    SetNativeRecordOnHolder(holder, request);
    return holder;
}

static ScriptingObjectPtr AssetBundle_CUSTOM_CreateFromFile(ICallString path)
{
    return ObjectToScriptingObjectImpl(ExtractAssetBundle(path.AsUTF8()));
}

static ScriptingObjectPtr AssetBundle_Get_Custom_PropMainAsset(ScriptingObjectPtr self)
{
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    return ObjectToScriptingObjectImpl(LoadMainObjectFromAssetBundle(bundle));
}

static bool AssetBundle_CUSTOM_Contains(ScriptingObjectPtr self, ICallString name)
{
    // The path is converted (and A-Z lower-cased by the lookup) before `this` is resolved.
    std::string path = name.AsUTF8();
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    AssetBundle::Range range = bundle.GetPathRange(path);
    return range.first != range.second;
}

static ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptingObjectPtr self, ICallString name, ScriptingSystemTypeObjectPtr type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    return ObjectToScriptingObjectImpl(LoadNamedObjectFromAssetBundle(bundle, name.AsUTF8(), AssetBundleScriptTypeFilter(type)));
}

static ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsync(ScriptingObjectPtr self, ICallString name, ScriptingSystemTypeObjectPtr type)
{
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    PreloadLevelOperation* operation = PreloadBundleAsset(bundle, name.AsUTF8());
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().assetBundleRequest;
    ScriptingObjectPtr request = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (request == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    SetNativeRecordOnHolder(request, operation);
    MonoSetObjectField(request, "m_AssetBundle", self);
    MonoSetObjectField(request, "m_Path", reinterpret_cast<MonoObject*>(name.str));
    MonoSetObjectField(request, "m_Type", reinterpret_cast<MonoObject*>(type));
    return request;
}

static ScriptingArrayPtr AssetBundle_CUSTOM_LoadAll(ScriptingObjectPtr self, ScriptingSystemTypeObjectPtr type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    std::vector<Object*> objects;
    LoadAllFromAssetBundle(bundle, AssetBundleScriptTypeFilter(type), objects);
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().engineObject, int(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        mono_array_setref(array, i, ObjectToScriptingObjectImpl2(objects[i], 0));
    return array;
}

static void AssetBundle_CUSTOM_Unload(ScriptingObjectPtr self, unsigned char unloadAllLoadedObjects)
{
    AssetBundle& bundle = ResolveBindingObjectOrRaise<AssetBundle>(self);
    UnloadAssetBundle(bundle, unloadAllLoadedObjects != 0);
}

NERIN_BINDING_FILE(AssetBundleBindings)
