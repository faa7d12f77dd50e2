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

// renderer 0 creates the OpenGL device; every other renderer gives null.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool unused);
bool IsThreadableGfxDevice(GfxDeviceRenderer renderer);
// The OpenGL device installs its creation function when it is linked in.
void RegisterGLGfxDeviceFactory(GfxDevice* (*create)());
// Whether a device kit is linked in and registered (tests may run the engine without one).
bool HasGfxDeviceFactory();
// The render-thread client installs its creation function (CreateClientGfxDevice) when it is linked in;
// without it InitializeGfxDevice creates the real device directly.
typedef GfxDevice* (*CreateClientGfxDeviceFunc)(GfxDeviceRenderer renderer, uint32_t flags);
void RegisterClientGfxDeviceFactory(CreateClientGfxDeviceFunc create);
// The player settings' threaded-rendering choice, read by InitializeGfxDevice (none until set).
void SetGfxDevicePlayerSettings(bool hasPlayerSettings, bool mtRendering);
// Creates and installs the device (null included) as ChooseGfxCreateDeviceFlags decides for this machine
// (processors, IsHumanControllingUs, the player settings and the forced mode): the client device, with
// or without a render thread, or the real device directly. Then derives the dependent capabilities and sends
// EngineEvent::ApplyColorSpace (the player settings' colour space, as the device can show it); true
// when a device exists afterwards.
bool InitializeGfxDevice();

// A device asked for but not made yet: IsGfxDevice is true, and the first GetGfxDevice (or
// GetUncheckedGfxDevice, GetRealGfxDevice) calls make, which installs it (InitializeGfxDevice and what
// the caller needs redone with a device); a make that returns false or installs nothing ends the process
// with "Failed to initialize engine graphics". Work that can wait for the device (frame statistics, fog
// constants, uploads that the device's arrival redoes) asks GetGfxDeviceIfMade instead, which never makes
// it. Main thread.
void DeferGfxDevice(bool (*make)());
bool IsGfxDevicePending();
// The installed device, null while none is made (pending or not).
GfxDevice* GetGfxDeviceIfMade();

// Anti-aliasing sample count for a back buffer of that size within the video-memory budget; 0 for none.
int ChooseSuitableFSAALevel(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int fsaa);

// The teardown events (EngineEvent, FlushTextMeshes to UnloadMeshVBOs), then FinishRendering and
// DestroyGfxDevice.
void CleanupAllGfxDeviceResources();
// Fresh capabilities, InitializeGfxDevice, then the rebuild events (ReloadMeshVBOs to AwakeTextMeshes).
void RecreateAllGfxDeviceResources();
// Unload then load every skinned mesh renderer's device buffers.
void ReloadAllGPUSkinningOnChange();
