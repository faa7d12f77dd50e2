// Render targets on llvmpipe: colour formats with depth, multisampled rendering resolved into a
// texture, cube faces, mip generation on leaving a target, binding changes, grabbing the screen and
// destroying a bound target.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <EGL/egl.h>

#include <algorithm>
#include <functional>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Tests/Support/Engine/LogCapture.h"

using gltest::ExpectPixel;

namespace
{
const float kGreen[4] = {0, 1, 0, 1};

class RenderTargetTest : public GLDeviceTest
{
protected:
    void TearDown() override
    {
        RenderSurfaceHandle screen;
        device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
        for (RenderSurfaceHandle& s : m_Surfaces)
            device->DestroyRenderSurface(s);
        GLDeviceTest::TearDown();
    }
    RenderSurfaceHandle Color(int size, RenderTextureFormat format, bool texture, int samples = 1, TextureDimension dim = kTexDim2D,
                              uint32_t flags = 0)
    {
        const TextureID id = texture ? device->CreateTextureID() : 0;
        m_Surfaces.push_back(device->CreateRenderColorSurface(id, size, size, samples, 1, dim, format, flags));
        return m_Surfaces.back();
    }
    RenderSurfaceHandle Depth(int size, bool texture, int samples = 1)
    {
        const TextureID id = texture ? device->CreateTextureID() : 0;
        m_Surfaces.push_back(device->CreateRenderDepthSurface(id, size, size, samples, kTexDim2D, kDepthFormat24, 0));
        return m_Surfaces.back();
    }
    void Bind(RenderSurfaceHandle color, RenderSurfaceHandle depth, CubemapFace face = kCubeFaceUnknown)
    {
        device->SetRenderTargets(1, &color, depth, face);
        device->SetViewport(0, 0, 16, 16);
        // Making a surface binds its texture on unit 0; the quads drawn here are untextured.
        device->SetTextureCombinersThreadable(TextureCombinersHandle(), nullptr, nullptr);
    }
    GLuint TextureName(RenderSurfaceHandle h) { return TextureIdMapGL_Query(GetRenderSurfaceGL(h)->textureID); }
    std::vector<RenderSurfaceHandle> m_Surfaces;
};
}

TEST_F(RenderTargetTest, ColourFormatsRenderWithDepth)
{
    const struct { RenderTextureFormat format; gltest::Pixel expected; } cases[] = {
        {kRTFormatARGB32, {0, 255, 0, 255}}, {kRTFormatARGBHalf, {0, 255, 0, 255}}, {kRTFormatARGBFloat, {0, 255, 0, 255}},
        {kRTFormatRGB565, {0, 255, 0, 255}}, {kRTFormatARGB4444, {0, 255, 0, 255}}, {kRTFormatRHalf, {0, 0, 0, 255}},
        {kRTFormatR8, {0, 0, 0, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        if (!gGraphicsCaps.supportsRenderTextureFormat[c.format])
            continue;
        RenderSurfaceHandle color = Color(16, c.format, true);
        RenderSurfaceHandle depth = Depth(16, false);
        ASSERT_TRUE(color.IsValid());
        Bind(color, depth);
        ASSERT_EQ(NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kGreen);
        ExpectPixel(8, 8, c.expected, 8);
        int w = 0, h = 0;
        device->GetRenderSurfaceExt(color, &w, &h);
        EXPECT_EQ(w, 16);
        EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
        EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    }
}

TEST_F(RenderTargetTest, MultisampledColourResolvesIntoATexture)
{
    RenderSurfaceHandle msaa = Color(16, kRTFormatARGB32, false, 4);
    RenderSurfaceHandle depth = Depth(16, false, 4);
    RenderSurfaceHandle resolved = Color(16, kRTFormatARGB32, true);
    ASSERT_TRUE(msaa.IsValid() && resolved.IsValid());
    EXPECT_NE(GetRenderSurfaceGL(msaa)->renderbuffer, 0u);
    Bind(msaa, depth);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_GE(samples, 2);
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kGreen);
    device->ResolveColorSurface(msaa, resolved);
    const std::vector<uint8_t> pixels = gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureName(resolved), 0, 16, 16);
    EXPECT_EQ(pixels[(8 * 16 + 2) * 4 + 1], 255);   // left half green
    EXPECT_EQ(pixels[(8 * 16 + 13) * 4 + 1], 0);    // right half cleared
}

