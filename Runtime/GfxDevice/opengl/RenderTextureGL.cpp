#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"

#include <algorithm>
#include <limits>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMaxColorTargets = 4;

RenderSurfaceHandle s_ActiveColorTargets[kMaxColorTargets];
int s_ActiveColorTargetCount = 0;
RenderSurfaceHandle s_ActiveDepthTarget;
int s_ActiveFace = -1;
int s_ActiveMipLevel = 0;
int s_AttachedColorTargetCount = 0;

struct FormatGL
{
    GLenum internalFormat, format, type;
    int bytesPerPixel;
};

// By RenderTextureFormat; an internal format of 0 is not renderable here.
const FormatGL kColorFormatsGL[kRTFormatCount] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4},                   // 0 ARGB32
    {0, 0, 0, 0},                                              // 1 depth
    {GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB, 8},           // 2 ARGBHalf
    {0, 0, 0, 0},                                              // 3 shadow map
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},             // 4 RGB565
    {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},     // 5 ARGB4444
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},   // 6 ARGB1555
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},    // 7-10
    {GL_RGBA32F_ARB, GL_BGRA, GL_FLOAT, 16},                   // 11 ARGBFloat
    {GL_RG32F, GL_RG, GL_FLOAT, 8},                            // 12 RGFloat
    {GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB, 4},                   // 13 RGHalf
    {GL_R32F, GL_RED, GL_FLOAT, 4},                            // 14 RFloat
    {GL_R16F, GL_RED, GL_HALF_FLOAT_ARB, 2},                   // 15 RHalf
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},                      // 16 R8
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}                   // 17-19
};
static_assert(sizeof(kColorFormatsGL) / sizeof(kColorFormatsGL[0]) == kRTFormatCount, "one row per render texture format");

FormatGL DepthFormatGL(int depthFormat, bool forTexture)
{
    const FormatGL component24 = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 4};
    if (depthFormat == kDepthFormat16)
        return gGraphicsCaps.gl.force24BitDepthTexture ? component24 : FormatGL{GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 2};
    if (depthFormat == kDepthFormat24 && gGraphicsCaps.hasPackedDepthStencil && !(forTexture && gGraphicsCaps.gl.buggyPackedDepthStencil))
        return {GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, 4};
    return component24;
}

// Multisampled storage from the requested count down to 2, else plain storage; a count of 0
// allocates nothing. Returns the samples each pixel got storage for (1 for plain storage).
int AllocateRenderbuffer(GLuint renderbuffer, GLenum internalFormat, int width, int height, int samples)
{
    GL_CHK(NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer));
    int n = samples < gGraphicsCaps.gl.maxSamples ? samples : gGraphicsCaps.gl.maxSamples;
    if (samples <= 0)
        return 0;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (; n >= 2 && gGraphicsCaps.hasMultiSample; --n)
    {
        NERINGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, n, internalFormat, width, height);
        if (glGetError() == GL_NO_ERROR)
            return n;
    }
    GL_CHK(NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height));
    return 1;
}

// Driver memory of render surfaces is registered with the texture memory, which the texture budget
// reads: a surface texture under its GL name, as uploads are (deleting the texture forgets it), a
// renderbuffer under its surface record.
void* TextureMemoryKey(GLuint name)
{
    return reinterpret_cast<void*>(uintptr_t(name));
}

