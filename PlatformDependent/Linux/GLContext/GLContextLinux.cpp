#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Utilities/LogAssert.h"

bool g_ForceGLRefDevice = false;

struct GLPlatformContext
{
    GLContextBackend backend = kGLContextBackendEGL;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    int width = 0;
    int height = 0;
};

namespace
{
unsigned s_SelectedDisplay = 0;
GLContextBackend s_Backend = kGLContextBackendEGL;
bool s_BackendLocked = false;
EGLDisplay s_EGLDisplay = EGL_NO_DISPLAY;
bool s_SDLVideoStarted = false;
thread_local GLPlatformContext* s_CurrentContext = nullptr;
std::string s_LastError;

// The display and the master context made ahead of the device (StartEGLDisplayInBackground). The
// thread writes only `display`, `masterContext` and `error`; they are read after the join, under `mutex`.
// The record is never destroyed, so that an exit while the thread runs does not run a joinable thread's
// destructor.
struct BackgroundDisplayStart
{
    std::mutex mutex;
    std::thread thread;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext masterContext = EGL_NO_CONTEXT;
    const char* error = nullptr;
    bool isResultPending = false;
};
BackgroundDisplayStart& GetBackgroundDisplayStart()
{
    static BackgroundDisplayStart& s_Start = *new BackgroundDisplayStart();
    return s_Start;
}

// The driver's warm-up for the window system's contexts (StartGraphicsDriverWarmUp). The thread writes
// only `display`; it is read after the join, under `mutex`. Never destroyed, as the display start's record.
struct DriverWarmUp
{
    std::mutex mutex;
    std::thread thread;
    EGLDisplay display = EGL_NO_DISPLAY;
};
DriverWarmUp& GetDriverWarmUp()
{
    static DriverWarmUp& s_WarmUp = *new DriverWarmUp();
    return s_WarmUp;
}

// Joins the warm-up's thread; its display stays open. Nothing when none runs.
void JoinDriverWarmUp()
{
    DriverWarmUp& warmUp = GetDriverWarmUp();
    std::lock_guard<std::mutex> lock(warmUp.mutex);
    if (warmUp.thread.joinable())
        warmUp.thread.join();
}

const char* EGLErrorText(EGLint error)
{
    switch (error)
    {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
        default: return "unknown EGL error";
    }
}

void RecordEGLError()
{
    s_LastError = EGLErrorText(eglGetError());
}

void RecordSDLError()
{
    s_LastError = SDL_GetError();
}

void ApplySoftwareRendererChoice()
{
    // Mesa's software rasteriser starts a thread per CPU it counts unless told how many; it gets the
    // cores the process may run on, as the job scheduler does. A count set by the user stays.
    if (std::getenv("LP_NUM_THREADS") == nullptr)
        setenv("LP_NUM_THREADS", std::to_string(GetNumberOfPhysicalCores()).c_str(), 0);
    if (!g_ForceGLRefDevice)
        return;
    // Mesa picks its software rasteriser from the environment when the display is initialised.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
}

// The master context's pixel format: never shown, a hidden window with SDL, a pbuffer-capable config
// with EGL.
GLPixelFormatRequest GetMasterContextRequest()
{
    GLPixelFormatRequest request;
    request.colorBits = 8;
    request.depthBits = 24;
    request.stencilBits = 0;
    request.doubleBuffer = true;
    request.fullscreen = false;
    request.samples = 0;
    request.pbuffer = true;
    return request;
}

// Opens and initialises the surfaceless display; on failure returns EGL_NO_DISPLAY with the error's
// text (a static string). Touches no state of this file, so it may run on any thread.
EGLDisplay OpenEGLDisplay(const char*& outError)
{
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        outError = "eglGetPlatformDisplayEXT is missing";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        outError = EGLErrorText(eglGetError());
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        outError = EGLErrorText(eglGetError());
        return EGL_NO_DISPLAY;
    }
    return display;
}

