#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Sections:
//   Start-up and the loop
//   Display lists and skinning
//   The commands
//   The command table

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <tuple>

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

RenderSurfaceHandle WorkerSurface(const ClientDeviceRenderSurface* record)
{
    return record != nullptr ? record->internalHandle : RenderSurfaceHandle();
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CallDepth(0), m_MaxCallDepth(maxCallDepth), m_Thread(nullptr), m_CurrentStream(commandQueue), m_CommandQueue(commandQueue),
      m_TempBuffer(kMemGfxThread), m_SkinStorage(nullptr), m_SkinStorageCapacity(0), m_ActiveSkins(kMemGfxThread),
      m_ExtraSkinRecords(kMemGfxThread), m_MappedSkinDestinations(kMemGfxThread), m_SkinJobGroup(-1), m_SkinJobCapacity(0),
      m_FenceCounter(0), m_LastPresentedFrame(0), m_HasPresented(false), m_Stopped(false), m_Device(nullptr), m_Quit(false),
      m_LastCommand(0)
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

// ---- Start-up and the loop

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
    m_ThreadStartError = m_Thread->TryRun(RunGfxDeviceWorker, this, 0, -1);
    if (m_ThreadStartError != 0)
    {
        delete m_Thread;
        m_Thread = nullptr;
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    return device;
}

GfxThreadableDevice* GfxDeviceWorker::ReleaseDevice()
{
    GfxThreadableDevice* device = m_Thread == nullptr ? m_Device : nullptr;
    if (device != nullptr)
        m_Device = nullptr;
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
    if (!m_Stopped.load())
        m_WaitSemaphores[type].WaitForSignal();
}

void GfxDeviceWorker::WaitForSignal()
{
    if (!m_Stopped.load())
        m_ReplySignal.WaitForSignal();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (int32_t(fence - m_FenceCounter.load()) > 0 && !m_Stopped.load())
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

// ---- Display lists and skinning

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

// ---------------------------------------------------------------------------------------------------
// The commands. Each handler takes the fixed values the command list names for it, already read; what
// follows them in the stream it reads itself.

template<GfxCommand command>
struct GfxOn
{
};

struct GfxDeviceWorker::Commands
{
    GfxDeviceWorker& worker;
    ThreadedStreamBuffer& stream;
    GfxThreadableDevice& device;

    template<GfxCommand command>
    static void Run(Commands& commands)
    {
        std::apply([&commands](const auto&... values) { commands.On(GfxOn<command>{}, values...); },
                   ReadGfxCommandValues(commands.stream, typename GfxCommandTraits<command>::Values{}));
    }

    void On(GfxOn<kGfxCmd_InvalidateState>) { device.InvalidateState(); }
    void On(GfxOn<kGfxCmd_SetMaxBufferedFrames>, int32_t frames) { device.SetMaxBufferedFrames(frames); }
    void On(GfxOn<kGfxCmd_Clear>, const GfxCmdClear& c)
    {
        device.Clear(c.clearFlags, c.color, c.depth, c.stencil);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetUserBackfaceMode>, int32_t enable) { device.SetUserBackfaceMode(enable != 0); }
    void On(GfxOn<kGfxCmd_SetInvertProjectionMatrix>, int32_t enable) { device.SetInvertProjectionMatrix(enable != 0); }
    void On(GfxOn<kGfxCmd_CreateBlendState>, ClientDeviceBlendState* record)
    {
        record->internalState = device.CreateBlendState(record->sourceState);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CreateDepthState>, ClientDeviceDepthState* record)
    {
        record->internalState = device.CreateDepthState(record->sourceState);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CreateStencilState>, ClientDeviceStencilState* record)
    {
        record->internalState = device.CreateStencilState(record->sourceState);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CreateRasterState>, ClientDeviceRasterState* record)
    {
        record->internalState = device.CreateRasterState(record->sourceState);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetBlendState>, const ClientDeviceBlendState* record, float alphaRef)
    {
        device.SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
    }
    void On(GfxOn<kGfxCmd_SetDepthState>, const ClientDeviceDepthState* record)
    {
        device.SetDepthState(record != nullptr ? record->internalState : nullptr);
    }
    void On(GfxOn<kGfxCmd_SetStencilState>, const ClientDeviceStencilState* record, int32_t stencilRef)
    {
        device.SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
    }
    void On(GfxOn<kGfxCmd_SetRasterState>, const ClientDeviceRasterState* record)
    {
        device.SetRasterState(record != nullptr ? record->internalState : nullptr);
    }
    void On(GfxOn<kGfxCmd_SetSRGBWrite>, int32_t enable) { device.SetSRGBWrite(enable != 0); }
    void On(GfxOn<kGfxCmd_SetWorldMatrix>, const Matrix4x4f& m) { device.SetWorldMatrix(m.GetPtr()); }
    void On(GfxOn<kGfxCmd_SetViewMatrix>, const Matrix4x4f& m) { device.SetViewMatrix(m.GetPtr()); }
    void On(GfxOn<kGfxCmd_SetProjectionMatrix>, const Matrix4x4f& m) { device.SetProjectionMatrix(m); }
    void On(GfxOn<kGfxCmd_SetInverseScale>, float scale) { device.SetInverseScale(scale); }
    void On(GfxOn<kGfxCmd_SetNormalizationBackface>, const GfxCmdSetNormalizationBackface& c)
    {
        device.SetNormalizationBackface(NormalizationMode(c.mode), c.backface);
    }
    void On(GfxOn<kGfxCmd_SetFFLighting>, const GfxCmdSetFFLighting& c)
    {
        device.SetFFLighting(c.on, c.separateSpecular, ColorMaterialMode(c.colorMaterial));
    }
    void On(GfxOn<kGfxCmd_SetMaterial>, const GfxCmdSetMaterial& c)
    {
        device.SetMaterial(c.ambient, c.diffuse, c.specular, c.emissive, c.shininess);
    }
    void On(GfxOn<kGfxCmd_SetColor>, const GfxCmdVector4& c) { device.SetColor(c.values); }
    void On(GfxOn<kGfxCmd_SetViewport>, const GfxCmdRect& r) { device.SetViewport(r.x, r.y, r.width, r.height); }
    void On(GfxOn<kGfxCmd_SetScissorRect>, const GfxCmdRect& r) { device.SetScissorRect(r.x, r.y, r.width, r.height); }
    void On(GfxOn<kGfxCmd_DisableScissor>) { device.DisableScissor(); }
    void On(GfxOn<kGfxCmd_CreateTextureCombiners>, ClientDeviceTextureCombiners* record, const GfxCmdCreateTextureCombiners& c)
    {
        record->internalHandle = device.CreateTextureCombiners(c.count, record->bindings, nullptr, c.hasVertexColorOrLighting, c.usesAddSpecular);
    }
    void On(GfxOn<kGfxCmd_DeleteTextureCombiners>, ClientDeviceTextureCombiners* record)
    {
        if (record == nullptr)
            return;
        device.DeleteTextureCombiners(record->internalHandle);
        if (record->bindings != nullptr)
            NERIN_FREE(kMemGfxThread, record->bindings);
        NERIN_DELETE(record, kMemGfxThread);
    }
    void On(GfxOn<kGfxCmd_SetTextureCombiners>, const ClientDeviceTextureCombiners* record)
    {
        const uint32_t count = record != nullptr && record->count > 0 ? uint32_t(record->count) : 0;
        const void* texEnvs = stream.GetReadDataPointer(count * kGfxTexEnvDataSize, 4);
        const void* colors = stream.GetReadDataPointer(count * sizeof(Vector4f), 4);
        if (record != nullptr && record->internalHandle.IsValid())
            device.SetTextureCombinersThreadable(record->internalHandle, static_cast<const Tintcraft::TexEnvData*>(texEnvs),
                                                 static_cast<const Vector4f*>(colors));
    }
    void On(GfxOn<kGfxCmd_SetTexture>, const GfxCmdSetTexture& c)
    {
        device.SetTexture(ShaderType(c.shaderType), c.unit, c.samplerUnit, c.texture, TextureDimension(c.dim), c.bias);
    }
    void On(GfxOn<kGfxCmd_SetTextureParams>, const GfxCmdSetTextureParams& c)
    {
        device.SetTextureParams(c.texture, TextureDimension(c.texDim), TextureFilterMode(c.filter), TextureWrapMode(c.wrap), c.anisoLevel,
                                c.hasMipMap, TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetTextureTransform>, const GfxCmdSetTextureTransform& c)
    {
        device.SetTextureTransform(c.unit, TextureDimension(c.dim), TexGenMode(c.texGen), c.identity, c.matrix);
    }
    void On(GfxOn<kGfxCmd_SetMaterialProperties>, const GfxCmdSetMaterialProperties& c)
    {
        const uint32_t propertyCount = c.propertyCount > 0 ? uint32_t(c.propertyCount) : 0;
        const uint32_t floatCount = c.floatCount > 0 ? uint32_t(c.floatCount) : 0;
        const void* properties = stream.GetReadDataPointer(propertyCount * sizeof(MaterialPropertyBlock::Property), 8);
        const void* values = stream.GetReadDataPointer(floatCount * sizeof(float), 4);
        MaterialPropertyBlock block(static_cast<MaterialPropertyBlock::Property*>(const_cast<void*>(properties)), propertyCount,
                                    static_cast<float*>(const_cast<void*>(values)), floatCount);
        device.SetMaterialProperties(block);
    }
    void On(GfxOn<kGfxCmd_CreateGpuProgram>, const GfxCmdCreateGpuProgram& c)
    {
        GpuProgram* program = device.CreateGpuProgram(c.subProgram, std::string(c.source != nullptr ? c.source : ""), *c.errors, c.outNames);
        *c.result = program;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        worker.Signal();
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetShaders>, const GfxCmdSetShaders& c)
    {
        const uint8_t* params[kShaderTypeCount] = {};
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (c.paramsSize[i] > 0)
                params[i] = static_cast<const uint8_t*>(stream.GetReadDataPointer(uint32_t(c.paramsSize[i]), 1));
        Tintcraft::SubProgram* programs[kShaderTypeCount];
        for (int i = 0; i < kShaderTypeCount; ++i)
            programs[i] = c.programs[i];
        device.SetShadersThreadable(programs, params);
    }
    void On(GfxOn<kGfxCmd_CreateShaderParameters>, const GfxCmdCreateShaderParameters& c)
    {
        device.CreateShaderParameters(c.program, FogMode(c.fogMode));
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_DestroySubProgram>, Tintcraft::SubProgram* program) { device.DestroySubProgram(program); }
    void On(GfxOn<kGfxCmd_SetConstantBufferInfo>, int32_t id, int32_t size) { device.SetConstantBufferInfo(id, size); }
    void On(GfxOn<kGfxCmd_DisableLights>, int32_t startLight) { device.DisableLights(startLight); }
    void On(GfxOn<kGfxCmd_SetLight>, int32_t light, const GfxVertexLight& data) { device.SetLight(light, data); }
    void On(GfxOn<kGfxCmd_SetAmbient>, const GfxCmdVector4& c) { device.SetAmbient(c.values); }
    void On(GfxOn<kGfxCmd_EnableFog>, const GfxFogParams& fog) { device.EnableFog(fog); }
    void On(GfxOn<kGfxCmd_DisableFog>) { device.DisableFog(); }
    void On(GfxOn<kGfxCmd_BeginSkinning>, int32_t maxSkinCount) { worker.BeginSkinning(maxSkinCount); }
    void On(GfxOn<kGfxCmd_SkinMesh>) { worker.SkinMesh(stream); }
    void On(GfxOn<kGfxCmd_EndSkinning>) { worker.EndSkinning(); }
    void On(GfxOn<kGfxCmd_BeginStaticBatching>, const GfxCmdBeginStaticBatching& c)
    {
        device.BeginStaticBatching(c.channels, GfxPrimitiveType(c.topology));
    }
    void On(GfxOn<kGfxCmd_StaticBatchMesh>, const GfxCmdStaticBatchMesh& c)
    {
        device.StaticBatchMesh(c.firstVertex, c.vertexCount, c.indices, c.firstIndexByte, c.indexCount);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_EndStaticBatching>, const GfxCmdEndStaticBatching& c)
    {
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            device.EndStaticBatching(*c.vbo->internalVBO, c.matrix, TransformType(c.transformType), c.sourceChannels);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_BeginDynamicBatching>, const GfxCmdBeginDynamicBatching& c)
    {
        device.BeginDynamicBatching(c.channels, c.channelMask, size_t(c.maxVertices), size_t(c.maxIndices), GfxPrimitiveType(c.topology));
    }
    void On(GfxOn<kGfxCmd_DynamicBatchMesh>, const GfxCmdDynamicBatchMesh& c)
    {
        device.DynamicBatchMesh(c.matrix, c.vertices, c.firstVertex, c.vertexCount, c.indices, c.firstIndexByte, c.indexCount);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_EndDynamicBatching>, int32_t transformType)
    {
        device.EndDynamicBatching(TransformType(transformType));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_AddBatchingStats>, const GfxCmdAddBatchingStats& c)
    {
        device.AddBatchingStats(c.batchedTris, c.batchedVerts, c.batchedCalls);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CreateRenderColorSurface>, ClientDeviceRenderSurface* record, const GfxCmdCreateRenderColorSurface& c)
    {
        record->internalHandle = device.CreateRenderColorSurface(c.textureID, c.width, c.height, c.samples, c.depth, TextureDimension(c.dim),
                                                                 RenderTextureFormat(c.format), c.createFlags);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CreateRenderDepthSurface>, ClientDeviceRenderSurface* record, const GfxCmdCreateRenderDepthSurface& c)
    {
        record->internalHandle = device.CreateRenderDepthSurface(c.textureID, c.width, c.height, c.samples, TextureDimension(c.dim),
                                                                 DepthBufferFormat(c.depthFormat), c.createFlags);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_DestroyRenderSurface>, ClientDeviceRenderSurface* record)
    {
        if (record != nullptr)
        {
            device.DestroyRenderSurface(record->internalHandle);
            delete record;
        }
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_DiscardContents>, ClientDeviceRenderSurface* record)
    {
        if (record != nullptr)
            device.DiscardContents(record->internalHandle);
        stream.ReadReleaseData();
    }
    void SetTargets(const GfxCmdSetRenderTargets& c, const int32_t* mipLevel)
    {
        RenderSurfaceHandle colors[kGfxMaxRenderTargets];
        const int count = c.colorCount < 0 ? 0 : (c.colorCount > kGfxMaxRenderTargets ? kGfxMaxRenderTargets : c.colorCount);
        for (int i = 0; i < count; ++i)
            colors[i] = WorkerSurface(c.colorHandles[i]);
        if (mipLevel != nullptr)
            device.SetRenderTargetsMip(count, colors, WorkerSurface(c.depthHandle), *mipLevel, CubemapFace(c.face));
        else
            device.SetRenderTargets(count, colors, WorkerSurface(c.depthHandle), CubemapFace(c.face));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetRenderTargets>, const GfxCmdSetRenderTargets& c) { SetTargets(c, nullptr); }
    void On(GfxOn<kGfxCmd_SetRenderTargetsMip>, const GfxCmdSetRenderTargets& c, int32_t mipLevel) { SetTargets(c, &mipLevel); }
    void On(GfxOn<kGfxCmd_ResolveColorSurface>, const ClientDeviceRenderSurface* src, const ClientDeviceRenderSurface* dst)
    {
        device.ResolveColorSurface(WorkerSurface(src), WorkerSurface(dst));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ResolveDepthIntoTexture>, const GfxCmdResolveDepthIntoTexture& c)
    {
        device.ResolveDepthIntoTexture(WorkerSurface(c.colorHandle), WorkerSurface(c.depthHandle));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetSurfaceFlags>, const GfxCmdSetSurfaceFlags& c)
    {
        device.SetSurfaceFlags(WorkerSurface(c.surf), c.flags, c.keepFlags);
        stream.ReadReleaseData();
    }
    uint8_t* Block(int size) { return static_cast<uint8_t*>(const_cast<void*>(worker.ReadBufferData(stream, size))); }
    void On(GfxOn<kGfxCmd_UploadTexture2D>, const GfxCmdUploadTexture2D& c)
    {
        uint8_t* data = Block(c.srcSize);
        device.UploadTexture2D(c.texture, TextureDimension(c.dimension), data, c.srcSize, c.width, c.height, uint32_t(c.format), c.mipCount,
                               c.uploadFlags, c.skipMipLevels, TextureUsageMode(c.usageMode), TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_UploadTextureSubData2D>, const GfxCmdUploadTextureSubData2D& c)
    {
        uint8_t* data = Block(c.srcSize);
        device.UploadTextureSubData2D(c.texture, data, c.srcSize, c.mipLevel, c.x, c.y, c.width, c.height, uint32_t(c.format),
                                      TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_UploadTextureCube>, const GfxCmdUploadTextureCube& c)
    {
        uint8_t* data = Block(c.srcSize);
        device.UploadTextureCube(c.texture, data, c.srcSize, c.faceDataSize, c.size, uint32_t(c.format), c.mipCount, c.uploadFlags,
                                 TextureColorSpace(c.colorSpace));
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_UploadTexture3D>, const GfxCmdUploadTexture3D& c)
    {
        uint8_t* data = Block(c.srcSize);
        device.UploadTexture3D(c.texture, data, c.srcSize, c.width, c.height, c.depth, uint32_t(c.format), c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_DeleteTexture>, uint32_t texture)
    {
        device.DeleteTexture(texture);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_BeginFrame>) { device.BeginFrame(); }
    void On(GfxOn<kGfxCmd_EndFrame>) { device.EndFrame(); }
    void On(GfxOn<kGfxCmd_PresentFrame>, int32_t signalEvent, uint32_t frame)
    {
        device.PresentFrame();
        if (signalEvent != 0)
            worker.m_WaitSemaphores[kEventTypePresent].Signal();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        worker.m_LastPresentedFrame.store(frame);
        worker.m_HasPresented.store(true);
    }
    void On(GfxOn<kGfxCmd_HandleInvalidState>, bool* success)
    {
        *success = device.HandleInvalidState();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_FinishRendering>)
    {
        device.FinishRendering();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_InsertCPUFence>)
    {
        stream.ReadReleaseData();
        worker.m_FenceCounter.fetch_add(1);
    }
    void On(GfxOn<kGfxCmd_ImmediateVertex>, const GfxCmdVector3& v)
    {
        device.ImmediateVertex(v.x, v.y, v.z);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ImmediateNormal>, const GfxCmdVector3& v)
    {
        device.ImmediateNormal(v.x, v.y, v.z);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ImmediateColor>, const GfxCmdVector4& c)
    {
        device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ImmediateTexCoordAll>, const GfxCmdVector3& v)
    {
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ImmediateTexCoord>, const GfxCmdImmediateTexCoord& t)
    {
        device.ImmediateTexCoord(t.unit, t.x, t.y, t.z);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_ImmediateBegin>, int32_t topology) { device.ImmediateBegin(GfxPrimitiveType(topology)); }
    void On(GfxOn<kGfxCmd_ImmediateEnd>)
    {
        device.ImmediateEnd();
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_CaptureScreenshot>, const GfxCmdCaptureScreenshot& c)
    {
        *c.success = device.CaptureScreenshot(c.left, c.bottom, c.width, c.height, c.rgba32);
        stream.ReadReleaseData();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_ReadbackImage>, const GfxCmdReadbackImage& c)
    {
        *c.success = device.ReadbackImage(*c.image, c.left, c.bottom, c.width, c.height, c.destX, c.destY);
        stream.ReadReleaseData();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_GrabIntoRenderTexture>, const GfxCmdGrabIntoRenderTexture& c)
    {
        device.GrabIntoRenderTexture(WorkerSurface(c.colorHandle), WorkerSurface(c.depthHandle), c.x, c.y, c.width, c.height);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_SetActiveContext>, void* context)
    {
        device.SetActiveContext(context);
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_ResetFrameStats>) { device.ResetFrameStats(); }
    void On(GfxOn<kGfxCmd_BeginFrameStats>)
    {
        device.GetFrameStats().BeginFrameStats();
        stream.ResetReadWaitTime();
    }
    void On(GfxOn<kGfxCmd_EndFrameStats>)
    {
        device.GetFrameStats().EndRenderFrameStats();
        device.GetFrameStats().SubtractRenderFrameTime(stream.GetReadWaitTime());
    }
    void On(GfxOn<kGfxCmd_SaveDrawStats>) { device.SaveDrawStats(); }
    void On(GfxOn<kGfxCmd_RestoreDrawStats>) { device.RestoreDrawStats(); }
    void On(GfxOn<kGfxCmd_SynchronizeStats>)
    {
        Mutex::AutoLock lock(worker.m_StatsMutex);
        worker.m_FrameStats = device.GetFrameStats();
    }
    void On(GfxOn<kGfxCmd_SetWireframe>, int32_t wire) { device.SetWireframe(wire != 0); }
    void On(GfxOn<kGfxCmd_Quit>)
    {
        worker.m_Quit = true;
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_VBO_UpdateVertexData>, ClientDeviceVBO* record, const VertexBufferData& vertices)
    {
        VertexBufferData data = vertices;
        if (data.buffer != nullptr)
            data.buffer = Block(int(data.bufferSize));
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UpdateVertexData(data);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_VBO_UpdateIndexData>, ClientDeviceVBO* record, int32_t count, uint32_t hasTopologies)
    {
        IndexBufferData data;
        data.count = uint32_t(count);
        data.hasTopologies = hasTopologies;
        data.indices = Block(int(data.count * 2));
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UpdateIndexData(data);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_VBO_Draw>, const GfxCmdVBODraw& c)
    {
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->DrawVBO(c.channels, c.firstIndexByte, c.indexCount, GfxPrimitiveType(c.topology), c.firstVertex, c.vertexCount);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_VBO_DrawCustomIndexed>, const GfxCmdVBODrawCustomIndexed& c)
    {
        uint8_t* indices = worker.ReadStreamIntoScratch(stream, c.indexCount * 2);
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->DrawCustomIndexed(c.channels, indices, c.indexCount, GfxPrimitiveType(c.topology), c.vertexRangeBegin,
                                                  c.vertexRangeEnd, c.drawVertexCount);
    }
    void On(GfxOn<kGfxCmd_VBO_Recreate>, ClientDeviceVBO* record)
    {
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->Recreate();
    }
    void On(GfxOn<kGfxCmd_VBO_UnmapVertexStream>, const GfxCmdVBOUnmapVertexStream& c)
    {
        stream.ReadReleaseData();
        VBO* vbo = c.vbo != nullptr ? c.vbo->internalVBO : nullptr;
        VertexStreamData mapped;
        if (vbo != nullptr && device.IsValidState())
        {
            if (vbo->MapVertexStream(mapped, c.stream))
            {
                stream.ReadStreamingData(mapped.buffer, c.size, kGfxStreamAlignment, kGfxStreamChunkSize);
                if (mapped.buffer != nullptr)
                    vbo->UnmapVertexStream(c.stream);
                stream.ReadReleaseData();
                return;
            }
            ErrorString("Failed to map vertex stream!");
        }
        stream.ReadStreamingData(nullptr, c.size, kGfxStreamAlignment, kGfxStreamChunkSize);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_VBO_SetVertexStreamMode>, const GfxCmdVBOSetVertexStreamMode& c)
    {
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->SetVertexStreamMode(c.stream, VBO::StreamMode(c.mode));
    }
    void On(GfxOn<kGfxCmd_VBO_SetIndicesDynamic>, const GfxCmdVBOSetIndicesDynamic& c)
    {
        if (c.vbo != nullptr && c.vbo->internalVBO != nullptr)
            c.vbo->internalVBO->SetIndicesDynamic(c.dynamic != 0);
    }
    void On(GfxOn<kGfxCmd_CreateVBO>, ClientDeviceVBO* record) { record->internalVBO = device.CreateVBO(); }
    void On(GfxOn<kGfxCmd_DeleteVBO>, ClientDeviceVBO* record)
    {
        if (record == nullptr)
            return;
        if (record->internalVBO != nullptr)
            device.DeleteVBO(record->internalVBO);
        NERIN_DELETE(record, kMemGfxThread);
    }
    void On(GfxOn<kGfxCmd_VBO_UseAsStreamOutput>, ClientDeviceVBO* record)
    {
        if (record != nullptr && record->internalVBO != nullptr)
            record->internalVBO->UseAsStreamOutput();
    }
    void On(GfxOn<kGfxCmd_DynamicVBO_ReleaseChunk>, const GfxCmdDynamicVBOChunk& c)
    {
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
    }
    void On(GfxOn<kGfxCmd_DynamicVBO_DrawChunk>, const ChannelAssigns& channels)
    {
        device.GetDynamicVBO().DrawChunk(channels);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_DisplayList_Call>, ThreadedDisplayList* dlist)
    {
        dlist->Patch(stream);
        // A call read from the live queue carries the reference its writer took. A call read inside a
        // list is replayed as often as that list is, so it takes a reference of its own each time.
        if (worker.m_CallDepth > 0)
            dlist->AddRef();
        worker.EnterDisplayList(dlist);
    }
    void On(GfxOn<kGfxCmd_DisplayList_End>) { worker.LeaveDisplayList(); }
    void On(GfxOn<kGfxCmd_AcquireThreadOwnership>)
    {
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_ReleaseThreadOwnership>)
    {
        device.ReleaseThreadOwnership();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_InsertCustomMarker>, int32_t marker) { device.InsertCustomMarker(marker); }
    void On(GfxOn<kGfxCmd_SetComputeBufferData>, uint32_t buffer, uint64_t size)
    {
        uint8_t* data = worker.ReadStreamIntoScratch(stream, uint32_t(size));
        device.SetComputeBufferData(buffer, data, size_t(size));
    }
    void On(GfxOn<kGfxCmd_GetComputeBufferData>, uint32_t buffer, uint64_t size, void* dest)
    {
        device.GetComputeBufferData(buffer, dest, size_t(size));
        stream.ReadReleaseData();
        worker.Signal();
    }
    void On(GfxOn<kGfxCmd_CopyComputeBufferCount>, uint32_t src, uint32_t dst, uint32_t offset) { device.CopyComputeBufferCount(src, dst, offset); }
    void On(GfxOn<kGfxCmd_SetRandomWriteTargetTexture>, int32_t index, uint32_t texture) { device.SetRandomWriteTargetTexture(index, texture); }
    void On(GfxOn<kGfxCmd_SetRandomWriteTargetBuffer>, int32_t index, uint32_t buffer) { device.SetRandomWriteTargetBuffer(index, buffer); }
    void On(GfxOn<kGfxCmd_ClearRandomWriteTargets>) { device.ClearRandomWriteTargets(); }
    void On(GfxOn<kGfxCmd_CreateComputeProgram>, ClientDeviceComputeProgram* record, uint64_t size)
    {
        uint8_t* code = worker.ReadStreamIntoScratch(stream, uint32_t(size));
        record->internalHandle = device.CreateComputeProgram(code, size_t(size));
    }
    void On(GfxOn<kGfxCmd_DestroyComputeProgram>, ClientDeviceComputeProgram* record)
    {
        if (record == nullptr)
            return;
        device.DestroyComputeProgram(record->internalHandle);
        NERIN_DELETE(record, kMemGfxThread);
    }
    void On(GfxOn<kGfxCmd_CreateComputeConstantBuffers>, uint32_t count)
    {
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
    }
    void On(GfxOn<kGfxCmd_DestroyComputeConstantBuffers>, uint32_t count)
    {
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
    }
    void On(GfxOn<kGfxCmd_CreateComputeBuffer>, uint32_t buffer, uint64_t count, uint64_t stride, uint32_t flags)
    {
        device.CreateComputeBuffer(buffer, size_t(count), size_t(stride), flags);
    }
    void On(GfxOn<kGfxCmd_DestroyComputeBuffer>, uint32_t buffer) { device.DestroyComputeBuffer(buffer); }
    void On(GfxOn<kGfxCmd_UpdateComputeConstantBuffers>, uint32_t count, uint32_t dirty)
    {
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
        uint8_t* data = worker.ReadStreamIntoScratch(stream, uint32_t(dataSize));
        device.UpdateComputeConstantBuffers(count < kGfxMaxConstantBuffers ? count : uint32_t(kGfxMaxConstantBuffers), handles, dirty,
                                            size_t(dataSize), data, sizes, offsets, bindPoints);
        stream.ReadReleaseData();
    }
    void On(GfxOn<kGfxCmd_UpdateComputeResources>)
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
    }
    void On(GfxOn<kGfxCmd_DispatchComputeProgram>, const ClientDeviceComputeProgram* record, uint32_t x, uint32_t y, uint32_t z)
    {
        if (record != nullptr)
            device.DispatchComputeProgram(record->internalHandle, x, y, z);
    }
    void On(GfxOn<kGfxCmd_DrawNullGeometry>, int32_t topology, int32_t vertexCount, int32_t instanceCount)
    {
        device.DrawNullGeometry(GfxPrimitiveType(topology), vertexCount, instanceCount);
    }
    void On(GfxOn<kGfxCmd_DrawNullGeometryIndirect>, int32_t topology, uint32_t buffer, uint32_t offset)
    {
        device.DrawNullGeometryIndirect(GfxPrimitiveType(topology), buffer, offset);
    }
    void On(GfxOn<kGfxCmd_DeleteGPUSkinningInfo>, GPUSkinningInfo* info) { device.DeleteGPUSkinningInfo(info); }
    // No device of this engine has GPU skinning records, so there is no destination to set.
    void On(GfxOn<kGfxCmd_SkinOnGPU>, GPUSkinningInfo* info, ClientDeviceVBO*, uint8_t lastThisFrame) { device.SkinOnGPU(info, lastThisFrame != 0); }
    void On(GfxOn<kGfxCmd_UpdateSkinSourceData>, GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences, uint8_t dirty)
    {
        device.UpdateSkinSourceData(info, vertices, influences, dirty != 0);
    }
    void On(GfxOn<kGfxCmd_UpdateSkinBonePoses>, GPUSkinningInfo* info, int32_t boneCount)
    {
        const uint32_t count = boneCount > 0 ? uint32_t(boneCount) : 0;
        const void* poses = stream.GetReadDataPointer(count * sizeof(Matrix4x4f), 4);
        device.UpdateSkinBonePoses(info, int(count), static_cast<const Matrix4x4f*>(poses));
    }
};

// ---- The command table

namespace
{
using GfxCommandRunner = void (*)(GfxDeviceWorker::Commands&);

struct GfxCommandEntry
{
    uint32_t identifier;
    GfxCommandRunner run;
};

constexpr GfxCommandEntry kGfxCommandEntries[] = {
#define GFX_COMMAND(name, identifier, values) {identifier, &GfxDeviceWorker::Commands::Run<kGfxCmd_##name>},
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef GFX_COMMAND
};

constexpr uint32_t FirstGfxCommand()
{
    uint32_t first = UINT32_MAX;
    for (const GfxCommandEntry& entry : kGfxCommandEntries)
        first = entry.identifier < first ? entry.identifier : first;
    return first;
}

constexpr uint32_t kFirstGfxCommand = FirstGfxCommand();

constexpr uint32_t GfxCommandSpan()
{
    uint32_t last = 0;
    for (const GfxCommandEntry& entry : kGfxCommandEntries)
        last = entry.identifier > last ? entry.identifier : last;
    return last - kFirstGfxCommand + 1;
}

// The runners by identifier, null where no command has that identifier.
struct GfxCommandTable
{
    GfxCommandRunner runners[GfxCommandSpan()] = {};
};

constexpr GfxCommandTable MakeGfxCommandTable()
{
    GfxCommandTable table;
    for (const GfxCommandEntry& entry : kGfxCommandEntries)
        table.runners[entry.identifier - kFirstGfxCommand] = entry.run;
    return table;
}

constexpr bool GfxCommandIdentifiersAreUnique()
{
    for (const GfxCommandEntry& a : kGfxCommandEntries)
    {
        int count = 0;
        for (const GfxCommandEntry& b : kGfxCommandEntries)
            count += a.identifier == b.identifier ? 1 : 0;
        if (count != 1)
            return false;
    }
    return true;
}
static_assert(GfxCommandIdentifiersAreUnique(), "two commands of the command list share an identifier");

constexpr GfxCommandTable kGfxCommandTable = MakeGfxCommandTable();

GfxCommandRunner FindGfxCommand(uint32_t identifier)
{
    const uint32_t index = identifier - kFirstGfxCommand;
    return index < GfxCommandSpan() ? kGfxCommandTable.runners[index] : nullptr;
}
} // namespace

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    if (m_Stopped.load())
        return;
    // Nothing before this point is used again: a wait inside this command may give it back.
    stream.MarkReadSafePoint();
    const uint32_t cmd = stream.ReadValueType<uint32_t>(kGfxCommandAlignment);
    const GfxCommandRunner run = FindGfxCommand(cmd);
    if (run == nullptr)
    {
        StopAtUnknownCommand(stream, cmd);
        return;
    }
    Commands commands{*this, stream, *m_Device};
    run(commands);
    m_LastCommand = cmd;
}

void GfxDeviceWorker::StopAtUnknownCommand(ThreadedStreamBuffer& stream, uint32_t cmd)
{
    // The stream has no length word: past an identifier nobody knows, nothing can be read as a command.
    char message[160];
    if (m_CallDepth > 0 && &stream != m_CommandQueue)
    {
        std::snprintf(message, sizeof(message), "Gfx command not handled: %u (Last command: %u); the rest of the display list is skipped",
                      unsigned(cmd), unsigned(m_LastCommand));
        ErrorString(static_cast<const char*>(message));
        LeaveDisplayList();
        return;
    }
    std::snprintf(message, sizeof(message), "Gfx command not handled: %u (Last command: %u); the device worker stops reading commands",
                  unsigned(cmd), unsigned(m_LastCommand));
    ErrorString(static_cast<const char*>(message));
    m_Quit = true;
    m_Stopped.store(true);
    // Whoever waits for an answer gets none; let them go.
    m_ReplySignal.Signal();
    for (Semaphore& event : m_WaitSemaphores)
        event.Signal();
}