TEST_F(RenderTargetTest, ResolvingTheWrongSurfacesWarnsAndDoesNothing)
{
    RenderSurfaceHandle texture = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    LogCapture log(LogCapture::kConsoleLines);
    device->ResolveColorSurface(texture, depth);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving non-color surfaces."));
    device->ResolveColorSurface(texture, texture);
    EXPECT_TRUE(log.Contains("RenderTexture: Resolving NULL buffers."));
}

TEST_F(RenderTargetTest, CubeFacesAreRenderedSeparately)
{
    RenderSurfaceHandle cube = Color(16, kRTFormatARGB32, true, 1, kTexDimCUBE);
    RenderSurfaceHandle depth = Depth(16, false);
    const float black[4] = {0, 0, 0, 0};
    const float colors[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    for (int face = 0; face < 2; ++face)
    {
        Bind(cube, depth, CubemapFace(face));
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, colors[face]);
    }
    Bind(RenderSurfaceHandle(), RenderSurfaceHandle());
    const GLuint name = TextureName(cube);
    const std::vector<uint8_t> px = gltest::ReadTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP, name, 0, 16, 16);
    const std::vector<uint8_t> nx = gltest::ReadTexture(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP, name, 0, 16, 16);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(nx[0], 0);
    EXPECT_EQ(nx[2], 255);
}

TEST_F(RenderTargetTest, MipMapsAreMadeWhenRenderingMovesAway)
{
    RenderSurfaceHandle color = Color(16, kRTFormatARGB32, true, 1, kTexDim2D, kSurfaceCreateMipmap);
    RenderSurfaceHandle depth = Depth(16, false);
    Bind(color, depth);
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kGreen);
    const GLuint name = TextureName(color);
    EXPECT_EQ(gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 1, 8, 8)[1], 0);
    Bind(RenderSurfaceHandle(), RenderSurfaceHandle());
    EXPECT_EQ(gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 1, 8, 8)[1], 255);
}

TEST_F(RenderTargetTest, RebindingTheSameTargetChangesNothing)
{
    RenderSurfaceHandle color = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    const GLuint fbo = device->GetState().sharedFBO;
    EXPECT_TRUE(SetRenderTargetGL(1, &color, depth, kCubeFaceUnknown, fbo));
    EXPECT_FALSE(SetRenderTargetGL(1, &color, depth, kCubeFaceUnknown, fbo));
    EXPECT_TRUE(SetRenderTargetGL(1, &color, depth, kCubeFacePX, fbo));
    RenderSurfaceHandle none;
    EXPECT_TRUE(SetRenderTargetGL(1, &none, RenderSurfaceHandle(), kCubeFaceUnknown, fbo));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(RenderTargetTest, GrabCopiesTheScreenToTheTextureOrigin)
{
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    // Green over the screen's left half: (8, 8)-(24, 24) holds green columns 8 to 23, black from 32.
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kGreen);
    RenderSurfaceHandle target = Color(16, kRTFormatARGB32, true);
    device->SetTextureCombinersThreadable(TextureCombinersHandle(), nullptr, nullptr);
    device->GrabIntoRenderTexture(target, RenderSurfaceHandle(), 24, 8, 16, 16);
    const std::vector<uint8_t> pixels = gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureName(target), 0, 16, 16);
    EXPECT_EQ(pixels[(0 * 16 + 0) * 4 + 1], 255);   // screen x 24
    EXPECT_EQ(pixels[(0 * 16 + 10) * 4 + 1], 0);    // screen x 34
}

TEST_F(RenderTargetTest, DestroyingTheBoundTargetReportsAndBindsTheScreen)
{
    RenderSurfaceHandle color = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    Bind(color, depth);
    LogCapture log(LogCapture::kConsoleLines);
    RenderSurfaceHandle doomed = color;
    device->DestroyRenderSurface(doomed);
    m_Surfaces[0].Reset();
    EXPECT_FALSE(doomed.IsValid());
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(device->GetActiveRenderColorSurface(0).IsValid());
}