bool InitEGLDisplay()
{
    FinishEGLDisplayStart();
    if (s_EGLDisplay != EGL_NO_DISPLAY)
        return true;
    BackgroundDisplayStart& start = GetBackgroundDisplayStart();
    {
        // A background start that failed is this call's failure, with the same text; a later call tries again.
        std::lock_guard<std::mutex> lock(start.mutex);
        if (start.isResultPending)
        {
            start.isResultPending = false;
            s_LastError = start.error != nullptr ? start.error : "unknown EGL error";
            return false;
        }
    }
    ApplySoftwareRendererChoice();
    const char* error = nullptr;
    EGLDisplay display = OpenEGLDisplay(error);
    if (display == EGL_NO_DISPLAY)
    {
        s_LastError = error;
        return false;
    }
    s_EGLDisplay = display;
    return true;
}

bool InitSDLVideo()
{
    if (s_SDLVideoStarted)
        return true;
    ApplySoftwareRendererChoice();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        RecordSDLError();
        return false;
    }
    s_SDLVideoStarted = true;
    return true;
}

struct EGLContextResult
{
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    const char* error = nullptr;  // a static text when the context was not made
};

// A context (and for a pbuffer request its surface) on an initialised display. Touches no state of this
// file, so it may run on any thread; the context is current nowhere.
EGLContextResult CreateEGLContextOn(EGLDisplay display, const GLPixelFormatRequest& request, int width, int height, EGLContext share)
{
    EGLContextResult result;
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        result.error = EGLErrorText(eglGetError());
        return result;
    }
    EGLint attributes[32];
    GeneratePixelAttributes(request, attributes, 32);
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, configs, 64, &count) || count == 0)
    {
        const EGLint error = eglGetError();
        result.error = count == 0 && error == EGL_SUCCESS ? "no matching EGL config" : EGLErrorText(error);
        return result;
    }
    // EGL lists deeper colour first (10-bit colour with 2-bit alpha before 8-bit RGBA): take the first
    // config whose channels are exactly the ones asked for, else the first offered.
    EGLConfig config = configs[0];
    const GLChannelBits wanted = GetGLChannelBits(request.colorBits);
    if (wanted.red != 0)
    {
        for (EGLint i = 0; i < count; ++i)
        {
            EGLint red = 0, alpha = 0;
            eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
            eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
            if (red == wanted.red && alpha == wanted.alpha)
            {
                config = configs[i];
                break;
            }
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, share, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        result.error = EGLErrorText(eglGetError());
        return result;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (request.pbuffer)
    {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE)
        {
            result.error = EGLErrorText(eglGetError());
            eglDestroyContext(display, context);
            return result;
        }
    }
    result.context = context;
    result.surface = surface;
    return result;
}

GLPlatformContext* CreateEGLContext(const GLPixelFormatRequest& request, int width, int height, const GLPlatformContext* share)
{
    if (!InitEGLDisplay())
        return nullptr;
    const EGLContextResult made = CreateEGLContextOn(s_EGLDisplay, request, width, height, share != nullptr ? share->eglContext : EGL_NO_CONTEXT);
    if (made.context == EGL_NO_CONTEXT)
    {
        s_LastError = made.error;
        return nullptr;
    }
    const EGLContext context = made.context;
    const EGLSurface surface = made.surface;
    GLPlatformContext* result = NERIN_NEW(GLPlatformContext, kMemGfxDevice);
    result->backend = kGLContextBackendEGL;
    result->eglContext = context;
    result->eglSurface = surface;
    result->width = request.pbuffer ? width : 0;
    result->height = request.pbuffer ? height : 0;
    return result;
}