size_t LevelBytes(int width, int height, int bytesPerPixel, bool mipChain)
{
    size_t total = 0;
    for (;;)
    {
        total += size_t(width) * size_t(height) * size_t(bytesPerPixel);
        if (!mipChain || (width == 1 && height == 1))
            return total;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

void RegisterSurfaceTexture(const RenderSurfaceGL& surface, size_t bytes)
{
    const GLuint name = GLuint(TextureIdMapGL_Query(surface.textureID));
    register_external_gfx_deallocation(TextureMemoryKey(name), __FILE__, __LINE__);
    register_external_gfx_allocation(TextureMemoryKey(name), bytes, 0, __FILE__, __LINE__);
}

void RegisterSurfaceRenderbuffer(RenderSurfaceGL& surface, GLenum internalFormat, int bytesPerPixel, int samples)
{
    const int granted = AllocateRenderbuffer(surface.renderbuffer, internalFormat, surface.width, surface.height, samples);
    register_external_gfx_allocation(&surface, LevelBytes(surface.width, surface.height, bytesPerPixel, false) * size_t(granted), 0, __FILE__,
                                     __LINE__);
}

GLuint TextureNameOf(const RenderSurfaceGL* surface)
{
    return surface != nullptr && surface->textureID != 0 ? GLuint(TextureIdMapGL_Query(surface->textureID)) : 0;
}

// The level a colour surface is rendered at: 0 without a texture or a mip chain, else within the chain.
int ClampedMipLevel(const RenderSurfaceGL* surface, int mipLevel)
{
    if (surface == nullptr || mipLevel <= 0 || TextureNameOf(surface) == 0 || (surface->flags & kSurfaceCreateMipmap) == 0)
        return 0;
    int last = 0;
    for (int size = std::max(surface->width, surface->height); size > 1; size >>= 1)
        ++last;
    return std::min(mipLevel, last);
}

void BindSurfaceTexture(const RenderSurfaceGL& surface, TextureDimension dim)
{
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, surface.textureID, dim, std::numeric_limits<float>::infinity());
}

RenderSurfaceGL* NewSurface(TextureID textureID, int width, int height, int samples, uint32_t flags, bool isColor, int format)
{
    RenderSurfaceGL* surface = NERIN_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->flags = flags;
    surface->isColor = isColor;
    surface->format = format;
    if (textureID != 0)
        TextureIdMapGL_QueryOrCreate(textureID);
    return surface;
}

RenderSurfaceHandle ToHandle(RenderSurfaceGL* surface)
{
    return RenderSurfaceHandle(reinterpret_cast<uintptr_t>(surface));
}
}

RenderSurfaceGL* GetRenderSurfaceGL(RenderSurfaceHandle handle)
{
    return reinterpret_cast<RenderSurfaceGL*>(handle.object);
}

RenderSurfaceHandle CreateRenderColorSurfaceGL(TextureID textureID, int width, int height, int samples, TextureDimension dim, uint32_t flags,
                                               RenderTextureFormat format)
{
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[format])
        return RenderSurfaceHandle();
    if (width <= 0 || height <= 0)
        return RenderSurfaceHandle();
    const bool depthFormat = IsDepthRTFormat(format);
    FormatGL f = kColorFormatsGL[format];
    if (!depthFormat && f.internalFormat == 0)
        return RenderSurfaceHandle();
    if (format == kRTFormatARGB32 && (flags & kSurfaceCreateSRGB) != 0)
        f.internalFormat = GL_SRGB8_ALPHA8_EXT;

    RenderSurfaceGL* surface = NewSurface(textureID, width, height, samples, flags, true, format);
    surface->dimension = dim;
    if (depthFormat)
    {
        if (gGraphicsCaps.gl.depthTargetsNeedColorBuffer)
        {
            NERINGL_glGenRenderbuffersEXT(1, &surface->renderbuffer);
            RegisterSurfaceRenderbuffer(*surface, GL_RGBA8, 4, 1);
        }
        return ToHandle(surface);
    }
    if (textureID != 0)
    {
        BindSurfaceTexture(*surface, dim);
        if (dim == kTexDimCUBE)
        {
            for (int face = 0; face < 6; ++face)
                GL_CHK(glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(f.internalFormat), width, height, 0, f.format, f.type, nullptr));
            RegisterSurfaceTexture(*surface, 6 * LevelBytes(width, height, f.bytesPerPixel, false));
        }
        else
        {
            const GLenum target = GetGLTextureDimensionTable()[dim >= 0 && dim < kTexDimCount ? dim : kTexDim2D];
            if (target == GL_TEXTURE_3D)
                GL_CHK(NERINGL_glTexImage3D(target, 0, GLint(f.internalFormat), width, height, 1, 0, f.format, f.type, nullptr));
            else
                GL_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), width, height, 0, f.format, f.type, nullptr));
            const bool mipChain = (flags & kSurfaceCreateMipmap) != 0;
            if (mipChain)
                NERINGL_glGenerateMipmapEXT(target);
            RegisterSurfaceTexture(*surface, LevelBytes(width, height, f.bytesPerPixel, mipChain));
        }
        return ToHandle(surface);
    }
    NERINGL_glGenRenderbuffersEXT(1, &surface->renderbuffer);
    RegisterSurfaceRenderbuffer(*surface, f.internalFormat, f.bytesPerPixel, samples <= 1 ? 1 : samples);
    return ToHandle(surface);
}

