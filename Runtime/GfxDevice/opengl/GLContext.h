#pragma once
// The registry of OpenGL contexts: the master context that shares objects with every other context and
// exists for the whole run, the main context that renders the player window, making a context current
// with the device kept consistent, presenting with a fence that keeps the CPU at most one frame ahead,
// and destroying contexts. Contexts are created by the platform layer (GLContextLinux). Main thread or
// device thread only; switches hold the device's thread ownership.

#include <set>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Utilities/ServiceSlot.h"

struct GLPlatformContext;

// The framebuffer the device binds wherever it renders to the screen: 0 is the window's own, any other
// name an off-screen framebuffer standing in for it (the screen manager's downscaled full screen).
extern unsigned int gDefaultFBOGL;

// What the present asks of the screen just before the window's buffers are swapped: a last draw into
// the window's framebuffer (the off-screen frame stretched over it). Installed by the screen manager;
// while none is installed the frame is presented as drawn. Main thread, with the device owned.
class IPresentBlitGL
{
public:
    virtual ~IPresentBlitGL() {}
    virtual void PreBlit() = 0;
};
NERIN_SERVICE_ACCESSORS(IPresentBlitGL);

struct GraphicsContextGL
{
    GLPlatformContext* context = nullptr;  // ordered and compared by it
    void* presentFence = nullptr;          // GLsync pacing presentation
    bool presentFenceExists = false;

    bool IsValid() const { return context != nullptr; }
    bool operator<(const GraphicsContextGL& o) const { return context < o.context; }
};

// Flags of ActivateGraphicsContextGL.
enum
{
    kGLContextKeepDeviceState = 1,
    kGLContextSkipUnbind = 2,
    kGLContextSkipFlush = 8
};

inline GraphicsContextGL* GraphicsContextFromHandle(GraphicsContextHandle h) { return reinterpret_cast<GraphicsContextGL*>(h.object); }
inline GraphicsContextHandle HandleFromGraphicsContext(GraphicsContextGL* c) { return GraphicsContextHandle(reinterpret_cast<uintptr_t>(c)); }

std::set<GraphicsContextGL>& GetGLContexts();
GraphicsContextHandle GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextHandle context);
// Created on first use through the platform layer; null when it cannot be made.
GraphicsContextHandle GetMasterGraphicsContext();
// Takes over a heap record (NERIN_NEW, kMemGfxDevice) as the master context and registers it.
void AssignMasterGraphicsContextGL(GraphicsContextGL* record);
bool IsMasterGraphicsContextValid();
// The calling thread's current platform context, without fence.
GraphicsContextGL GetCurrentGraphicsContext();

bool ActivateGraphicsContextGL(GraphicsContextGL& context, int flags);
bool ActivateGraphicsContext(GraphicsContextHandle context, bool dontTellDevice, int flags);
bool ActivateMainContextGL();
bool ActivateMasterContextGL();

// Swaps the context's buffers, after the installed IPresentBlitGL's PreBlit; the framebuffer binding
// is the same afterwards.
void PresentContextGL(GraphicsContextHandle context);
// Clears the handle; refuses the master context.
void DestroyContextGL(GraphicsContextHandle& context);
void DestroyMainContextGL();
void CleanupMasterContext();
void CleanupPresentSync(GraphicsContextGL& context);
// Registers a heap record made by the platform layer.
void RegisterGraphicsContextGL(const GraphicsContextGL& record);
