#pragma once
// The Linux half of the OpenGL contexts: pixel formats, creation of the master context and of the
// contexts that share with it, making them current, swapping, the swap interval and the entry-point
// lookup. Two back ends: EGL on Mesa's surfaceless platform for headless contexts (a pbuffer stands in
// for the window), and SDL2 windows for windowed and full-screen contexts (also under SDL's "offscreen"
// video driver). The back end is chosen before the master context is made and stays for the run.
// Main thread only; context work holds the device's thread ownership.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsContextGL;
struct GLPlatformContext;
struct SDL_Window;

enum GLContextBackend
{
    kGLContextBackendEGL = 0,  // headless: EGL surfaceless platform, pbuffer drawables
    kGLContextBackendSDL = 1   // SDL2 windows
};

// Set from "force-gl-ref": every context then asks for Mesa's software rasteriser (llvmpipe).
extern bool g_ForceGLRefDevice;

// The display full-screen contexts are made on; 0 is the main display.
void SetDisplayID(unsigned display);
unsigned GetDisplayID();
// Batch mode makes contexts headless (EGL); otherwise SDL windows. Takes effect before the master
// context exists; later calls are ignored.
void SetGraphicsBatchMode(bool batchMode);
// A test seam: the GL test device and the benchmarks pick EGL contexts without batch mode's other
// effects; the player chooses through SetGraphicsBatchMode alone.
void SetGLContextBackend(GLContextBackend backend);
// Headless start-up: opens the EGL display (the driver's loading and eglInitialize) and makes the master
// context on a thread of their own while the rest of start-up goes on; these are the slowest steps of
// making the device. The master context creation joins the thread and takes its context as if it had made
// it. When the background start fails, the main thread's own attempt reports the failure with the same
// error text (a failed display is reported once, without a second attempt). Main thread, before the
// master context exists, and only with the EGL back end; set g_ForceGLRefDevice first. Nothing when the
// display is open or a start is pending.
void StartEGLDisplayInBackground();
// Joins a background start; nothing when none runs. Every start is joined by the master context's
// creation or by this call, before the process exits. Any thread.
void FinishEGLDisplayStart();
// Windowed start-up: the driver's loading (mapping and binding the software rasteriser and its compiler,
// the slowest part of the first window-system context) on a thread of its own while the window system
// starts: the thread opens an EGL surfaceless display, which loads the same driver. The first
// window-system context waits for the thread, takes the loaded driver and ends the display. Main thread,
// before the master context exists; set g_ForceGLRefDevice first. Nothing once a context or the headless
// display exists, while a background start is pending or while a warm-up is; without its thread the first
// context loads the driver as it would have.
void StartGraphicsDriverWarmUp();
// Joins a warm-up and ends its display; nothing when none is pending. Every warm-up is finished by the
// first window-system context, by a headless context or background start (the warm-up's display is
// theirs: it is ended before they open it) or by this call, before the process exits. Any thread.
void FinishGraphicsDriverWarmUp();
GLContextBackend GetGLContextBackend();

// A pixel-format request, as the context code builds it.
struct GLPixelFormatRequest
{
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
    bool fullscreen = false;
    int samples = 0;
    bool pbuffer = false;
};

// Colour, depth and stencil bits of a new context for a depth format (or 16-bit mode), and the depth
// bytes per pixel that the anti-aliasing choice counts.
struct GLContextBits
{
    int colorBits;
    int depthBits;
    int stencilBits;
    int depthBytes;
};
GLContextBits GetGLContextBits(bool use16Bit, DepthBufferFormat depthFormat);

// Per-channel sizes of a colour depth: 32 is RGBA 8888, 24 RGB 888, 16 RGB 565; below 16 no sizes.
struct GLChannelBits
{
    int red, green, blue, alpha;
};
GLChannelBits GetGLChannelBits(int colorBits);

// The EGL config attributes of a request, ending with EGL_NONE; returns the number of values written
// (the terminator included), at most maxCount.
int GeneratePixelAttributes(const GLPixelFormatRequest& request, int32_t* attributes, int maxCount);

// Creates the master context and hands it to AssignMasterGraphicsContextGL; logs and assigns nothing
// on failure.
void MakeMasterGLContext();
// A context sharing objects with the master context; a record with a null context on failure.
// *antiAlias: a negative value takes the quality setting; the sample count asked for is written back.
GraphicsContextGL MakeNewContextGL(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer, bool use16Bit,
                                   DepthBufferFormat depthFormat, int* antiAlias, bool unused);
// The same as a registered heap record; null on failure.
GraphicsContextHandle MakeNewContext(int width, int height, int fullscreen, bool doubleBuffer, bool pbuffer, DepthBufferFormat depthFormat,
                                     int* antiAlias, bool unused);
// Swap interval, capped by GraphicsCaps::maxVSyncInterval; a null context does nothing.
void SetSyncToVBL(GraphicsContextHandle context, int count);
// Makes the context current once with the device state kept, then restores the previous context.
void SetupDefaultContextState(GraphicsContextGL& context, bool unused, int unused2);
// Releases the master's platform context at shutdown.
void CleanupMasterContextLinux(GraphicsContextGL* master);

// Platform primitives used by the context registry.
bool MakePlatformContextCurrent(GLPlatformContext* context);  // null: no context current
GLPlatformContext* GetCurrentPlatformContext();
void SwapPlatformContext(GLPlatformContext* context);
bool DestroyPlatformContext(GLPlatformContext* context);
bool SetPlatformSwapInterval(GLPlatformContext* context, int interval);
void GetPlatformContextSize(const GLPlatformContext* context, int& outWidth, int& outHeight);
// The window of a context made with the SDL back end (hidden until someone shows it; destroyed with the
// context); null for EGL contexts and for null.
SDL_Window* GetPlatformContextWindow(const GLPlatformContext* context);
// The text of the last platform failure ("EGL_BAD_MATCH", an SDL message, ...).
const char* GetPlatformContextError();

// Entry-point lookup of the current back end; null for a missing one (where the back end can tell).
void* GetGLProcAddress(const char* name);
// Video memory of the current context's renderer in megabytes, 0 when no query answers.
float QueryVideoMemoryMB();