RenderSurfaceHandle CreateRenderDepthSurfaceGL(TextureID textureID, int width, int height, int samples, uint32_t flags, DepthBufferFormat format)
{
    if (!gGraphicsCaps.hasRenderToTexture || width <= 0 || height <= 0)
        return RenderSurfaceHandle();
    RenderSurfaceGL* surface = NewSurface(textureID, width, height, samples, flags, false, format);
    if (textureID != 0)
    {
        BindSurfaceTexture(*surface, kTexDim2D);
        const FormatGL f = DepthFormatGL(format, true);
        GL_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internalFormat), width, height, 0, f.format, f.type, nullptr));
        GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if ((flags & kSurfaceCreateShadowmap) != 0)
        {
            GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB));
            GL_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL));
        }
        RegisterSurfaceTexture(*surface, LevelBytes(width, height, f.bytesPerPixel, false));
    }
    else if (format != kDepthFormatNone)
    {
        NERINGL_glGenRenderbuffersEXT(1, &surface->renderbuffer);
        const FormatGL f = DepthFormatGL(format, false);
        RegisterSurfaceRenderbuffer(*surface, f.internalFormat, f.bytesPerPixel, samples <= 1 ? 1 : samples);
    }
    return ToHandle(surface);
}

bool SetRenderTargetGL(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face, unsigned int framebuffer,
                       int mipLevel)
{
    if (count < 0 || colors == nullptr)
        count = 0;
    if (count > kMaxColorTargets)
        count = kMaxColorTargets;
    if (IsMasterGraphicsContextValid())
    {
        const GraphicsContextGL* master = GraphicsContextFromHandle(GetMasterGraphicsContext());
        if (master != nullptr && GetCurrentGraphicsContext().context == master->context)
            ActivateMainContextGL();
    }

    const RenderSurfaceGL* first = count > 0 ? GetRenderSurfaceGL(colors[0]) : nullptr;
    mipLevel = ClampedMipLevel(first, mipLevel);
    if (count == s_ActiveColorTargetCount && depth == s_ActiveDepthTarget && int(face) == s_ActiveFace && mipLevel == s_ActiveMipLevel)
    {
        bool same = true;
        for (int i = 0; i < count; ++i)
            same = same && colors[i] == s_ActiveColorTargets[i];
        if (count <= 0 || same)
            return false;
    }

    if (IsRealGfxDeviceSet() || IsGfxDevice())
    {
        GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
        if (stats.IsEnabled())
            stats.GetStateStats().renderTargetChanges++;
    }

    const RenderSurfaceGL* depthSurface = GetRenderSurfaceGL(depth);
    if (first != nullptr && depthSurface != nullptr)
    {
        GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
        GLenum drawBuffers[kMaxColorTargets];
        bool readNone = false;
        for (int i = 0; i < count; ++i)
        {
            const RenderSurfaceGL* s = GetRenderSurfaceGL(colors[i]);
            const GLenum attachment = GL_COLOR_ATTACHMENT0_EXT + i;
            // The colour surface of a depth render texture has no colour storage: its texture is the
            // depth surface's, and attaching it as colour would leave the frame buffer incomplete.
            const GLuint texture = s != nullptr && IsDepthRTFormat(s->format) ? 0 : TextureNameOf(s);
            if (texture != 0)
            {
                const GLenum target = s->dimension == kTexDimCUBE ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (face >= 0 ? face : 0)) : GL_TEXTURE_2D;
                GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, target, texture, ClampedMipLevel(s, mipLevel)));
                drawBuffers[i] = attachment;
            }
            else if (s != nullptr && s->renderbuffer != 0)
            {
                GL_CHK(NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, s->renderbuffer));
                drawBuffers[i] = attachment;
            }
            else
            {
                GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, 0, 0));
                drawBuffers[i] = GL_NONE;
                if (i == 0)
                    readNone = true;
            }
        }
        for (int i = count; i < s_AttachedColorTargetCount; ++i)
            GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D, 0, 0));
        s_AttachedColorTargetCount = count;
        if (count > 1 && gGraphicsCaps.maxMRTs > 1)
            NERINGL_glDrawBuffersARB(count, drawBuffers);
        else
            glDrawBuffer(drawBuffers[0]);
        glReadBuffer(readNone ? GL_NONE : GL_COLOR_ATTACHMENT0_EXT);

        const GLuint depthTexture = TextureNameOf(depthSurface);
        const bool packed = gGraphicsCaps.hasPackedDepthStencil && depthSurface->format == kDepthFormat24;
        if (depthTexture == 0 || (gGraphicsCaps.gl.buggyPackedDepthStencil && TextureNameOf(first) != 0 && depthSurface->format == kDepthFormat24))
        {
            GL_CHK(NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthSurface->renderbuffer));
            NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                                 packed ? depthSurface->renderbuffer : 0);
        }
        else
        {
            GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0));
            NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                              packed && !gGraphicsCaps.gl.buggyPackedDepthStencil ? depthTexture : 0, 0);
        }
    }
    else
        GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL));

    // A mip-mapped render texture gets its levels once rendering moves away from it; not after rendering
    // into one of its smaller levels, which generating would overwrite.
    const RenderSurfaceGL* previous = s_ActiveColorTargetCount > 0 ? GetRenderSurfaceGL(s_ActiveColorTargets[0]) : nullptr;
    if (previous != nullptr && s_ActiveMipLevel == 0 && (previous->flags & kSurfaceCreateMipmap) != 0 && TextureNameOf(previous) != 0)
    {
        const TextureDimension dim = previous->dimension;
        BindSurfaceTexture(*previous, dim);
        NERINGL_glGenerateMipmapEXT(GetGLTextureDimensionTable()[dim >= 0 && dim < kTexDimCount ? dim : kTexDim2D]);
    }

    for (int i = 0; i < kMaxColorTargets; ++i)
        s_ActiveColorTargets[i] = i < count ? colors[i] : RenderSurfaceHandle();
    s_ActiveColorTargetCount = count;
    s_ActiveDepthTarget = depth;
    s_ActiveFace = int(face);
    s_ActiveMipLevel = mipLevel;
    return true;
}

