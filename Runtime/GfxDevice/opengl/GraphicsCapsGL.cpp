#include "Runtime/GfxDevice/opengl/GraphicsCapsGL.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* GLString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

int GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

int GetProgramLimit(GLenum target, GLenum name)
{
    GLint value = 0;
    NERINGL_glGetProgramivARB(target, name, &value);
    return value;
}

bool CheckFramebufferFormat(GLuint texture, GLuint depthBuffer, GLenum internalFormat, GLenum format, GLenum type)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
    NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
    const GLenum status = NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}
}

void InitGraphicsCapsGL(GraphicsCaps& caps)
{
    const char* extensions = GLString(GL_EXTENSIONS);
    SetGLExtensionsString(extensions);
    const int version = caps.SetRendererStringsGL(GLString(GL_VERSION), GLString(GL_RENDERER), GLString(GL_VENDOR));

    ReadDisplayPCIIDs("/sys/class/drm", caps.vendorID, caps.rendererID);
    caps.SetVideoMemoryMB(QueryVideoMemoryMB());

    printf_console("OpenGL:\n");
    printf_console("    Version:  %s\n", caps.fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", caps.rendererString.c_str());
    printf_console("    Vendor:   %s\n", caps.vendorString.c_str());
    printf_console("    VRAM:     %i MB\n", int(caps.videoMemoryMB));
    printf_console("    Extensions: %s\n", extensions);

    caps.maxVSyncInterval = 4;
    caps.has16BitFloatVertex = QueryExtensionGL("GL_ARB_half_float_vertex");
    caps.maxLights = std::clamp(GetInt(GL_MAX_LIGHTS), 0, 8);
    const int maxTextureSize = GetInt(GL_MAX_TEXTURE_SIZE);
    caps.maxTextureSize = maxTextureSize;
    caps.maxRenderTextureSize = maxTextureSize;
    caps.maxCubeMapSize = GetInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB);

    caps.hasBlendSquare = QueryExtensionGL("GL_NV_blend_square");
    caps.hasSeparateAlphaBlend = QueryExtensionGL("GL_EXT_blend_func_separate");
    const bool equationSeparate = QueryExtensionGL("GL_EXT_blend_equation_separate");
    caps.hasBlendSubtract = QueryExtensionGL("GL_EXT_blend_subtract") && (!caps.hasSeparateAlphaBlend || equationSeparate);
    caps.hasBlendMinMax = QueryExtensionGL("GL_EXT_blend_minmax") && (!caps.hasSeparateAlphaBlend || equationSeparate);

    caps.hasVertexPrograms = QueryExtensionGL("GL_ARB_vertex_program");
    caps.hasFragmentPrograms = QueryExtensionGL("GL_ARB_fragment_program");
    caps.gl.maxVertexAttribs = caps.hasVertexPrograms ? std::min(GetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB), 16) : 0;
    if (caps.hasFragmentPrograms)
    {
        caps.gl.fragmentProgramMaxInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxTexInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxALUInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
        caps.gl.fragmentProgramMaxTemporaries = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
    }
    caps.gl.hasGLSL = QueryExtensionGL("GL_ARB_shader_objects") && QueryExtensionGL("GL_ARB_vertex_shader") && QueryExtensionGL("GL_ARB_fragment_shader");

    caps.hasCubeTextures = QueryExtensionGL("GL_ARB_texture_cube_map");
    caps.gl.hasTexEnvCombine3 = QueryExtensionGL("GL_ATI_texture_env_combine3");
    caps.gl.hasTexEnvCombine4 = QueryExtensionGL("GL_NV_texture_env_combine4");
    caps.gl.hasTexEnvDot3 = QueryExtensionGL("GL_ARB_texture_env_dot3");

    caps.hasMultiTexture = QueryExtensionGL("GL_ARB_multitexture");
    if (caps.hasMultiTexture)
    {
        const int units = GetInt(GL_MAX_TEXTURE_UNITS_ARB);
        int imageUnits = GetInt(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
        if (imageUnits == 0)
            imageUnits = units;
        caps.maxTexImageUnits = std::min(imageUnits, 16);
        caps.maxTexCoords = std::min(caps.hasFragmentPrograms ? GetInt(GL_MAX_TEXTURE_COORDS_ARB) : units, 8);
        caps.maxTexUnits = std::clamp(units, 1, 16);
    }
    else
        caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits = 1;

    caps.hasAnisoFilter = QueryExtensionGL("GL_EXT_texture_filter_anisotropic");
    if (caps.hasAnisoFilter)
    {
        GLfloat aniso = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
        caps.maxAnisoLevel = int(aniso);
    }
    else
        caps.maxAnisoLevel = 1;
    caps.hasMipLevelBias = version >= 14 || QueryExtensionGL("GL_EXT_texture_lod_bias");

    caps.hasS3TCCompression = false;
    if (QueryExtensionGL("GL_EXT_texture_compression_s3tc"))
    {
        const int count = GetInt(GL_NUM_COMPRESSED_TEXTURE_FORMATS);
        std::vector<GLint> formats(count > 0 ? size_t(count) : 0);
        if (count > 0)
            glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        const GLint required[3] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
        caps.hasS3TCCompression = true;
        for (GLint f : required)
            if (std::find(formats.begin(), formats.end(), f) == formats.end())
                caps.hasS3TCCompression = false;
    }

    caps.gl.hasVertexBufferObject = QueryExtensionGL("GL_ARB_vertex_buffer_object");
    // Presentation is paced with a sync object; the flush-range extension is not used on this platform.
    caps.gl.hasAppleFence = QueryExtensionGL("GL_ARB_sync") && NERINGL_glFenceSync != nullptr;
    caps.gl.hasAppleFlushBufferRange = false;

    caps.has3DTextures = version >= 12 || QueryExtensionGL("GL_EXT_texture3D");
    if (QueryExtensionGL("GL_ARB_texture_non_power_of_two"))
        caps.npotSupport = caps.gl.fragmentProgramMaxInstructions <= 4095 ? kNPOTRestricted : kNPOTFull;
    else
        caps.npotSupport = kNPOTNone;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasEdgeClamp = version >= 12 || QueryExtensionGL("GL_SGIS_texture_edge_clamp");
    caps.gl.hasRescaleNormal = version >= 12 || QueryExtensionGL("GL_EXT_rescale_normal");
    caps.gl.hasSeparateSpecular = version >= 12;
    caps.gl.hasPackedPixelFormats = version >= 12;

    caps.hasMultiSample = QueryExtensionGL("GL_ARB_multisample") && QueryExtensionGL("GL_EXT_framebuffer_multisample");
    caps.gl.maxSamples = caps.hasMultiSample ? GetInt(GL_MAX_SAMPLES_EXT) : 1;
    caps.hasSRGBReadWrite = QueryExtensionGL("GL_EXT_texture_sRGB") && QueryExtensionGL("GL_EXT_framebuffer_sRGB");
    caps.hasRenderToTexture = QueryExtensionGL("GL_EXT_framebuffer_object");
    caps.hasRenderToCubemap = caps.hasRenderToTexture && caps.hasCubeTextures;
    caps.hasPackedDepthStencil = QueryExtensionGL("GL_EXT_packed_depth_stencil");
    if (QueryExtensionGL("GL_ARB_draw_buffers"))
    {
        const int n = GetInt(GL_MAX_DRAW_BUFFERS_ARB);
        caps.maxMRTs = n > 0 ? std::min(n, 4) : 1;
    }
    else
        caps.maxMRTs = 1;
    caps.hasRenderTargetStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasDepthTextureWithStencil = true;
    caps.hasTwoSidedStencil = version >= 20;
    caps.needsToSwizzleVertexColors = false;

    for (int i = 0; i <= 13 && i < kTextureFormatFlagCount; ++i)
        caps.supportsTextureFormat[i] = true;
    const bool depthTextures = QueryExtensionGL("GL_ARB_depth_texture");
    const bool rtt = caps.hasRenderToTexture;
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = rtt;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = depthTextures;
    caps.supportsRenderTextureFormat[kRTFormatDefault] = rtt;
    if (rtt)
    {
        GLuint framebuffer = 0, depthBuffer = 0, texture = 0;
        NERINGL_glGenFramebuffersEXT(1, &framebuffer);
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        NERINGL_glGenRenderbuffersEXT(1, &depthBuffer);
        NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
        NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
        glGenTextures(1, &texture);
        caps.supportsRenderTextureFormat[kRTFormatRGB565] = CheckFramebufferFormat(texture, depthBuffer, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        caps.supportsRenderTextureFormat[kRTFormatARGB4444] =
            CheckFramebufferFormat(texture, depthBuffer, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
        caps.supportsRenderTextureFormat[kRTFormatARGB1555] =
            CheckFramebufferFormat(texture, depthBuffer, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        NERINGL_glDeleteFramebuffersEXT(1, &framebuffer);
        NERINGL_glDeleteRenderbuffersEXT(1, &depthBuffer);
        glDeleteTextures(1, &texture);
    }
    const bool textureFloat = QueryExtensionGL("GL_ARB_texture_float");
    const bool halfPixel = QueryExtensionGL("GL_ARB_half_float_pixel");
    const bool colorFloat = QueryExtensionGL("GL_ARB_color_buffer_float") || QueryExtensionGL("GL_APPLE_float_pixels");
    const bool rg = QueryExtensionGL("GL_ARB_texture_rg");
    const bool half = rtt && textureFloat && halfPixel;
    const bool full = rtt && textureFloat && colorFloat;
    caps.supportsRenderTextureFormat[kRTFormatARGBHalf] = half;
    caps.supportsRenderTextureFormat[kRTFormatARGBFloat] = full;
    caps.supportsRenderTextureFormat[kRTFormatRGFloat] = full && rg;
    caps.supportsRenderTextureFormat[kRTFormatRGHalf] = half && rg;
    caps.supportsRenderTextureFormat[kRTFormatRFloat] = full && rg;
    caps.supportsRenderTextureFormat[kRTFormatRHalf] = half && rg;
    caps.supportsRenderTextureFormat[kRTFormatR8] = rtt && rg;
    // Keyed to a host system version this platform does not have.
    caps.hasNativeShadowMap = false;
    caps.supportsRenderTextureFormat[kRTFormatShadowMap] = false;
    caps.gl.hasFramebufferBlit = QueryExtensionGL("GL_EXT_framebuffer_blit");
    caps.hasAutoMipMapGeneration = version >= 14 || QueryExtensionGL("GL_SGIS_generate_mipmap");

    caps.FinishInitGL(version);
}
