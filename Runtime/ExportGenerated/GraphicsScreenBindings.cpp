#include "Runtime/ExportGenerated/GraphicsScreenBindings.h"

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

// ---------------------------------------------------------------------------------------------------------
// Screen

ScriptingArrayPtr Screen_Get_Custom_PropResolutions()
{
    CommonScriptingClasses* common = BindingCommonClasses();
    ScreenManager* screen = GetScreenManagerPtr();
    ScreenManager::Resolutions modes;
    if (screen != nullptr)
        modes = screen->GetResolutions(0, false);
    if (common == nullptr || common->resolution == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(common->resolution, int(modes.size()));
    ScriptingResolution* elements = BindingArrayData<ScriptingResolution>(array);
    for (size_t i = 0; i < modes.size(); ++i)
        elements[i] = {modes[i].width, modes[i].height, modes[i].refreshRate};
    return array;
}

ScriptingResolution Screen_Get_Custom_PropCurrentResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return {0, 0, 0};
    const ScreenManager::Resolution current = screen->GetCurrentResolution();
    return {current.width, current.height, current.refreshRate};
}

void Screen_CUSTOM_SetResolution(int width, int height, unsigned char fullscreen, int preferredRefreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen != 0, preferredRefreshRate);
}

bool Screen_Get_Custom_PropShowCursor()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetShowCursor();
}

void Screen_Set_Custom_PropShowCursor(unsigned char value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(value != 0);
}

bool Screen_Get_Custom_PropLockCursor()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetLockCursor();
}

void Screen_Set_Custom_PropLockCursor(unsigned char value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(value != 0);
}

int Screen_Get_Custom_PropWidth()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_Get_Custom_PropHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_Get_Custom_PropDpi()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0F;
}

bool Screen_Get_Custom_PropFullScreen()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsFullScreen();
}

// Asking for the state the screen is in records nothing.
void Screen_Set_Custom_PropFullScreen(unsigned char value)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || screen->IsFullScreen() == (value != 0))
        return;
    screen->RequestSetFullscreen(value != 0);
}

static bool IsOrientationEnabled(EnabledOrientation orientation)
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && (screen->GetEnabledOrientations() & int(orientation)) != 0;
}

static void SetOrientationEnabled(EnabledOrientation orientation, unsigned char value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsOrientationEnabled(orientation, value != 0);
}

bool Screen_Get_Custom_PropAutorotateToPortrait() { return IsOrientationEnabled(EnabledOrientation::Portrait); }
void Screen_Set_Custom_PropAutorotateToPortrait(unsigned char value) { SetOrientationEnabled(EnabledOrientation::Portrait, value); }
bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown() { return IsOrientationEnabled(EnabledOrientation::PortraitUpsideDown); }
void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(unsigned char value)
{
    SetOrientationEnabled(EnabledOrientation::PortraitUpsideDown, value);
}
bool Screen_Get_Custom_PropAutorotateToLandscapeLeft() { return IsOrientationEnabled(EnabledOrientation::LandscapeLeft); }
void Screen_Set_Custom_PropAutorotateToLandscapeLeft(unsigned char value) { SetOrientationEnabled(EnabledOrientation::LandscapeLeft, value); }
bool Screen_Get_Custom_PropAutorotateToLandscapeRight() { return IsOrientationEnabled(EnabledOrientation::LandscapeRight); }
void Screen_Set_Custom_PropAutorotateToLandscapeRight(unsigned char value) { SetOrientationEnabled(EnabledOrientation::LandscapeRight, value); }

int Screen_Get_Custom_PropOrientation()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : int(ScreenOrientation::Unknown);
}

// A request only: the orientation the screen reports stays until the platform turns the screen.
void Screen_Set_Custom_PropOrientation(int value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetRequestedOrientation(ScreenOrientation(value));
}

int Screen_Get_Custom_PropSleepTimeout()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenTimeout() : -1;
}

void Screen_Set_Custom_PropSleepTimeout(int value)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenTimeout(value);
}

// ---------------------------------------------------------------------------------------------------------
// RenderTexture

// Depth bits of the stored depth formats (none, 16-bit, 24-bit with stencil).
static const int kDepthFormatBits[] = {0, 16, 24};

static RenderTexture& Self(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<RenderTexture>(self);
}

