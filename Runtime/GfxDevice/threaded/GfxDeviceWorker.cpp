#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(MaterialPropertyBlock::Property) == 24, "the property record of a streamed block: 24 bytes");

namespace
{
void* WorkerSkinJob(void* info)
{
    GetISkinning()->DeformSkinnedMesh(static_cast<SkinMeshInfo*>(info));
    return nullptr;
}

template<class T>
T WorkerRead(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<T>();
}

bool WorkerReadBool(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<int32_t>() != 0;
}

RenderSurfaceHandle WorkerSurface(const ClientDeviceRenderSurface* record)
{
    return record != nullptr ? record->internalHandle : RenderSurfaceHandle();
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CallDepth(0), m_MaxCallDepth(maxCallDepth), m_Thread(nullptr), m_CurrentStream(commandQueue), m_CommandQueue(commandQueue),
      m_TempBuffer(kMemGfxThread), m_SkinStorage(nullptr), m_SkinStorageCapacity(0), m_ActiveSkins(kMemGfxThread),
      m_ExtraSkinRecords(kMemGfxThread), m_MappedSkinDestinations(kMemGfxThread), m_SkinJobGroup(-1), m_SkinJobCapacity(0),
      m_FenceCounter(0), m_LastPresentedFrame(0), m_HasPresented(false), m_Device(nullptr), m_Quit(false), m_LastCommand(0)
{
    m_PlaybackCommandQueues = new ThreadedStreamBuffer[size_t(maxCallDepth)];
    m_PlaybackDisplayLists = new ThreadedDisplayList*[size_t(maxCallDepth)]();
    m_FrameStats.ResetFrame();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwnership();
        m_Device->AcquireThreadOwnership();
        if (IsRealGfxDeviceSet() && &GetRealGfxDevice() == m_Device)
        {
            DestroyRealGfxDevice();
            SetRealGfxDevice(nullptr);
        }
        m_Device = nullptr;
    }
    // Lists still referenced by an unfinished replay.
    for (int i = 0; i < m_MaxCallDepth; ++i)
        if (m_PlaybackDisplayLists[i] != nullptr)
            m_PlaybackDisplayLists[i]->Release();
    delete[] m_PlaybackCommandQueues;
    delete[] m_PlaybackDisplayLists;
    EndSkinning();
    if (m_SkinStorage != nullptr)
        NERIN_FREE(kMemGfxThread, m_SkinStorage);
}

GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool forceRef)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, forceRef);
    if (device == nullptr)
        return nullptr;
    // Only the threadable renderers are ever registered with a factory.
    return StartupWithDevice(static_cast<GfxThreadableDevice*>(device), threaded);
}

GfxThreadableDevice* GfxDeviceWorker::StartupWithDevice(GfxThreadableDevice* device, bool threaded)
{
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(device);
    if (!threaded)
        return device;
    m_Thread = new Thread();
    m_Thread->SetName("NerinGfxDeviceWorker");
    device->ReleaseThreadOwnership();
    if (!m_Thread->Run(RunGfxDeviceWorker, this, 0, -1))
    {
        delete m_Thread;
        m_Thread = nullptr;
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    return device;
}

void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    worker->m_Device->OnDeviceCreated(true);
    worker->RunLoop();
    // The thread ends here; the context must not stay bound to it, or nobody can take it again.
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    while (!m_Quit)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::WaitForEvent(EventType type)
{
    m_WaitSemaphores[type].WaitForSignal();
}

void GfxDeviceWorker::WaitForSignal()
{
    m_ReplySignal.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (int32_t(fence - m_FenceCounter.load()) > 0)
        Thread::Sleep(0.001);
}

bool GfxDeviceWorker::DidPresentFrame(uint32_t frameID) const
{
    return m_HasPresented.load() && m_LastPresentedFrame.load() == frameID;
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    Mutex::AutoLock lock(m_StatsMutex);
    stats.CopyAllDrawStats(m_FrameStats);
}

uint8_t* GfxDeviceWorker::ReadStreamIntoScratch(ThreadedStreamBuffer& stream, uint32_t size)
{
    if (m_TempBuffer.size() < size)
        m_TempBuffer.resize_uninitialized(size);
    stream.ReadStreamingData(m_TempBuffer.data(), size, kGfxStreamAlignment, kGfxStreamChunkSize);
    return m_TempBuffer.data();
}

const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, int size)
{
    const uint32_t n = uint32_t(size < 0 ? 0 : size);
    if (n > stream.GetBufferSize() / 2 && m_CallDepth < 1)
        return ReadStreamIntoScratch(stream, n);
    stream.ReadReleaseData();
    return stream.GetReadDataPointer(ThreadedStreamBuffer::AlignUp(n, 4), 4);
}

void GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList* dlist)
{
    if (m_CallDepth >= m_MaxCallDepth)
    {
        ErrorString("Display lists nest deeper than the worker replays; the inner list is skipped");
        dlist->Release();
        return;
    }
    m_PlaybackDisplayLists[m_CallDepth] = dlist;
    ThreadedStreamBuffer& replay = m_PlaybackCommandQueues[m_CallDepth];
    replay.CreateReadOnly(dlist->GetListData(), dlist->GetListSize());
    m_CurrentStream = &replay;
    ++m_CallDepth;
}

void GfxDeviceWorker::LeaveDisplayList()
{
    if (m_CallDepth <= 0)
    {
        ErrorString("A display list end outside a display list");
        return;
    }
    --m_CallDepth;
    ThreadedDisplayList* dlist = m_PlaybackDisplayLists[m_CallDepth];
    m_PlaybackDisplayLists[m_CallDepth] = nullptr;
    m_PlaybackCommandQueues[m_CallDepth].Destroy();
    m_CurrentStream = m_CallDepth > 0 ? &m_PlaybackCommandQueues[m_CallDepth - 1] : m_CommandQueue;
    if (dlist != nullptr)
        dlist->Release();
}

