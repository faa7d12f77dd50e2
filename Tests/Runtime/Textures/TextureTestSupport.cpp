#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment());

} // namespace

TexEnvTexturesScope::TexEnvTexturesScope() : m_Saved(Tintcraft::GetITexEnvTextures())
{
    Tintcraft::SetITexEnvTextures(this);
}

TexEnvTexturesScope::~TexEnvTexturesScope()
{
    Tintcraft::SetITexEnvTextures(m_Saved);
}

bool TexEnvTexturesScope::GetInfo(const Texture& texture, Tintcraft::TexEnvTextureInfo& out)
{
    out.textureID = texture.GetTextureID();
    out.dimension = texture.GetDimension();
    out.texelSize[0] = texture.GetTexelSizeX();
    out.texelSize[1] = texture.GetTexelSizeY();
    out.glWidth = texture.GetGLWidth();
    out.glHeight = texture.GetGLHeight();
    return true;
}

void TextureTestDevice::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int size,
                                        int width, int height, uint32_t format, int mipCount, uint32_t flags, int skip,
                                        TextureUsageMode usage, TextureColorSpace colorSpace)
{
    RecordingGfxDevice::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, flags, skip,
                                        usage, colorSpace);
    UploadCall call;
    call.texture = texture;
    call.dimension = dimension;
    call.data.assign(data, data + size);
    call.width = width;
    call.height = height;
    call.format = format;
    call.mipCount = mipCount;
    call.uploadFlags = flags;
    call.skipMipLevels = skip;
    call.usageMode = usage;
    call.colorSpace = colorSpace;
    uploads.push_back(call);
}

void TextureTestDevice::UploadTextureCube(TextureID texture, uint8_t* data, int size, int faceDataSize, int width,
                                          uint32_t format, int mipCount, uint32_t flags, TextureColorSpace colorSpace)
{
    RecordingGfxDevice::UploadTextureCube(texture, data, size, faceDataSize, width, format, mipCount, flags,
                                          colorSpace);
    UploadCall call;
    call.texture = texture;
    call.dimension = kTexDimCUBE;
    call.data.assign(data, data + size);
    call.width = call.height = width;
    call.format = format;
    call.mipCount = mipCount;
    call.uploadFlags = flags;
    call.colorSpace = colorSpace;
    call.faceDataSize = faceDataSize;
    uploads.push_back(call);
}

void TextureTestDevice::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                         TextureWrapMode wrap, int aniso, bool hasMipMap, TextureColorSpace colorSpace)
{
    RecordingGfxDevice::SetTextureParams(texture, dimension, filter, wrap, aniso, hasMipMap, colorSpace);
    params.push_back({texture, dimension, filter, wrap, aniso, hasMipMap, colorSpace});
}

void TextureTestDevice::UploadTexture3D(TextureID texture, uint8_t* data, int size, int width, int height, int depth,
                                        uint32_t format, int mipCount, uint32_t flags)
{
    RecordingGfxDevice::UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, flags);
    UploadCall call;
    call.texture = texture;
    call.dimension = kTexDim3D;
    call.data.assign(data, data + size);
    call.width = width;
    call.height = height;
    call.depth = depth;
    call.format = format;
    call.mipCount = mipCount;
    call.uploadFlags = flags;
    volumeUploads.push_back(call);
}

void TextureTestDevice::DeleteTexture(TextureID texture)
{
    RecordingGfxDevice::DeleteTexture(texture);
    deleted.push_back(texture);
}

RenderSurfaceHandle TextureTestDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                                int depth, TextureDimension dim,
                                                                RenderTextureFormat format, uint32_t flags)
{
    Record("CreateRenderColorSurface");
    if (refuseColorSurfaces)
        return RenderSurfaceHandle();
    SurfaceCall call;
    call.texture = texture;
    call.width = width;
    call.height = height;
    call.samples = samples;
    call.volumeDepth = depth;
    call.dimension = dim;
    call.format = format;
    call.flags = flags;
    call.handle = RenderSurfaceHandle(++m_NextSurface);
    surfaces.push_back(call);
    return call.handle;
}