// A script's new render texture: marked as made by a script (its surfaces get the script flag when
// they are created), reset, connected to the wrapper, then awoken.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectPtr wrapper)
{
    RenderTexture* texture = NERIN_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(texture);
    texture->SetCreatedFromScript(true);
    texture->Reset();
    ConnectScriptingWrapperToObject(wrapper, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

ScriptingObjectPtr RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format, int readWrite, int antiAliasing)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, DepthBufferFormatFromBits(depthBits), RenderTextureFormat(format),
                                                 RenderBufferManager::kRBCreatedFromScript, RenderTextureReadWrite(readWrite), antiAliasing);
    return ObjectToScriptingObjectImpl(texture);
}

void RenderTexture_CUSTOM_ReleaseTemporary(ScriptingObjectPtr texture)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(ResolveBindingObject<RenderTexture>(texture));
}

int RenderTexture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr self) { return Self(self).GetWidth(); }
void RenderTexture_CUSTOM_Internal_SetWidth(ScriptingObjectPtr self, int width) { Self(self).SetWidth(width); }
int RenderTexture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr self) { return Self(self).GetHeight(); }
void RenderTexture_CUSTOM_Internal_SetHeight(ScriptingObjectPtr self, int height) { Self(self).SetHeight(height); }
void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, unsigned char srgb) { Self(self).SetSRGBReadWrite(srgb != 0); }

int RenderTexture_Get_Custom_PropDepth(ScriptingObjectPtr self)
{
    const int format = int(Self(self).GetDepthFormat());
    return format >= 0 && format < int(sizeof(kDepthFormatBits) / sizeof(kDepthFormatBits[0])) ? kDepthFormatBits[format] : 0;
}

void RenderTexture_Set_Custom_PropDepth(ScriptingObjectPtr self, int bits) { Self(self).SetDepthFormat(DepthBufferFormatFromBits(bits)); }

bool RenderTexture_Get_Custom_PropIsPowerOfTwo(ScriptingObjectPtr self)
{
    const RenderTexture& texture = Self(self);
    const auto powerOfTwo = [](int x) { return (x & (x - 1)) == 0; };
    return powerOfTwo(texture.GetWidth()) && powerOfTwo(texture.GetHeight());
}

void RenderTexture_Set_Custom_PropIsPowerOfTwo(ScriptingObjectPtr self, unsigned char)
{
    Self(self);
}

bool RenderTexture_Get_Custom_PropSRGB(ScriptingObjectPtr self) { return Self(self).GetSRGBReadWrite(); }
int RenderTexture_Get_Custom_PropFormat(ScriptingObjectPtr self) { return int(Self(self).GetColorFormat()); }
void RenderTexture_Set_Custom_PropFormat(ScriptingObjectPtr self, int format) { Self(self).SetColorFormat(RenderTextureFormat(format)); }
bool RenderTexture_Get_Custom_PropUseMipMap(ScriptingObjectPtr self) { return Self(self).HasMipMap(); }
void RenderTexture_Set_Custom_PropUseMipMap(ScriptingObjectPtr self, unsigned char value) { Self(self).SetMipMap(value != 0); }
bool RenderTexture_Get_Custom_PropIsCubemap(ScriptingObjectPtr self) { return Self(self).GetDimension() == kTexDimCUBE; }
void RenderTexture_Set_Custom_PropIsCubemap(ScriptingObjectPtr self, unsigned char value)
{
    Self(self).SetDimension(value != 0 ? kTexDimCUBE : kTexDim2D);
}
bool RenderTexture_Get_Custom_PropIsVolume(ScriptingObjectPtr self) { return Self(self).GetDimension() == kTexDim3D; }
void RenderTexture_Set_Custom_PropIsVolume(ScriptingObjectPtr self, unsigned char value)
{
    Self(self).SetDimension(value != 0 ? kTexDim3D : kTexDim2D);
}
int RenderTexture_Get_Custom_PropVolumeDepth(ScriptingObjectPtr self) { return Self(self).GetVolumeDepth(); }
void RenderTexture_Set_Custom_PropVolumeDepth(ScriptingObjectPtr self, int depth) { Self(self).SetVolumeDepth(depth); }
int RenderTexture_Get_Custom_PropAntiAliasing(ScriptingObjectPtr self) { return Self(self).GetAntiAliasing(); }
void RenderTexture_Set_Custom_PropAntiAliasing(ScriptingObjectPtr self, int antiAliasing) { Self(self).SetAntiAliasing(antiAliasing); }
bool RenderTexture_Get_Custom_PropEnableRandomWrite(ScriptingObjectPtr self) { return Self(self).GetEnableRandomWrite(); }
void RenderTexture_Set_Custom_PropEnableRandomWrite(ScriptingObjectPtr self, unsigned char value) { Self(self).SetEnableRandomWrite(value != 0); }

