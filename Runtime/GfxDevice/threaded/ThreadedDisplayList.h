#pragma once
// A display list recorded by the client device: the recorded command bytes (ending with
// kGfxCmd_DisplayList_End) and the patches of the values that came from property sheets which may
// change between calls. Calling a list writes kGfxCmd_DisplayList_Call, the list's address and the
// patches' current values into the client's command queue; the device worker patches the recorded bytes
// with them and replays the bytes through a read-only stream. Without a render thread (and outside a
// recording) the list is patched in place and replayed at once on the calling thread.
//
// A list also keeps what the client device mirrors of the state it leaves behind (fog, active shader
// stages), because the client never sees the recorded commands again. Lists called while this one was
// recorded are kept alive by this list: it owns the reference each such call took. Lists are made with
// NERIN_NEW under kMemGfxDevice and die through Release.

#include <cstdint>

#include "External/tintcraft/Library/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;
class ThreadedDisplayList;

// The recording state of one recording level of the client device. Level 0 holds the live queue,
// level 1 the growable recording buffer.
struct DisplayListContext
{
    DisplayListContext();
    // Drops the references of calls recorded into a recording that never ended.
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // State fields back to "nothing recorded".
    void ClearState();
    // ClearState, an empty recording buffer and empty patch lists.
    void Reset();

    ThreadedStreamBuffer commandQueue;
    GfxPatchInfo patchInfo;
    bool recordFailed;
    bool hasSetShaders;
    bool shadersActive[kShaderTypeCount];
    int32_t fogParamsOffset;  // -1 fog untouched, -2 disabled, else offset of the GfxFogParams written
    // Lists called while recording; the recorded list takes over the reference each call took.
    dynamic_array<ThreadedDisplayList*> calledLists;
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Recorded bytes and their patches.
    struct PatchableData
    {
        PatchableData();

        // The current value of every patch, in patch order (floats, vectors, matrices, texture
        // environments, buffers), each at alignment 4.
        void WriteParameters(ThreadedStreamBuffer& stream) const;
        // Reads what WriteParameters wrote and stores each value at its patch offset.
        void Patch(ThreadedStreamBuffer& stream);
        // Stores the current value of every patch directly.
        void PatchImmediate();

        dynamic_array<uint8_t> buffer;
        GfxPatchInfo patchInfo;
    };

    // Copies size bytes of recorded commands and the context's patches and mirrored state.
    ThreadedDisplayList(const void* data, uint32_t size, const DisplayListContext& context);
    // Recorded bytes without patches or state.
    ThreadedDisplayList(const void* data, uint32_t size);
    ~ThreadedDisplayList() override;

    // Through the installed client device: streamed, or replayed at once without a render thread.
    void Call() override;

    // Worker side: reads the current parameter values that follow kGfxCmd_DisplayList_Call.
    void Patch(ThreadedStreamBuffer& stream);
    // Patches the client data and updates the client's mirrored fog and shader state.
    void UpdateClientDevice(GfxDeviceClient& device);
    // Takes over a reference the caller holds on a list called inside this one.
    void AdoptCalledList(ThreadedDisplayList* list);

    const uint8_t* GetListData() const { return m_ListData.buffer.data(); }
    uint32_t GetListSize() const { return uint32_t(m_ListData.buffer.size()); }
    const GfxPatchInfo& GetPatchInfo() const { return m_ListData.patchInfo; }
    int32_t GetFogParamsOffset() const { return m_FogParamsOffset; }
    bool HasSetShaders() const { return m_HasSetShaders; }

private:
    // Appends size bytes at offset of the list data to the client data, with the patches inside them.
    int32_t CopyClientData(int32_t offset, int32_t size);

    PatchableData m_ListData;
    PatchableData m_ClientData;
    bool m_HasSetShaders;
    bool m_ShadersActive[kShaderTypeCount];
    int32_t m_FogParamsOffset;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
