// BaseClass binding file: the classes of several small families share its one table: layer names, the
// player preferences, facts about the machine and the graphics device, the release of collected
// coroutine handles, script-defined assets, loading from the resources table, the profiler this player
// does not have, and a development hook.

#include <string>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/ExportGenerated/BaseClass.bindings.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Input/InputDeviceServices.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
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

// The video memory is a float; 64 when the renderer did not report it (the capability record's default).
int SystemInfoGraphicsMemoryMB()
{
    return int(gGraphicsCaps.videoMemoryMB);
}

void ProfilerNotSupported()
{
    ErrorString("Profiler is not supported in this build");
}
} // namespace

// LayerMask

static ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    return CreateScriptingString(LayerToString(uint32_t(layer)).c_str());
}

static int LayerMask_CUSTOM_NameToLayer(ICallString name)
{
    return int(StringToLayer(name.AsUTF8()));
}

// PlayerPrefs

static bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    return PlayerPrefs::SetInt(key.AsUTF8(), value);
}

static bool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    return PlayerPrefs::SetFloat(key.AsUTF8(), value);
}

static bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(key.AsUTF8(), value.AsUTF8());
}

static int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefs::GetInt(key.AsUTF8(), defaultValue);
}

static float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    return PlayerPrefs::GetFloat(key.AsUTF8(), defaultValue);
}

static ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    return CreateScriptingString(PlayerPrefs::GetString(key.AsUTF8(), defaultValue.AsUTF8()).c_str());
}

static bool PlayerPrefs_CUSTOM_HasKey(ICallString key)
{
    return PlayerPrefs::HasKey(key.AsUTF8());
}

static void PlayerPrefs_CUSTOM_DeleteKey(ICallString key)
{
    PlayerPrefs::DeleteKey(key.AsUTF8());
}

static void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

static void PlayerPrefs_CUSTOM_Save()
{
    PlayerPrefs::Sync();
}

// SystemInfo

static ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    return CreateScriptingString(systeminfo::GetOperatingSystem().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    return CreateScriptingString(systeminfo::GetProcessorType().c_str());
}

static int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

static int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

static int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    return SystemInfoGraphicsMemoryMB();
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return CreateScriptingString(gGraphicsCaps.rendererString.c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CreateScriptingString(gGraphicsCaps.vendorString.c_str());
}

static int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    return gGraphicsCaps.rendererID;
}

static int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    return gGraphicsCaps.vendorID;
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return CreateScriptingString(gGraphicsCaps.versionString.c_str());
}

static int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return gGraphicsCaps.shaderLevel;
}

static int SystemInfo_Get_Custom_PropGraphicsPixelFillrate()
{
    return GetGraphicsPixelFillrate(gGraphicsCaps.vendorID, gGraphicsCaps.rendererID);
}

static bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasFragmentPrograms &&
           gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth];
}

static bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

static bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npotRenderTextureSupport > kNPOTNone;
}

static bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    return gGraphicsCaps.has3DTextures;
}

static bool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    return gGraphicsCaps.hasComputeShaders;
}

static bool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    return gGraphicsCaps.hasInstancing;
}

static int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}

static int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return gGraphicsCaps.hasRenderTargetStencil ? 1 : 0;
}

static bool SystemInfo_Get_Custom_PropSupportsVertexPrograms()
{
    return gGraphicsCaps.hasVertexPrograms;
}

static bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    return RenderTexture::IsEnabled() && format >= 0 && format < kRTFormatCount &&
           gGraphicsCaps.supportsRenderTextureFormat[format];
}

static int SystemInfo_Get_Custom_PropNpotSupport()
{
    return gGraphicsCaps.npotSupport;
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return CreateScriptingString(systeminfo::GetDeviceUniqueIdentifier().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    return CreateScriptingString(systeminfo::GetDeviceName().c_str());
}

static ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    return CreateScriptingString(systeminfo::GetDeviceModel().c_str());
}

static bool SystemInfo_Get_Custom_PropSupportsAccelerometer()
{
    return false;
}

static bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    return IsGyroAvailable();
}

static bool SystemInfo_Get_Custom_PropSupportsLocationService()
{
    return false;
}

static bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    return false;
}

static int SystemInfo_Get_Custom_PropDeviceType()
{
    enum { kDeviceTypeDesktop = 3 };
    return kDeviceTypeDesktop;
}

static int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    return gGraphicsCaps.maxTextureSize;
}

// Coroutine

// The handle's finalizer, on the runtime's finalizer thread: the record is queued for the main thread.
static void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine::ReleaseCoroutineHandle(self);
}

// ScriptableObject

static void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateEngineScriptableObject(self);
}

// The player keeps no dirty state; the object must exist all the same.
static void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<Object>(self);
}

static ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ICallString className)
{
    return CreateScriptableObject(className.AsUTF8().c_str());
}

static ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    return CreateScriptableObjectWithType(type);
}

// Resources

static ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindAnything);
}

static ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingSystemTypeObjectPtr type)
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

static ScriptingArrayPtr Resources_CUSTOM_LoadAll(ICallString path, ScriptingSystemTypeObjectPtr type)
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

static ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ICallString path)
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

static ScriptingObjectPtr Resources_CUSTOM_LoadAssetAtPath(ICallString, ScriptingSystemTypeObjectPtr)
{
    return nullptr;
}

// Unloads an asset from memory; it loads again from its file when it is next used. Objects that live in
// no file are left alone: unloading one would lose it.
static void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr asset)
{
    Object* object = ResolveBindingObject<Object>(asset);
    if (object != nullptr && object->IsPersistent())
        UnloadObject(object);
}

static ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateScriptingAsyncOperation(UnloadUnusedAssetsOperation::UnloadUnusedAssets());
}

// Profiler: not in this player, except the memory manager's totals.

static bool Profiler_Get_Custom_PropSupported()
{
    return false;
}

static ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    return nullptr;
}

static void Profiler_Set_Custom_PropLogFile(ICallString)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnableBinaryLog()
{
    return false;
}

static void Profiler_Set_Custom_PropEnableBinaryLog(unsigned char)
{
    ProfilerNotSupported();
}

static bool Profiler_Get_Custom_PropEnabled()
{
    return false;
}

static void Profiler_Set_Custom_PropEnabled(unsigned char)
{
    ProfilerNotSupported();
}

static void Profiler_CUSTOM_AddFramesFromFile(ICallString)
{
}

static void Profiler_CUSTOM_BeginSample(ICallString, ScriptingObjectPtr)
{
}

static void Profiler_CUSTOM_BeginSampleOnly(ICallString)
{
}

static void Profiler_CUSTOM_EndSample()
{
}

static unsigned Profiler_Get_Custom_PropUsedHeapSize()
{
    return 0;
}

static int Profiler_CUSTOM_GetRuntimeMemorySize(ScriptingObjectPtr)
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoHeapSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetMonoUsedSize()
{
    return 0;
}

static unsigned Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    return unsigned(GetMemoryManager().GetTotalAllocatedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalUnusedReservedMemory());
}

static unsigned Profiler_CUSTOM_GetTotalReservedMemory()
{
    return unsigned(GetMemoryManager().GetTotalReservedMemory());
}

// Reproduction

static void Reproduction_CUSTOM_CaptureScreenshot()
{
    RaiseMonoException("This method only works with internal development builds.");
}

NERIN_BINDING_FILE(BaseClass)