void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle destination, unsigned int framebuffer, unsigned int scratchFramebuffer)
{
    const RenderSurfaceGL* src = GetRenderSurfaceGL(source);
    const RenderSurfaceGL* dst = GetRenderSurfaceGL(destination);
    if (src == nullptr || dst == nullptr || !src->isColor || !dst->isColor)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLuint texture = TextureNameOf(dst);
    if (src->renderbuffer == 0 || texture == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
    GL_CHK(NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, src->renderbuffer));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, scratchFramebuffer));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, scratchFramebuffer));
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    GL_CHK(NERINGL_glBlitFramebufferEXT(0, 0, src->width, src->height, 0, 0, dst->width, dst->height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
}

void ResolveDepthIntoTextureGL(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned int framebuffer, unsigned int scratchFramebuffer)
{
    const RenderSurfaceGL* colorSurface = GetRenderSurfaceGL(color);
    const RenderSurfaceGL* depthSurface = GetRenderSurfaceGL(depth);
    const GLuint depthTexture = TextureNameOf(depthSurface);
    if (depthTexture == 0)
        return;
    if (!gGraphicsCaps.gl.hasFramebufferBlit)
    {
        BindSurfaceTexture(*depthSurface, kTexDim2D);
        GL_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, depthSurface->width, depthSurface->height));
        return;
    }
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, scratchFramebuffer));
    const bool colorRenderbuffer = colorSurface != nullptr && TextureNameOf(colorSurface) == 0 && colorSurface->renderbuffer != 0;
    if (colorRenderbuffer)
        GL_CHK(NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colorSurface->renderbuffer));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0));
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, scratchFramebuffer));
    NERINGL_glBlitFramebufferEXT(0, 0, depthSurface->width, depthSurface->height, 0, 0, depthSurface->width, depthSurface->height,
                                 GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0));
    if (colorRenderbuffer)
        GL_CHK(NERINGL_glFramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
}

