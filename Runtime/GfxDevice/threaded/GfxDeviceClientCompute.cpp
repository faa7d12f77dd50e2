// The client device's compute programs, buffers and dispatches.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// ---------------------------------------------------------------------------------------------------
// Compute.

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetComputeBufferData(bufferHandle, data, size);
        return;
    }
    MarkRecordFailed();
    Write<kGfxCmd_SetComputeBufferData>(bufferHandle, size);
    WriteStreamed(data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize)
{
    if (!m_Serialize)
    {
        m_RealDevice->GetComputeBufferData(bufferHandle, dest, destSize);
        return;
    }
    Write<kGfxCmd_GetComputeBufferData>(bufferHandle, destSize, dest);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset)
{
    if (!m_Serialize)
    {
        m_RealDevice->CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
        return;
    }
    Write<kGfxCmd_CopyComputeBufferCount>(srcBuffer, dstBuffer, dstOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID tid)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetTexture(index, tid);
        return;
    }
    Write<kGfxCmd_SetRandomWriteTargetTexture>(index, tid);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRandomWriteTargetBuffer(index, bufferHandle);
        return;
    }
    Write<kGfxCmd_SetRandomWriteTargetBuffer>(index, bufferHandle);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
    {
        m_RealDevice->ClearRandomWriteTargets();
        return;
    }
    Write<kGfxCmd_ClearRandomWriteTargets>();
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    ClientDeviceComputeProgram* record = NERIN_NEW(ClientDeviceComputeProgram, kMemGfxThread)();
    if (m_Serialize)
    {
        MarkRecordFailed();
        Write<kGfxCmd_CreateComputeProgram>(record, codeSize);
        WriteStreamed(code, codeSize);
    }
    else
        record->internalHandle = m_RealDevice->CreateComputeProgram(code, codeSize);
    return HandleFromClientRecord<ComputeProgramHandle>(record);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    ClientDeviceComputeProgram* record = ClientComputeProgram(cpHandle);
    if (record == nullptr)
        return;
    if (m_Serialize)
    {
        Write<kGfxCmd_DestroyComputeProgram>(record);
    }
    else
    {
        m_RealDevice->DestroyComputeProgram(record->internalHandle);
        NERIN_DELETE(record, kMemGfxThread);
    }
    cpHandle.Reset();
}