RenderSurfaceHandle TextureTestDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                TextureDimension dim, DepthBufferFormat format,
                                                                uint32_t flags)
{
    Record("CreateRenderDepthSurface");
    if (refuseDepthSurfaces)
        return RenderSurfaceHandle();
    SurfaceCall call;
    call.depth = true;
    call.texture = texture;
    call.width = width;
    call.height = height;
    call.samples = samples;
    call.dimension = dim;
    call.format = format;
    call.flags = flags;
    call.handle = RenderSurfaceHandle(++m_NextSurface);
    surfaces.push_back(call);
    return call.handle;
}

void TextureTestDevice::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    destroyedSurfaces.push_back(rs.object);
    if (m_ActiveColor == rs)
        m_ActiveColor.Reset();
    if (m_ActiveDepth == rs)
        m_ActiveDepth.Reset();
    RecordingGfxDevice::DestroyRenderSurface(rs);
}

void TextureTestDevice::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                         CubemapFace face)
{
    SetRenderTargets(count, colors, depth, face, 0);
}

void TextureTestDevice::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                         CubemapFace face, uint32_t flags)
{
    RecordingGfxDevice::SetRenderTargets(count, colors, depth, face);
    m_ActiveColor = count > 0 ? colors[0] : RenderSurfaceHandle();
    m_ActiveDepth = depth;
    targetFlags.push_back(flags);
}

void TextureTestDevice::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width,
                                              int height)
{
    RecordingGfxDevice::GrabIntoRenderTexture(rs, rd, x, y, width, height);
    grabs.push_back({x, y, width, height});
}

void TextureTestDevice::DiscardContents(RenderSurfaceHandle& rs)
{
    RecordingGfxDevice::DiscardContents(rs);
    discardedSurfaces.push_back(rs.object);
}

void EnableRenderTextures(int maxRenderTextureSize)
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxRenderTextureSize = maxRenderTextureSize;
    gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15, 16})
        gGraphicsCaps.supportsRenderTextureFormat[format] = true;
}

void TextureTestDevice::Clear()
{
    ClearCalls();
    uploads.clear();
    volumeUploads.clear();
    params.clear();
    deleted.clear();
    surfaces.clear();
    destroyedSurfaces.clear();
    discardedSurfaces.clear();
    targetFlags.clear();
    grabs.clear();
}

DeviceScope::DeviceScope(int npotSupport) : m_Device(new TextureTestDevice())
{
    gGraphicsCaps = GraphicsCaps();
    gGraphicsCaps.npotSupport = npotSupport;
    gGraphicsCaps.hasCubeTextures = true;
    gGraphicsCaps.hasS3TCCompression = true;
    gGraphicsCaps.maxTextureSize = 4096;
    SetGfxDevice(m_Device);
}

DeviceScope::~DeviceScope()
{
    SetGfxDevice(nullptr);
    delete m_Device;
    gGraphicsCaps = GraphicsCaps();
}

TextureScope::~TextureScope()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroySingleObject(object);
}

Bytes WriteStoredTexture2D(const StoredTexture2D& t, bool bigEndian)
{
    Bytes b(bigEndian);
    b.String(t.name);
    b.I32(t.width).I32(t.height).I32(t.completeImageSize).I32(t.format);
    b.U8(t.mipMap).U8(t.readable).U8(1).Align();
    b.I32(t.imageCount).I32(t.dimension);
    b.I32(t.filter).I32(t.aniso).F32(t.mipBias).I32(t.wrap);
    b.I32(t.usage).I32(t.colorSpace);
    b.I32(t.byteCount).Raw(t.imageData).Align();
    return b;
}

bool SafeReadObject(Object& object, Object& layoutSource, const std::vector<uint8_t>& bytes, bool swap)
{
    TypeTree tree;
    GenerateTypeTree(layoutSource, tree, kNoTransferInstructionFlags);
    return SafeReadObjectBytes(object, tree, bytes, swap);
}