GLPlatformContext* CreateSDLContext(const GLPixelFormatRequest& request, int width, int height, GLPlatformContext* share)
{
    if (!InitSDLVideo())
        return nullptr;
    // The window system loads the driver with its first context: once the warm-up has loaded it, so that
    // the two never set the driver up at the same time.
    JoinDriverWarmUp();
    SDL_GL_ResetAttributes();
    const int channelBits = request.colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, request.colorBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples > 0 ? request.samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, g_ForceGLRefDevice ? 0 : -1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share != nullptr ? 1 : 0);

    GLPlatformContext* previous = s_CurrentContext;
    if (share != nullptr && share != previous)
        MakePlatformContextCurrent(share);

    // Every window starts hidden: the master's is never shown, and the screen manager places, titles and
    // shows a player window once its context exists.
    Uint32 windowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (request.fullscreen)
        windowFlags |= SDL_WINDOW_FULLSCREEN;
    const int displayIndex = int(s_SelectedDisplay);
    SDL_Window* window = SDL_CreateWindow("Nerin Player", SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex), SDL_WINDOWPOS_UNDEFINED_DISPLAY(displayIndex),
                                          width > 0 ? width : 1, height > 0 ? height : 1, windowFlags);
    SDL_GLContext context = nullptr;
    if (window == nullptr)
        RecordSDLError();
    else
    {
        context = SDL_GL_CreateContext(window);
        if (context == nullptr)
        {
            RecordSDLError();
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }
    // SDL makes a new context current; the caller decides what is current afterwards.
    if (context != nullptr || previous != s_CurrentContext)
    {
        s_CurrentContext = reinterpret_cast<GLPlatformContext*>(1);  // force the restore below
        MakePlatformContextCurrent(previous);
    }
    // The window system holds the driver now (or could not use it): the warm-up's display goes.
    FinishGraphicsDriverWarmUp();
    if (context == nullptr)
        return nullptr;

    GLPlatformContext* result = NERIN_NEW(GLPlatformContext, kMemGfxDevice);
    result->backend = kGLContextBackendSDL;
    result->window = window;
    result->sdlContext = context;
    SDL_GL_GetDrawableSize(window, &result->width, &result->height);
    return result;
}

// The master context made by a background start, as a record of this back end; null when there is
// none (no start, or it failed: the caller then makes the context and reports the failure itself).
GLPlatformContext* TakeBackgroundMasterContext()
{
    FinishEGLDisplayStart();
    BackgroundDisplayStart& start = GetBackgroundDisplayStart();
    std::lock_guard<std::mutex> lock(start.mutex);
    const EGLContext context = start.masterContext;
    start.masterContext = EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    if (s_Backend != kGLContextBackendEGL)
    {
        eglDestroyContext(s_EGLDisplay, context);
        return nullptr;
    }
    // The bound client API is per thread: the queries of the current context on this thread ask for
    // OpenGL's, as they do when this thread made the context.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        eglDestroyContext(s_EGLDisplay, context);
        return nullptr;
    }
    s_BackendLocked = true;
    GLPlatformContext* result = NERIN_NEW(GLPlatformContext, kMemGfxDevice);
    result->backend = kGLContextBackendEGL;
    result->eglContext = context;
    return result;
}

GLPlatformContext* CreatePlatformContext(const GLPixelFormatRequest& request, int width, int height, GLPlatformContext* share)
{
    s_BackendLocked = true;
    if (s_Backend == kGLContextBackendSDL)
        return CreateSDLContext(request, width, height, share);
    // The warm-up's display is the surfaceless display headless contexts use: it is ended before they
    // initialise it, never after.
    FinishGraphicsDriverWarmUp();
    return CreateEGLContext(request, width, height, share);
}
}

void SetDisplayID(unsigned display)
{
    s_SelectedDisplay = display;
}

unsigned GetDisplayID()
{
    return s_SelectedDisplay;
}