void GrabIntoRenderTextureGL(RenderSurfaceHandle destination, int x, int y, int width, int height, unsigned int scratchFramebuffer)
{
    const RenderSurfaceGL* dst = GetRenderSurfaceGL(destination);
    if (dst == nullptr)
        return;
    const GLuint texture = TextureNameOf(dst);
    if (texture == 0)
        return;
    const unsigned int screen = gDefaultFBOGL;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    if (screen == 0 || GLuint(bound) != screen || !gGraphicsCaps.gl.hasFramebufferBlit)
    {
        BindSurfaceTexture(*dst, kTexDim2D);
        GL_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
        GL_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
        GL_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height));
        return;
    }
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, scratchFramebuffer));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, screen));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, scratchFramebuffer));
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    GL_CHK(NERINGL_glBlitFramebufferEXT(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(bound)));
}

void DestroyRenderSurfaceGL(RenderSurfaceHandle& handle)
{
    RenderSurfaceGL* surface = GetRenderSurfaceGL(handle);
    if (surface == nullptr)
        return;
    if (surface->textureID != 0 && (IsRealGfxDeviceSet() || IsGfxDevice()))
        GetRealGfxDevice().DeleteTexture(surface->textureID);
    int matches = handle == s_ActiveDepthTarget ? 1 : 0;
    for (int i = 0; i < s_ActiveColorTargetCount; ++i)
        matches += handle == s_ActiveColorTargets[i] ? 1 : 0;
    for (int i = 0; i < matches; ++i)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RenderSurfaceHandle screen;
        SetRenderTargetGL(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown, gDefaultFBOGL);
    }
    if (surface->renderbuffer != 0)
    {
        register_external_gfx_deallocation(surface, __FILE__, __LINE__);
        NERINGL_glDeleteRenderbuffersEXT(1, &surface->renderbuffer);
    }
    NERIN_DELETE(surface, kMemGfxDevice);
    handle.Reset();
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index)
{
    return index >= 0 && index < kMaxColorTargets ? s_ActiveColorTargets[index] : RenderSurfaceHandle();
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGL()
{
    return s_ActiveDepthTarget;
}

bool IsActiveRenderTargetWithColorGL()
{
    const RenderSurfaceGL* first = GetRenderSurfaceGL(s_ActiveColorTargets[0]);
    return first == nullptr || !IsDepthRTFormat(first->format);
}

void GetRenderSurfaceExtGL(RenderSurfaceHandle handle, int* outWidth, int* outHeight)
{
    const RenderSurfaceGL* surface = GetRenderSurfaceGL(handle);
    if (surface == nullptr)
        return;
    *outWidth = surface->width;
    *outHeight = surface->height;
}

void ResetRenderTargetStateGL()
{
    for (RenderSurfaceHandle& h : s_ActiveColorTargets)
        h.Reset();
    s_ActiveColorTargetCount = 0;
    s_ActiveDepthTarget.Reset();
    s_ActiveFace = -1;
    s_ActiveMipLevel = 0;
    s_AttachedColorTargetCount = 0;
}
