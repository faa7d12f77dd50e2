// Render textures on the recording device: the creation rules (size limits and shrinking, formats,
// cube maps, anti-aliasing with a resolve surface, native depth), the setters that refuse changes once
// created, awakening, the 64-bit memory estimate and the device counter, SetActive's viewports,
// GrabPixels' clipping, releasing everything on a device reset, and the stored layout read from
// hand-made bytes in both byte orders.

#include <gtest/gtest.h>

#include <climits>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
RenderTexture* MakeRenderTexture(TextureScope& objects, int width, int height)
{
    RenderTexture* texture = objects.Make<RenderTexture>();
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

const SurfaceCall* FindSurface(const TextureTestDevice& device, RenderSurfaceHandle handle)
{
    for (const SurfaceCall& call : device.surfaces)
        if (call.handle == handle)
            return &call;
    return nullptr;
}

// A render manager that only answers the window rectangle and counts the window viewports it sets.
class WindowRenderManager : public IRenderManager
{
public:
    WindowRenderManager() : m_Saved(GetIRenderManager()) { SetIRenderManager(this); }
    ~WindowRenderManager() override { SetIRenderManager(m_Saved); }
    void AddOnRenderObject(ListNode<Behaviour>&) override {}
    void GetWindowOrigin(float& x, float& y) const override
    {
        x = window.x;
        y = window.y;
    }
    void ApplyWindowViewport() override
    {
        ++windowViewports;
        GetGfxDevice().SetViewport(int(window.x), int(window.y), int(window.width), int(window.height));
    }
    bool GetCurrentCameraView(CurrentCameraView&) const override { return false; }

    Rectf window = Rectf(10, 20, 640, 480);
    int windowViewports = 0;

private:
    IRenderManager* m_Saved;
};
} // namespace