void StartEGLDisplayInBackground()
{
    // A warm-up's display is this display: it is ended before this start opens it.
    FinishGraphicsDriverWarmUp();
    BackgroundDisplayStart& start = GetBackgroundDisplayStart();
    std::lock_guard<std::mutex> lock(start.mutex);
    if (s_EGLDisplay != EGL_NO_DISPLAY || start.thread.joinable() || start.isResultPending)
        return;
    // The environment is written here, on the calling thread, never while the driver reads it.
    ApplySoftwareRendererChoice();
    start.display = EGL_NO_DISPLAY;
    start.error = nullptr;
    start.masterContext = EGL_NO_CONTEXT;
    try
    {
        start.thread = std::thread([&start] {
            start.display = OpenEGLDisplay(start.error);
            // A master context that cannot be made here is made again by the device, which reports why.
            if (start.display != EGL_NO_DISPLAY)
            {
                const EGLContextResult made = CreateEGLContextOn(start.display, GetMasterContextRequest(), 1, 1, EGL_NO_CONTEXT);
                if (made.surface != EGL_NO_SURFACE)
                    eglDestroySurface(start.display, made.surface);
                start.masterContext = made.context;
            }
        });
    }
    catch (const std::system_error& error)
    {
        // Nothing was started: the device opens the display itself when it is made.
        printf_console("Could not create the display's start-up thread (%s): the display is opened when the device is made\n", error.what());
    }
}

void StartGraphicsDriverWarmUp()
{
    // Nothing beside a headless display already open or being opened: they are the same display.
    {
        BackgroundDisplayStart& start = GetBackgroundDisplayStart();
        std::lock_guard<std::mutex> lock(start.mutex);
        if (s_EGLDisplay != EGL_NO_DISPLAY || start.thread.joinable() || start.isResultPending)
            return;
    }
    DriverWarmUp& warmUp = GetDriverWarmUp();
    std::lock_guard<std::mutex> lock(warmUp.mutex);
    if (s_BackendLocked || warmUp.thread.joinable() || warmUp.display != EGL_NO_DISPLAY)
        return;
    // The environment is written here, on the calling thread, never while the driver reads it.
    ApplySoftwareRendererChoice();
    try
    {
        warmUp.thread = std::thread([&warmUp] {
            // A display that does not open only leaves the loading to the window system.
            const char* error = nullptr;
            warmUp.display = OpenEGLDisplay(error);
        });
    }
    catch (const std::system_error&)
    {
        // Without the thread the window system's first context loads the driver itself.
    }
}

void FinishGraphicsDriverWarmUp()
{
    JoinDriverWarmUp();
    DriverWarmUp& warmUp = GetDriverWarmUp();
    std::lock_guard<std::mutex> lock(warmUp.mutex);
    if (warmUp.display != EGL_NO_DISPLAY)
        eglTerminate(warmUp.display);
    warmUp.display = EGL_NO_DISPLAY;
}

void FinishEGLDisplayStart()
{
    BackgroundDisplayStart& start = GetBackgroundDisplayStart();
    std::lock_guard<std::mutex> lock(start.mutex);
    if (!start.thread.joinable())
        return;
    start.thread.join();
    if (start.display != EGL_NO_DISPLAY && s_EGLDisplay == EGL_NO_DISPLAY)
        s_EGLDisplay = start.display;
    else
        start.isResultPending = start.display == EGL_NO_DISPLAY;
    start.display = EGL_NO_DISPLAY;
}

void SetGraphicsBatchMode(bool batchMode)
{
    SetGLContextBackend(batchMode ? kGLContextBackendEGL : kGLContextBackendSDL);
}

void SetGLContextBackend(GLContextBackend backend)
{
    if (!s_BackendLocked)
        s_Backend = backend;
}

GLContextBackend GetGLContextBackend()
{
    return s_Backend;
}

GLChannelBits GetGLChannelBits(int colorBits)
{
    if (colorBits >= 32)
        return {8, 8, 8, 8};
    if (colorBits >= 24)
        return {8, 8, 8, 0};
    if (colorBits >= 16)
        return {5, 6, 5, 0};
    return {0, 0, 0, 0};
}

