#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

ThreadedVBO::ThreadedVBO(GfxDeviceClient& device)
    : m_ClientDevice(device), m_ClientVBO(nullptr), m_NonThreadedVBO(nullptr), m_MappedFromRenderThread(false), m_VertexBufferLost(false),
      m_VertexBufferSize(0), m_IndexBufferSize(0)
{
    m_ClientVBO = NERIN_NEW(ClientDeviceVBO, kMemGfxThread)();
    if (device.IsThreaded())
    {
        ThreadedStreamBuffer& queue = *device.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_CreateVBO>(queue, m_ClientVBO);
        device.SubmitCommands();
    }
    else
    {
        m_NonThreadedVBO = device.GetRealDevice()->CreateVBO();
        m_ClientVBO->internalVBO = m_NonThreadedVBO;
    }
}

ThreadedVBO::~ThreadedVBO()
{
    if (m_ClientDevice.IsThreaded())
    {
        // The worker deletes the real buffer and frees the handle.
        ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_DeleteVBO>(queue, m_ClientVBO);
    }
    else
    {
        if (m_NonThreadedVBO != nullptr)
            m_ClientDevice.GetRealDevice()->DeleteVBO(m_NonThreadedVBO);
        NERIN_DELETE(m_ClientVBO, kMemGfxThread);
    }
    m_ClientVBO = nullptr;
    m_NonThreadedVBO = nullptr;
}

VBO* ThreadedVBO::GetRealVBO() const
{
    if (m_NonThreadedVBO != nullptr)
        return m_NonThreadedVBO;
    return __atomic_load_n(&m_ClientVBO->internalVBO, __ATOMIC_ACQUIRE);
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    if (m_ClientDevice.IsSerializing())
    {
        ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_VBO_UpdateVertexData>(queue, m_ClientVBO, buffer);
        if (buffer.buffer != nullptr)
            m_ClientDevice.WriteBufferData(buffer.buffer, int(buffer.bufferSize));
        // The render thread writes a skinned buffer's vertices itself: no CPU copy to map here.
        if (m_MappedFromRenderThread)
            UnbufferVertexData();
        else
            BufferAccessibleVertexData(buffer);
    }
    else if (VBO* real = GetRealVBO())
        real->UpdateVertexData(buffer);
    // Stream descriptions answer the engine's questions in both modes.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        m_Streams[s] = buffer.streams[s];
    m_VertexBufferSize = int(buffer.bufferSize);
    m_VertexBufferLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    const uint32_t count = buffer.indices != nullptr ? buffer.count : 0;
    if (m_ClientDevice.IsSerializing())
    {
        ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_VBO_UpdateIndexData>(queue, m_ClientVBO, int32_t(count), buffer.hasTopologies);
        m_ClientDevice.WriteBufferData(buffer.indices, int(count * 2));
    }
    else if (VBO* real = GetRealVBO())
        real->UpdateIndexData(buffer);
    m_IndexBufferSize = int(count * 2);
    m_VertexBufferLost = false;
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology, uint32_t firstVertex,
                          uint32_t vertexCount)
{
    m_ClientDevice.BeforeDrawCall(false);
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    GfxCmdVBODraw cmd = {};
    cmd.vbo = m_ClientVBO;
    cmd.channels = channels;
    cmd.firstIndexByte = firstIndexByte;
    cmd.indexCount = indexCount;
    cmd.topology = topology;
    cmd.firstVertex = firstVertex;
    cmd.vertexCount = vertexCount;
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_Draw>(queue, cmd);
    m_ClientDevice.SubmitCommands();
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                    uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount)
{
    m_ClientDevice.BeforeDrawCall(false);
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd, drawVertexCount);
        return;
    }
    GfxCmdVBODrawCustomIndexed cmd = {};
    cmd.vbo = m_ClientVBO;
    cmd.channels = channels;
    cmd.indexCount = indexCount;
    cmd.topology = topology;
    cmd.vertexRangeBegin = vertexRangeBegin;
    cmd.vertexRangeEnd = vertexRangeEnd;
    cmd.drawVertexCount = drawVertexCount;
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_DrawCustomIndexed>(queue, cmd);
    queue.WriteStreamingData(indices, indexCount * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
}

void ThreadedVBO::Recreate()
{
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->Recreate();
        return;
    }
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_Recreate>(queue, m_ClientVBO);
}

bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (m_ClientDevice.IsSerializing())
        return BufferedVBO::MapVertexStream(outData, stream);
    VBO* real = GetRealVBO();
    m_IsStreamMapped[stream] = real != nullptr && real->MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (m_ClientDevice.IsSerializing())
    {
        BufferedVBO::UnmapVertexStream(stream);
        const uint32_t size = uint32_t(CalculateVertexStreamSize(m_BufferedStreams[stream], int(m_VertexCount)));
        GfxCmdVBOUnmapVertexStream cmd = {};
        cmd.vbo = m_ClientVBO;
        cmd.stream = stream;
        cmd.size = size;
        ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
        WriteGfxCommand<kGfxCmd_VBO_UnmapVertexStream>(queue, cmd);
        queue.WriteStreamingData(GetStreamBuffer(stream), size, kGfxStreamAlignment, kGfxStreamChunkSize);
    }
    else if (VBO* real = GetRealVBO())
        real->UnmapVertexStream(stream);
    m_IsStreamMapped[stream] = false;
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    if (m_NonThreadedVBO != nullptr)
        return m_NonThreadedVBO->IsVertexBufferLost();
    return m_VertexBufferLost;
}

void ThreadedVBO::SetVertexStreamMode(uint32_t stream, StreamMode mode)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == mode)
        return;
    VBO::SetVertexStreamMode(stream, mode);
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetVertexStreamMode(stream, mode);
        return;
    }
    GfxCmdVBOSetVertexStreamMode cmd = {};
    cmd.vbo = m_ClientVBO;
    cmd.stream = stream;
    cmd.mode = mode;
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_SetVertexStreamMode>(queue, cmd);
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (m_IndicesDynamic == dynamic)
        return;
    VBO::SetIndicesDynamic(dynamic);
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->SetIndicesDynamic(dynamic);
        return;
    }
    GfxCmdVBOSetIndicesDynamic cmd = {};
    cmd.vbo = m_ClientVBO;
    cmd.dynamic = dynamic ? 1 : 0;
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_SetIndicesDynamic>(queue, cmd);
}

int ThreadedVBO::GetRuntimeMemorySize() const
{
    const VBO* real = GetRealVBO();
    return real != nullptr ? real->GetRuntimeMemorySize() : 0;
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!m_ClientDevice.IsSerializing())
    {
        if (VBO* real = GetRealVBO())
            real->UseAsStreamOutput();
        return;
    }
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_VBO_UseAsStreamOutput>(queue, m_ClientVBO);
}

void ThreadedVBO::ResetDynamicVB()
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamModes[s] == kStreamModeDynamic)
            m_VertexBufferLost = true;
}

// ---------------------------------------------------------------------------------------------------

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& device)
    : m_ClientDevice(device), m_ChunkVertices(kMemGfxDevice), m_ChunkIndices(kMemGfxDevice), m_ValidChunk(false)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t shaderChannelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode renderMode, void** outVertices,
                                  void** outIndices)
{
    // Held draws use this buffer too: they go before the chunk is taken.
    FlushDeferredDraws();
    m_IsInsideChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((shaderChannelMask & (1u << channel)) != 0)
            stride += uint32_t(VBO::GetDefaultChannelByteSize(channel));
    m_LastChunkStride = stride;
    m_LastChunkVertices = maxVertices;
    m_LastChunkIndices = maxIndices;
    if (m_ChunkVertices.size() < size_t(maxVertices) * stride)
        m_ChunkVertices.resize_uninitialized(size_t(maxVertices) * stride);
    if (m_ChunkIndices.size() < maxIndices)
        m_ChunkIndices.resize_uninitialized(maxIndices);
    *outVertices = m_ChunkVertices.data();
    if (outIndices != nullptr)
        *outIndices = m_ChunkIndices.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_IsInsideChunk = false;
    const bool send = actualVertices != 0 && (actualIndices != 0 || m_LastChunkIndices == 0);
    m_ValidChunk = send;
    if (!send)
        return;
    GfxCmdDynamicVBOChunk cmd = {};
    cmd.channelMask = m_LastChunkShaderChannelMask;
    cmd.vertexStride = m_LastChunkStride;
    cmd.vertexCount = actualVertices;
    cmd.indexCount = actualIndices;
    cmd.renderMode = m_LastRenderMode;
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_DynamicVBO_ReleaseChunk>(queue, cmd);
    queue.WriteStreamingData(m_ChunkVertices.data(), actualVertices * m_LastChunkStride, kGfxStreamAlignment, kGfxStreamChunkSize);
    if (actualIndices != 0)
        queue.WriteStreamingData(m_ChunkIndices.data(), actualIndices * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
    m_ClientDevice.SubmitCommands();
}

void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_ValidChunk)
        return;
    m_ClientDevice.BeforeDrawCall(false);
    ThreadedStreamBuffer& queue = *m_ClientDevice.GetCommandQueue();
    WriteGfxCommand<kGfxCmd_DynamicVBO_DrawChunk>(queue, channels);
    m_ClientDevice.SubmitCommands();
}