TEST(RenderTexture, CreateShrinksPowerOfTwoSizesToTheDeviceLimit)
{
    struct Case
    {
        int width, height;
        bool ok;
        int createdWidth, createdHeight;
    };
    const Case cases[] = {
        {4096, 4096, true, 1024, 1024},
        {2048, 16, true, 1024, 8},
        {4096, 4, true, 1024, 4},
        {1024, 1024, true, 1024, 1024},
        {1000, 1000, true, 1000, 1000},
        // Too large and not a power of two: refused, the size stays.
        {2000, 2000, false, 2000, 2000},
        {2000, 8, false, 2000, 8},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope;
        EnableRenderTextures(1024);
        TextureScope objects;
        RenderTexture* texture = MakeRenderTexture(objects, c.width, c.height);
        LogCapture log;
        EXPECT_EQ(c.ok, texture->Create()) << c.width << "x" << c.height;
        EXPECT_EQ(c.createdWidth, texture->GetWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(c.createdHeight, texture->GetHeight()) << c.width << "x" << c.height;
        EXPECT_EQ(c.ok ? 0 : 1, log.Count("RenderTexture.Create failed: requested size is too large."));
        EXPECT_EQ(c.ok, texture->IsCreated());
        if (c.ok)
        {
            const SurfaceCall* color = FindSurface(scope.device(), texture->GetColorSurfaceHandle());
            ASSERT_NE(nullptr, color);
            EXPECT_EQ(c.createdWidth, color->width);
            EXPECT_EQ(c.createdHeight, color->height);
            EXPECT_FLOAT_EQ(1.0F / float(c.createdWidth), texture->GetTexelSizeX());
        }
    }
}

TEST(RenderTexture, CreateRefusesWhatTheDeviceCannotMake)
{
    struct Case
    {
        const char* what;
        void (*setup)(RenderTexture&);
        const char* message;
    };
    const Case cases[] = {
        {"zero width", [](RenderTexture& t) { t.SetWidth(0); },
         "RenderTexture.Create failed: width & height must be larger than 0"},
        {"non-square cube",
         [](RenderTexture& t) {
             t.SetDimension(kTexDimCUBE);
             t.SetHeight(128);
         },
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"unsupported format", [](RenderTexture& t) { t.SetColorFormat(kRTFormatA2R10G10B10); },
         "RenderTexture.Create failed: format unsupported."},
        {"non-power-of-two without support",
         [](RenderTexture& t) {
             gGraphicsCaps.npotRenderTextureSupport = kNPOTNone;
             t.SetWidth(100);
         },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"cube without render-to-cube",
         [](RenderTexture& t) {
             gGraphicsCaps.hasRenderToCubemap = false;
             t.SetDimension(kTexDimCUBE);
         },
         "RenderTexture.Create failed: cubemap not supported."},
        {"depth cube",
         [](RenderTexture& t) {
             gGraphicsCaps.hasRenderToCubemap = true;
             t.SetDimension(kTexDimCUBE);
             t.SetColorFormat(kRTFormatDepth);
         },
         "RenderTexture.Create failed: cubemap not supported."},
        {"volume without 3D textures", [](RenderTexture& t) { t.SetDimension(kTexDim3D); },
         "RenderTexture.Create failed: volume texture not supported."},
        {"no surface at all",
         [](RenderTexture&) {
             static_cast<TextureTestDevice&>(GetGfxDevice()).refuseColorSurfaces = true;
             static_cast<TextureTestDevice&>(GetGfxDevice()).refuseDepthSurfaces = true;
         },
         "RenderTexture.Create failed"},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope;
        EnableRenderTextures();
        TextureScope objects;
        RenderTexture* texture = MakeRenderTexture(objects, 256, 256);
        c.setup(*texture);
        LogCapture log;
        EXPECT_FALSE(texture->Create()) << c.what;
        EXPECT_FALSE(texture->IsCreated()) << c.what;
        ASSERT_EQ(1u, log.Messages().size()) << c.what;
        EXPECT_EQ(c.message, log.Messages()[0]) << c.what;
        EXPECT_EQ(0, scope.device().GetRenderTextureBytes()) << c.what;
    }

    // Without render-texture support nothing is made and nothing is said.
    DeviceScope scope;
    TextureScope objects;
    RenderTexture* texture = MakeRenderTexture(objects, 256, 256);
    LogCapture log;
    EXPECT_FALSE(texture->Create());
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(nullptr, RenderTexture::EnsureRenderTextureIsCreated(texture));
}

TEST(RenderTexture, SurfacesOfTheCreationCases)
{
    struct Case
    {
        const char* what;
        void (*setup)(RenderTexture&);
        // Expected: colour surface texture (0 none, 1 the TextureID), resolve surface, depth texture
        // (0 none, 1 TextureID, 2 secondary), samples, colour flags, depth flags.
        int colorTexture;
        bool resolve;
        int depthTexture;
        int samples;
        uint32_t colorFlags;
        uint32_t depthFlags;
    };
    const Case cases[] = {
        {"plain", [](RenderTexture&) {}, 1, false, 0, 1, 0, 0},
        {"depth readable as texture", [](RenderTexture&) { gGraphicsCaps.hasDepthTextureWithStencil = true; }, 1,
         false, 2, 1, 0, 0},
        {"8 samples through a resolve surface",
         [](RenderTexture& t) {
             gGraphicsCaps.hasMultiSample = true;
             t.SetAntiAliasing(8);
         },
         0, true, 0, 8, 0, 0},
        {"8 samples without multisampling", [](RenderTexture& t) { t.SetAntiAliasing(8); }, 1, false, 0, 1, 0, 0},
        {"native depth",
         [](RenderTexture& t) {
             gGraphicsCaps.hasNativeDepthTexture = true;
             t.SetColorFormat(kRTFormatDepth);
         },
         0, false, 1, 1, 64, 0},
        {"native shadow map",
         [](RenderTexture& t) {
             gGraphicsCaps.hasNativeShadowMap = true;
             t.SetColorFormat(kRTFormatShadowMap);
         },
         0, false, 1, 1, 64, 8},
        {"mip maps",
         [](RenderTexture& t) {
             gGraphicsCaps.hasAutoMipMapGeneration = true;
             t.SetMipMap(true);
         },
         1, false, 0, 1, 2, 0},
        {"random write and pool depth",
         [](RenderTexture& t) {
             t.SetEnableRandomWrite(true);
             t.SetPoolDepthFlag(true);
         },
         1, false, 0, 1, 16, 32},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope;
        EnableRenderTextures();
        TextureScope objects;
        RenderTexture* texture = MakeRenderTexture(objects, 256, 256);
        c.setup(*texture);
        ASSERT_TRUE(texture->Create()) << c.what;
        const TextureID ids[] = {0, texture->GetTextureID(), texture->GetSecondaryTextureID()};
        const SurfaceCall* color = FindSurface(scope.device(), texture->GetColorSurfaceHandle());
        const SurfaceCall* depth = FindSurface(scope.device(), texture->GetDepthSurfaceHandle());
        const SurfaceCall* resolve = FindSurface(scope.device(), texture->GetResolvedColorSurfaceHandle());
        ASSERT_NE(nullptr, color) << c.what;
        ASSERT_NE(nullptr, depth) << c.what;
        EXPECT_EQ(ids[c.colorTexture], color->texture) << c.what;
        EXPECT_EQ(c.samples, color->samples) << c.what;
        EXPECT_EQ(c.colorFlags, color->flags) << c.what;
        EXPECT_EQ(ids[c.depthTexture], depth->texture) << c.what;
        EXPECT_EQ(c.samples, depth->samples) << c.what;
        EXPECT_EQ(c.depthFlags, depth->flags) << c.what;
        EXPECT_EQ(c.depthTexture == 2, texture->IsSecondaryTextureIDUsed()) << c.what;
        ASSERT_EQ(c.resolve, resolve != nullptr) << c.what;
        if (resolve != nullptr)
        {
            EXPECT_EQ(texture->GetTextureID(), resolve->texture) << c.what;
            EXPECT_EQ(1, resolve->samples) << c.what;
        }
    }
}

TEST(RenderTexture, SettersRefuseChangesOnceCreated)
{
    struct Case
    {
        void (*change)(RenderTexture&);
        void (*same)(RenderTexture&);
        const char* message;
    };
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(128); }, nullptr, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetHeight(128); }, nullptr, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(kRTFormatARGBHalf); }, nullptr,
         "Changing format of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); }, nullptr,
         "Setting depth of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); }, [](RenderTexture& t) { t.SetAntiAliasing(1); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetVolumeDepth(4); }, [](RenderTexture& t) { t.SetVolumeDepth(1); },
         "Setting volume depth of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCUBE); }, [](RenderTexture& t) { t.SetDimension(kTexDim2D); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetEnableRandomWrite(true); },
         [](RenderTexture& t) { t.SetEnableRandomWrite(false); },
         "Can't change random write mode of already created render texture!"},
        {[](RenderTexture& t) { t.SetSRGBReadWrite(true); }, nullptr,
         "Changing srgb mode of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(true); }, [](RenderTexture& t) { t.SetMipMap(false); },
         "Setting mipmap mode of render texture that is loaded not supported!"},
    };
    DeviceScope scope;
    EnableRenderTextures();
    gGraphicsCaps.hasAutoMipMapGeneration = true;
    TextureScope objects;
    for (const Case& c : cases)
    {
        RenderTexture* texture = MakeRenderTexture(objects, 256, 256);
        ASSERT_TRUE(texture->Create());
        {
            LogCapture log;
            c.change(*texture);
            ASSERT_EQ(1u, log.Messages().size()) << c.message;
            EXPECT_EQ(c.message, log.Messages()[0]);
        }
        EXPECT_EQ(256, texture->GetWidth());
        EXPECT_EQ(256, texture->GetHeight());
        EXPECT_EQ(kRTFormatARGB32, texture->GetColorFormat());
        EXPECT_EQ(kDepthFormat24, texture->GetDepthFormat());
        EXPECT_EQ(1, texture->GetAntiAliasing());
        EXPECT_EQ(kTexDim2D, texture->GetDimension());
        EXPECT_FALSE(texture->HasMipMap());
        if (c.same != nullptr)
        {
            LogCapture log;
            c.same(*texture);
            EXPECT_TRUE(log.Messages().empty()) << c.message;
        }
        // Released, the same change goes through.
        texture->Release();
        EXPECT_FALSE(texture->IsCreated());
        LogCapture log;
        c.change(*texture);
        EXPECT_TRUE(log.Messages().empty()) << c.message;
    }
}