GLContextBits GetGLContextBits(bool use16Bit, DepthBufferFormat depthFormat)
{
    if (use16Bit)
        return {16, 16, 0, 2};
    switch (depthFormat)
    {
        case kDepthFormatNone: return {32, 0, 0, 0};
        case kDepthFormat16: return {32, 16, 0, 2};
        default: return {32, 24, 8, 4};
    }
}

int GeneratePixelAttributes(const GLPixelFormatRequest& request, int32_t* attributes, int maxCount)
{
    int32_t list[32];
    int n = 0;
    list[n++] = EGL_RENDERABLE_TYPE;
    list[n++] = EGL_OPENGL_BIT;
    list[n++] = EGL_SURFACE_TYPE;
    list[n++] = request.pbuffer ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
    list[n++] = EGL_BUFFER_SIZE;
    list[n++] = request.colorBits;
    const GLChannelBits channels = GetGLChannelBits(request.colorBits);
    if (channels.red != 0)
    {
        list[n++] = EGL_RED_SIZE;
        list[n++] = channels.red;
        list[n++] = EGL_GREEN_SIZE;
        list[n++] = channels.green;
        list[n++] = EGL_BLUE_SIZE;
        list[n++] = channels.blue;
        list[n++] = EGL_ALPHA_SIZE;
        list[n++] = channels.alpha;
    }
    if (request.depthBits != 0)
    {
        list[n++] = EGL_DEPTH_SIZE;
        list[n++] = request.depthBits;
    }
    if (request.stencilBits != 0)
    {
        list[n++] = EGL_STENCIL_SIZE;
        list[n++] = request.stencilBits;
    }
    if (request.samples > 0)
    {
        list[n++] = EGL_SAMPLE_BUFFERS;
        list[n++] = 1;
        list[n++] = EGL_SAMPLES;
        list[n++] = request.samples;
    }
    list[n++] = EGL_NONE;
    if (maxCount < n)
        n = maxCount;
    if (n > 0)
    {
        std::memcpy(attributes, list, sizeof(int32_t) * n);
        if (n < 32 && list[n - 1] != EGL_NONE)
            attributes[n - 1] = EGL_NONE;
    }
    return n;
}

void MakeMasterGLContext()
{
    GLPixelFormatRequest request;
    {
        AutoGfxDeviceAcquireThreadOwnership ownership;
        request = GetMasterContextRequest();
    }
    GLPlatformContext* context = TakeBackgroundMasterContext();
    if (context == nullptr)
        context = CreatePlatformContext(request, 1, 1, nullptr);
    if (context != nullptr && context->eglSurface != EGL_NO_SURFACE)
    {
        // The headless master never draws: it is made current without a surface.
        eglDestroySurface(s_EGLDisplay, context->eglSurface);
        context->eglSurface = EGL_NO_SURFACE;
        context->width = context->height = 0;
    }
    if (context == nullptr)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", GetPlatformContextError());
        return;
    }
    GraphicsContextGL* record = NERIN_NEW(GraphicsContextGL, kMemGfxDevice);
    record->context = context;
    AssignMasterGraphicsContextGL(record);
}

GraphicsContextGL MakeNewContextGL(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer, bool use16Bit,
                                   DepthBufferFormat depthFormat, int* antiAlias, bool)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextGL result;
    const GLContextBits bits = GetGLContextBits(use16Bit, depthFormat);
    int requested = antiAlias != nullptr ? *antiAlias : 0;
    // Without quality settings there is no anti-aliasing to take.
    if (requested < 0)
        requested = 0;
    const int samples = ChooseSuitableFSAALevel(width, height, bits.colorBits / 8, 4, bits.depthBytes, requested);
    if (antiAlias != nullptr)
        *antiAlias = samples;

    GLPixelFormatRequest request;
    request.colorBits = bits.colorBits;
    request.depthBits = bits.depthBits;
    request.stencilBits = bits.stencilBits;
    request.doubleBuffer = doubleBuffer;
    request.fullscreen = fullscreen != 0;
    request.samples = samples;
    request.pbuffer = pbuffer || s_Backend == kGLContextBackendEGL;

    GraphicsContextHandle master = GetMasterGraphicsContext();
    GraphicsContextGL* masterRecord = GraphicsContextFromHandle(master);
    GLPlatformContext* context = CreatePlatformContext(request, width, height, masterRecord != nullptr ? masterRecord->context : nullptr);
    if (context == nullptr)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", GetPlatformContextError());
        return result;
    }
    result.context = context;
    GLPlatformContext* previous = GetCurrentPlatformContext();
    ActivateGraphicsContextGL(result, kGLContextKeepDeviceState | kGLContextSkipUnbind);
    MakePlatformContextCurrent(previous);
    return result;
}

