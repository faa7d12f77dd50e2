#pragma once
// Shared by the client device's own source files only: the sizes of its queues, the helpers that read
// client records, and the command writers every operation goes through. The files split the client by
// topic: GfxDeviceClient.cpp (creation, writing commands, mirror updates), ...State.cpp (state objects,
// matrices and values from property sheets), ...Shaders.cpp (texture combiners, textures, programs,
// lights and fog), ...Geometry.cpp (buffers, skinning, batching and immediate geometry), ...Targets.cpp
// (render targets and texture uploads), ...Frames.cpp (frames, fences, thread ownership, read-backs and
// statistics), ...Recording.cpp (display lists) and ...Compute.cpp.

#include <cstdint>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

constexpr uint32_t kClientCommandQueueSize = 8 * 1024 * 1024;
constexpr int kClientMaxCallDepth = 4;
constexpr unsigned kClientStreamChunkSize = 4096;

inline ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle handle)
{
    return ClientRenderSurface(handle);
}

template<class Handle, class Record>
Handle HandleFromClientRecord(Record* record)
{
    return Handle(reinterpret_cast<uintptr_t>(record));
}

template<class Record>
const auto* ClientInternalState(const void* state)
{
    return state != nullptr ? static_cast<const Record*>(state)->internalState : nullptr;
}

template<class T>
void GfxDeviceClient::WriteValue(const T& value)
{
    m_CommandQueue->WriteValueType<T>(value);
}

template<GfxCommand command, class... Args>
void GfxDeviceClient::Write(const Args&... values)
{
    WriteGfxCommand<command>(*m_CommandQueue, values...);
}
