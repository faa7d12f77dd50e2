#pragma once
// Render surfaces drawn into through frame-buffer objects. A colour or depth surface is a texture (the
// engine texture it renders into) or a renderbuffer (multisampled when asked and the driver allows).
// Binding a set of surfaces attaches them to the device's render frame buffer; binding none (or no
// depth surface) renders to the screen. The binding is process-wide state of the thread that owns the
// context. Handles are the surface records; they stay valid until DestroyRenderSurfaceGL.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum RenderSurfaceFlagsGL
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowmap = 8
};

struct RenderSurfaceGL
{
    TextureID textureID = 0;  // 0 for a renderbuffer surface
    int width = 0;
    int height = 0;
    int samples = 1;
    uint32_t flags = 0;
    bool isColor = true;
    unsigned int renderbuffer = 0;
    int format = 0;  // RenderTextureFormat for colour, DepthBufferFormat for depth
    TextureDimension dimension = kTexDim2D;
};

RenderSurfaceGL* GetRenderSurfaceGL(RenderSurfaceHandle handle);

// Null without frame-buffer support or for an unsupported format.
RenderSurfaceHandle CreateRenderColorSurfaceGL(TextureID textureID, int width, int height, int samples, TextureDimension dim, uint32_t flags,
                                               RenderTextureFormat format);
RenderSurfaceHandle CreateRenderDepthSurfaceGL(TextureID textureID, int width, int height, int samples, uint32_t flags, DepthBufferFormat format);
// Deletes the surface's texture and renderbuffer, frees the record and clears the handle; a surface
// that is bound is unbound first (the screen is bound, with an error logged).
void DestroyRenderSurfaceGL(RenderSurfaceHandle& handle);
// Attaches the surfaces to framebuffer (0 to 4 colour surfaces, a depth surface, the cube face; colour
// textures at mipLevel, clamped to the levels the surface has); false when the binding was already that.
bool SetRenderTargetGL(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face, unsigned int framebuffer,
                       int mipLevel = 0);
void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle destination, unsigned int framebuffer, unsigned int scratchFramebuffer);
void ResolveDepthIntoTextureGL(RenderSurfaceHandle color, RenderSurfaceHandle depth, unsigned int framebuffer, unsigned int scratchFramebuffer);
// Copies (x, y, width, height) of the screen into the destination's texture.
void GrabIntoRenderTextureGL(RenderSurfaceHandle destination, int x, int y, int width, int height, unsigned int scratchFramebuffer);
RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index);
RenderSurfaceHandle GetActiveRenderDepthSurfaceGL();
// True when the first active colour surface is the screen or has a colour format.
bool IsActiveRenderTargetWithColorGL();
// Leaves the outputs alone for a null surface.
void GetRenderSurfaceExtGL(RenderSurfaceHandle handle, int* outWidth, int* outHeight);
// Forgets the binding (the next SetRenderTargetGL applies in full); for a new device.
void ResetRenderTargetStateGL();
