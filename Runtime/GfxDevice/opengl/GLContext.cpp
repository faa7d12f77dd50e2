#include "Runtime/GfxDevice/opengl/GLContext.h"

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

unsigned int gDefaultFBOGL = 0;

namespace
{
std::set<GraphicsContextGL> s_Contexts;
GraphicsContextHandle s_MainContext;
GraphicsContextHandle s_MasterContext;

bool IsMainThreadWithDevice()
{
    return CurrentThreadIsMainThread() && GetGLDeviceInstance() != nullptr;
}

void ForgetContext(const GraphicsContextGL& record)
{
    s_Contexts.erase(record);
}
}

std::set<GraphicsContextGL>& GetGLContexts()
{
    return s_Contexts;
}

GraphicsContextHandle GetMainGraphicsContext()
{
    return s_MainContext;
}

void SetMainGraphicsContext(GraphicsContextHandle context)
{
    s_MainContext = context;
}

GraphicsContextHandle GetMasterGraphicsContext()
{
    if (!s_MasterContext.IsValid())
        MakeMasterGLContext();
    return s_MasterContext;
}

void AssignMasterGraphicsContextGL(GraphicsContextGL* record)
{
    s_MasterContext = HandleFromGraphicsContext(record);
    if (record != nullptr)
        s_Contexts.insert(*record);
}

bool IsMasterGraphicsContextValid()
{
    return s_MasterContext.IsValid();
}

void RegisterGraphicsContextGL(const GraphicsContextGL& record)
{
    if (record.IsValid())
        s_Contexts.insert(record);
}

GraphicsContextGL GetCurrentGraphicsContext()
{
    GraphicsContextGL result;
    result.context = GetCurrentPlatformContext();
    return result;
}

bool ActivateGraphicsContextGL(GraphicsContextGL& context, int flags)
{
    GfxDeviceGL* device = GetGLDeviceInstance();
    if (device != nullptr && (flags & kGLContextSkipUnbind) == 0)
        UnbindOpenGLObjects();
    if ((flags & kGLContextSkipFlush) == 0 && GetCurrentPlatformContext() != nullptr)
        glFlush();
    if (!MakePlatformContextCurrent(context.context))
        printf_console("GLContext: making the context current failed: %s\n", GetPlatformContextError());
    if (device != nullptr && (flags & kGLContextSkipUnbind) == 0)
        UnbindOpenGLObjects();
    if (device != nullptr && (flags & kGLContextKeepDeviceState) == 0)
        device->InvalidateState();
    return true;
}

bool ActivateGraphicsContext(GraphicsContextHandle context, bool dontTellDevice, int flags)
{
    GraphicsContextGL* record = GraphicsContextFromHandle(context);
    GraphicsContextGL empty;
    GraphicsContextGL& target = record != nullptr ? *record : empty;
    const bool mainWithDevice = IsMainThreadWithDevice();
    if (mainWithDevice)
    {
        AutoGfxDeviceAcquireThreadOwnership ownership;
        ActivateGraphicsContextGL(target, flags);
    }
    else
        ActivateGraphicsContextGL(target, flags);
    if (!dontTellDevice && mainWithDevice && IsGfxDevice())
        GetGfxDevice().SetActiveContext(record);
    return true;
}

bool ActivateMainContextGL()
{
    if (!s_MainContext.IsValid())
        return false;
    ActivateGraphicsContext(s_MainContext, false, 0);
    return true;
}

bool ActivateMasterContextGL()
{
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
    {
        ErrorString("!ctx.IsValid()");
        return true;
    }
    ActivateGraphicsContext(master, false, 0);
    return true;
}

void PresentContextGL(GraphicsContextHandle context)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextGL* record = GraphicsContextFromHandle(context);
    if (record == nullptr || record->context == nullptr)
        return;
    if (gGraphicsCaps.gl.hasAppleFence && NERINGL_glFenceSync != nullptr)
    {
        // Wait for the previous frame's fence, then fence this one: at most one frame in flight.
        if (record->presentFenceExists && record->presentFence != nullptr)
        {
            GLsync fence = static_cast<GLsync>(record->presentFence);
            NERINGL_glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(~0ull >> 1));
            NERINGL_glDeleteSync(fence);
        }
        record->presentFence = NERINGL_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        record->presentFenceExists = record->presentFence != nullptr;
    }
    GLint boundFramebuffer = 0;
    if (gGraphicsCaps.hasRenderToTexture)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &boundFramebuffer);
    if (IPresentBlitGL* blit = GetIPresentBlitGL())
        blit->PreBlit();
    SwapPlatformContext(record->context);
    if (gGraphicsCaps.hasRenderToTexture)
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(boundFramebuffer));
}

void CleanupPresentSync(GraphicsContextGL& context)
{
    if (context.presentFenceExists && context.presentFence != nullptr && NERINGL_glDeleteSync != nullptr)
        NERINGL_glDeleteSync(static_cast<GLsync>(context.presentFence));
    context.presentFence = nullptr;
    context.presentFenceExists = false;
}

void DestroyContextGL(GraphicsContextHandle& contextHandle)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (master == contextHandle && contextHandle.IsValid())
    {
        ErrorString("GetMasterGraphicsContext () == contextHandle");
        return;
    }
    GraphicsContextGL* record = GraphicsContextFromHandle(contextHandle);
    if (record == nullptr)
        return;
    if (s_MainContext == contextHandle)
        s_MainContext = master;
    ForgetContext(*record);
    GLPlatformContext* previous = GetCurrentPlatformContext();
    if (previous == record->context)
        previous = nullptr;
    if (GetGLDeviceInstance() != nullptr && record->context != nullptr)
    {
        MakePlatformContextCurrent(record->context);
        CleanupPresentSync(*record);
        UnbindOpenGLObjects();
        MakePlatformContextCurrent(previous);
    }
    else if (record->presentFenceExists && record->context != nullptr)
    {
        MakePlatformContextCurrent(record->context);
        CleanupPresentSync(*record);
        MakePlatformContextCurrent(previous);
    }
    if (!DestroyPlatformContext(record->context))
        printf_console("Destroying the OpenGL context failed: %s!\n", GetPlatformContextError());
    // The current context was the destroyed one: fall back to the master so the device keeps one.
    if (previous == nullptr && master.IsValid() && GetCurrentPlatformContext() == nullptr)
        MakePlatformContextCurrent(GraphicsContextFromHandle(master)->context);
    NERIN_DELETE(record, kMemGfxDevice);
    contextHandle.Reset();
}

void DestroyMainContextGL()
{
    // Where no context was ever made there is none to destroy, and no display is opened to find out.
    if (!s_MasterContext.IsValid() && !s_MainContext.IsValid())
        return;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (s_MainContext.IsValid() && s_MainContext != master)
    {
        if (GetCurrentPlatformContext() != nullptr)
            glFinish();
        GraphicsContextGL* masterRecord = GraphicsContextFromHandle(master);
        if (masterRecord != nullptr)
            ActivateGraphicsContextGL(*masterRecord, 0);
        GraphicsContextHandle mainContext = s_MainContext;
        DestroyContextGL(mainContext);
    }
    s_MainContext = master;
}

void CleanupMasterContext()
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextGL* master = GraphicsContextFromHandle(s_MasterContext);
    if (master == nullptr)
        return;
    ForgetContext(*master);
    CleanupMasterContextLinux(master);
    if (s_MainContext == s_MasterContext)
        s_MainContext.Reset();
    NERIN_DELETE(master, kMemGfxDevice);
    s_MasterContext.Reset();
}