void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* dlist)
{
    if (dlist == nullptr)
        return;
    const int returnDepth = m_CallDepth;
    // This replay holds its own reference, dropped at the list's end command.
    dlist->AddRef();
    EnterDisplayList(dlist);
    while (m_CallDepth > returnDepth)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::BeginSkinning(int maxSkinCount)
{
    EndSkinning();
    const int count = maxSkinCount > 0 ? maxSkinCount : 0;
    ISkinning* skinning = GetISkinning();
    const size_t recordSize = skinning != nullptr ? skinning->GetSkinInfoSize() : 0;
    if (count > m_SkinStorageCapacity && recordSize > 0)
    {
        if (m_SkinStorage != nullptr)
            NERIN_FREE(kMemGfxThread, m_SkinStorage);
        m_SkinStorage = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemGfxThread, ((recordSize + 15) & ~size_t(15)) * size_t(count), 16));
        m_SkinStorageCapacity = m_SkinStorage != nullptr ? count : 0;
    }
    JobScheduler* scheduler = GetJobScheduler();
    m_SkinJobGroup = scheduler != nullptr && count > 0 && recordSize > 0 ? scheduler->BeginGroup(count) : -1;
    m_SkinJobCapacity = m_SkinJobGroup >= 0 ? count : 0;
}

void GfxDeviceWorker::SkinMesh(ThreadedStreamBuffer& stream)
{
    ISkinning* skinning = GetISkinning();
    const uint32_t recordSize = GetSkinMeshInfoStreamSize();
    const void* source = stream.GetReadDataPointer(recordSize, kGfxSkinMeshInfoAlignment);
    SkinMeshInfo* info = nullptr;
    if (skinning != nullptr && recordSize > 0)
    {
        // Running jobs hold addresses of earlier records: a record past the announced room gets storage
        // of its own instead of moving the others.
        const int index = int(m_ActiveSkins.size());
        uint8_t* slot;
        if (index < m_SkinStorageCapacity)
            slot = m_SkinStorage + ((size_t(recordSize) + 15) & ~size_t(15)) * size_t(index);
        else
        {
            slot = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemGfxThread, recordSize, 16));
            m_ExtraSkinRecords.push_back(slot);
        }
        skinning->CopySkinInfo(slot, *static_cast<const SkinMeshInfo*>(source));
        info = reinterpret_cast<SkinMeshInfo*>(slot);
        m_ActiveSkins.push_back(info);
    }
    ClientDeviceVBO* destination = stream.ReadValueType<ClientDeviceVBO*>();
    stream.ReadReleaseData();
    if (info == nullptr || destination == nullptr || destination->internalVBO == nullptr)
        return;
    VBO* vbo = destination->internalVBO;
    VertexStreamData mapped;
    if (!vbo->MapVertexStream(mapped, 0))
        return;
    skinning->SetSkinOutput(info, mapped.buffer);
    m_MappedSkinDestinations.push_back(vbo);
    const int jobIndex = int(m_ActiveSkins.size()) - 1;
    JobScheduler* scheduler = GetJobScheduler();
    if (jobIndex < m_SkinJobCapacity && scheduler != nullptr && scheduler->SubmitJob(m_SkinJobGroup, WorkerSkinJob, info, nullptr))
        return;
    // No job room: skin at once on this thread.
    skinning->DeformSkinnedMesh(info);
}

