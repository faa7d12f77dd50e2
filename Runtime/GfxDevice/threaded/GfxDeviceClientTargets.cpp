// The client device's render targets and texture uploads.
#include "Runtime/GfxDevice/threaded/GfxDeviceClientLocal.h"

#include "Runtime/Utilities/LogAssert.h"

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
