#include "PlatformDependent/Linux/GLContext/DownscaledFramebufferGL.h"

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool CreateDownscaledFramebufferGL(unsigned int texture, int width, int height, int samples, bool sRGB, DownscaledFramebufferGL& out)
{
    out = DownscaledFramebufferGL();
    if (!gGraphicsCaps.hasRenderToTexture || NERINGL_glGenFramebuffersEXT == nullptr)
        return false;

    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, sRGB ? GL_SRGB8_ALPHA8_EXT : GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    NERINGL_glGenFramebuffersEXT(1, &out.offscreenFBO);
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, out.offscreenFBO);
    NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);

    const bool multisampled = samples > 1 && NERINGL_glRenderbufferStorageMultisampleEXT != nullptr;
    if (multisampled)
    {
        NERINGL_glGenRenderbuffersEXT(1, &out.multisampleColorRB);
        NERINGL_glGenFramebuffersEXT(1, &out.multisampleFBO);
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, out.multisampleFBO);
        NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, out.multisampleColorRB);
        NERINGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_RGBA8, width, height);
        NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, out.multisampleColorRB);
    }

    // The depth buffer belongs to the framebuffer bound last, the one the engine renders into.
    NERINGL_glGenRenderbuffersEXT(1, &out.depthRB);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, out.depthRB);
    if (multisampled)
        NERINGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, GL_DEPTH_COMPONENT24, width, height);
    else
        NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, out.depthRB);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

    const GLenum status = NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
    {
        ErrorString(Format("The off-screen framebuffer of %d x %d with %d samples is not complete (status 0x%x)", width, height, samples,
                           unsigned(status)));
        DeleteDownscaledFramebufferGL(out);
        return false;
    }
    return true;
}

void DeleteDownscaledFramebufferGL(DownscaledFramebufferGL& framebuffer)
{
    if (NERINGL_glBindFramebufferEXT == nullptr)
    {
        framebuffer = DownscaledFramebufferGL();
        return;
    }
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (framebuffer.offscreenFBO != 0)
        NERINGL_glDeleteFramebuffersEXT(1, &framebuffer.offscreenFBO);
    if (framebuffer.multisampleFBO != 0)
        NERINGL_glDeleteFramebuffersEXT(1, &framebuffer.multisampleFBO);
    if (framebuffer.multisampleColorRB != 0)
        NERINGL_glDeleteRenderbuffersEXT(1, &framebuffer.multisampleColorRB);
    if (framebuffer.depthRB != 0)
        NERINGL_glDeleteRenderbuffersEXT(1, &framebuffer.depthRB);
    framebuffer = DownscaledFramebufferGL();
}

void ResolveDownscaledFramebufferGL(const DownscaledFramebufferGL& framebuffer, int width, int height)
{
    if (framebuffer.multisampleFBO == 0 || NERINGL_glBlitFramebufferEXT == nullptr)
        return;
    NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer.multisampleFBO);
    NERINGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer.offscreenFBO);
    NERINGL_glBlitFramebufferEXT(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void BindFramebufferGL(unsigned int name)
{
    if (NERINGL_glBindFramebufferEXT != nullptr)
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
}

int GetBoundFramebufferSamplesGL()
{
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}
