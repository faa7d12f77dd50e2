#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstring>
#include <new>

#include "External/tintcraft/Library/GpuProgram.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kClientCommandQueueSize = 8 * 1024 * 1024;
const int kClientMaxCallDepth = 4;
const unsigned kClientStreamChunkSize = 4096;

ClientDeviceRenderSurface* ClientSurface(RenderSurfaceHandle handle)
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
} // namespace

// ---------------------------------------------------------------------------------------------------
// Creation and destruction.

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    const bool threaded = (flags & kGfxCreateFlagThreaded) != 0;
    const bool forceRef = (flags & kGfxCreateFlagPassThrough) != 0;
    if ((flags & kGfxCreateFlagDirect) != 0)
        return CreateRealGfxDevice(renderer, forceRef);

    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    GfxDeviceClient* client = NERIN_NEW(GfxDeviceClient, kMemGfxDevice)(threaded);
    GfxThreadableDevice* device = client->GetGfxDeviceWorker()->Startup(renderer, threaded, forceRef);
    if (device == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        NERIN_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    if (threaded && !client->GetGfxDeviceWorker()->IsThreaded())
    {
        // No render thread would ever answer the client: the device is used directly, as it is when
        // no client is asked for. The worker gives it up before the client goes.
        printf_console("GfxDevice: the render thread could not be started; using the device directly\n");
        client->GetGfxDeviceWorker()->ReleaseDevice();
        NERIN_DELETE(client, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return device;
    }
    client->SetRealDevice(device);
    client->AcquireThreadOwnership();
    device->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDeviceClient::GfxDeviceClient(bool threaded)
    : m_DeviceWorker(nullptr), m_RealDevice(nullptr), m_Threaded(threaded), m_Serialize(threaded), m_RecordDepth(0), m_MaxRecordDepth(1),
      m_CallListAfterRecording(false), m_CommandQueue(nullptr), m_DisplayListContexts(nullptr), m_CurrentContext(nullptr), m_DynamicVBO(nullptr),
      m_InvertProjectionMatrix(false), m_MatrixDirty(7), m_ScissorEnabled(-1), m_ActiveRenderDepthSurface(nullptr), m_ThreadOwnershipCount(0),
      m_LastCPUFence(0), m_PresentFrameNumber(0), m_PresentPending(false), m_Wireframe(false), m_SRGBWrite(false)
{
    for (int i = 0; i < 4; ++i)
    {
        m_Viewport[i] = 0;
        m_ScissorRect[i] = 0;
        m_ActiveRenderColorSurfaces[i] = nullptr;
    }
    m_DisplayListContexts = new DisplayListContext[size_t(m_MaxRecordDepth + 1)];
    if (threaded)
    {
        m_DisplayListContexts[0].commandQueue.Create(ThreadedStreamBuffer::kModeThreaded, kClientCommandQueueSize);
        m_DynamicVBO = NERIN_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
    }
    for (int i = 1; i <= m_MaxRecordDepth; ++i)
        m_DisplayListContexts[i].commandQueue.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_CurrentContext = &m_DisplayListContexts[0];
    m_CommandQueue = &m_CurrentContext->commandQueue;

    m_WorldViewMatrix.SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();

    m_DeviceWorker = NERIN_NEW(GfxDeviceWorker, kMemGfxThread)(kClientMaxCallDepth, m_CommandQueue);
}

GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_RealDevice != nullptr)
    {
        Write<kGfxCmd_Quit>();
        SubmitCommands();
        m_DeviceWorker->WaitForSignal();
    }
    m_CommandQueue = nullptr;
    m_CurrentContext = nullptr;
    delete[] m_DisplayListContexts;
    m_DisplayListContexts = nullptr;
    if (m_DynamicVBO != nullptr)
        NERIN_DELETE(m_DynamicVBO, kMemGfxDevice);
    NERIN_DELETE(m_DeviceWorker, kMemGfxThread);
    m_RealDevice = nullptr;
}

void GfxDeviceClient::SetRealDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    m_Renderer = device->GetRenderer();
    m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_FramebufferDepthFormat = device->GetFramebufferDepthFormat();
}

// ---------------------------------------------------------------------------------------------------
// Writing commands.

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

uint8_t* GfxDeviceClient::ReserveBytes(size_t size, size_t align)
{
    return static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer(uint32_t(size), uint32_t(align)));
}

void GfxDeviceClient::WriteStreamed(const void* data, size_t size)
{
    m_CommandQueue->WriteStreamingData(data, uint32_t(size), 4, kClientStreamChunkSize);
}

void GfxDeviceClient::SubmitCommands()
{
    m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::WriteBufferData(const void* data, int size)
{
    if (size < 0)
        size = 0;
    if (!IsRecording() && uint32_t(size) > m_CommandQueue->GetBufferSize() / 2)
    {
        WriteStreamed(data, size_t(size));
        return;
    }
    SubmitCommands();
    uint8_t* dest = ReserveBytes((size_t(size) + 3) & ~size_t(3), 4);
    if (size > 0)
        std::memcpy(dest, data, size_t(size));
    SubmitCommands();
}

void GfxDeviceClient::MarkRecordFailed()
{
    m_CurrentContext->recordFailed = true;
}

// ---------------------------------------------------------------------------------------------------
// Mirror updates after a display list ran.

void GfxDeviceClient::UpdateFogEnabled(const GfxFogParams& fog) { m_FogParams = fog; }
void GfxDeviceClient::UpdateFogDisabled() { m_FogParams.mode = kFogDisabled; }

void GfxDeviceClient::UpdateShadersActive(const bool shadersActive[kShaderTypeCount])
{
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentContext->shadersActive[i] = shadersActive[i];
}

// ---------------------------------------------------------------------------------------------------
// State and matrices.

void GfxDeviceClient::InvalidateState()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();
    m_MatrixDirty = 7;
    m_FogParams.mode = kFogUnknown;
    for (float& c : m_FogParams.color)
        c = -1.0F;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0F;
    if (!m_Serialize)
    {
        m_RealDevice->InvalidateState();
        return;
    }
    Write<kGfxCmd_InvalidateState>();
}