TEST_F(RenderTargetTest, DepthTextureReceivesTheRenderedDepth)
{
    RenderSurfaceHandle color = Color(16, kRTFormatARGB32, false);
    RenderSurfaceHandle depthBuffer = Depth(16, false);
    RenderSurfaceHandle depthTexture = Depth(16, true);
    Bind(color, depthBuffer);
    GfxDepthState state;
    state.depthFunc = kFuncAlways;
    device->SetDepthState(device->CreateDepthState(state));
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0.0f, kGreen);
    device->ResolveDepthIntoTexture(color, depthTexture);
    std::vector<float> depths(16 * 16, -1.0f);
    glBindTexture(GL_TEXTURE_2D, TextureName(depthTexture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    device->GetState().textures[0].texID = -1;
    EXPECT_NEAR(depths[8 * 16 + 8], 0.5f, 0.01f);
}

TEST_F(RenderTargetTest, DepthRenderTextureHasNoColourAttachment)
{
    const TextureID id = device->CreateTextureID();
    m_Surfaces.push_back(device->CreateRenderColorSurface(id, 16, 16, 1, 1, kTexDim2D, kRTFormatDepth, 0));
    RenderSurfaceHandle color = m_Surfaces.back();
    m_Surfaces.push_back(device->CreateRenderDepthSurface(id, 16, 16, 1, kTexDim2D, kDepthFormat24, 0));
    RenderSurfaceHandle depth = m_Surfaces.back();
    ASSERT_TRUE(color.IsValid() && depth.IsValid());
    Bind(color, depth);
    EXPECT_EQ(NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    EXPECT_FALSE(IsActiveRenderTargetWithColorGL());
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearDepth, black, 0.25f, 0);
    Bind(RenderSurfaceHandle(), RenderSurfaceHandle());
    std::vector<float> depths(16 * 16, -1.0f);
    glBindTexture(GL_TEXTURE_2D, TextureIdMapGL_Query(id));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    device->GetState().textures[0].texID = -1;
    EXPECT_NEAR(depths[0], 0.25f, 0.01f);
}

TEST_F(RenderTargetTest, FewerColourTargetsDetachTheRest)
{
    auto attachmentName = reinterpret_cast<PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC>(
        eglGetProcAddress("glGetFramebufferAttachmentParameterivEXT"));
    ASSERT_NE(attachmentName, nullptr);
    if (gGraphicsCaps.maxMRTs < 4)
        GTEST_SKIP() << "fewer than four render targets";
    RenderSurfaceHandle colors[4];
    for (RenderSurfaceHandle& c : colors)
        c = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    device->SetRenderTargets(4, colors, depth, kCubeFaceUnknown);
    device->SetRenderTargets(2, colors, depth, kCubeFaceUnknown);
    for (int i = 0; i < 4; ++i)
    {
        GLint name = -1;
        attachmentName(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
        EXPECT_EQ(GLuint(name), i < 2 ? TextureName(colors[i]) : 0u) << i;
    }
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER1_ARB, &drawBuffer);
    EXPECT_EQ(drawBuffer, GLint(GL_COLOR_ATTACHMENT1_EXT));
}

TEST_F(RenderTargetTest, SampleCountIsCappedByTheDevice)
{
    auto renderbufferParameter = reinterpret_cast<PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC>(eglGetProcAddress("glGetRenderbufferParameterivEXT"));
    ASSERT_NE(renderbufferParameter, nullptr);
    // llvmpipe rounds any multisampled request up to its one sample count, so the cap shows at 1.
    gGraphicsCaps.gl.maxSamples = 1;
    RenderSurfaceHandle capped = Color(16, kRTFormatARGB32, false, 4);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GetRenderSurfaceGL(capped)->renderbuffer);
    GLint samples = -1;
    renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_EQ(samples, 0);
    gGraphicsCaps.gl.maxSamples = m_SavedCaps.gl.maxSamples;
    RenderSurfaceHandle msaa = Color(16, kRTFormatARGB32, false, 4);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GetRenderSurfaceGL(msaa)->renderbuffer);
    renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_GE(samples, 2);
    RenderSurfaceHandle single = Color(16, kRTFormatARGB32, false, 1);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GetRenderSurfaceGL(single)->renderbuffer);
    renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_EQ(samples, 0);
}