GraphicsContextHandle MakeNewContext(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer, DepthBufferFormat depthFormat,
                                     int* antiAlias, bool unused)
{
    GraphicsContextGL made = MakeNewContextGL(width, height, fullscreen, doubleBuffer, pbuffer, false, depthFormat, antiAlias, unused);
    if (!made.IsValid())
        return GraphicsContextHandle();
    GraphicsContextGL* record = NERIN_NEW(GraphicsContextGL, kMemGfxDevice);
    *record = made;
    RegisterGraphicsContextGL(*record);
    return HandleFromGraphicsContext(record);
}

void SetSyncToVBL(GraphicsContextHandle context, int count)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextGL* record = GraphicsContextFromHandle(context);
    if (record == nullptr || record->context == nullptr)
        return;
    int interval = count < gGraphicsCaps.maxVSyncInterval ? count : gGraphicsCaps.maxVSyncInterval;
    SetPlatformSwapInterval(record->context, interval);
}

void SetupDefaultContextState(GraphicsContextGL& context, bool, int)
{
    GLPlatformContext* previous = GetCurrentPlatformContext();
    ActivateGraphicsContextGL(context, kGLContextKeepDeviceState | kGLContextSkipUnbind);
    MakePlatformContextCurrent(previous);
}

void CleanupMasterContextLinux(GraphicsContextGL* master)
{
    if (master == nullptr || master->context == nullptr)
        return;
    if (GetCurrentPlatformContext() != nullptr)
        glFlush();
    MakePlatformContextCurrent(nullptr);
    if (!DestroyPlatformContext(master->context))
        printf_console("Destroying the OpenGL context failed: %s!\n", GetPlatformContextError());
    master->context = nullptr;
    // The master goes last. The EGL display holds no window-system state, only the loaded driver: it
    // stays initialised for the next master (InitEGLDisplay reuses it) and goes with the process, since
    // terminating it joins the driver's rasteriser threads and unloads its shader compiler for nothing.
    // The window system is released, which gives the desktop its display mode back.
    if (s_SDLVideoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s_SDLVideoStarted = false;
        if (SDL_WasInit(0) == 0)
            SDL_Quit();
    }
    s_BackendLocked = false;
}