void GfxDeviceClient::SetMaxBufferedFrames(int bufferSize)
{
    m_MaxBufferedFrames = bufferSize;
    if (!m_Serialize)
    {
        m_RealDevice->SetMaxBufferedFrames(bufferSize);
        return;
    }
    Write<kGfxCmd_SetMaxBufferedFrames>(bufferSize);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmdClear cmd;
    cmd.clearFlags = clearFlags;
    for (int i = 0; i < 4; ++i)
        cmd.color[i] = color[i];
    cmd.depth = depth;
    cmd.stencil = stencil;
    Write<kGfxCmd_Clear>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetUserBackfaceMode(enable);
        return;
    }
    Write<kGfxCmd_SetUserBackfaceMode>(enable);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    m_InvertProjectionMatrix = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
        return;
    }
    Write<kGfxCmd_SetInvertProjectionMatrix>(enable);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetSRGBWrite(enable);
        return;
    }
    Write<kGfxCmd_SetSRGBWrite>(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
    {
        m_RealDevice->SetWireframe(wire);
        return;
    }
    Write<kGfxCmd_SetWireframe>(wire);
}

// State objects: one record per distinct description, created on the device once.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    auto inserted = m_BlendStates.records.try_emplace(state);
    ClientDeviceBlendState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateBlendState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateBlendState(state);
    return &record;
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_DepthStates.records.try_emplace(state);
    ClientDeviceDepthState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateDepthState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateDepthState(state);
    return &record;
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    auto inserted = m_StencilStates.records.try_emplace(state);
    ClientDeviceStencilState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateStencilState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateStencilState(state);
    return &record;
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_RasterStates.records.try_emplace(state);
    ClientDeviceRasterState& record = inserted.first->second;
    if (!inserted.second)
        return &record;
    record.sourceState = state;
    if (m_Serialize)
    {
        Write<kGfxCmd_CreateRasterState>(&record);
        SubmitCommands();
    }
    else
        record.internalState = m_RealDevice->CreateRasterState(state);
    return &record;
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetBlendState(ClientInternalState<ClientDeviceBlendState>(state), alphaRef);
        return;
    }
    Write<kGfxCmd_SetBlendState>(static_cast<const ClientDeviceBlendState*>(state), alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRasterState(ClientInternalState<ClientDeviceRasterState>(state));
        return;
    }
    Write<kGfxCmd_SetRasterState>(static_cast<const ClientDeviceRasterState*>(state));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetDepthState(ClientInternalState<ClientDeviceDepthState>(state));
        return;
    }
    Write<kGfxCmd_SetDepthState>(static_cast<const ClientDeviceDepthState*>(state));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetStencilState(ClientInternalState<ClientDeviceStencilState>(state), stencilRef);
        return;
    }
    Write<kGfxCmd_SetStencilState>(static_cast<const ClientDeviceStencilState*>(state), stencilRef);
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    m_MatrixDirty |= 1;
    std::memcpy(m_WorldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    if (!m_Serialize)
    {
        m_RealDevice->SetWorldMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetWorldMatrix>(m_WorldMatrix);
}

void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    m_MatrixDirty |= 3;
    Matrix4x4f& view = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.GetPtr(), matrix, sizeof(float) * 16);
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view, &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    m_WorldMatrix.SetIdentity();
    if (!m_Serialize)
    {
        m_RealDevice->SetViewMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetViewMatrix>(view);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    Matrix4x4f& deviceProjection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    deviceProjection = matrix;
    CalculateDeviceProjectionMatrix(deviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    if (!m_Serialize)
    {
        m_RealDevice->SetProjectionMatrix(matrix);
        return;
    }
    Write<kGfxCmd_SetProjectionMatrix>(matrix);
}

void GfxDeviceClient::GetMatrix(float outMatrix[16]) const
{
    if ((m_MatrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirty &= ~3;
    }
    std::memcpy(outMatrix, m_WorldViewMatrix.GetPtr(), sizeof(float) * 16);
}

const float* GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
    {
        m_RealDevice->SetInverseScale(invScale);
        return;
    }
    Write<kGfxCmd_SetInverseScale>(invScale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetNormalizationBackface(mode, backface);
        return;
    }
    GfxCmdSetNormalizationBackface cmd;
    cmd.mode = mode;
    cmd.backface = backface;
    Write<kGfxCmd_SetNormalizationBackface>(cmd);
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
        return;
    }
    GfxCmdSetFFLighting cmd;
    cmd.on = on;
    cmd.separateSpecular = separateSpecular;
    cmd.colorMaterial = colorMaterial;
    Write<kGfxCmd_SetFFLighting>(cmd);
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
        return;
    }
    GfxCmdSetMaterial cmd;
    for (int i = 0; i < 4; ++i)
    {
        cmd.ambient[i] = ambient[i];
        cmd.diffuse[i] = diffuse[i];
        cmd.specular[i] = specular[i];
        cmd.emissive[i] = emissive[i];
    }
    cmd.shininess = shininess;
    Write<kGfxCmd_SetMaterial>(cmd);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetColor(color);
        return;
    }
    GfxCmdVector4 cmd;
    for (int i = 0; i < 4; ++i)
        cmd.values[i] = color[i];
    Write<kGfxCmd_SetColor>(cmd);
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
    {
        m_RealDevice->SetViewport(x, y, width, height);
        return;
    }
    GfxCmdRect cmd = {x, y, width, height};
    Write<kGfxCmd_SetViewport>(cmd);
}

void GfxDeviceClient::GetViewport(int* outPort) const
{
    for (int i = 0; i < 4; ++i)
        outPort[i] = m_Viewport[i];
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    m_ScissorEnabled = 1;
    if (!m_Serialize)
    {
        m_RealDevice->SetScissorRect(x, y, width, height);
        return;
    }
    GfxCmdRect cmd = {x, y, width, height};
    Write<kGfxCmd_SetScissorRect>(cmd);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
    {
        m_RealDevice->DisableScissor();
        return;
    }
    Write<kGfxCmd_DisableScissor>();
}

void GfxDeviceClient::GetScissorRect(int values[4]) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = m_ScissorRect[i];
}

