#pragma once
// The headless OpenGL device for tests: an EGL surfaceless master context, a 64x64 pbuffer context as
// the main context and the device installed as the engine's device, made once per test process and
// kept to its end. GLDeviceTest starts every test from the same device state (identity matrices, no
// lighting, fog, culling, depth test or programs, cleared to black, the device's cache invalidated) and
// puts back at its end what a test may change: programs and render targets unbound, the capability
// flags restored.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"

namespace gltest
{
const int kSize = 64;

struct Pixel
{
    int r, g, b, a;
};

// The process's test device, null until EnsureDevice made it (a test that destroys it sets it back).
GfxDeviceGL*& Device();
// The 64x64 context the device draws into.
GraphicsContextHandle& TargetContext();

// Creates the device once; false (with the reason in GetPlatformContextError) when no context could be
// made.
bool EnsureDevice();

// One pixel of the current read frame buffer.
Pixel ReadPixel(int x, int y);
void ExpectPixel(int x, int y, Pixel expected, int tolerance);

// Identity matrices, no lighting, fog, culling or depth test; cleared to black.
void ResetScene(GfxDeviceGL& device);

// A quad from (x0, y0) to (x1, y1) in clip space at depth z with one colour and a normal facing +z.
void DrawQuad(GfxDeviceGL& device, float x0, float y0, float x1, float y1, float z, const float color[4]);

// Level pixels of the texture bound to target, as RGBA bytes; the device's cache of unit 0 is
// forgotten, since the texture is bound behind its back.
std::vector<uint8_t> ReadTexture(GLenum target, GLenum bindingTarget, GLuint name, int level, int width, int height, int depth = 1);
int LevelParameter(GLenum target, int level, GLenum parameter);
}

class GLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GfxDeviceGL* device = nullptr;
    // The capability flags as the test started, put back by TearDown.
    GraphicsCaps m_SavedCaps;
};
