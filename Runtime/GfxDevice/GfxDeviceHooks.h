#pragma once
// Entry points through which the device layer reaches subsystems that sit above it (shaders, textures,
// meshes, native plug-ins, the job scheduler). Each subsystem installs its entries when it starts; an
// entry left null means that subsystem is not there, and the device layer then does what "nothing
// there" means (no clear shader: no quad clear; no textures: nothing to reload; no job scheduler: jobs
// run on the calling thread). Set on the main thread before rendering starts.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxThreadableDevice;
struct SkinMeshInfo;
namespace Tintcraft
{
class SubProgram;
class PropertySheet;
}

struct GfxDeviceHooks
{
    // Screen clearing by quad: applies pass passIndex (0..3) of the built-in screen-clear shader's active
    // sub-shader; false when there is no such shader or it does not have exactly four passes.
    bool (*applyScreenClearPass)(int passIndex) = nullptr;

    // CommonReloadResources steps.
    void (*reloadAllTextures)() = nullptr;        // unload and load, not forced
    void (*reloadAllShaders)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;

    // Native rendering plug-ins' event entry.
    void (*pluginsRenderMarker)(int eventId) = nullptr;

    // GPU program parameters of one fog variant: readies them (through the device's CreateShaderParameters
    // when needed) and returns the size of their value buffer, 0 for none.
    int (*shaderParamsBufferSize)(Tintcraft::SubProgram* program, FogMode fogMode, GfxThreadableDevice& device) = nullptr;
    // Fills a value buffer of that size from the property sheet.
    void (*prepareShaderParamValues)(Tintcraft::SubProgram* program, FogMode fogMode, const Tintcraft::PropertySheet* props, uint8_t* buffer) = nullptr;

    // CPU skinning: the mesh subsystem's skin record, copied into device-owned storage of skinInfoSize bytes.
    size_t skinInfoSize = 0;
    void (*copySkinInfo)(void* dest, const SkinMeshInfo& source) = nullptr;  // placement copy
    void (*destroySkinInfo)(SkinMeshInfo* info) = nullptr;
    void (*setSkinOutput)(SkinMeshInfo* info, void* output) = nullptr;
    void (*releaseSkinPose)(SkinMeshInfo* info) = nullptr;
    void (*deformSkinnedMesh)(SkinMeshInfo* info) = nullptr;

    // Job scheduler: a group ID (-1 when none is free), jobs on it, and a wait that releases the group.
    int (*beginJobGroup)(int maxJobs) = nullptr;
    void (*submitJob)(int group, void (*job)(void* userData), void* userData) = nullptr;
    void (*waitForJobGroup)(int group) = nullptr;
};

GfxDeviceHooks& GetGfxDeviceHooks();