// ---------------------------------------------------------------------------------------------------
// Values from property sheets.

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        SetBlendState(state, alphaRef.ToFloat(props));
        return;
    }
    float* slot = reinterpret_cast<float*>(
        WriteGfxCommandReservingLast<kGfxCmd_SetBlendState>(*m_CommandQueue, static_cast<const ClientDeviceBlendState*>(state)));
    m_CurrentContext->patchInfo.AddPatchableFloat(alphaRef, *slot, m_CommandQueue->GetBuffer(), props);
}

void GfxDeviceClient::SetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular,
                                  const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f a = ambient.Get(props), d = diffuse.Get(props), s = specular.Get(props), e = emissive.Get(props);
        SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), shininess.ToFloat(props));
        return;
    }
    uint8_t* slot = WriteGfxCommandReservingLast<kGfxCmd_SetMaterial>(*m_CommandQueue);
    const uint8_t* base = m_CommandQueue->GetBuffer();
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    patches.AddPatchableVector(ambient, *reinterpret_cast<Vector4f*>(slot + 0), base, props);
    patches.AddPatchableVector(diffuse, *reinterpret_cast<Vector4f*>(slot + 16), base, props);
    patches.AddPatchableVector(specular, *reinterpret_cast<Vector4f*>(slot + 32), base, props);
    patches.AddPatchableVector(emissive, *reinterpret_cast<Vector4f*>(slot + 48), base, props);
    patches.AddPatchableFloat(shininess, *reinterpret_cast<float*>(slot + 64), base, props);
}

void GfxDeviceClient::SetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        const Vector4f value = color.Get(props);
        SetColor(value.GetPtr());
        return;
    }
    Vector4f* slot = reinterpret_cast<Vector4f*>(WriteGfxCommandReservingLast<kGfxCmd_SetColor>(*m_CommandQueue));
    m_CurrentContext->patchInfo.AddPatchableVector(color, *slot, m_CommandQueue->GetBuffer(), props);
}

void GfxDeviceClient::EnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd,
                                const Tintcraft::FloatVal& fogDensity, const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props)
{
    if (m_RecordDepth == 0)
    {
        GfxFogParams fog;
        fog.mode = fogMode;
        const Vector4f color = fogColor.Get(props);
        for (int i = 0; i < 4; ++i)
            fog.color[i] = color.GetPtr()[i];
        fog.start = fogStart.ToFloat(props);
        fog.end = fogEnd.ToFloat(props);
        fog.density = fogDensity.ToFloat(props);
        EnableFog(fog);
        return;
    }
    uint8_t* slot = WriteGfxCommandReservingLast<kGfxCmd_EnableFog>(*m_CommandQueue);
    m_CurrentContext->fogParamsOffset = int32_t(slot - m_CommandQueue->GetBuffer());
    const uint8_t* base = m_CommandQueue->GetBuffer();
    GfxPatchInfo& patches = m_CurrentContext->patchInfo;
    const int32_t mode = fogMode;
    std::memcpy(slot, &mode, sizeof(mode));
    patches.AddPatchableVector(fogColor, *reinterpret_cast<Vector4f*>(slot + 4), base, props);
    patches.AddPatchableFloat(fogStart, *reinterpret_cast<float*>(slot + 20), base, props);
    patches.AddPatchableFloat(fogEnd, *reinterpret_cast<float*>(slot + 24), base, props);
    patches.AddPatchableFloat(fogDensity, *reinterpret_cast<float*>(slot + 28), base, props);
    std::memcpy(&m_FogParams, slot, sizeof(GfxFogParams));
}

// ---------------------------------------------------------------------------------------------------
// Texture combiners, textures, programs, lights and fog.

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                               bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    if (count > gGraphicsCaps.maxTexUnits || count < 0)
        return TextureCombinersHandle();
    for (int i = 0; i < count; ++i)
    {
        if (!m_RealDevice->IsCombineModeSupported(uint32_t(texEnvs[i].colorCombiner)))
            return TextureCombinersHandle();
        int dimension = 0;
        int texGen = 0;
        Tintcraft::shaderprops::GetTexEnvInfo(props, texEnvs[i].texName, dimension, texGen);
        if (!Tintcraft::IsTexEnvSupported(texEnvs[i].texName, TextureDimension(dimension), TexGenMode(texGen)))
            return TextureCombinersHandle();
    }

    ClientDeviceTextureCombiners* record = NERIN_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    record->count = count;
    if (count > 0)
    {
        record->bindings = static_cast<Tintcraft::TextureBinding*>(
            NERIN_MALLOC_ALIGNED(kMemGfxThread, sizeof(Tintcraft::TextureBinding) * size_t(count), 16));
        for (int i = 0; i < count; ++i)
            new (&record->bindings[i]) Tintcraft::TextureBinding(texEnvs[i]);
    }
    if (m_Serialize)
    {
        MarkRecordFailed();
        GfxCmdCreateTextureCombiners cmd;
        cmd.count = count;
        cmd.hasVertexColorOrLighting = hasVertexColorOrLighting;
        cmd.usesAddSpecular = usesAddSpecular;
        Write<kGfxCmd_CreateTextureCombiners>(record, cmd);
    }
    else
        record->internalHandle = m_RealDevice->CreateTextureCombiners(count, record->bindings, props, hasVertexColorOrLighting, usesAddSpecular);
    return HandleFromClientRecord<TextureCombinersHandle>(record);
}