TEST(RenderTexture, SetterRulesWhileNotCreated)
{
    DeviceScope scope;
    EnableRenderTextures();
    TextureScope objects;
    RenderTexture* texture = MakeRenderTexture(objects, 256, 256);

    LogCapture log;
    texture->SetAntiAliasing(3);
    EXPECT_EQ(1, log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    EXPECT_EQ(1, texture->GetAntiAliasing());

    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(kRTFormatARGB32, texture->GetColorFormat());
    texture->GetSettings().m_Aniso = 4;
    texture->SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(0, texture->GetAnisoLevel());

    // Without mip-map generation for render textures the flag stays off.
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->HasMipMap());

    // sRGB only in linear colour space, and never for the device's HDR default.
    texture->SetColorFormat(kRTFormatARGB32);
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    SetActiveColorSpace(kLinearColorSpace);
    texture->SetSRGBReadWrite(true);
    EXPECT_TRUE(texture->GetSRGBReadWrite());
    texture->SetColorFormat(kRTFormatARGBHalf);
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    SetActiveColorSpace(kGammaColorSpace);
    EXPECT_EQ(1u, log.Messages().size());
}

TEST(RenderTexture, AwakeningNormalisesTheDescription)
{
    DeviceScope scope;
    EnableRenderTextures();
    gGraphicsCaps.hasRenderToCubemap = true;
    TextureScope objects;

    // A stored anti-aliasing of 3 survives (only 1 to 8 is enforced); sizes below 1 become 1.
    RenderTexture* stored = objects.Make<RenderTexture>();
    Bytes b;
    b.String("rt").I32(0).I32(-5).I32(3).I32(2).I32(0).U8(0).U8(0).Align().I32(1).I32(1).F32(0).I32(0);
    ASSERT_TRUE(ReadObjectBytes(*stored, b.data(), false));
    stored->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(3, stored->GetAntiAliasing());
    EXPECT_EQ(1, stored->GetWidth());
    EXPECT_EQ(1, stored->GetHeight());
    // 1×1 is a power of two: repeat stays.
    EXPECT_EQ(kTexWrapRepeat, stored->GetSettings().m_WrapMode);

    // A cube takes its height from its width when awoken ...
    RenderTexture* cube = objects.Make<RenderTexture>();
    cube->SetDimension(kTexDimCUBE);
    cube->SetWidth(256);
    cube->SetHeight(128);
    cube->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(256, cube->GetHeight());
    // ... but the same sizes set afterwards fail in Create.
    cube->SetHeight(128);
    LogCapture log;
    EXPECT_FALSE(cube->Create());
    EXPECT_EQ(1, log.Count("cube maps must be power of two and width must match height"));

    // Repeat on a non-power-of-two size, and any wrap on a depth format, becomes clamp.
    RenderTexture* npot = objects.Make<RenderTexture>();
    npot->SetWidth(100);
    npot->GetSettings().m_WrapMode = kTexWrapRepeat;
    npot->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(kTexWrapClamp, npot->GetSettings().m_WrapMode);
}

