// NerinEngineWebCamTexture binding file: WebCamTexture. Pixel reads of a camera that is not running log and
// give zeros; the device list is empty on this platform.

#include <cstdint>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineWebCamTexture.bindings.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Movies/WebCamTexture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    WebCamTexture& Self(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<WebCamTexture>(self); }
}

static void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(ScriptingObjectPtr self, ICallString device, int requestedWidth,
                                                             int requestedHeight, int requestedFPS)
{
    WebCamTexture* texture = NERIN_NEW(WebCamTexture, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(float(requestedFPS));
    texture->SetDevice(device.IsNull() ? std::string() : device.AsUTF8());
}

static void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingObjectPtr self) { Self(self).Play(); }
static void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self) { Self(self).Pause(); }
static void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self) { Self(self).Stop(); }
static bool WebCamTexture_Get_Custom_PropIsPlaying(ScriptingObjectPtr self) { return Self(self).IsPlaying(); }

static ScriptingStringPtr WebCamTexture_Get_Custom_PropDeviceName(ScriptingObjectPtr self)
{
    return CreateScriptingString(Self(self).GetDevice().c_str());
}

static void WebCamTexture_Set_Custom_PropDeviceName(ScriptingObjectPtr self, ICallString value)
{
    WebCamTexture& texture = Self(self);
    texture.SetDevice(value.IsNull() ? std::string() : value.AsUTF8());
}

static float WebCamTexture_Get_Custom_PropRequestedFPS(ScriptingObjectPtr self) { return Self(self).GetRequestedFPS(); }
static void WebCamTexture_Set_Custom_PropRequestedFPS(ScriptingObjectPtr self, float value) { Self(self).SetRequestedFPS(value); }
static int WebCamTexture_Get_Custom_PropRequestedWidth(ScriptingObjectPtr self) { return Self(self).GetRequestedWidth(); }
static void WebCamTexture_Set_Custom_PropRequestedWidth(ScriptingObjectPtr self, int value) { Self(self).SetRequestedWidth(value); }
static int WebCamTexture_Get_Custom_PropRequestedHeight(ScriptingObjectPtr self) { return Self(self).GetRequestedHeight(); }
static void WebCamTexture_Set_Custom_PropRequestedHeight(ScriptingObjectPtr self, int value) { Self(self).SetRequestedHeight(value); }

static MonoArray* WebCamTexture_Get_Custom_PropDevices()
{
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr || common->webCamDevice == nullptr)
        return nullptr;
    dynamic_array<MonoWebCamDevice> devices(kMemWebCam);
    WebCamTexture::GetDeviceNames(devices, true);
    ScriptingArrayPtr array = CreateScriptingArray(common->webCamDevice, int(devices.size()));
    for (size_t i = 0; array != nullptr && i < devices.size(); ++i)
        mono_array_set(array, MonoWebCamDevice, i, devices[i]);
    return array;
}

static ColorRGBAf WebCamTexture_CUSTOM_GetPixel(ScriptingObjectPtr self, int x, int y) { return Self(self).GetPixel(x, y); }

static MonoArray* WebCamTexture_CUSTOM_GetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight)
{
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    if (count != int64_t(int32_t(count)) || count < 0)
        return nullptr;
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(common->color, int(count));
    WebCamTexture& texture = Self(self);
    if (count == 0 || array == nullptr)
        return array;
    if (!texture.IsRunning())
    {
        ErrorString("Cannot get pixels when webcam is not running");
        return array;
    }
    if (!texture.IsReadable())
    {
        ErrorString("Cannot get pixels when webcam is non-readable");
        return array;
    }
    GetImagePixelBlock(reinterpret_cast<const uint8_t*>(texture.GetImageBuffer()), texture.GetPaddedWidth(), texture.GetDataHeight(),
                       texture.GetBufferTextureFormat(), x, y, blockWidth, blockHeight, BindingArrayData<ColorRGBAf>(array));
    return array;
}

static MonoArray* WebCamTexture_CUSTOM_GetPixels32(ScriptingObjectPtr self, MonoArray* colors)
{
    WebCamTexture& texture = Self(self);
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    if (colors != nullptr)
    {
        const int length = BindingArrayLength(colors);
        if (int64_t(length) != int64_t(width) * height)
        {
            ErrorString(Format("Input color array length needs to match width * height, but %d != %d * %d", length, width, height));
            return nullptr;
        }
    }
    else
    {
        CommonScriptingClasses* common = BindingCommonClasses();
        if (common == nullptr)
            return nullptr;
        colors = CreateScriptingArray(common->color32, width * height);
        if (colors == nullptr)
            return nullptr;
    }
    texture.GetPixels(kTexFormatRGBA32, BindingArrayData<ColorRGBA32>(colors), size_t(BindingArrayLength(colors)) * 4);
    return colors;
}

static int WebCamTexture_Get_Custom_PropVideoRotationAngle(ScriptingObjectPtr self) { return Self(self).GetVideoRotationAngle(); }
static bool WebCamTexture_Get_Custom_PropVideoVerticallyMirrored(ScriptingObjectPtr self) { return Self(self).IsVideoVerticallyMirrored(); }
static bool WebCamTexture_Get_Custom_PropDidUpdateThisFrame(ScriptingObjectPtr self) { return Self(self).DidUpdateThisFrame(); }

NERIN_BINDING_FILE(NerinEngineWebCamTexture)