// Frees a combiner record and its bindings; the render thread does the same after a delete command.
void FreeClientTextureCombiners(ClientDeviceTextureCombiners* record)
{
    if (record == nullptr)
        return;
    if (record->bindings != nullptr)
    {
        for (int i = 0; i < record->count; ++i)
            record->bindings[i].~TextureBinding();
        NERIN_FREE(kMemGfxThread, record->bindings);
    }
    NERIN_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientDeviceTextureCombiners* record = ClientTextureCombiners(textureCombiners);
    if (record == nullptr)
        return;
    if (m_Serialize)
    {
        Write<kGfxCmd_DeleteTextureCombiners>(record);
    }
    else
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        FreeClientTextureCombiners(record);
    }
    textureCombiners.Reset();
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props)
{
    ClientDeviceTextureCombiners* record = ClientTextureCombiners(textureCombiners);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureCombiners(record->internalHandle, props);
        return;
    }
    Write<kGfxCmd_SetTextureCombiners>(record);
    const int count = record->count;
    if (count > 0)
    {
        Tintcraft::TexEnvData* envs = reinterpret_cast<Tintcraft::TexEnvData*>(ReserveBytes(sizeof(Tintcraft::TexEnvData) * size_t(count), 4));
        for (int i = 0; i < count; ++i)
        {
            const Tintcraft::TextureBinding& binding = record->bindings[i];
            if (IsRecording())
            {
                const uint8_t* base = m_CommandQueue->GetBuffer();
                if (!m_CurrentContext->patchInfo.AddPatchableTexEnv(binding.texName, binding.matrixName, kTexDimAny, &envs[i], base, props))
                    MarkRecordFailed();
                continue;
            }
            Tintcraft::TexEnv* env = Tintcraft::GetTexEnvForBinding(binding, props);
            if (env != nullptr)
                env->PrepareData(binding.texName, props, envs[i]);
            else
                std::memset(&envs[i], 0, sizeof(envs[i]));
        }
        Vector4f* colors = reinterpret_cast<Vector4f*>(ReserveBytes(sizeof(Vector4f) * size_t(count), 4));
        for (int i = 0; i < count; ++i)
            colors[i] = record->bindings[i].constantColor.Get(props);
    }
    SubmitCommands();
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
        return;
    }
    GfxCmdSetTexture cmd;
    cmd.shaderType = shaderType;
    cmd.unit = unit;
    cmd.samplerUnit = samplerUnit;
    cmd.texture = texture;
    cmd.dim = dim;
    cmd.bias = bias;
    Write<kGfxCmd_SetTexture>(cmd);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                                       bool hasMipMap, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
        return;
    }
    GfxCmdSetTextureParams cmd;
    cmd.texture = texture;
    cmd.texDim = texDim;
    cmd.filter = filter;
    cmd.wrap = wrap;
    cmd.anisoLevel = anisoLevel;
    cmd.hasMipMap = hasMipMap;
    cmd.colorSpace = colorSpace;
    Write<kGfxCmd_SetTextureParams>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float matrix[16])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureTransform(unit, dim, texGen, identity, matrix);
        return;
    }
    GfxCmdSetTextureTransform cmd;
    cmd.unit = unit;
    cmd.dim = dim;
    cmd.texGen = texGen;
    cmd.identity = identity;
    std::memcpy(cmd.matrix, matrix, sizeof(float) * 16);
    Write<kGfxCmd_SetTextureTransform>(cmd);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterialProperties(block);
        return;
    }
    const dynamic_array<MaterialPropertyBlock::Property>& props = block.GetProperties();
    const dynamic_array<float>& values = block.GetValues();
    GfxCmdSetMaterialProperties cmd;
    cmd.propertyCount = int32_t(props.size());
    cmd.floatCount = int32_t(values.size());
    Write<kGfxCmd_SetMaterialProperties>(cmd);
    if (!props.empty())
        std::memcpy(ReserveBytes(sizeof(MaterialPropertyBlock::Property) * props.size(), 8), props.data(),
                    sizeof(MaterialPropertyBlock::Property) * props.size());
    if (!values.empty())
        std::memcpy(ReserveBytes(sizeof(float) * values.size(), 4), values.data(), sizeof(float) * values.size());
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                              PropertyNamesSet* outNames)
{
    if (!m_Serialize)
        return m_RealDevice->CreateGpuProgram(subProgram, source, outErrors, outNames);
    GpuProgram* result = nullptr;
    GfxCmdCreateGpuProgram cmd;
    cmd.subProgram = subProgram;
    cmd.source = source.c_str();
    cmd.errors = &outErrors;
    cmd.outNames = outNames;
    cmd.result = &result;
    Write<kGfxCmd_CreateGpuProgram>(cmd);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return result;
}

void GfxDeviceClient::CreateShaderParametersThreaded(Tintcraft::SubProgram* program, FogMode fogMode)
{
    if (!m_Threaded)
    {
        m_RealDevice->CreateShaderParameters(program, fogMode);
        return;
    }
    // Always through the live queue: a recording buffer is never read before the list is called.
    ThreadedStreamBuffer* queue = &m_DisplayListContexts[0].commandQueue;
    GfxCmdCreateShaderParameters cmd;
    cmd.program = program;
    cmd.fogMode = fogMode;
    WriteGfxCommand<kGfxCmd_CreateShaderParameters>(*queue, cmd);
    queue->WriteSubmitData();
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::SetShaders(Tintcraft::SubProgram** programs, const Tintcraft::PropertySheet* props)
{
    FogMode fogMode = FogMode(m_FogParams.mode);
    if (fogMode < 0 || fogMode >= kFogModeCount)
        fogMode = kFogDisabled;
    DisplayListContext& context = *m_CurrentContext;
    int sizes[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
        context.shadersActive[i] = false;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        Tintcraft::SubProgram* program = programs[i];
        if (program == nullptr)
            continue;
        GpuProgramParameters& params = program->GetParams(fogMode);
        if (!params.IsReady())
        {
            CreateShaderParametersThreaded(program, fogMode);
            params.MakeReady();
        }
        sizes[i] = params.GetValuesSize();
        GpuProgram* gpuProgram = program->GetGpuProgram();
        if (gpuProgram != nullptr)
        {
            const int impl = gpuProgram->GetImplType();
            if (impl >= 0 && impl < kShaderTypeCount)
                context.shadersActive[impl] = true;
            if (impl == kShaderImplBoth)
                context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = true;
        }
    }
    context.hasSetShaders = true;

    if (!m_Serialize)
    {
        m_RealDevice->SetShaders(programs, props);
        return;
    }
    GfxCmdSetShaders cmd;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        cmd.programs[i] = programs[i];
        cmd.paramsSize[i] = sizes[i];
    }
    Write<kGfxCmd_SetShaders>(cmd);
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (sizes[i] <= 0)
            continue;
        uint8_t* dest = ReserveBytes(size_t(sizes[i]), 1);
        GpuProgramParameters& params = programs[i]->GetParams(fogMode);
        if (IsRecording())
            params.PrepareValues(props, dest, m_CommandQueue->GetBuffer(), &context.patchInfo, &context.recordFailed);
        else
            params.PrepareValues(props, dest, dest, nullptr, nullptr);
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->shadersActive[type];
}