void GfxDeviceWorker::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (m_SkinJobGroup >= 0 && scheduler != nullptr)
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    m_SkinJobCapacity = 0;
    ISkinning* skinning = GetISkinning();
    for (SkinMeshInfo* info : m_ActiveSkins)
    {
        if (skinning != nullptr)
        {
            skinning->ReleaseSkinPose(info);
            skinning->DestroySkinInfo(info);
        }
    }
    m_ActiveSkins.clear();
    for (uint8_t* record : m_ExtraSkinRecords)
        NERIN_FREE(kMemGfxThread, record);
    m_ExtraSkinRecords.clear();
    for (VBO* vbo : m_MappedSkinDestinations)
        vbo->UnmapVertexStream(0);
    m_MappedSkinDestinations.clear();
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    // Nothing before this point is used again: a wait inside this command may give it back.
    stream.MarkReadSafePoint();
    const uint32_t cmd = stream.ReadValueType<uint32_t>(kGfxCommandAlignment);
    switch (cmd)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(WorkerRead<int32_t>(stream));
        break;
    case kGfxCmd_Clear:
    {
        const GfxCmdClear c = WorkerRead<GfxCmdClear>(stream);
        device.Clear(c.clearFlags, c.color, c.depth, c.stencil);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(WorkerReadBool(stream));
        break;
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(WorkerReadBool(stream));
        break;
    case kGfxCmd_CreateBlendState:
    {
        ClientDeviceBlendState* record = WorkerRead<ClientDeviceBlendState*>(stream);
        record->internalState = device.CreateBlendState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* record = WorkerRead<ClientDeviceDepthState*>(stream);
        record->internalState = device.CreateDepthState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* record = WorkerRead<ClientDeviceStencilState*>(stream);
        record->internalState = device.CreateStencilState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* record = WorkerRead<ClientDeviceRasterState*>(stream);
        record->internalState = device.CreateRasterState(record->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetBlendState:
    {
        const ClientDeviceBlendState* record = WorkerRead<ClientDeviceBlendState*>(stream);
        const float alphaRef = WorkerRead<float>(stream);
        device.SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
        break;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* record = WorkerRead<ClientDeviceDepthState*>(stream);
        device.SetDepthState(record != nullptr ? record->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetStencilState:
    {
        const ClientDeviceStencilState* record = WorkerRead<ClientDeviceStencilState*>(stream);
        const int stencilRef = WorkerRead<int32_t>(stream);
        device.SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
        break;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* record = WorkerRead<ClientDeviceRasterState*>(stream);
        device.SetRasterState(record != nullptr ? record->internalState : nullptr);
        break;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(WorkerReadBool(stream));
        break;
    case kGfxCmd_SetWorldMatrix:
    {
        const Matrix4x4f m = WorkerRead<Matrix4x4f>(stream);
        device.SetWorldMatrix(m.GetPtr());
        break;
    }
    case kGfxCmd_SetViewMatrix:
    {
        const Matrix4x4f m = WorkerRead<Matrix4x4f>(stream);
        device.SetViewMatrix(m.GetPtr());
        break;
    }
    case kGfxCmd_SetProjectionMatrix:
    {
        const Matrix4x4f m = WorkerRead<Matrix4x4f>(stream);
        device.SetProjectionMatrix(m);
        break;
    }
    case kGfxCmd_SetInverseScale:
        device.SetInverseScale(WorkerRead<float>(stream));
        break;
    case kGfxCmd_SetNormalizationBackface:
    {
        const GfxCmdSetNormalizationBackface c = WorkerRead<GfxCmdSetNormalizationBackface>(stream);
        device.SetNormalizationBackface(NormalizationMode(c.mode), c.backface);
        break;
    }
    case kGfxCmd_SetFFLighting:
    {
        const GfxCmdSetFFLighting c = WorkerRead<GfxCmdSetFFLighting>(stream);
        device.SetFFLighting(c.on, c.separateSpecular, ColorMaterialMode(c.colorMaterial));
        break;
    }
    case kGfxCmd_SetMaterial:
    {
        const GfxCmdSetMaterial c = WorkerRead<GfxCmdSetMaterial>(stream);
        device.SetMaterial(c.ambient, c.diffuse, c.specular, c.emissive, c.shininess);
        break;
    }
    case kGfxCmd_SetColor:
    {
        const GfxCmdVector4 c = WorkerRead<GfxCmdVector4>(stream);
        device.SetColor(c.values);
        break;
    }
    case kGfxCmd_SetViewport:
    {
        const GfxCmdRect r = WorkerRead<GfxCmdRect>(stream);
        device.SetViewport(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_SetScissorRect:
    {
        const GfxCmdRect r = WorkerRead<GfxCmdRect>(stream);
        device.SetScissorRect(r.x, r.y, r.width, r.height);
        break;
    }
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_CreateTextureCombiners:
    {
        ClientDeviceTextureCombiners* record = WorkerRead<ClientDeviceTextureCombiners*>(stream);
        const GfxCmdCreateTextureCombiners c = WorkerRead<GfxCmdCreateTextureCombiners>(stream);
        record->internalHandle = device.CreateTextureCombiners(c.count, record->bindings, nullptr, c.hasVertexColorOrLighting, c.usesAddSpecular);
        break;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientDeviceTextureCombiners* record = WorkerRead<ClientDeviceTextureCombiners*>(stream);
        if (record != nullptr)
        {
            device.DeleteTextureCombiners(record->internalHandle);
            if (record->bindings != nullptr)
                NERIN_FREE(kMemGfxThread, record->bindings);
            NERIN_DELETE(record, kMemGfxThread);
        }
        break;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientDeviceTextureCombiners* record = WorkerRead<ClientDeviceTextureCombiners*>(stream);
        const uint32_t count = record != nullptr && record->count > 0 ? uint32_t(record->count) : 0;
        const void* texEnvs = stream.GetReadDataPointer(count * kGfxTexEnvDataSize, 4);
        const void* colors = stream.GetReadDataPointer(count * sizeof(Vector4f), 4);
        if (record != nullptr && record->internalHandle.IsValid())
            device.SetTextureCombinersThreadable(record->internalHandle, static_cast<const Tintcraft::TexEnvData*>(texEnvs),
                                                 static_cast<const Vector4f*>(colors));
        break;
    }
    case kGfxCmd_SetTexture:
    {
        const GfxCmdSetTexture c = WorkerRead<GfxCmdSetTexture>(stream);
        device.SetTexture(ShaderType(c.shaderType), c.unit, c.samplerUnit, c.texture, TextureDimension(c.dim), c.bias);
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        const GfxCmdSetTextureParams c = WorkerRead<GfxCmdSetTextureParams>(stream);
        device.SetTextureParams(c.texture, TextureDimension(c.texDim), TextureFilterMode(c.filter), TextureWrapMode(c.wrap), c.anisoLevel,
                                c.hasMipMap, TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetTextureTransform:
    {
        const GfxCmdSetTextureTransform c = WorkerRead<GfxCmdSetTextureTransform>(stream);
        device.SetTextureTransform(c.unit, TextureDimension(c.dim), TexGenMode(c.texGen), c.identity, c.matrix);
        break;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        const GfxCmdSetMaterialProperties c = WorkerRead<GfxCmdSetMaterialProperties>(stream);
        const uint32_t propertyCount = c.propertyCount > 0 ? uint32_t(c.propertyCount) : 0;
        const uint32_t floatCount = c.floatCount > 0 ? uint32_t(c.floatCount) : 0;
        const void* properties = stream.GetReadDataPointer(propertyCount * sizeof(MaterialPropertyBlock::Property), 8);
        const void* values = stream.GetReadDataPointer(floatCount * sizeof(float), 4);
        MaterialPropertyBlock block(static_cast<MaterialPropertyBlock::Property*>(const_cast<void*>(properties)), propertyCount,
                                    static_cast<float*>(const_cast<void*>(values)), floatCount);
        device.SetMaterialProperties(block);
        break;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        const GfxCmdCreateGpuProgram c = WorkerRead<GfxCmdCreateGpuProgram>(stream);
        GpuProgram* program = device.CreateGpuProgram(c.subProgram, std::string(c.source != nullptr ? c.source : ""), *c.errors, c.outNames);
        *c.result = program;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        Signal();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetShaders:
    {
        const GfxCmdSetShaders c = WorkerRead<GfxCmdSetShaders>(stream);
        const uint8_t* params[kShaderTypeCount] = {};
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (c.paramsSize[i] > 0)
                params[i] = static_cast<const uint8_t*>(stream.GetReadDataPointer(uint32_t(c.paramsSize[i]), 1));
        Tintcraft::SubProgram* programs[kShaderTypeCount];
        for (int i = 0; i < kShaderTypeCount; ++i)
            programs[i] = c.programs[i];
        device.SetShadersThreadable(programs, params);
        break;
    }
    case kGfxCmd_CreateShaderParameters:
    {
        const GfxCmdCreateShaderParameters c = WorkerRead<GfxCmdCreateShaderParameters>(stream);
        device.CreateShaderParameters(c.program, FogMode(c.fogMode));
        Signal();
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(WorkerRead<Tintcraft::SubProgram*>(stream));
        break;
    case kGfxCmd_SetConstantBufferInfo:
    {
        const int id = WorkerRead<int32_t>(stream);
        const int size = WorkerRead<int32_t>(stream);
        device.SetConstantBufferInfo(id, size);
        break;
    }
    case kGfxCmd_DisableLights:
        device.DisableLights(WorkerRead<int32_t>(stream));
        break;
    case kGfxCmd_SetLight:
    {
        const int light = WorkerRead<int32_t>(stream);
        const GfxVertexLight data = WorkerRead<GfxVertexLight>(stream);
        device.SetLight(light, data);
        break;
    }
    case kGfxCmd_SetAmbient:
    {
        const GfxCmdVector4 c = WorkerRead<GfxCmdVector4>(stream);
        device.SetAmbient(c.values);
        break;
    }
    case kGfxCmd_EnableFog:
        device.EnableFog(WorkerRead<GfxFogParams>(stream));
        break;
    case kGfxCmd_DisableFog:
        device.DisableFog();
        break;
    case kGfxCmd_BeginSkinning:
        BeginSkinning(WorkerRead<int32_t>(stream));
        break;
    case kGfxCmd_SkinMesh:
        SkinMesh(stream);
        break;
    case kGfxCmd_EndSkinning:
        EndSkinning();
        break;
    case kGfxCmd_BeginStaticBatching:
    {
        const GfxCmdBeginStaticBatching c = WorkerRead<GfxCmdBeginStaticBatching>(stream);
        device.BeginStaticBatching(c.channels, GfxPrimitiveType(c.topology));
        break;
    }
    case kGfxCmd_StaticBatchMesh:
    {
        const GfxCmdStaticBatchMesh c = WorkerRead<GfxCmdStaticBatchMesh>(stream);
        device.StaticBatchMesh(c.firstVertex, c.vertexCount, c.indices, c.firstIndexByte, c.indexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_EndStaticBatching:
    {
        const GfxCmdEndStaticBatching c = WorkerRead<GfxCmdEndStaticBatching>(stream);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            device.EndStaticBatching(*c.vbo->internalVBO, c.matrix, TransformType(c.transformType), c.sourceChannels);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const GfxCmdBeginDynamicBatching c = WorkerRead<GfxCmdBeginDynamicBatching>(stream);
        device.BeginDynamicBatching(c.channels, c.channelMask, size_t(c.maxVertices), size_t(c.maxIndices), GfxPrimitiveType(c.topology));
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const GfxCmdDynamicBatchMesh c = WorkerRead<GfxCmdDynamicBatchMesh>(stream);
        device.DynamicBatchMesh(c.matrix, c.vertices, c.firstVertex, c.vertexCount, c.indices, c.firstIndexByte, c.indexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(TransformType(WorkerRead<int32_t>(stream)));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_AddBatchingStats:
    {
        const GfxCmdAddBatchingStats c = WorkerRead<GfxCmdAddBatchingStats>(stream);
        device.AddBatchingStats(c.batchedTris, c.batchedVerts, c.batchedCalls);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRenderColorSurface:
    {
        ClientDeviceRenderSurface* record = WorkerRead<ClientDeviceRenderSurface*>(stream);
        const GfxCmdCreateRenderColorSurface c = WorkerRead<GfxCmdCreateRenderColorSurface>(stream);
        record->internalHandle = device.CreateRenderColorSurface(c.textureID, c.width, c.height, c.samples, c.depth, TextureDimension(c.dim),
                                                                 RenderTextureFormat(c.format), c.createFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        ClientDeviceRenderSurface* record = WorkerRead<ClientDeviceRenderSurface*>(stream);
        const GfxCmdCreateRenderDepthSurface c = WorkerRead<GfxCmdCreateRenderDepthSurface>(stream);
        record->internalHandle = device.CreateRenderDepthSurface(c.textureID, c.width, c.height, c.samples, TextureDimension(c.dim),
                                                                 DepthBufferFormat(c.depthFormat), c.createFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        ClientDeviceRenderSurface* record = WorkerRead<ClientDeviceRenderSurface*>(stream);
        if (record != nullptr)
        {
            device.DestroyRenderSurface(record->internalHandle);
            delete record;
        }
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        ClientDeviceRenderSurface* record = WorkerRead<ClientDeviceRenderSurface*>(stream);
        if (record != nullptr)
            device.DiscardContents(record->internalHandle);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetRenderTargets:
    case kGfxCmd_SetRenderTargetsMip:
    {
        const GfxCmdSetRenderTargets c = WorkerRead<GfxCmdSetRenderTargets>(stream);
        // The device interface has no mip-level target form; the level is read and not used.
        if (cmd == kGfxCmd_SetRenderTargetsMip)
            WorkerRead<int32_t>(stream);
        RenderSurfaceHandle colors[kGfxMaxRenderTargets];
        const int count = c.colorCount < 0 ? 0 : (c.colorCount > kGfxMaxRenderTargets ? kGfxMaxRenderTargets : c.colorCount);
        for (int i = 0; i < count; ++i)
            colors[i] = WorkerSurface(c.colorHandles[i]);
        device.SetRenderTargets(count, colors, WorkerSurface(c.depthHandle), CubemapFace(c.face));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        const ClientDeviceRenderSurface* src = WorkerRead<ClientDeviceRenderSurface*>(stream);
        const ClientDeviceRenderSurface* dst = WorkerRead<ClientDeviceRenderSurface*>(stream);
        device.ResolveColorSurface(WorkerSurface(src), WorkerSurface(dst));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        const GfxCmdResolveDepthIntoTexture c = WorkerRead<GfxCmdResolveDepthIntoTexture>(stream);
        device.ResolveDepthIntoTexture(WorkerSurface(c.colorHandle), WorkerSurface(c.depthHandle));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        const GfxCmdSetSurfaceFlags c = WorkerRead<GfxCmdSetSurfaceFlags>(stream);
        device.SetSurfaceFlags(WorkerSurface(c.surf), c.flags, c.keepFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTexture2D:
    {
        const GfxCmdUploadTexture2D c = WorkerRead<GfxCmdUploadTexture2D>(stream);
        uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, c.srcSize)));
        device.UploadTexture2D(c.texture, TextureDimension(c.dimension), data, c.srcSize, c.width, c.height, uint32_t(c.format), c.mipCount,
                               c.uploadFlags, c.skipMipLevels, TextureUsageMode(c.usageMode), TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const GfxCmdUploadTextureSubData2D c = WorkerRead<GfxCmdUploadTextureSubData2D>(stream);
        uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, c.srcSize)));
        device.UploadTextureSubData2D(c.texture, data, c.srcSize, c.mipLevel, c.x, c.y, c.width, c.height, uint32_t(c.format),
                                      TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const GfxCmdUploadTextureCube c = WorkerRead<GfxCmdUploadTextureCube>(stream);
        uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, c.srcSize)));
        device.UploadTextureCube(c.texture, data, c.srcSize, c.faceDataSize, c.size, uint32_t(c.format), c.mipCount, c.uploadFlags,
                                 TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const GfxCmdUploadTexture3D c = WorkerRead<GfxCmdUploadTexture3D>(stream);
        uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, c.srcSize)));
        device.UploadTexture3D(c.texture, data, c.srcSize, c.width, c.height, c.depth, uint32_t(c.format), c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(WorkerRead<uint32_t>(stream));
        stream.ReadReleaseData();
        break;
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_PresentFrame:
    {
        device.PresentFrame();
        const bool signalEvent = WorkerReadBool(stream);
        if (signalEvent)
            m_WaitSemaphores[kEventTypePresent].Signal();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_LastPresentedFrame.store(WorkerRead<uint32_t>(stream));
        m_HasPresented.store(true);
        break;
    }
    case kGfxCmd_HandleInvalidState:
    {
        bool* success = WorkerRead<bool*>(stream);
        *success = device.HandleInvalidState();
        Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        Signal();
        break;
    case kGfxCmd_InsertCPUFence:
        stream.ReadReleaseData();
        m_FenceCounter.fetch_add(1);
        break;
    case kGfxCmd_ImmediateVertex:
    {
        const GfxCmdVector3 v = WorkerRead<GfxCmdVector3>(stream);
        device.ImmediateVertex(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateNormal:
    {
        const GfxCmdVector3 v = WorkerRead<GfxCmdVector3>(stream);
        device.ImmediateNormal(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        const GfxCmdVector4 c = WorkerRead<GfxCmdVector4>(stream);
        device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateTexCoordAll:
    {
        const GfxCmdVector3 v = WorkerRead<GfxCmdVector3>(stream);
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const GfxCmdImmediateTexCoord t = WorkerRead<GfxCmdImmediateTexCoord>(stream);
        device.ImmediateTexCoord(t.unit, t.x, t.y, t.z);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_ImmediateBegin:
        device.ImmediateBegin(GfxPrimitiveType(WorkerRead<int32_t>(stream)));
        break;
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        stream.ReadReleaseData();
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        const GfxCmdCaptureScreenshot c = WorkerRead<GfxCmdCaptureScreenshot>(stream);
        *c.success = device.CaptureScreenshot(c.left, c.bottom, c.width, c.height, c.rgba32);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        const GfxCmdReadbackImage c = WorkerRead<GfxCmdReadbackImage>(stream);
        *c.success = device.ReadbackImage(*c.image, c.left, c.bottom, c.width, c.height, c.destX, c.destY);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        const GfxCmdGrabIntoRenderTexture c = WorkerRead<GfxCmdGrabIntoRenderTexture>(stream);
        device.GrabIntoRenderTexture(WorkerSurface(c.colorHandle), WorkerSurface(c.depthHandle), c.x, c.y, c.width, c.height);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(WorkerRead<void*>(stream));
        Signal();
        break;
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        device.GetFrameStats().BeginFrameStats();
        stream.ResetReadWaitTime();
        break;
    case kGfxCmd_EndFrameStats:
        device.GetFrameStats().EndRenderFrameStats();
        device.GetFrameStats().SubtractRenderFrameTime(stream.GetReadWaitTime());
        break;
    case kGfxCmd_SaveDrawStats:
        device.SaveDrawStats();
        break;
    case kGfxCmd_RestoreDrawStats:
        device.RestoreDrawStats();
        break;
    case kGfxCmd_SynchronizeStats:
    {
        Mutex::AutoLock lock(m_StatsMutex);
        m_FrameStats = device.GetFrameStats();
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(WorkerReadBool(stream));
        break;
    case kGfxCmd_Quit:
        m_Quit = true;
        Signal();
        break;
    case kGfxCmd_VBO_UpdateVertexData:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        VertexBufferData data = WorkerRead<VertexBufferData>(stream);
        if (data.buffer != nullptr)
            data.buffer = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, int(data.bufferSize))));
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UpdateVertexData(data);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_UpdateIndexData:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        IndexBufferData data;
        data.count = uint32_t(WorkerRead<int32_t>(stream));
        data.hasTopologies = WorkerRead<uint32_t>(stream);
        data.indices = ReadBufferData(stream, int(data.count * 2));
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UpdateIndexData(data);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_Draw:
    {
        const GfxCmdVBODraw c = WorkerRead<GfxCmdVBODraw>(stream);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->DrawVBO(c.channels, c.firstIndexByte, c.indexCount, GfxPrimitiveType(c.topology), c.firstVertex, c.vertexCount);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_DrawCustomIndexed:
    {
        const GfxCmdVBODrawCustomIndexed c = WorkerRead<GfxCmdVBODrawCustomIndexed>(stream);
        uint8_t* indices = ReadStreamIntoScratch(stream, c.indexCount * 2);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->DrawCustomIndexed(c.channels, indices, c.indexCount, GfxPrimitiveType(c.topology), c.vertexRangeBegin,
                                                  c.vertexRangeEnd, c.drawVertexCount);
        break;
    }
    case kGfxCmd_VBO_Recreate:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->Recreate();
        break;
    }
    case kGfxCmd_VBO_UnmapVertexStream:
    {
        stream.ReadReleaseData();
        const GfxCmdVBOUnmapVertexStream c = WorkerRead<GfxCmdVBOUnmapVertexStream>(stream);
        VBO* vbo = c.vbo != nullptr ? c.vbo->internalVBO : nullptr;
        if (vbo != nullptr && device.IsValidState())
        {
            VertexStreamData mapped;
            if (vbo->MapVertexStream(mapped, c.stream))
            {
                stream.ReadStreamingData(mapped.buffer, c.size, kGfxStreamAlignment, kGfxStreamChunkSize);
                if (mapped.buffer != nullptr)
                    vbo->UnmapVertexStream(c.stream);
            }
            else
            {
                ErrorString("Failed to map vertex stream!");
                stream.ReadStreamingData(nullptr, c.size, kGfxStreamAlignment, kGfxStreamChunkSize);
            }
        }
        else
            stream.ReadStreamingData(nullptr, c.size, kGfxStreamAlignment, kGfxStreamChunkSize);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_VBO_SetVertexStreamMode:
    {
        const GfxCmdVBOSetVertexStreamMode c = WorkerRead<GfxCmdVBOSetVertexStreamMode>(stream);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->SetVertexStreamMode(c.stream, VBO::StreamMode(c.mode));
        break;
    }
    case kGfxCmd_VBO_SetIndicesDynamic:
    {
        const GfxCmdVBOSetIndicesDynamic c = WorkerRead<GfxCmdVBOSetIndicesDynamic>(stream);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->SetIndicesDynamic(c.dynamic != 0);
        break;
    }
    case kGfxCmd_CreateVBO:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        record->internalVBO = device.CreateVBO();
        break;
    }
    case kGfxCmd_DeleteVBO:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        if (record != nullptr)
        {
            if (record->internalVBO != nullptr)
                device.DeleteVBO(record->internalVBO);
            NERIN_DELETE(record, kMemGfxThread);
        }
        break;
    }
    case kGfxCmd_VBO_UseAsStreamOutput:
    {
        ClientDeviceVBO* record = WorkerRead<ClientDeviceVBO*>(stream);
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UseAsStreamOutput();
        break;
    }
    case kGfxCmd_DynamicVBO_ReleaseChunk:
    {
        const GfxCmdDynamicVBOChunk c = WorkerRead<GfxCmdDynamicVBOChunk>(stream);
        DynamicVBO& dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (dynamic.GetChunk(c.channelMask, c.vertexCount, c.indexCount, DynamicVBO::RenderMode(c.renderMode), &vertices,
                             c.indexCount != 0 ? &indices : nullptr))
        {
            stream.ReadStreamingData(vertices, c.vertexCount * c.vertexStride, kGfxStreamAlignment, kGfxStreamChunkSize);
            if (c.indexCount != 0)
                stream.ReadStreamingData(indices, c.indexCount * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
            dynamic.ReleaseChunk(c.vertexCount, c.indexCount);
        }
        else
        {
            stream.ReadStreamingData(nullptr, c.vertexCount * c.vertexStride, kGfxStreamAlignment, kGfxStreamChunkSize);
            if (c.indexCount != 0)
                stream.ReadStreamingData(nullptr, c.indexCount * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
        }
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DynamicVBO_DrawChunk:
    {
        const ChannelAssigns channels = WorkerRead<ChannelAssigns>(stream);
        device.GetDynamicVBO().DrawChunk(channels);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DisplayList_Call:
    {
        ThreadedDisplayList* dlist = WorkerRead<ThreadedDisplayList*>(stream);
        dlist->Patch(stream);
        // A call read from the live queue carries the reference its writer took. A call read inside a
        // list is replayed as often as that list is, so it takes a reference of its own each time.
        if (m_CallDepth > 0)
            dlist->AddRef();
        EnterDisplayList(dlist);
        break;
    }
    case kGfxCmd_DisplayList_End:
        LeaveDisplayList();
        break;
    case kGfxCmd_AcquireThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        Signal();
        break;
    case kGfxCmd_ReleaseThreadOwnership:
        device.ReleaseThreadOwnership();
        Signal();
        break;
    case kGfxCmd_InsertCustomMarker:
        device.InsertCustomMarker(WorkerRead<int32_t>(stream));
        break;
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
        const uint64_t size = WorkerRead<uint64_t>(stream);
        uint8_t* data = ReadStreamIntoScratch(stream, uint32_t(size));
        device.SetComputeBufferData(buffer, data, size_t(size));
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
        const uint64_t size = WorkerRead<uint64_t>(stream);
        void* dest = WorkerRead<void*>(stream);
        device.GetComputeBufferData(buffer, dest, size_t(size));
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID src = WorkerRead<uint32_t>(stream);
        const ComputeBufferID dst = WorkerRead<uint32_t>(stream);
        const uint32_t offset = WorkerRead<uint32_t>(stream);
        device.CopyComputeBufferCount(src, dst, offset);
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int index = WorkerRead<int32_t>(stream);
        const TextureID texture = WorkerRead<uint32_t>(stream);
        device.SetRandomWriteTargetTexture(index, texture);
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int index = WorkerRead<int32_t>(stream);
        const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
        device.SetRandomWriteTargetBuffer(index, buffer);
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_CreateComputeProgram:
    {
        ClientDeviceComputeProgram* record = WorkerRead<ClientDeviceComputeProgram*>(stream);
        const uint64_t size = WorkerRead<uint64_t>(stream);
        uint8_t* code = ReadStreamIntoScratch(stream, uint32_t(size));
        record->internalHandle = device.CreateComputeProgram(code, size_t(size));
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ClientDeviceComputeProgram* record = WorkerRead<ClientDeviceComputeProgram*>(stream);
        if (record != nullptr)
        {
            device.DestroyComputeProgram(record->internalHandle);
            NERIN_DELETE(record, kMemGfxThread);
        }
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        uint32_t count = WorkerRead<uint32_t>(stream);
        ClientDeviceConstantBuffer* records[kGfxMaxConstantBuffers] = {};
        uint32_t sizes[kGfxMaxConstantBuffers] = {};
        ConstantBufferHandle handles[kGfxMaxConstantBuffers];
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* record = WorkerRead<ClientDeviceConstantBuffer*>(stream);
            if (i < kGfxMaxConstantBuffers)
            {
                records[i] = record;
                sizes[i] = record != nullptr ? record->size : 0;
            }
        }
        count = count < kGfxMaxConstantBuffers ? count : uint32_t(kGfxMaxConstantBuffers);
        device.CreateComputeConstantBuffers(count, sizes, handles);
        for (uint32_t i = 0; i < count; ++i)
            if (records[i] != nullptr)
                records[i]->internalHandle = handles[i];
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        uint32_t count = WorkerRead<uint32_t>(stream);
        ConstantBufferHandle handles[kGfxMaxConstantBuffers];
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* record = WorkerRead<ClientDeviceConstantBuffer*>(stream);
            if (record == nullptr)
                continue;
            if (i < kGfxMaxConstantBuffers)
                handles[i] = record->internalHandle;
            NERIN_DELETE(record, kMemGfxThread);
        }
        count = count < kGfxMaxConstantBuffers ? count : uint32_t(kGfxMaxConstantBuffers);
        device.DestroyComputeConstantBuffers(count, handles);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
        const uint64_t count = WorkerRead<uint64_t>(stream);
        const uint64_t stride = WorkerRead<uint64_t>(stream);
        const uint32_t flags = WorkerRead<uint32_t>(stream);
        device.CreateComputeBuffer(buffer, size_t(count), size_t(stride), flags);
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(WorkerRead<uint32_t>(stream));
        break;
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const uint32_t count = WorkerRead<uint32_t>(stream);
        const uint32_t dirty = WorkerRead<uint32_t>(stream);
        ConstantBufferHandle handles[kGfxMaxConstantBuffers];
        uint32_t sizes[kGfxMaxConstantBuffers] = {};
        uint32_t offsets[kGfxMaxConstantBuffers] = {};
        int bindPoints[kGfxMaxConstantBuffers] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const ClientDeviceConstantBuffer* record = WorkerRead<ClientDeviceConstantBuffer*>(stream);
            const uint32_t size = WorkerRead<uint32_t>(stream);
            const uint32_t offset = WorkerRead<uint32_t>(stream);
            const int bindPoint = WorkerRead<int32_t>(stream);
            if (i >= kGfxMaxConstantBuffers)
                continue;
            if (record != nullptr)
                handles[i] = record->internalHandle;
            sizes[i] = size;
            offsets[i] = offset;
            bindPoints[i] = bindPoint;
        }
        const uint64_t dataSize = WorkerRead<uint64_t>(stream);
        uint8_t* data = ReadStreamIntoScratch(stream, uint32_t(dataSize));
        device.UpdateComputeConstantBuffers(count < kGfxMaxConstantBuffers ? count : uint32_t(kGfxMaxConstantBuffers), handles, dirty,
                                            size_t(dataSize), data, sizes, offsets, bindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateComputeResources:
    {
        TextureID textures[kGfxMaxComputeResources] = {};
        int textureBindPoints[kGfxMaxComputeResources] = {};
        uint32_t samplers[kGfxMaxComputeResources] = {};
        ComputeBufferID inBuffers[kGfxMaxComputeResources] = {};
        int inBufferBindPoints[kGfxMaxComputeResources] = {};
        ComputeBufferID outBuffers[kGfxMaxComputeResources] = {};
        TextureID outTextures[kGfxMaxComputeResources] = {};
        uint32_t outBindPoints[kGfxMaxComputeResources] = {};
        auto clamp = [](uint32_t n) { return n < kGfxMaxComputeResources ? n : uint32_t(kGfxMaxComputeResources); };
        const uint32_t textureCount = WorkerRead<uint32_t>(stream);
        for (uint32_t i = 0; i < textureCount; ++i)
        {
            const TextureID texture = WorkerRead<uint32_t>(stream);
            const int bindPoint = WorkerRead<int32_t>(stream);
            if (i < kGfxMaxComputeResources)
            {
                textures[i] = texture;
                textureBindPoints[i] = bindPoint;
            }
        }
        const uint32_t samplerCount = WorkerRead<uint32_t>(stream);
        for (uint32_t i = 0; i < samplerCount; ++i)
        {
            const uint32_t sampler = WorkerRead<uint32_t>(stream);
            if (i < kGfxMaxComputeResources)
                samplers[i] = sampler;
        }
        const uint32_t inCount = WorkerRead<uint32_t>(stream);
        for (uint32_t i = 0; i < inCount; ++i)
        {
            const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
            const int bindPoint = WorkerRead<int32_t>(stream);
            if (i < kGfxMaxComputeResources)
            {
                inBuffers[i] = buffer;
                inBufferBindPoints[i] = bindPoint;
            }
        }
        const uint32_t outCount = WorkerRead<uint32_t>(stream);
        for (uint32_t i = 0; i < outCount; ++i)
        {
            const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
            const TextureID texture = WorkerRead<uint32_t>(stream);
            const uint32_t bindPoint = WorkerRead<uint32_t>(stream);
            if (i < kGfxMaxComputeResources)
            {
                outBuffers[i] = buffer;
                outTextures[i] = texture;
                outBindPoints[i] = bindPoint;
            }
        }
        device.UpdateComputeResources(clamp(textureCount), textures, textureBindPoints, clamp(samplerCount), samplers, clamp(inCount), inBuffers,
                                      inBufferBindPoints, clamp(outCount), outBuffers, outTextures, outBindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        const ClientDeviceComputeProgram* record = WorkerRead<ClientDeviceComputeProgram*>(stream);
        const uint32_t x = WorkerRead<uint32_t>(stream);
        const uint32_t y = WorkerRead<uint32_t>(stream);
        const uint32_t z = WorkerRead<uint32_t>(stream);
        if (record != nullptr)
            device.DispatchComputeProgram(record->internalHandle, x, y, z);
        break;
    }
    case kGfxCmd_DrawNullGeometry:
    {
        const int topology = WorkerRead<int32_t>(stream);
        const int vertexCount = WorkerRead<int32_t>(stream);
        const int instanceCount = WorkerRead<int32_t>(stream);
        device.DrawNullGeometry(GfxPrimitiveType(topology), vertexCount, instanceCount);
        break;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const int topology = WorkerRead<int32_t>(stream);
        const ComputeBufferID buffer = WorkerRead<uint32_t>(stream);
        const uint32_t offset = WorkerRead<uint32_t>(stream);
        device.DrawNullGeometryIndirect(GfxPrimitiveType(topology), buffer, offset);
        break;
    }
    case kGfxCmd_DeleteGPUSkinningInfo:
        device.DeleteGPUSkinningInfo(WorkerRead<GPUSkinningInfo*>(stream));
        break;
    case kGfxCmd_SkinOnGPU:
    {
        GPUSkinningInfo* info = WorkerRead<GPUSkinningInfo*>(stream);
        WorkerRead<ClientDeviceVBO*>(stream);
        const bool lastThisFrame = WorkerRead<uint8_t>(stream) != 0;
        // No device of this engine has GPU skinning records, so there is no destination to set.
        device.SkinOnGPU(info, lastThisFrame);
        break;
    }
    case kGfxCmd_UpdateSkinSourceData:
    {
        GPUSkinningInfo* info = WorkerRead<GPUSkinningInfo*>(stream);
        const void* vertices = WorkerRead<const void*>(stream);
        const BoneInfluence* influences = WorkerRead<const BoneInfluence*>(stream);
        const bool dirty = WorkerRead<uint8_t>(stream) != 0;
        device.UpdateSkinSourceData(info, vertices, influences, dirty);
        break;
    }
    case kGfxCmd_UpdateSkinBonePoses:
    {
        GPUSkinningInfo* info = WorkerRead<GPUSkinningInfo*>(stream);
        const int boneCount = WorkerRead<int32_t>(stream);
        const uint32_t count = boneCount > 0 ? uint32_t(boneCount) : 0;
        const void* poses = stream.GetReadDataPointer(count * sizeof(Matrix4x4f), 4);
        device.UpdateSkinBonePoses(info, int(count), static_cast<const Matrix4x4f*>(poses));
        break;
    }
    default:
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", int(cmd), int(m_LastCommand));
        ErrorString(static_cast<const char*>(message));
        // A list that ran past its end command has nothing more to give: leave it.
        if (m_CallDepth > 0 && stream.GetMode() == ThreadedStreamBuffer::kModeReadOnly &&
            stream.GetReaderState().bufferPos >= stream.GetBufferSize())
            LeaveDisplayList();
        break;
    }
    }
    m_LastCommand = cmd;
}