void GfxDeviceClient::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ConstantBufferHandle* outCBs)
{
    if (count > 16)
        count = 16;
    ClientDeviceConstantBuffer* records[16] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        records[i] = NERIN_NEW(ClientDeviceConstantBuffer, kMemGfxThread)();
        records[i]->size = sizes[i];
        outCBs[i] = HandleFromClientRecord<ConstantBufferHandle>(records[i]);
    }
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateComputeConstantBuffers>(count);
        for (uint32_t i = 0; i < count; ++i)
            WriteValue<ClientDeviceConstantBuffer*>(records[i]);
        SubmitCommands();
        return;
    }
    ConstantBufferHandle real[16];
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (uint32_t i = 0; i < count; ++i)
        records[i]->internalHandle = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs)
{
    if (count > 16)
        count = 16;
    if (m_Serialize)
    {
        Write<kGfxCmd_DestroyComputeConstantBuffers>(count);
        for (uint32_t i = 0; i < count; ++i)
            WriteValue<ClientDeviceConstantBuffer*>(ClientConstantBuffer(cbs[i]));
        SubmitCommands();
    }
    else
    {
        ConstantBufferHandle real[16];
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* record = ClientConstantBuffer(cbs[i]);
            if (record == nullptr)
                continue;
            real[i] = record->internalHandle;
            NERIN_DELETE(record, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    for (uint32_t i = 0; i < count; ++i)
        cbs[i].Reset();
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serialize)
    {
        m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
        return;
    }
    Write<kGfxCmd_CreateComputeBuffer>(id, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    if (handle == 0)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeBuffer(handle);
        return;
    }
    Write<kGfxCmd_DestroyComputeBuffer>(handle);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(uint32_t count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                                   const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints)
{
    if (count == 0)
        return;
    if (count > 16)
        count = 16;
    if (!m_Serialize)
    {
        ConstantBufferHandle real[16];
        for (uint32_t i = 0; i < count; ++i)
        {
            const ClientDeviceConstantBuffer* record = ClientConstantBuffer(cbs[i]);
            real[i] = record != nullptr ? record->internalHandle : ConstantBufferHandle();
        }
        m_RealDevice->UpdateComputeConstantBuffers(count, real, cbDirty, dataSize, data, cbSizes, cbOffsets, bindPoints);
        return;
    }
    Write<kGfxCmd_UpdateComputeConstantBuffers>(count, cbDirty);
    for (uint32_t i = 0; i < count; ++i)
    {
        WriteValue<ClientDeviceConstantBuffer*>(ClientConstantBuffer(cbs[i]));
        WriteValue<uint32_t>(cbSizes[i]);
        WriteValue<uint32_t>(cbOffsets[i]);
        WriteValue<int32_t>(bindPoints[i]);
    }
    WriteValue<uint64_t>(dataSize);
    WriteStreamed(data, dataSize);
}

void GfxDeviceClient::UpdateComputeResources(uint32_t texCount, const TextureID* textures, const int* texBindPoints, uint32_t samplerCount,
                                             const uint32_t* samplers, uint32_t inBufferCount, const ComputeBufferID* inBuffers,
                                             const int* inBufferBindPoints, uint32_t outBufferCount, const ComputeBufferID* outBuffers,
                                             const TextureID* outTextures, const uint32_t* outBufferBindPoints)
{
    if (!m_Serialize)
    {
        m_RealDevice->UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers, inBufferBindPoints,
                                             outBufferCount, outBuffers, outTextures, outBufferBindPoints);
        return;
    }
    texCount = texCount > 16 ? 16 : texCount;
    samplerCount = samplerCount > 16 ? 16 : samplerCount;
    inBufferCount = inBufferCount > 16 ? 16 : inBufferCount;
    outBufferCount = outBufferCount > 16 ? 16 : outBufferCount;
    Write<kGfxCmd_UpdateComputeResources>();
    WriteValue<uint32_t>(texCount);
    for (uint32_t i = 0; i < texCount; ++i)
    {
        WriteValue<uint32_t>(textures[i]);
        WriteValue<int32_t>(texBindPoints[i]);
    }
    WriteValue<uint32_t>(samplerCount);
    for (uint32_t i = 0; i < samplerCount; ++i)
        WriteValue<uint32_t>(samplers[i]);
    WriteValue<uint32_t>(inBufferCount);
    for (uint32_t i = 0; i < inBufferCount; ++i)
    {
        WriteValue<uint32_t>(inBuffers[i]);
        WriteValue<int32_t>(inBufferBindPoints[i]);
    }
    WriteValue<uint32_t>(outBufferCount);
    for (uint32_t i = 0; i < outBufferCount; ++i)
    {
        WriteValue<uint32_t>(outBuffers[i]);
        WriteValue<uint32_t>(outTextures[i]);
        WriteValue<uint32_t>(outBufferBindPoints[i]);
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cpHandle, uint32_t threadsX, uint32_t threadsY, uint32_t threadsZ)
{
    ClientDeviceComputeProgram* record = ClientComputeProgram(cpHandle);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DispatchComputeProgram(record->internalHandle, threadsX, threadsY, threadsZ);
        return;
    }
    Write<kGfxCmd_DispatchComputeProgram>(record, threadsX, threadsY, threadsZ);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    Write<kGfxCmd_DrawNullGeometry>(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
        return;
    }
    Write<kGfxCmd_DrawNullGeometryIndirect>(topology, bufferHandle, bufferOffset);
}