// The caller frees the sub-program as soon as this returns, so with a render thread the call goes
// through the live queue (never into a recording) and waits until the render thread has run it and
// every earlier command that may still use the program.
void GfxDeviceClient::DestroySubProgram(Tintcraft::SubProgram* subprogram)
{
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->DestroySubProgram(subprogram);
        return;
    }
    ThreadedStreamBuffer* queue = &m_DisplayListContexts[0].commandQueue;
    WriteGfxCommand<kGfxCmd_DestroySubProgram>(*queue, subprogram);
    WriteGfxCommand<kGfxCmd_InsertCPUFence>(*queue);
    queue->WriteSubmitData();
    m_DeviceWorker->WaitOnCPUFence(++m_LastCPUFence);
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetConstantBufferInfo(id, size);
        return;
    }
    Write<kGfxCmd_SetConstantBufferInfo>(id, size);
}

void GfxDeviceClient::DisableLights(int startLight)
{
    const Vector4f black(0.0F, 0.0F, 0.0F, 0.0F);
    for (int i = startLight < 0 ? 0 : startLight; i < 4; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + i, black);
    if (!m_Serialize)
    {
        m_RealDevice->DisableLights(startLight);
        return;
    }
    Write<kGfxCmd_DisableLights>(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light >= 0 && light < 4)
    {
        const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));
        const Vector3f p(data.position[0], data.position[1], data.position[2]);
        if (data.type == 1)
        {
            const Vector3f d = view.MultiplyVector3(p);
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(-d.x, -d.y, -d.z, 0.0F));
        }
        else
        {
            const Vector3f q = view.MultiplyPoint3(p);
            m_BuiltinParamValues.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(q.x, q.y, q.z, 1.0F));
        }
        m_BuiltinParamValues.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0F, 1.0F, data.quadAtten, data.range * data.range));
    }
    if (!m_Serialize)
    {
        m_RealDevice->SetLight(light, data);
        return;
    }
    Write<kGfxCmd_SetLight>(light, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetAmbient(ambient);
        return;
    }
    GfxCmdVector4 cmd;
    for (int i = 0; i < 4; ++i)
        cmd.values[i] = ambient[i];
    Write<kGfxCmd_SetAmbient>(cmd);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
    {
        m_RealDevice->EnableFog(fog);
        return;
    }
    if (IsRecording())
    {
        // The parameters' own position: the list hands them back to the client after every call.
        uint8_t* dest = WriteGfxCommandReservingLast<kGfxCmd_EnableFog>(*m_CommandQueue);
        m_CurrentContext->fogParamsOffset = int32_t(dest - m_CommandQueue->GetBuffer());
        std::memcpy(dest, &fog, sizeof(fog));
        return;
    }
    Write<kGfxCmd_EnableFog>(fog);
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    m_CurrentContext->fogParamsOffset = -2;
    if (!m_Serialize)
    {
        m_RealDevice->DisableFog();
        return;
    }
    Write<kGfxCmd_DisableFog>();
}

// ---------------------------------------------------------------------------------------------------
// Buffers, skinning and batching.

VBO* GfxDeviceClient::CreateVBO()
{
    ThreadedVBO* vbo = NERIN_NEW(ThreadedVBO, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    NERIN_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// With a render thread, a mesh skinned into a vertex buffer is skinned there: the record travels as a
// byte copy, its pose and source vertices stay the caller's until the render thread has run the batch
// (the caller's CPU fence after EndSkinning says when), and the worker maps the real buffer itself.
// Skinning into caller memory runs on the main thread's job scheduler, as without a render thread; so
// the base batch runs beside the worker's.
void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (m_Threaded)
    {
        Write<kGfxCmd_BeginSkinning>(maxSkinCount);
    }
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    ISkinning* skinning = GetISkinning();
    const uint32_t recordSize = GetSkinMeshInfoStreamSize();
    if (!m_Threaded || vbo == nullptr || skinning == nullptr || recordSize == 0)
        return GfxDevice::SkinMesh(skin, vbo);
    Write<kGfxCmd_SkinMesh>();
    skinning->CopySkinInfo(ReserveBytes(recordSize, kGfxSkinMeshInfoAlignment), skin);
    WriteValue<ClientDeviceVBO*>(static_cast<ThreadedVBO*>(vbo)->GetClientHandle());
    SubmitCommands();
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (m_Threaded)
    {
        Write<kGfxCmd_EndSkinning>();
        SubmitCommands();
    }
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!m_Threaded)
    {
        GfxDevice::BeginStaticBatching(channels, topology);
        return;
    }
    GfxCmdBeginStaticBatching cmd;
    cmd.channels = channels;
    cmd.topology = topology;
    Write<kGfxCmd_BeginStaticBatching>(cmd);
}