TEST(RenderTexture, MemoryEstimateIn64Bits)
{
    struct Case
    {
        int width, height, depth;
        RenderTextureFormat color;
        DepthBufferFormat depthFormat;
        TextureDimension dimension;
        bool mip;
        int64_t bytes;
    };
    const Case cases[] = {
        {256, 256, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, false, 256 * 256 * 8},
        {256, 256, 1, kRTFormatARGB32, kDepthFormatNone, kTexDim2D, true, 256 * 256 * 4 + 256 * 256 * 4 / 3},
        {64, 64, 8, kRTFormatRHalf, kDepthFormat16, kTexDim3D, false, 64 * 64 * 2 * 8 + 64 * 64 * 2},
        {4096, 4096, 1, kRTFormatARGBFloat, kDepthFormat24, kTexDimCUBE, false,
         int64_t(4096) * 4096 * 16 * 6 + int64_t(4096) * 4096 * 4},
        {16384, 16384, 1, kRTFormatARGBFloat, kDepthFormatNone, kTexDim2D, false, int64_t(16384) * 16384 * 16},
    };
    DeviceScope scope;
    gGraphicsCaps.hasAutoMipMapGeneration = true;
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, RenderTexture::EstimateRenderTextureSize(c.width, c.height, c.depth, c.color, c.depthFormat,
                                                                    c.dimension, c.mip))
            << c.width << "x" << c.height << " format " << int(c.color);

    // A 4096² float cube with 8 samples: 13 421 772 800 bytes, counted by the device while created.
    EnableRenderTextures(4096);
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.hasMultiSample = true;
    TextureScope objects;
    RenderTexture* cube = objects.Make<RenderTexture>();
    cube->SetWidth(4096);
    cube->SetHeight(4096);
    cube->SetDimension(kTexDimCUBE);
    cube->SetColorFormat(kRTFormatARGBFloat);
    cube->SetAntiAliasing(8);
    cube->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const int64_t expected = int64_t(13421772800);
    EXPECT_EQ(expected, cube->GetRuntimeMemorySize64());
    EXPECT_EQ(INT_MAX, cube->GetRuntimeMemorySize());
    ASSERT_TRUE(cube->Create());
    EXPECT_EQ(expected, scope.device().GetRenderTextureBytes());
    cube->Release();
    EXPECT_EQ(0, scope.device().GetRenderTextureBytes());

    // A 2D target with 8 samples is counted eight times.
    RenderTexture* msaa = MakeRenderTexture(objects, 256, 256);
    msaa->SetAntiAliasing(8);
    ASSERT_TRUE(msaa->Create());
    EXPECT_EQ(int64_t(256) * 256 * 8 * 8, scope.device().GetRenderTextureBytes());
}

