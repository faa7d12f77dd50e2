// The client device: its creation, the command writers and the mirror updates display lists ask for.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Utilities/LogAssert.h"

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
        printf_console("GfxDevice: the render thread could not be started (%s); using the device directly\n",
                       std::strerror(client->GetGfxDeviceWorker()->GetThreadStartError()));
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
