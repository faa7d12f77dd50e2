// CPU skinning on the job scheduler. The active skins live in storage sized once by BeginSkinning, so
// no entry moves while its job runs; a pass that skins more meshes than it announced deforms the extra
// ones on the calling thread at once instead of growing the storage under running jobs.

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Threads/JobScheduler.h"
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
    GetISkinning()->DeformSkinnedMesh(static_cast<SkinMeshInfo*>(userData));
}

void* RunSkinJobOnWorker(void* userData)
{
    RunSkinJob(userData);
    return nullptr;
}

void EndSkinTask(SkinMeshTask& task)
{
    ISkinning* skinning = GetISkinning();
    if (task.vbo != nullptr)
        task.vbo->UnmapVertexStream(0);
    skinning->ReleaseSkinPose(task.info);
    skinning->DestroySkinInfo(task.info);
}

bool HasSkinning()
{
    ISkinning* skinning = GetISkinning();
    return skinning != nullptr && skinning->GetSkinInfoSize() > 0;
}

size_t AlignedInfoSize()
{
    return (GetISkinning()->GetSkinInfoSize() + 15) & ~size_t(15);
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
    s_ActiveSkinCount = 0;
    JobScheduler* scheduler = GetJobScheduler();
    s_SkinJobGroup = scheduler != nullptr && HasSkinning() && maxSkinCount > 0 ? scheduler->BeginGroup(maxSkinCount) : -1;
    if (maxSkinCount > s_ActiveSkinCapacity && HasSkinning())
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
    if (!HasSkinning())
        return false;
    ISkinning& skinning = *GetISkinning();
    const size_t skinInfoSize = skinning.GetSkinInfoSize();

    VertexStreamData mapped;
    if (vbo != nullptr && !vbo->MapVertexStream(mapped, 0))
    {
        skinning.ReleaseSkinPose(const_cast<SkinMeshInfo*>(&skin));
        return false;
    }

    if (s_ActiveSkinCount >= s_ActiveSkinCapacity)
    {
        // Past the announced count: skin here and now on a local copy.
        alignas(16) uint8_t localStorage[512];
        uint8_t* storage = skinInfoSize <= sizeof(localStorage) ? localStorage
                                                                     : static_cast<uint8_t*>(NERIN_MALLOC(kMemGfxDeviceTemp, skinInfoSize));
        if (storage == nullptr)
        {
            if (vbo != nullptr)
                vbo->UnmapVertexStream(0);
            skinning.ReleaseSkinPose(const_cast<SkinMeshInfo*>(&skin));
            return false;
        }
        skinning.CopySkinInfo(storage, skin);
        SkinMeshTask task = {reinterpret_cast<SkinMeshInfo*>(storage), vbo};
        if (vbo != nullptr)
            skinning.SetSkinOutput(task.info, mapped.buffer);
        skinning.DeformSkinnedMesh(task.info);
        EndSkinTask(task);
        if (storage != localStorage)
            NERIN_FREE(kMemGfxDeviceTemp, storage);
        return true;
    }

    SkinMeshTask& task = s_ActiveSkins[s_ActiveSkinCount++];
    task.info = reinterpret_cast<SkinMeshInfo*>(s_SkinInfoStorage + AlignedInfoSize() * size_t(s_ActiveSkinCount - 1));
    task.vbo = vbo;
    skinning.CopySkinInfo(task.info, skin);
    if (vbo != nullptr)
        skinning.SetSkinOutput(task.info, mapped.buffer);
    JobScheduler* scheduler = GetJobScheduler();
    if (s_SkinJobGroup < 0 || scheduler == nullptr || !scheduler->SubmitJob(s_SkinJobGroup, RunSkinJobOnWorker, task.info, nullptr))
        RunSkinJob(task.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    if (s_SkinJobGroup >= 0)
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(s_SkinJobGroup);
    s_SkinJobGroup = -1;
    for (int i = 0; i < s_ActiveSkinCount; ++i)
        EndSkinTask(s_ActiveSkins[i]);
    s_ActiveSkinCount = 0;
}
