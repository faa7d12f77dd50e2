// The parts of the context layer and the buffer code that do not need a context: pixel formats, the
// entry-point loader and the splitting of large index draws.

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"

TEST(GLPixelFormat, AttributeListsForRequests)
{
    struct Case
    {
        GLPixelFormatRequest request;
        std::vector<int32_t> expected;
    };
    GLPixelFormatRequest windowed;  // 32-bit colour, 24-bit depth, 8-bit stencil, no anti-aliasing
    GLPixelFormatRequest pbufferNoDepth;
    pbufferNoDepth.pbuffer = true;
    pbufferNoDepth.depthBits = 0;
    pbufferNoDepth.stencilBits = 0;
    GLPixelFormatRequest multisampled;
    multisampled.colorBits = 16;
    multisampled.depthBits = 16;
    multisampled.stencilBits = 0;
    multisampled.samples = 4;
    const Case cases[] = {
        {windowed,
         {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_BUFFER_SIZE, 32, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE}},
        {pbufferNoDepth, {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_BUFFER_SIZE, 32, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE}},
        {multisampled,
         {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_BUFFER_SIZE, 16, EGL_RED_SIZE, 5, EGL_GREEN_SIZE, 6, EGL_BLUE_SIZE, 5, EGL_ALPHA_SIZE, 0, EGL_DEPTH_SIZE, 16, EGL_SAMPLE_BUFFERS, 1,
          EGL_SAMPLES, 4, EGL_NONE}},
    };
    for (const Case& c : cases)
    {
        int32_t attributes[32];
        const int n = GeneratePixelAttributes(c.request, attributes, 32);
        EXPECT_EQ(std::vector<int32_t>(attributes, attributes + n), c.expected);
    }
}

TEST(GLPixelFormat, ContextBitsByDepthFormat)
{
    struct Case
    {
        bool use16Bit;
        DepthBufferFormat depth;
        int color, depthBits, stencil, depthBytes;
    };
    const Case cases[] = {
        {true, kDepthFormat24, 16, 16, 0, 2},
        {false, kDepthFormatNone, 32, 0, 0, 0},
        {false, kDepthFormat16, 32, 16, 0, 2},
        {false, kDepthFormat24, 32, 24, 8, 4},
        {false, kDepthFormatCount, 32, 24, 8, 4},
    };
    for (const Case& c : cases)
    {
        const GLContextBits bits = GetGLContextBits(c.use16Bit, c.depth);
        EXPECT_EQ(bits.colorBits, c.color);
        EXPECT_EQ(bits.depthBits, c.depthBits);
        EXPECT_EQ(bits.stencilBits, c.stencil);
        EXPECT_EQ(bits.depthBytes, c.depthBytes);
    }
}

namespace
{
char s_FakeFunctions[128];

void* LookupAllButBufferData(const char* name)
{
    if (std::strcmp(name, "glBufferDataARB") == 0)
        return nullptr;
    for (int i = 0; i < GetGLEntryPointCount(); ++i)
        if (std::strcmp(GetGLEntryPointName(i), name) == 0)
            return &s_FakeFunctions[i];
    return nullptr;
}
}

TEST(NerinGL, LoadsEveryEntryPointByItsNameAndLeavesMissingOnesNull)
{
    ASSERT_EQ(GetGLEntryPointCount(), 92);
    EXPECT_STREQ(GetGLEntryPointName(0), "glActiveTextureARB");
    EXPECT_STREQ(GetGLEntryPointName(91), "glStencilOpSeparate");

    InitGLExtensions(&LookupAllButBufferData);
    EXPECT_EQ(NERINGL_glBufferDataARB, nullptr);
    for (int i = 0; i < GetGLEntryPointCount(); ++i)
    {
        if (std::strcmp(GetGLEntryPointName(i), "glBufferDataARB") == 0)
            continue;
        EXPECT_EQ(GetGLEntryPointAddress(i), &s_FakeFunctions[i]) << GetGLEntryPointName(i);
    }
    EXPECT_EQ(reinterpret_cast<void*>(NERINGL_glStencilOpSeparate), &s_FakeFunctions[91]);

    CleanupGLExtensions();
    for (int i = 0; i < GetGLEntryPointCount(); ++i)
        EXPECT_EQ(GetGLEntryPointAddress(i), nullptr);
}

TEST(ARBVBO, LargeIndexDrawsAreSplitAt63000)
{
    struct Case
    {
        uint32_t indices;
        GfxPrimitiveType topology;
        std::vector<uint32_t> starts, counts;
    };
    const Case cases[] = {
        {63001, kPrimitiveTriangleStripDeprecated, {0, 62998}, {63000, 3}},
        {126000, kPrimitiveTriangles, {0, 63000}, {63000, 63000}},
        {100, kPrimitiveTriangles, {0}, {100}},
        {63001, kPrimitiveLineStrip, {0, 62999}, {63000, 2}},
        {63000, kPrimitiveTriangleStripDeprecated, {0}, {63000}},
        {0, kPrimitiveTriangles, {}, {}},
    };
    for (const Case& c : cases)
    {
        uint32_t starts[8], counts[8];
        const int n = SplitIndexDrawGL(c.indices, c.topology, starts, counts, 8);
        EXPECT_EQ(std::vector<uint32_t>(starts, starts + n), c.starts) << c.indices;
        EXPECT_EQ(std::vector<uint32_t>(counts, counts + n), c.counts) << c.indices;
    }
}
