#pragma once
// A display list recorded from the command stream: the recorded command bytes, which end with
// kGfxCmd_DisplayList_End. The device worker replays them through a read-only stream over GetListData,
// after Patch has read the list's current parameter values from the stream that called it. Lists are
// made with NERIN_NEW under kMemGfxDevice and die through Release.
//
// This form holds the recorded bytes and no patches: Patch reads nothing, and a call carries only the
// list's address. The client device's recording adds the patch lists and the client-side state.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/Utilities/dynamic_array.h"

class ThreadedStreamBuffer;

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Copies size bytes of recorded commands.
    ThreadedDisplayList(const void* data, uint32_t size);

    // Replaying needs the client device; without one the call is refused with an error.
    void Call() override;

    // Worker side: reads the current parameter values that follow kGfxCmd_DisplayList_Call.
    void Patch(ThreadedStreamBuffer& stream);
    const uint8_t* GetListData() const { return m_ListData.data(); }
    uint32_t GetListSize() const { return uint32_t(m_ListData.size()); }

private:
    dynamic_array<uint8_t> m_ListData;
};