bool RenderTexture_CUSTOM_INTERNAL_CALL_Create(ScriptingObjectPtr self) { return Self(self).Create(); }
void RenderTexture_CUSTOM_INTERNAL_CALL_Release(ScriptingObjectPtr self) { Self(self).Release(); }
bool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(ScriptingObjectPtr self) { return Self(self).IsCreated(); }
void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(ScriptingObjectPtr self) { Self(self).DiscardContents(); }
void RenderTexture_CUSTOM_DiscardContents(ScriptingObjectPtr self, unsigned char color, unsigned char depth)
{
    Self(self).DiscardContents(color != 0, depth != 0);
}
void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(ScriptingObjectPtr self) { Self(self).MarkRestoreExpected(); }

// A missing texture gives the empty buffer; a texture without surfaces is created first.
static void GetRenderBuffer(ScriptingObjectPtr wrapper, ScriptingRenderBuffer& buffer, bool depth)
{
    buffer.renderTextureInstanceID = 0;
    buffer.surface = RenderSurfaceHandle();
    RenderTexture* texture = ResolveBindingObject<RenderTexture>(wrapper);
    if (texture == nullptr)
        return;
    if (!texture->IsCreated())
        texture->Create();
    buffer.renderTextureInstanceID = texture->GetInstanceID();
    buffer.surface = depth ? texture->GetDepthSurfaceHandle() : texture->GetColorSurfaceHandle();
}

void RenderTexture_CUSTOM_GetColorBuffer(ScriptingObjectPtr texture, ScriptingRenderBuffer& buffer) { GetRenderBuffer(texture, buffer, false); }
void RenderTexture_CUSTOM_GetDepthBuffer(ScriptingObjectPtr texture, ScriptingRenderBuffer& buffer) { GetRenderBuffer(texture, buffer, true); }

void RenderTexture_CUSTOM_SetGlobalShaderProperty(ScriptingObjectPtr self, ICallString name)
{
    const Tintcraft::FastPropertyName property = ScriptingStringToProperty(name);
    Self(self).SetGlobalProperty(property);
}

ScriptingObjectPtr RenderTexture_Get_Custom_PropActive()
{
    return ObjectToScriptingObjectImpl(RenderTexture::GetActive());
}

// Null, or a texture that cannot be resolved, selects the screen.
void RenderTexture_Set_Custom_PropActive(ScriptingObjectPtr wrapper)
{
    RenderTexture* texture = ResolveBindingObject<RenderTexture>(wrapper);
    RenderTexture::SetActive(texture, kCubeFaceUnknown, 0);
    RenderTexture::FindAndSetSRGBWrite(texture);
}

bool RenderTexture_Get_Custom_PropEnabled() { return RenderTexture::IsEnabled(); }
void RenderTexture_Set_Custom_PropEnabled(unsigned char value) { RenderTexture::SetEnabled(value != 0); }

// Half a texel on devices that offset texels by half; nothing to resolve on the others.
void RenderTexture_CUSTOM_Internal_GetTexelOffset(ScriptingObjectPtr wrapper, Vector2f& offset)
{
    if (!IsGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
    {
        offset = Vector2f(0.0F, 0.0F);
        return;
    }
    const RenderTexture& texture = Self(wrapper);
    offset = Vector2f(0.5F * texture.GetTexelSizeX(), 0.5F * texture.GetTexelSizeY());
}

bool RenderTexture_CUSTOM_SupportsStencil(ScriptingObjectPtr texture)
{
    return RenderTexture::RenderTextureSupportsStencil(ResolveBindingObject<RenderTexture>(texture));
}

// ---------------------------------------------------------------------------------------------------------
// MovieTexture

static MovieTexture& Movie(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<MovieTexture>(self);
}

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingObjectPtr self) { Movie(self).Play(); }
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self) { Movie(self).Stop(); }
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self) { Movie(self).Pause(); }

ScriptingObjectPtr MovieTexture_Get_Custom_PropAudioClip(ScriptingObjectPtr self)
{
    const PPtr<Object> clip = Movie(self).GetMovieAudioClip();
    return GetScriptingWrapperForInstanceID(clip.GetInstanceID());
}

bool MovieTexture_Get_Custom_PropLoop(ScriptingObjectPtr self) { return Movie(self).GetLoop(); }
void MovieTexture_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value) { Movie(self).SetLoop(value != 0); }
bool MovieTexture_Get_Custom_PropIsPlaying(ScriptingObjectPtr self) { return Movie(self).IsPlaying(); }
bool MovieTexture_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self) { return Movie(self).ReadyToPlay(); }
float MovieTexture_Get_Custom_PropDuration(ScriptingObjectPtr self) { return Movie(self).GetMovieDuration(); }