bool MakePlatformContextCurrent(GLPlatformContext* context)
{
    if (context == s_CurrentContext)
        return true;
    bool ok = true;
    if (context == nullptr)
    {
        if (s_EGLDisplay != EGL_NO_DISPLAY && eglGetCurrentContext() != EGL_NO_CONTEXT)
            ok = eglMakeCurrent(s_EGLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
        if (s_SDLVideoStarted && SDL_GL_GetCurrentContext() != nullptr)
            ok = SDL_GL_MakeCurrent(nullptr, nullptr) == 0 && ok;
        if (!ok)
            s_LastError = "releasing the current context failed";
    }
    else if (context->backend == kGLContextBackendEGL)
    {
        ok = eglMakeCurrent(s_EGLDisplay, context->eglSurface, context->eglSurface, context->eglContext) == EGL_TRUE;
        if (!ok)
            RecordEGLError();
    }
    else
    {
        ok = SDL_GL_MakeCurrent(context->window, context->sdlContext) == 0;
        if (!ok)
            RecordSDLError();
    }
    if (ok)
        s_CurrentContext = context;
    return ok;
}

GLPlatformContext* GetCurrentPlatformContext()
{
    return s_CurrentContext;
}

void SwapPlatformContext(GLPlatformContext* context)
{
    if (context == nullptr)
        return;
    if (context->backend == kGLContextBackendSDL)
        SDL_GL_SwapWindow(context->window);
    else if (context->eglSurface != EGL_NO_SURFACE)
        eglSwapBuffers(s_EGLDisplay, context->eglSurface);  // a pbuffer keeps its one buffer
}

bool DestroyPlatformContext(GLPlatformContext* context)
{
    if (context == nullptr)
        return true;
    if (s_CurrentContext == context)
        MakePlatformContextCurrent(nullptr);
    bool ok = true;
    if (context->backend == kGLContextBackendEGL)
    {
        if (context->eglSurface != EGL_NO_SURFACE)
            eglDestroySurface(s_EGLDisplay, context->eglSurface);
        ok = eglDestroyContext(s_EGLDisplay, context->eglContext) == EGL_TRUE;
        if (!ok)
            RecordEGLError();
    }
    else
    {
        SDL_GL_DeleteContext(context->sdlContext);
        SDL_DestroyWindow(context->window);
    }
    NERIN_DELETE(context, kMemGfxDevice);
    return ok;
}

bool SetPlatformSwapInterval(GLPlatformContext* context, int interval)
{
    if (context == nullptr)
        return false;
    GLPlatformContext* previous = s_CurrentContext;
    if (!MakePlatformContextCurrent(context))
        return false;
    bool ok;
    if (context->backend == kGLContextBackendSDL)
        ok = SDL_GL_SetSwapInterval(interval) == 0;
    else
        ok = context->eglSurface == EGL_NO_SURFACE || eglSwapInterval(s_EGLDisplay, interval) == EGL_TRUE;
    MakePlatformContextCurrent(previous);
    return ok;
}

SDL_Window* GetPlatformContextWindow(const GLPlatformContext* context)
{
    return context != nullptr ? context->window : nullptr;
}

void GetPlatformContextSize(const GLPlatformContext* context, int& outWidth, int& outHeight)
{
    outWidth = context != nullptr ? context->width : 0;
    outHeight = context != nullptr ? context->height : 0;
}

const char* GetPlatformContextError()
{
    return s_LastError.c_str();
}

void* GetGLProcAddress(const char* name)
{
    if (s_Backend == kGLContextBackendSDL && s_SDLVideoStarted)
        return SDL_GL_GetProcAddress(name);
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

float QueryVideoMemoryMB()
{
    if (s_CurrentContext == nullptr)
        return 0.0f;
    // Mesa's renderer query, reachable where the context is a GLX one (SDL on an X server).
    if (s_CurrentContext->backend == kGLContextBackendSDL)
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        {
            typedef int (*QueryRendererInteger)(int attribute, unsigned int* value);
            QueryRendererInteger query = reinterpret_cast<QueryRendererInteger>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
            unsigned int megabytes = 0;
            const int kGLXRendererVideoMemoryMESA = 0x8187;
            if (query != nullptr && query(kGLXRendererVideoMemoryMESA, &megabytes) && megabytes > 0)
                return float(megabytes);
        }
    }
    // Vendor memory queries of the GL context itself.
    if (FindGLExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_NVX_gpu_memory_info"))
    {
        GLint kilobytes = 0;
        glGetIntegerv(0x9047, &kilobytes);  // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
        if (kilobytes > 0)
            return float(kilobytes) / 1024.0f;
    }
    if (FindGLExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_ATI_meminfo"))
    {
        GLint info[4] = {0, 0, 0, 0};
        glGetIntegerv(0x87FC, info);  // GL_TEXTURE_FREE_MEMORY_ATI
        if (info[0] > 0)
            return float(info[0]) / 1024.0f;
    }
    return 0.0f;
}