TEST(RenderTexture, SetActiveViewportsAndTargets)
{
    DeviceScope scope;
    EnableRenderTextures();
    WindowRenderManager manager;
    TextureScope objects;
    TextureTestDevice& device = scope.device();
    RenderTexture* texture = MakeRenderTexture(objects, 128, 64);
    device.SetUsesOpenGLTextureCoords(false);

    // Targeting a texture creates it and sets the viewport to its size.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(texture, RenderTexture::GetActive());
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(128, viewport[2]);
    EXPECT_EQ(64, viewport[3]);
    EXPECT_EQ(texture->GetColorSurfaceHandle(), device.GetActiveRenderColorSurface(0));
    // Not a device with OpenGL texture coordinates: the projection is inverted into a texture.
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    // The same target again changes nothing.
    EXPECT_FALSE(RenderTexture::SetActive(texture));

    // The back buffer: the window rectangle from the render manager, projection not inverted.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(1, manager.windowViewports);
    device.GetViewport(viewport);
    EXPECT_EQ(10, viewport[0]);
    EXPECT_EQ(480, viewport[3]);
    EXPECT_FALSE(device.GetInvertProjectionMatrix());

    // Keep-viewport leaves it alone; the other flags reach the device.
    device.SetViewport(1, 2, 3, 4);
    EXPECT_TRUE(RenderTexture::SetActive(texture, kCubeFaceUnknown,
                                         RenderTexture::kSetActiveKeepViewport |
                                             RenderTexture::kSetActiveDontRestoreColor |
                                             RenderTexture::kSetActiveDontRestoreDepth));
    device.GetViewport(viewport);
    EXPECT_EQ(3, viewport[2]);
    EXPECT_EQ(3u, device.targetFlags.back());

    // Releasing the active texture is reported and clears it.
    LogCapture log;
    texture->Release();
    EXPECT_EQ(1, log.Count("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    // With OpenGL texture coordinates nothing is inverted.
    device.SetUsesOpenGLTextureCoords(true);
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_FALSE(device.GetInvertProjectionMatrix());

    // An uncreatable texture targets the back buffer.
    RenderTexture* broken = MakeRenderTexture(objects, 1000, 1000);
    gGraphicsCaps.maxRenderTextureSize = 512;
    EXPECT_TRUE(RenderTexture::SetActive(broken));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST(RenderTexture, AntiAliasedTargetIsResolvedWhenLeft)
{
    DeviceScope scope;
    EnableRenderTextures();
    gGraphicsCaps.hasMultiSample = true;
    TextureScope objects;
    RenderTexture* msaa = MakeRenderTexture(objects, 64, 64);
    msaa->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(msaa));
    scope.device().ClearCalls();
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(1u, scope.device().CallsStartingWith("ResolveColorSurface").size());
}

TEST(RenderTexture, GrabPixelsClipsToTheTexture)
{
    struct Case
    {
        int x, y, width, height;
        int antiAliasing;
        std::array<int, 4> grabbed; // width 0: nothing grabbed
    };
    const Case cases[] = {
        {-10, -10, 100, 100, 1, {0, 0, 64, 64}},
        {5, 6, 20, 30, 1, {5, 6, 20, 30}},
        {-100, 0, 50, 50, 1, {0, 0, 0, 0}},
        {0, 0, 32, 32, 2, {0, 0, 32, 32}},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope;
        EnableRenderTextures();
        gGraphicsCaps.hasMultiSample = true;
        TextureScope objects;
        RenderTexture* texture = MakeRenderTexture(objects, 64, 64);
        texture->SetAntiAliasing(c.antiAliasing);
        scope.device().GetFrameStats().BeginFrameStats();
        texture->GrabPixels(c.x, c.y, c.width, c.height);
        EXPECT_TRUE(texture->IsCreated());
        if (c.grabbed[2] == 0)
        {
            EXPECT_TRUE(scope.device().grabs.empty()) << c.x;
            continue;
        }
        ASSERT_EQ(1u, scope.device().grabs.size()) << c.x;
        EXPECT_EQ(c.grabbed, scope.device().grabs[0]) << c.x;
        EXPECT_EQ(1, scope.device().GetFrameStats().GetStateStats().renderTargetChanges);
    }
}

TEST(RenderTexture, DeviceResetReleasesEveryTexture)
{
    DeviceScope scope;
    EnableRenderTextures();
    TextureScope objects;
    RenderTexture* a = MakeRenderTexture(objects, 64, 64);
    RenderTexture* b = MakeRenderTexture(objects, 32, 32);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    ASSERT_GT(scope.device().GetRenderTextureBytes(), 0);

    SendEngineEvent(EngineEvent::ReleaseAllRenderTextures);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(0, scope.device().GetRenderTextureBytes());
    EXPECT_EQ(4u, scope.device().destroyedSurfaces.size());
    // They come back on first use.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());

    // Switching render textures off releases them and keeps them from being made.
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(RenderTexture::IsEnabled());
    EXPECT_FALSE(b->Create());
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(b->Create());
}

TEST(RenderTexture, DiscardContentsOfCreatedSurfacesOnly)
{
    DeviceScope scope;
    EnableRenderTextures();
    TextureScope objects;
    RenderTexture* texture = MakeRenderTexture(objects, 64, 64);
    texture->DiscardContents();
    EXPECT_TRUE(scope.device().discardedSurfaces.empty());
    ASSERT_TRUE(texture->Create());
    texture->DiscardContents(true, false);
    EXPECT_EQ(std::vector<uintptr_t>{texture->GetColorSurfaceHandle().object}, scope.device().discardedSurfaces);
    texture->DiscardContents();
    EXPECT_EQ(3u, scope.device().discardedSurfaces.size());
}

TEST(RenderTexture, StoredLayoutInBothByteOrders)
{
    DeviceScope scope;
    TextureScope objects;
    for (bool bigEndian : {false, true})
    {
        Bytes b(bigEndian);
        // name, width, height, anti-aliasing, depth format, colour format, mip map, sRGB, then the
        // texture settings: filter, aniso, mip bias, wrap.
        b.String("target").I32(512).I32(128).I32(4).I32(1).I32(2).U8(1).U8(1).Align();
        b.I32(2).I32(3).F32(-0.5F).I32(0);
        RenderTexture* texture = objects.Make<RenderTexture>();
        ASSERT_TRUE(ReadObjectBytes(*texture, b.data(), bigEndian)) << bigEndian;
        EXPECT_STREQ("target", texture->GetName());
        EXPECT_EQ(512, texture->GetWidth());
        EXPECT_EQ(128, texture->GetHeight());
        EXPECT_EQ(4, texture->GetAntiAliasing());
        EXPECT_EQ(kDepthFormat16, texture->GetDepthFormat());
        EXPECT_EQ(kRTFormatARGBHalf, texture->GetColorFormat());
        EXPECT_TRUE(texture->HasMipMap());
        EXPECT_TRUE(texture->GetSRGBReadWrite());
        EXPECT_EQ(2, texture->GetSettings().m_FilterMode);
        EXPECT_EQ(3, texture->GetSettings().m_Aniso);
        EXPECT_EQ(-0.5F, texture->GetSettings().m_MipBias);
        EXPECT_EQ(0, texture->GetSettings().m_WrapMode);
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(*texture));
        }
    }

    // Formats outside their enumerations are damaged data: reported, replaced by the defaults.
    Bytes damaged;
    damaged.String("bad").I32(64).I32(64).I32(1).I32(7).I32(40).U8(0).U8(0).Align().I32(1).I32(1).F32(0).I32(1);
    RenderTexture* texture = objects.Make<RenderTexture>();
    LogCapture log;
    ASSERT_TRUE(ReadObjectBytes(*texture, damaged.data(), false));
    EXPECT_EQ(1, log.Count("colour format 40 is invalid"));
    EXPECT_EQ(1, log.Count("depth format 7 is invalid"));
    EXPECT_EQ(kRTFormatARGB32, texture->GetColorFormat());
    EXPECT_EQ(kDepthFormat24, texture->GetDepthFormat());
}
