#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstdint>
#include <thread>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
GfxThreadingMode s_ForcedGfxThreadingMode = kGfxThreadingModeAutomatic;

// The OpenGL device registers its creation function here when it is linked in.
GfxDevice* (*s_CreateGLGfxDevice)() = nullptr;
CreateClientGfxDeviceFunc s_CreateClientGfxDevice = nullptr;
bool s_HasPlayerSettings = false;
bool s_PlayerSettingsMTRendering = false;
} // namespace

void RegisterClientGfxDeviceFactory(CreateClientGfxDeviceFunc create) { s_CreateClientGfxDevice = create; }

void SetGfxDevicePlayerSettings(bool hasPlayerSettings, bool mtRendering)
{
    s_HasPlayerSettings = hasPlayerSettings;
    s_PlayerSettingsMTRendering = mtRendering;
}

void RegisterGLGfxDeviceFactory(GfxDevice* (*create)()) { s_CreateGLGfxDevice = create; }
bool HasGfxDeviceFactory() { return s_CreateGLGfxDevice != nullptr; }

GfxThreadingMode GetForcedGfxThreadingMode() { return s_ForcedGfxThreadingMode; }
void SetForcedGfxThreadingMode(GfxThreadingMode mode) { s_ForcedGfxThreadingMode = mode; }

GfxThreadingMode ForcedGfxThreadingModeFromOptions(bool forceDirect, bool forceSingleThreaded, bool forceMultiThreaded)
{
    if (forceDirect)
        return kGfxThreadingModeDirect;
    if (forceSingleThreaded)
        return kGfxThreadingModeNonThreaded;
    if (forceMultiThreaded)
        return kGfxThreadingModeThreaded;
    return kGfxThreadingModeAutomatic;
}

void ParseGfxDeviceArgs()
{
    const GfxThreadingMode mode = ForcedGfxThreadingModeFromOptions(HasARGV("force-gfx-direct"), HasARGV("force-gfx-st"), HasARGV("force-gfx-mt"));
    if (mode != kGfxThreadingModeAutomatic)
        s_ForcedGfxThreadingMode = mode;
}

uint32_t ChooseGfxCreateDeviceFlags(int processorCount, bool humanControlling, bool hasPlayerSettings, bool mtRenderingSetting,
                                    GfxThreadingMode forcedMode)
{
    bool threaded = processorCount > 1 && humanControlling;
    if (hasPlayerSettings)
        threaded = threaded && mtRenderingSetting;
    if (forcedMode == kGfxThreadingModeThreaded)
        threaded = true;
    else if (forcedMode == kGfxThreadingModeNonThreaded)
        threaded = false;
    uint32_t flags = threaded ? kGfxCreateFlagThreaded : 0;
    if (forcedMode == kGfxThreadingModeDirect)
        flags |= kGfxCreateFlagDirect;
    return flags;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool)
{
    if (renderer == kGfxRendererOpenGL && s_CreateGLGfxDevice != nullptr)
        return s_CreateGLGfxDevice();
    return nullptr;
}

bool IsThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    return renderer == 0 || renderer == 1 || renderer == 2 || renderer == 6;
}

bool InitializeGfxDevice()
{
    const int processors = int(std::thread::hardware_concurrency());
    const uint32_t flags = ChooseGfxCreateDeviceFlags(processors > 0 ? processors : 1, IsHumanControllingUs(), s_HasPlayerSettings,
                                                      s_PlayerSettingsMTRendering, s_ForcedGfxThreadingMode);
    GfxDevice* device = nullptr;
    if (s_CreateClientGfxDevice != nullptr && (flags & kGfxCreateFlagDirect) == 0)
        device = s_CreateClientGfxDevice(kGfxRendererOpenGL, flags);
    else
    {
        device = CreateRealGfxDevice(kGfxRendererOpenGL, (flags & kGfxCreateFlagPassThrough) != 0);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    // Linear rendering needs sRGB support, known only now that the device has filled the capabilities.
    SendEngineEvent(EngineEvent::ApplyColorSpace);
    return device != nullptr;
}

int ChooseSuitableFSAALevel(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int fsaa)
{
    if (!gGraphicsCaps.hasMultiSample)
        return 0;
    const int64_t vram = int64_t(gGraphicsCaps.videoMemoryMB * 1024.0F);
    int64_t budget = vram - 16384;
    if (budget > 262144)
        budget = 262144;
    if (budget > vram / 2)
        budget = vram / 2;

    auto needed = [&](int samples) {
        const int64_t s = samples < 1 ? 1 : samples;
        return int64_t(width) * height * (frontbufferBPP + (backbufferBPP + depthBPP) * s) / 1024;
    };

    int samples = fsaa;
    while (needed(samples) >= budget)
    {
        const int before = samples;
        samples /= 2;
        if (before <= 3)
            break;
    }
    return samples == 1 ? 0 : samples;
}

namespace
{
const EngineEvent kTeardownEvents[] = {
    EngineEvent::FlushTextMeshes, EngineEvent::ReleaseAllRenderTextures, EngineEvent::UnloadComputeBuffers,
    EngineEvent::DestroyComputeShaderData, EngineEvent::UnloadClothVBOs, EngineEvent::UnloadSkins,
    EngineEvent::DeleteAllShaders, EngineEvent::UnloadTextures, EngineEvent::UnloadMeshVBOs,
};
const EngineEvent kRebuildEvents[] = {
    EngineEvent::ReloadMeshVBOs, EngineEvent::UploadTextures, EngineEvent::LoadDefaultShader,
    EngineEvent::RecreateShaders, EngineEvent::ResetFontTextures, EngineEvent::LoadSkins,
    EngineEvent::ReloadClothVBOs, EngineEvent::CreateComputeShaderData, EngineEvent::ReloadComputeBuffers,
    EngineEvent::ReinitBuiltinTextures, EngineEvent::ApplyRenderSettings, EngineEvent::AwakeTextMeshes,
};

template<size_t N>
void SendAll(const EngineEvent (&events)[N])
{
    for (EngineEvent event : events)
        SendEngineEvent(event);
}
} // namespace

void CleanupAllGfxDeviceResources()
{
    SendAll(kTeardownEvents);
    if (GfxDevice* device = GetGfxDeviceIfMade())
        device->FinishRendering();
    DestroyGfxDevice();
}

void RecreateAllGfxDeviceResources()
{
    gGraphicsCaps = GraphicsCaps();
    InitializeGfxDevice();
    SendAll(kRebuildEvents);
}

void ReloadAllGPUSkinningOnChange()
{
    SendEngineEvent(EngineEvent::UnloadSkins);
    SendEngineEvent(EngineEvent::LoadSkins);
}
