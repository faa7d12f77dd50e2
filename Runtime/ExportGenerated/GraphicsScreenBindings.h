#pragma once
// The player's screen (Screen), render textures (RenderTexture) and movie textures (MovieTexture):
// entries of the Graphics binding file, defined in GraphicsScreenBindings.cpp. The screen members act on
// the screen manager and change nothing while there is none; resolution and full-screen changes are
// requests that the player loop applies later. Render-texture and movie members resolve `this` (a null
// or dead wrapper raises) except where a comment says otherwise.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ICallString;

// The managed Resolution: width, height, refresh rate in Hz.
struct ScriptingResolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};
static_assert(sizeof(ScriptingResolution) == 12, "the managed Resolution is 12 bytes");

// The managed RenderBuffer: the render texture's instance ID (0 for the screen), then the device's
// render-surface handle.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID;
    RenderSurfaceHandle surface;
};
static_assert(sizeof(ScriptingRenderBuffer) == 16, "the managed RenderBuffer is 16 bytes");

ScriptingArrayPtr Screen_Get_Custom_PropResolutions();
ScriptingResolution Screen_Get_Custom_PropCurrentResolution();
void Screen_CUSTOM_SetResolution(int width, int height, unsigned char fullscreen, int preferredRefreshRate);
bool Screen_Get_Custom_PropShowCursor();
void Screen_Set_Custom_PropShowCursor(unsigned char value);
bool Screen_Get_Custom_PropLockCursor();
void Screen_Set_Custom_PropLockCursor(unsigned char value);
int Screen_Get_Custom_PropWidth();
int Screen_Get_Custom_PropHeight();
float Screen_Get_Custom_PropDpi();
bool Screen_Get_Custom_PropFullScreen();
void Screen_Set_Custom_PropFullScreen(unsigned char value);
bool Screen_Get_Custom_PropAutorotateToPortrait();
void Screen_Set_Custom_PropAutorotateToPortrait(unsigned char value);
bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown();
void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(unsigned char value);
bool Screen_Get_Custom_PropAutorotateToLandscapeLeft();
void Screen_Set_Custom_PropAutorotateToLandscapeLeft(unsigned char value);
bool Screen_Get_Custom_PropAutorotateToLandscapeRight();
void Screen_Set_Custom_PropAutorotateToLandscapeRight(unsigned char value);
int Screen_Get_Custom_PropOrientation();
void Screen_Set_Custom_PropOrientation(int value);
int Screen_Get_Custom_PropSleepTimeout();
void Screen_Set_Custom_PropSleepTimeout(int value);

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectPtr wrapper);
ScriptingObjectPtr RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBits, int format, int readWrite, int antiAliasing);
void RenderTexture_CUSTOM_ReleaseTemporary(ScriptingObjectPtr texture);
int RenderTexture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_Internal_SetWidth(ScriptingObjectPtr self, int width);
int RenderTexture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_Internal_SetHeight(ScriptingObjectPtr self, int height);
void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, unsigned char srgb);
int RenderTexture_Get_Custom_PropDepth(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropDepth(ScriptingObjectPtr self, int bits);
bool RenderTexture_Get_Custom_PropIsPowerOfTwo(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropIsPowerOfTwo(ScriptingObjectPtr self, unsigned char value);
bool RenderTexture_Get_Custom_PropSRGB(ScriptingObjectPtr self);
int RenderTexture_Get_Custom_PropFormat(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropFormat(ScriptingObjectPtr self, int format);
bool RenderTexture_Get_Custom_PropUseMipMap(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropUseMipMap(ScriptingObjectPtr self, unsigned char value);
bool RenderTexture_Get_Custom_PropIsCubemap(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropIsCubemap(ScriptingObjectPtr self, unsigned char value);
bool RenderTexture_Get_Custom_PropIsVolume(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropIsVolume(ScriptingObjectPtr self, unsigned char value);
int RenderTexture_Get_Custom_PropVolumeDepth(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropVolumeDepth(ScriptingObjectPtr self, int depth);
int RenderTexture_Get_Custom_PropAntiAliasing(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropAntiAliasing(ScriptingObjectPtr self, int antiAliasing);
bool RenderTexture_Get_Custom_PropEnableRandomWrite(ScriptingObjectPtr self);
void RenderTexture_Set_Custom_PropEnableRandomWrite(ScriptingObjectPtr self, unsigned char value);
bool RenderTexture_CUSTOM_INTERNAL_CALL_Create(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_INTERNAL_CALL_Release(ScriptingObjectPtr self);
bool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_DiscardContents(ScriptingObjectPtr self, unsigned char color, unsigned char depth);
void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(ScriptingObjectPtr self);
void RenderTexture_CUSTOM_GetColorBuffer(ScriptingObjectPtr texture, ScriptingRenderBuffer& buffer);
void RenderTexture_CUSTOM_GetDepthBuffer(ScriptingObjectPtr texture, ScriptingRenderBuffer& buffer);
void RenderTexture_CUSTOM_SetGlobalShaderProperty(ScriptingObjectPtr self, ICallString name);
ScriptingObjectPtr RenderTexture_Get_Custom_PropActive();
void RenderTexture_Set_Custom_PropActive(ScriptingObjectPtr texture);
bool RenderTexture_Get_Custom_PropEnabled();
void RenderTexture_Set_Custom_PropEnabled(unsigned char value);
void RenderTexture_CUSTOM_Internal_GetTexelOffset(ScriptingObjectPtr texture, Vector2f& offset);
bool RenderTexture_CUSTOM_SupportsStencil(ScriptingObjectPtr texture);

void MovieTexture_CUSTOM_INTERNAL_CALL_Play(ScriptingObjectPtr self);
void MovieTexture_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self);
void MovieTexture_CUSTOM_INTERNAL_CALL_Pause(ScriptingObjectPtr self);
ScriptingObjectPtr MovieTexture_Get_Custom_PropAudioClip(ScriptingObjectPtr self);
bool MovieTexture_Get_Custom_PropLoop(ScriptingObjectPtr self);
void MovieTexture_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value);
bool MovieTexture_Get_Custom_PropIsPlaying(ScriptingObjectPtr self);
bool MovieTexture_Get_Custom_PropIsReadyToPlay(ScriptingObjectPtr self);
float MovieTexture_Get_Custom_PropDuration(ScriptingObjectPtr self);
