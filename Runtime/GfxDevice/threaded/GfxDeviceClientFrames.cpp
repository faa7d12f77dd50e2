// The client device's frames, fences, thread ownership, read-backs and statistics.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------------
// Frames, fences and ownership.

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