void GfxDeviceClient::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                      uint32_t indexCount)
{
    if (!m_Threaded)
    {
        GfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdStaticBatchMesh cmd;
    cmd.firstVertex = firstVertex;
    cmd.vertexCount = vertexCount;
    cmd.indices = indices;
    cmd.firstIndexByte = firstIndexByte;
    cmd.indexCount = indexCount;
    Write<kGfxCmd_StaticBatchMesh>(cmd);
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int sourceChannels)
{
    if (!m_Threaded)
    {
        GfxDevice::EndStaticBatching(vbo, matrix, transformType, sourceChannels);
        return;
    }
    GfxCmdEndStaticBatching cmd;
    cmd.vbo = static_cast<ThreadedVBO&>(vbo).GetClientHandle();
    cmd.matrix = matrix;
    cmd.transformType = transformType;
    cmd.sourceChannels = sourceChannels;
    Write<kGfxCmd_EndStaticBatching>(cmd);
    SubmitCommands();
}

bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, size_t maxVertices, size_t maxIndices,
                                           GfxPrimitiveType topology)
{
    if (!m_Threaded)
        return GfxDevice::BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    GfxCmdBeginDynamicBatching cmd;
    cmd.channels = channels;
    cmd.channelMask = channelMask;
    cmd.maxVertices = maxVertices;
    cmd.maxIndices = maxIndices;
    cmd.topology = topology;
    Write<kGfxCmd_BeginDynamicBatching>(cmd);
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                       const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t indexCount)
{
    if (!m_Threaded)
    {
        GfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdDynamicBatchMesh cmd;
    cmd.matrix = matrix;
    cmd.vertices = vertices;
    cmd.firstVertex = firstVertex;
    cmd.vertexCount = vertexCount;
    cmd.indices = indices;
    cmd.firstIndexByte = firstIndexByte;
    cmd.indexCount = indexCount;
    Write<kGfxCmd_DynamicBatchMesh>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatching(TransformType transformType)
{
    if (!m_Threaded)
    {
        GfxDevice::EndDynamicBatching(transformType);
        return;
    }
    Write<kGfxCmd_EndDynamicBatching>(transformType);
    SubmitCommands();
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!m_Threaded)
    {
        GfxDevice::AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
        return;
    }
    GfxCmdAddBatchingStats cmd = {batchedTris, batchedVerts, batchedCalls};
    Write<kGfxCmd_AddBatchingStats>(cmd);
}

// The OpenGL device has no GPU skinning; its records, when a device has them, pass through unchanged.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    return m_RealDevice->CreateGPUSkinningInfo();
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (!m_Threaded)
    {
        m_RealDevice->DeleteGPUSkinningInfo(info);
        return;
    }
    Write<kGfxCmd_DeleteGPUSkinningInfo>(info);
    SubmitCommands();
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    m_RealDevice->SkinOnGPU(info, lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    m_RealDevice->UpdateSkinSourceData(info, vertData, skinData, dirty);
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    m_RealDevice->UpdateSkinBonePoses(info, boneCount, poses);
}

// ---------------------------------------------------------------------------------------------------
// Render targets and textures.

RenderSurfaceHandle GfxDeviceClient::RealSurface(RenderSurfaceHandle handle)
{
    ClientDeviceRenderSurface* record = ClientSurface(handle);
    return record != nullptr ? record->internalHandle : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->width = width;
    record->height = height;
    if (m_Serialize)
    {
        GfxCmdCreateRenderColorSurface cmd;
        cmd.textureID = textureID;
        cmd.width = width;
        cmd.height = height;
        cmd.samples = samples;
        cmd.depth = depth;
        cmd.dim = dim;
        cmd.format = format;
        cmd.createFlags = createFlags;
        Write<kGfxCmd_CreateRenderColorSurface>(record, cmd);
        SubmitCommands();
    }
    else
        record->internalHandle = m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
    return HandleFromClientRecord<RenderSurfaceHandle>(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                              DepthBufferFormat depthFormat, uint32_t createFlags)
{
    ClientDeviceRenderSurface* record = new ClientDeviceRenderSurface();
    record->width = width;
    record->height = height;
    if (m_Serialize)
    {
        GfxCmdCreateRenderDepthSurface cmd;
        cmd.textureID = textureID;
        cmd.width = width;
        cmd.height = height;
        cmd.samples = samples;
        cmd.dim = dim;
        cmd.depthFormat = depthFormat;
        cmd.createFlags = createFlags;
        Write<kGfxCmd_CreateRenderDepthSurface>(record, cmd);
        SubmitCommands();
    }
    else
        record->internalHandle = m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
    return HandleFromClientRecord<RenderSurfaceHandle>(record);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    ClientDeviceRenderSurface* record = ClientSurface(rs);
    if (record == nullptr)
        return;
    for (ClientDeviceRenderSurface*& active : m_ActiveRenderColorSurfaces)
        if (active == record)
            active = nullptr;
    if (m_ActiveRenderDepthSurface == record)
        m_ActiveRenderDepthSurface = nullptr;
    if (m_Serialize)
    {
        Write<kGfxCmd_DestroyRenderSurface>(record);
        SubmitCommands();
    }
    else
    {
        m_RealDevice->DestroyRenderSurface(record->internalHandle);
        delete record;
    }
    rs.Reset();
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face)
{
    SetRenderTargetsImpl(count, colorHandles, depthHandle, face, 0, false, 0);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face, uint32_t flags)
{
    SetRenderTargetsImpl(count, colorHandles, depthHandle, face, 0, false, flags);
}

void GfxDeviceClient::SetRenderTargetsMip(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    SetRenderTargetsImpl(count, colorHandles, depthHandle, face, mipLevel, true, 0);
}

void GfxDeviceClient::SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face, int mipLevel,
                                           bool withMip, uint32_t flags)
{
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    for (int i = 0; i < 4; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? ClientSurface(colorHandles[i]) : nullptr;
    m_ActiveRenderDepthSurface = ClientSurface(depthHandle);
    const ClientDeviceRenderSurface* color = m_ActiveRenderColorSurfaces[0];
    const ClientDeviceRenderSurface* depth = m_ActiveRenderDepthSurface;
    if (color != nullptr && depth != nullptr && (color->width != depth->width || color->height != depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (!m_Serialize)
    {
        RenderSurfaceHandle real[4];
        for (int i = 0; i < count; ++i)
            real[i] = RealSurface(colorHandles[i]);
        if (withMip)
            m_RealDevice->SetRenderTargetsMip(count, real, RealSurface(depthHandle), mipLevel, face);
        else
            m_RealDevice->SetRenderTargets(count, real, RealSurface(depthHandle), face, flags);
        return;
    }
    GfxCmdSetRenderTargets cmd;
    for (int i = 0; i < 4; ++i)
        cmd.colorHandles[i] = m_ActiveRenderColorSurfaces[i];
    cmd.depthHandle = m_ActiveRenderDepthSurface;
    cmd.colorCount = count;
    cmd.face = face;
    if (withMip)
    {
        Write<kGfxCmd_SetRenderTargetsMip>(cmd, mipLevel);
    }
    else
    {
        Write<kGfxCmd_SetRenderTargets>(cmd);
    }
    SubmitCommands();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveColorSurface(RealSurface(srcHandle), RealSurface(dstHandle));
        return;
    }
    Write<kGfxCmd_ResolveColorSurface>(ClientSurface(srcHandle), ClientSurface(dstHandle));
    SubmitCommands();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& rs)
{
    ClientDeviceRenderSurface* record = ClientSurface(rs);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->DiscardContents(record->internalHandle);
        return;
    }
    Write<kGfxCmd_DiscardContents>(record);
    SubmitCommands();
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveDepthIntoTexture(RealSurface(colorHandle), RealSurface(depthHandle));
        return;
    }
    GfxCmdResolveDepthIntoTexture cmd;
    cmd.colorHandle = ClientSurface(colorHandle);
    cmd.depthHandle = ClientSurface(depthHandle);
    Write<kGfxCmd_ResolveDepthIntoTexture>(cmd);
    SubmitCommands();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= 4)
        return RenderSurfaceHandle();
    return HandleFromClientRecord<RenderSurfaceHandle>(m_ActiveRenderColorSurfaces[index]);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return HandleFromClientRecord<RenderSurfaceHandle>(m_ActiveRenderDepthSurface);
}

