// The player preferences and the facts about the machine (PlayerPrefs, SystemInfo) of the BaseClass
// binding file (declared in BaseClassSystemBindings.h, registered by the BaseClass table).

#include "Runtime/ExportGenerated/BaseClassSystemBindings.h"

#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Input/InputDeviceServices.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The capabilities are the device's: a device not made yet (batch mode makes it on first use) is made
// before they are read.
const GraphicsCaps& DeviceCaps()
{
    if (IsGfxDevicePending())
        GetGfxDevice();
    return gGraphicsCaps;
}

// The video memory is a float; 64 when the renderer did not report it (the capability record's default).
int SystemInfoGraphicsMemoryMB()
{
    return int(DeviceCaps().videoMemoryMB);
}
} // namespace

// PlayerPrefs

bool PlayerPrefs_CUSTOM_TrySetInt(ICallString key, int value)
{
    return PlayerPrefs::SetInt(key.AsUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ICallString key, float value)
{
    return PlayerPrefs::SetFloat(key.AsUTF8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ICallString key, ICallString value)
{
    return PlayerPrefs::SetString(key.AsUTF8(), value.AsUTF8());
}

int PlayerPrefs_CUSTOM_GetInt(ICallString key, int defaultValue)
{
    return PlayerPrefs::GetInt(key.AsUTF8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ICallString key, float defaultValue)
{
    return PlayerPrefs::GetFloat(key.AsUTF8(), defaultValue);
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ICallString key, ICallString defaultValue)
{
    return CreateScriptingString(PlayerPrefs::GetString(key.AsUTF8(), defaultValue.AsUTF8()).c_str());
}

bool PlayerPrefs_CUSTOM_HasKey(ICallString key)
{
    return PlayerPrefs::HasKey(key.AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteKey(ICallString key)
{
    PlayerPrefs::DeleteKey(key.AsUTF8());
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_CUSTOM_Save()
{
    PlayerPrefs::Sync();
}

// SystemInfo

ScriptingStringPtr SystemInfo_Get_Custom_PropOperatingSystem()
{
    return CreateScriptingString(systeminfo::GetOperatingSystem().c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropProcessorType()
{
    return CreateScriptingString(systeminfo::GetProcessorType().c_str());
}

int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    return SystemInfoGraphicsMemoryMB();
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceName()
{
    return CreateScriptingString(DeviceCaps().rendererString.c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVendor()
{
    return CreateScriptingString(DeviceCaps().vendorString.c_str());
}

int SystemInfo_Get_Custom_PropGraphicsDeviceID()
{
    return DeviceCaps().rendererID;
}

int SystemInfo_Get_Custom_PropGraphicsDeviceVendorID()
{
    return DeviceCaps().vendorID;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return CreateScriptingString(DeviceCaps().versionString.c_str());
}

int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return DeviceCaps().shaderLevel;
}

int SystemInfo_Get_Custom_PropGraphicsPixelFillrate()
{
    return GetGraphicsPixelFillrate(DeviceCaps().vendorID, DeviceCaps().rendererID);
}

bool SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexture::IsEnabled() && DeviceCaps().hasFragmentPrograms &&
           DeviceCaps().supportsRenderTextureFormat[kRTFormatDepth];
}

bool SystemInfo_Get_Custom_PropSupportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

bool SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexture::IsEnabled() && DeviceCaps().npotRenderTextureSupport > kNPOTNone;
}

bool SystemInfo_Get_Custom_PropSupports3DTextures()
{
    return DeviceCaps().has3DTextures;
}

bool SystemInfo_Get_Custom_PropSupportsComputeShaders()
{
    return DeviceCaps().hasComputeShaders;
}

bool SystemInfo_Get_Custom_PropSupportsInstancing()
{
    return DeviceCaps().hasInstancing;
}

int SystemInfo_Get_Custom_PropSupportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? DeviceCaps().maxMRTs : 0;
}

int SystemInfo_Get_Custom_PropSupportsStencil()
{
    return DeviceCaps().hasRenderTargetStencil ? 1 : 0;
}

bool SystemInfo_Get_Custom_PropSupportsVertexPrograms()
{
    return DeviceCaps().hasVertexPrograms;
}

bool SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    return RenderTexture::IsEnabled() && format >= 0 && format < kRTFormatCount &&
           DeviceCaps().supportsRenderTextureFormat[format];
}

int SystemInfo_Get_Custom_PropNpotSupport()
{
    return DeviceCaps().npotSupport;
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return CreateScriptingString(systeminfo::GetDeviceUniqueIdentifier().c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceName()
{
    return CreateScriptingString(systeminfo::GetDeviceName().c_str());
}

ScriptingStringPtr SystemInfo_Get_Custom_PropDeviceModel()
{
    return CreateScriptingString(systeminfo::GetDeviceModel().c_str());
}

bool SystemInfo_Get_Custom_PropSupportsAccelerometer()
{
    return false;
}

bool SystemInfo_Get_Custom_PropSupportsGyroscope()
{
    return IsGyroAvailable();
}

bool SystemInfo_Get_Custom_PropSupportsLocationService()
{
    return false;
}

bool SystemInfo_Get_Custom_PropSupportsVibration()
{
    return false;
}

int SystemInfo_Get_Custom_PropDeviceType()
{
    enum { kDeviceTypeDesktop = 3 };
    return kDeviceTypeDesktop;
}

int SystemInfo_Get_Custom_PropMaxTextureSize()
{
    return DeviceCaps().maxTextureSize;
}
