#pragma once
// The registry of OpenGL contexts: the master context that shares objects with every other context and
// exists for the whole run, the main context that renders the player window, making a context current
// with the device kept consistent, presenting with a fence that keeps the CPU at most one frame ahead,
// and destroying contexts. Contexts are created by the platform layer (GLContextLinux). Main thread or
// device thread only; switches hold the device's thread ownership.

#include <set>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

struct GLPlatformContext;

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

void PresentContextGL(GraphicsContextHandle context);
// Clears the handle; refuses the master context.
void DestroyContextGL(GraphicsContextHandle& context);
void DestroyMainContextGL();
void CleanupMasterContext();
void CleanupPresentSync(GraphicsContextGL& context);
// Registers a heap record made by the platform layer.
void RegisterGraphicsContextGL(const GraphicsContextGL& record);