void GfxDeviceClient::GetRenderSurfaceExt(RenderSurfaceHandle rs, int* outWidth, int* outHeight)
{
    const ClientDeviceRenderSurface* record = ClientSurface(rs);
    if (record == nullptr)
        return;
    *outWidth = record->width;
    *outHeight = record->height;
}

bool GfxDeviceClient::IsRenderTargetConfigValid(uint32_t width, uint32_t height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat)
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetSurfaceFlags(RealSurface(surf), flags, keepFlags);
        return;
    }
    GfxCmdSetSurfaceFlags cmd;
    cmd.surf = ClientSurface(surf);
    cmd.flags = flags;
    cmd.keepFlags = keepFlags;
    Write<kGfxCmd_SetSurfaceFlags>(cmd);
    SubmitCommands();
}

TextureID GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTex)
{
    AcquireThreadOwnership();
    const TextureID result = m_RealDevice->CreateExternalTextureFromNative(nativeTex);
    ReleaseThreadOwnership();
    return result;
}

void GfxDeviceClient::UpdateExternalTextureFromNative(TextureID tex, intptr_t nativeTex)
{
    AcquireThreadOwnership();
    m_RealDevice->UpdateExternalTextureFromNative(tex, nativeTex);
    ReleaseThreadOwnership();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height,
                                      uint32_t format, int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode,
                                      TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode,
                                      colorSpace);
        return;
    }
    MarkRecordFailed();
    GfxCmdUploadTexture2D cmd;
    cmd.texture = texture;
    cmd.dimension = dimension;
    cmd.srcSize = srcSize;
    cmd.width = width;
    cmd.height = height;
    cmd.format = int32_t(format);
    cmd.mipCount = mipCount;
    cmd.uploadFlags = uploadFlags;
    cmd.skipMipLevels = skipMipLevels;
    cmd.usageMode = usageMode;
    cmd.colorSpace = colorSpace;
    Write<kGfxCmd_UploadTexture2D>(cmd);
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                             uint32_t format, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    MarkRecordFailed();
    GfxCmdUploadTextureSubData2D cmd;
    cmd.texture = texture;
    cmd.srcSize = srcSize;
    cmd.mipLevel = mipLevel;
    cmd.x = x;
    cmd.y = y;
    cmd.width = width;
    cmd.height = height;
    cmd.format = int32_t(format);
    cmd.colorSpace = colorSpace;
    Write<kGfxCmd_UploadTextureSubData2D>(cmd);
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, uint32_t format, int mipCount,
                                        uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    MarkRecordFailed();
    GfxCmdUploadTextureCube cmd;
    cmd.texture = texture;
    cmd.srcSize = srcSize;
    cmd.faceDataSize = faceDataSize;
    cmd.size = size;
    cmd.format = int32_t(format);
    cmd.mipCount = mipCount;
    cmd.uploadFlags = uploadFlags;
    cmd.colorSpace = colorSpace;
    Write<kGfxCmd_UploadTextureCube>(cmd);
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, uint32_t format, int mipCount,
                                      uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkRecordFailed();
    GfxCmdUploadTexture3D cmd;
    cmd.texture = texture;
    cmd.srcSize = srcSize;
    cmd.width = width;
    cmd.height = height;
    cmd.depth = depth;
    cmd.format = int32_t(format);
    cmd.mipCount = mipCount;
    cmd.uploadFlags = uploadFlags;
    Write<kGfxCmd_UploadTexture3D>(cmd);
    WriteBufferData(srcData, srcSize);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
    {
        m_RealDevice->DeleteTexture(texture);
        return;
    }
    Write<kGfxCmd_DeleteTexture>(texture);
}

// ---------------------------------------------------------------------------------------------------
// Frames, fences, ownership and immediate geometry.

GfxDevice::PresentMode GfxDeviceClient::GetPresentMode()
{
    if (m_Threaded)
        return kPresentAfterDraw;
    return m_RealDevice->GetPresentMode();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_Serialize)
    {
        m_RealDevice->BeginFrame();
        return;
    }
    if (m_PresentPending)
    {
        m_DeviceWorker->WaitForEvent(GfxDeviceWorker::kEventTypePresent);
        m_PresentPending = false;
    }
    Write<kGfxCmd_BeginFrame>();
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
    {
        m_RealDevice->EndFrame();
        return;
    }
    Write<kGfxCmd_EndFrame>();
}

void GfxDeviceClient::PresentFrame()
{
    if (!m_Serialize)
    {
        m_RealDevice->PresentFrame();
        return;
    }
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentFrameNumber;
    Write<kGfxCmd_PresentFrame>(wasPending ? 0 : 1, m_PresentFrameNumber);
    SubmitCommands();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    CommonReloadResources(1);
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool success = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (success && wasInsideFrame)
        BeginFrame();
    return success;
}

void GfxDeviceClient::ResetDynamicResources()
{
    m_RealDevice->ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        m_RealDevice->FinishRendering();
        return;
    }
    Write<kGfxCmd_FinishRendering>();
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    Write<kGfxCmd_InsertCPUFence>();
    SubmitCommands();
    return ++m_LastCPUFence;
}