TEST_F(RenderTargetTest, SurfaceStorageIsCountedInTheDriverMemoryUntilDestroyed)
{
    ASSERT_TRUE(gGraphicsCaps.hasMultiSample);
    const size_t samples = size_t(std::min(4, gGraphicsCaps.gl.maxSamples));
    const size_t before = MemoryManager::m_RegisteredGfxDriverMemory;
    struct Case
    {
        const char* name;
        std::function<RenderSurfaceHandle()> make;
        size_t bytes;
    };
    const Case cases[] = {
        {"ARGB32 texture", [&] { return Color(16, kRTFormatARGB32, true); }, 16 * 16 * 4},
        {"half texture with mip maps", [&] { return Color(16, kRTFormatARGBHalf, true, 1, kTexDim2D, kSurfaceCreateMipmap); },
         (256 + 64 + 16 + 4 + 1) * 8},
        {"cube texture", [&] { return Color(8, kRTFormatARGB32, true, 1, kTexDimCUBE); }, 6 * 8 * 8 * 4},
        {"multisampled renderbuffer", [&] { return Color(16, kRTFormatARGB32, false, 4); }, 16 * 16 * 4 * samples},
        {"R8 renderbuffer", [&] { return Color(16, kRTFormatR8, false); }, 16 * 16},
        {"depth renderbuffer", [&] { return Depth(16, false); }, 16 * 16 * 4},
        {"depth texture", [&] { return Depth(16, true); }, 16 * 16 * 4},
    };
    size_t total = before;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.make().IsValid()) << c.name;
        total += c.bytes;
        EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, total) << c.name;
    }
    for (RenderSurfaceHandle& s : m_Surfaces)
        device->DestroyRenderSurface(s);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before);
}

TEST_F(RenderTargetTest, TargetChangesAreCountedWhileStatisticsAreCollected)
{
    RenderSurfaceHandle color = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    GfxDeviceStats& stats = device->GetFrameStats();
    stats.ResetFrame();
    device->SetRenderTargets(1, &color, depth, kCubeFaceUnknown);
    EXPECT_EQ(stats.GetStateStats().renderTargetChanges, 0);  // not collecting
    stats.BeginFrameStats();
    RenderSurfaceHandle screen;
    device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
    device->SetRenderTargets(1, &color, depth, kCubeFaceUnknown);
    device->SetRenderTargets(1, &color, depth, kCubeFaceUnknown);  // the same binding: no change
    EXPECT_EQ(stats.GetStateStats().renderTargetChanges, 2);
    stats.EndClientFrameStats();
    stats.ResetFrame();
    EXPECT_EQ(stats.GetStateStats().renderTargetChanges, 0);
}

TEST_F(RenderTargetTest, SRGBTargetStoresEncodedColours)
{
    ASSERT_TRUE(gGraphicsCaps.hasSRGBReadWrite);
    RenderSurfaceHandle srgb = Color(16, kRTFormatARGB32, true, 1, kTexDim2D, kSurfaceCreateSRGB);
    RenderSurfaceHandle linear = Color(16, kRTFormatARGB32, true);
    RenderSurfaceHandle depth = Depth(16, false);
    // A linear 0.5 is stored as 188 in an sRGB target with sRGB writes, as 128 otherwise.
    const struct { RenderSurfaceHandle target; GLint internalFormat; int stored; } cases[] = {
        {srgb, GL_SRGB8_ALPHA8_EXT, 188},
        {linear, GL_RGBA, 128},
    };
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        glBindTexture(GL_TEXTURE_2D, TextureName(c.target));
        EXPECT_EQ(gltest::LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
        device->GetState().textures[0].texID = -1;
        Bind(c.target, depth);
        device->SetSRGBWrite(true);
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearAll, black, 1.0f, 0);
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, grey);
        device->SetSRGBWrite(false);
        Bind(RenderSurfaceHandle(), RenderSurfaceHandle());
        const std::vector<uint8_t> pixels = gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureName(c.target), 0, 16, 16);
        EXPECT_NEAR(pixels[(8 * 16 + 8) * 4], c.stored, 1);
        EXPECT_EQ(pixels[(8 * 16 + 8) * 4 + 3], 255);
    }
}
