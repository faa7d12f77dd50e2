// CPU skinning on the job scheduler. The active skins live in storage sized once by BeginSkinning, so
// no entry moves while its job runs; a pass that skins more meshes than it announced deforms the extra
// ones on the calling thread at once instead of growing the storage under running jobs.

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
struct SkinMeshTask
{
    SkinMeshInfo* info; // points into s_SkinInfoStorage
    VBO* vbo;           // null when the caller supplied its own output memory
};

int s_SkinJobGroup = -1;
SkinMeshTask* s_ActiveSkins = nullptr;
uint8_t* s_SkinInfoStorage = nullptr;
int s_ActiveSkinCount = 0;
int s_ActiveSkinCapacity = 0;

void RunSkinJob(void* userData)
{
    GetGfxDeviceHooks().deformSkinnedMesh(static_cast<SkinMeshInfo*>(userData));
}

void EndSkinTask(SkinMeshTask& task)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (task.vbo != nullptr)
        task.vbo->UnmapVertexStream(0);
    hooks.releaseSkinPose(task.info);
    if (hooks.destroySkinInfo != nullptr)
        hooks.destroySkinInfo(task.info);
}

bool HasSkinningHooks()
{
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    return hooks.skinInfoSize > 0 && hooks.copySkinInfo && hooks.setSkinOutput && hooks.releaseSkinPose && hooks.deformSkinnedMesh;
}

size_t AlignedInfoSize()
{
    return (GetGfxDeviceHooks().skinInfoSize + 15) & ~size_t(15);
}

void FreeSkinStorage()
{
    if (s_ActiveSkins != nullptr)
        NERIN_FREE(kMemGfxDevice, s_ActiveSkins);
    if (s_SkinInfoStorage != nullptr)
        NERIN_FREE(kMemGfxDevice, s_SkinInfoStorage);
    s_ActiveSkins = nullptr;
    s_SkinInfoStorage = nullptr;
    s_ActiveSkinCapacity = 0;
}
} // namespace

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    s_ActiveSkinCount = 0;
    s_SkinJobGroup = hooks.beginJobGroup != nullptr ? hooks.beginJobGroup(maxSkinCount) : -1;
    if (maxSkinCount > s_ActiveSkinCapacity && HasSkinningHooks())
    {
        FreeSkinStorage();
        s_ActiveSkins = static_cast<SkinMeshTask*>(NERIN_MALLOC(kMemGfxDevice, sizeof(SkinMeshTask) * size_t(maxSkinCount)));
        s_SkinInfoStorage = static_cast<uint8_t*>(NERIN_MALLOC(kMemGfxDevice, AlignedInfoSize() * size_t(maxSkinCount)));
        if (s_ActiveSkins == nullptr || s_SkinInfoStorage == nullptr)
            FreeSkinStorage();
        else
            s_ActiveSkinCapacity = maxSkinCount;
    }
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    if (!HasSkinningHooks())
        return false;
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();

    VertexStreamData mapped;
    if (vbo != nullptr && !vbo->MapVertexStream(mapped, 0))
    {
        hooks.releaseSkinPose(const_cast<SkinMeshInfo*>(&skin));
        return false;
    }

    if (s_ActiveSkinCount >= s_ActiveSkinCapacity)
    {
        // Past the announced count: skin here and now on a local copy.
        alignas(16) uint8_t localStorage[512];
        uint8_t* storage = hooks.skinInfoSize <= sizeof(localStorage) ? localStorage
                                                                     : static_cast<uint8_t*>(NERIN_MALLOC(kMemGfxDeviceTemp, hooks.skinInfoSize));
        if (storage == nullptr)
        {
            if (vbo != nullptr)
                vbo->UnmapVertexStream(0);
            hooks.releaseSkinPose(const_cast<SkinMeshInfo*>(&skin));
            return false;
        }
        hooks.copySkinInfo(storage, skin);
        SkinMeshTask task = {reinterpret_cast<SkinMeshInfo*>(storage), vbo};
        if (vbo != nullptr)
            hooks.setSkinOutput(task.info, mapped.buffer);
        hooks.deformSkinnedMesh(task.info);
        EndSkinTask(task);
        if (storage != localStorage)
            NERIN_FREE(kMemGfxDeviceTemp, storage);
        return true;
    }

    SkinMeshTask& task = s_ActiveSkins[s_ActiveSkinCount++];
    task.info = reinterpret_cast<SkinMeshInfo*>(s_SkinInfoStorage + AlignedInfoSize() * size_t(s_ActiveSkinCount - 1));
    task.vbo = vbo;
    hooks.copySkinInfo(task.info, skin);
    if (vbo != nullptr)
        hooks.setSkinOutput(task.info, mapped.buffer);
    if (s_SkinJobGroup >= 0 && hooks.submitJob != nullptr)
        hooks.submitJob(s_SkinJobGroup, RunSkinJob, task.info);
    else
        RunSkinJob(task.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (s_SkinJobGroup >= 0 && hooks.waitForJobGroup != nullptr)
        hooks.waitForJobGroup(s_SkinJobGroup);
    s_SkinJobGroup = -1;
    for (int i = 0; i < s_ActiveSkinCount; ++i)
        EndSkinTask(s_ActiveSkins[i]);
    s_ActiveSkinCount = 0;
}