void GfxDeviceClient::SetLastCPUFence(uint32_t last)
{
    if (!m_Threaded)
        return;
    m_LastCPUFence = last;
    m_DeviceWorker->SetFenceCounter(last);
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_LastCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (int32_t(fence - m_LastCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (++m_ThreadOwnershipCount > 1)
        return;
    Write<kGfxCmd_ReleaseThreadOwnership>();
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (--m_ThreadOwnershipCount > 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    Write<kGfxCmd_AcquireThreadOwnership>();
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateVertex>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateNormal>(cmd);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    GfxCmdVector4 cmd = {{r, g, b, a}};
    Write<kGfxCmd_ImmediateColor>(cmd);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    GfxCmdVector3 cmd = {x, y, z};
    Write<kGfxCmd_ImmediateTexCoordAll>(cmd);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    GfxCmdImmediateTexCoord cmd = {unit, x, y, z};
    Write<kGfxCmd_ImmediateTexCoord>(cmd);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateBegin(type);
        return;
    }
    Write<kGfxCmd_ImmediateBegin>(type);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    Write<kGfxCmd_ImmediateEnd>();
    SubmitCommands();
}

// ---------------------------------------------------------------------------------------------------
// Display-list recording.

bool GfxDeviceClient::BeginRecording(bool callListAfterRecording)
{
    if (m_RecordDepth >= m_MaxRecordDepth)
        return false;
    const DisplayListContext& below = *m_CurrentContext;
    ++m_RecordDepth;
    m_CurrentContext = &m_DisplayListContexts[m_RecordDepth];
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentContext->shadersActive[i] = below.shadersActive[i];
    m_CurrentContext->hasSetShaders = false;
    m_CommandQueue = &m_CurrentContext->commandQueue;
    m_CallListAfterRecording = callListAfterRecording;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList)
{
    if (m_RecordDepth == 0)
    {
        if (outDisplayList != nullptr)
            *outDisplayList = nullptr;
        return false;
    }
    Write<kGfxCmd_DisplayList_End>();
    DisplayListContext& context = *m_CurrentContext;
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = NERIN_NEW(ThreadedDisplayList, kMemGfxDevice)(context.commandQueue.GetBuffer(), context.commandQueue.GetCurrentSize(), context);
    for (ThreadedDisplayList* called : context.calledLists)
        list->AdoptCalledList(called);
    context.calledLists.clear();
    context.Reset();

    --m_RecordDepth;
    m_Serialize = m_Threaded || m_RecordDepth != 0;
    m_CurrentContext = &m_DisplayListContexts[m_RecordDepth];
    m_CommandQueue = &m_CurrentContext->commandQueue;

    if (m_CallListAfterRecording)
    {
        list->Call();
        m_CallListAfterRecording = false;
    }
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    if (outDisplayList != nullptr)
        *outDisplayList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}

// ---------------------------------------------------------------------------------------------------
// Synchronous read-backs.

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    bool success = false;
    GfxCmdCaptureScreenshot cmd;
    cmd.left = left;
    cmd.bottom = bottom;
    cmd.width = width;
    cmd.height = height;
    cmd.rgba32 = rgba32;
    cmd.success = &success;
    Write<kGfxCmd_CaptureScreenshot>(cmd);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
    return success;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool success = false;
    GfxCmdReadbackImage cmd;
    cmd.image = &image;
    cmd.left = left;
    cmd.bottom = bottom;
    cmd.width = width;
    cmd.height = height;
    cmd.destX = destX;
    cmd.destY = destY;
    cmd.success = &success;
    Write<kGfxCmd_ReadbackImage>(cmd);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
    return success;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height)
{
    if (!m_Serialize)
    {
        m_RealDevice->GrabIntoRenderTexture(RealSurface(rs), RealSurface(rd), x, y, width, height);
        return;
    }
    GfxCmdGrabIntoRenderTexture cmd;
    cmd.colorHandle = ClientSurface(rs);
    cmd.depthHandle = ClientSurface(rd);
    cmd.x = x;
    cmd.y = y;
    cmd.width = width;
    cmd.height = height;
    Write<kGfxCmd_GrabIntoRenderTexture>(cmd);
    SubmitCommands();
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetActiveContext(context);
        return;
    }
    Write<kGfxCmd_SetActiveContext>(context);
    SubmitCommands();
    m_DeviceWorker->WaitForSignal();
}

// ---------------------------------------------------------------------------------------------------
// Statistics, defaults and native access.

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (!m_Serialize)
    {
        m_RealDevice->ResetFrameStats();
        return;
    }
    Write<kGfxCmd_ResetFrameStats>();
}

void GfxDeviceClient::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
    {
        m_RealDevice->BeginFrameStats();
        return;
    }
    m_CommandQueue->ResetWriteWaitTime();
    Write<kGfxCmd_BeginFrameStats>();
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
    {
        m_RealDevice->EndFrameStats();
        return;
    }
    m_Stats.SubtractClientFrameTime(float(m_CommandQueue->GetWriteWaitTime()));
    Write<kGfxCmd_EndFrameStats>();
}

void GfxDeviceClient::SaveDrawStats()
{
    m_SavedStats.CopyClientStats(m_Stats);
    if (!m_Serialize)
    {
        m_RealDevice->SaveDrawStats();
        return;
    }
    Write<kGfxCmd_SaveDrawStats>();
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.CopyClientStats(m_SavedStats);
    if (!m_Serialize)
    {
        m_RealDevice->RestoreDrawStats();
        return;
    }
    Write<kGfxCmd_RestoreDrawStats>();
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    m_DeviceWorker->GetLastFrameStats(m_Stats);
    Write<kGfxCmd_SynchronizeStats>();
}

RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const { return m_RealDevice->GetDefaultRTFormat(); }
RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const { return m_RealDevice->GetDefaultHDRRTFormat(); }

void* GfxDeviceClient::GetNativeGfxDevice()
{
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return result;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    AcquireThreadOwnership();
    const intptr_t result = m_RealDevice->GetNativeTexturePointer(id);
    ReleaseThreadOwnership();
    return result;
}

void GfxDeviceClient::InsertCustomMarker(int eventId)
{
    if (!m_Serialize)
    {
        m_RealDevice->InsertCustomMarker(eventId);
        return;
    }
    Write<kGfxCmd_InsertCustomMarker>(eventId);
}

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
