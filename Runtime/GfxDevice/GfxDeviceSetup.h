#pragma once
// How the device is run (directly, through a client on the calling thread, or through a client feeding
// a render thread), its creation and installation, and the anti-aliasing choice of the context code.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorSpaceConversion.h"

class GfxDevice;

// Creation flags of the client device.
enum GfxCreateDeviceFlags
{
    kGfxCreateFlagThreaded = 1,
    kGfxCreateFlagPassThrough = 2,
    kGfxCreateFlagDirect = 4
};

// The mode forced from the command line; kGfxThreadingModeAutomatic when nothing is forced.
GfxThreadingMode GetForcedGfxThreadingMode();
void SetForcedGfxThreadingMode(GfxThreadingMode mode);
// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt" (first present wins, in that order).
void ParseGfxDeviceArgs();
GfxThreadingMode ForcedGfxThreadingModeFromOptions(bool forceDirect, bool forceSingleThreaded, bool forceMultiThreaded);

// The creation flags for a machine and its settings. hasPlayerSettings false ignores mtRenderingSetting.
uint32_t ChooseGfxCreateDeviceFlags(int processorCount, bool humanControlling, bool hasPlayerSettings, bool mtRenderingSetting,
                                    GfxThreadingMode forcedMode);

// The colour space the game's player settings ask for, as this device can show it; false when the
// game has no player settings. The player settings class registers it; the set-up asks it after the
// capabilities are known. Without it (or when it answers false) the active colour space is left alone.
typedef bool (*GfxDeviceColorSpaceFunc)(ColorSpace& outSpace);
void RegisterGfxDeviceColorSpaceFunc(GfxDeviceColorSpaceFunc func);

// renderer 0 creates the OpenGL device; every other renderer gives null.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool unused);
bool IsThreadableGfxDevice(GfxDeviceRenderer renderer);
// The OpenGL device installs its creation function when it is linked in.
void RegisterGLGfxDeviceFactory(GfxDevice* (*create)());
// Creates and installs the device (null included), derives the dependent capabilities and applies the
// player settings' colour space; true when a device exists afterwards.
bool InitializeGfxDevice();

// Anti-aliasing sample count for a back buffer of that size within the video-memory budget; 0 for none.
int ChooseSuitableFSAALevel(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int fsaa);

// The steps of tearing down and rebuilding every device resource, in the order they run. Each
// subsystem installs its own step (null: that subsystem is not there and the step is skipped).
enum GfxResourceStep
{
    // Teardown.
    kGfxStepFlushTextMeshes,
    kGfxStepReleaseRenderTextures,
    kGfxStepUnloadComputeBuffers,
    kGfxStepDestroyComputeShaderData,
    kGfxStepUnloadClothVBOs,
    kGfxStepUnloadSkins,
    kGfxStepDeleteAllShaders, // parsed shaders, the default shader, then each shader's references to them
    kGfxStepUnloadTextures,   // forced, without reloading
    kGfxStepUnloadMeshVBOs,
    // Rebuild (after the capabilities are reset and the device is created again).
    kGfxStepReloadMeshVBOs,
    kGfxStepUploadTextures,
    kGfxStepLoadDefaultShader,
    kGfxStepRecreateShaders,
    kGfxStepResetFontTextures,
    kGfxStepLoadSkins,
    kGfxStepReloadClothVBOs,
    kGfxStepCreateComputeShaderData,
    kGfxStepReloadComputeBuffers,
    kGfxStepReinitBuiltinTextures,
    kGfxStepApplyRenderSettings,
    kGfxStepAwakeTextMeshes,
    kGfxResourceStepCount
};

void SetGfxResourceStep(GfxResourceStep step, void (*function)());
// Teardown steps, then FinishRendering and DestroyGfxDevice.
void CleanupAllGfxDeviceResources();
// Fresh capabilities, InitializeGfxDevice, then the rebuild steps.
void RecreateAllGfxDeviceResources();
// Unload then load every skinned mesh renderer's device buffers.
void ReloadAllGPUSkinningOnChange();
