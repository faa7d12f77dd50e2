// The temporary render-texture pool, started and driven through the textures module the way the
// player does it (start-up event, the player loop's collection step, clean-up): exact-match reuse,
// the "TempBuffer %d" names, collection after 15 frames, release errors, sizes from the current
// camera, format and sRGB resolution, script requests discarding old contents, and the grab-pass
// services that hand pool textures to the shader library.

#include <gtest/gtest.h>

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTextureGrabServices.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
// A render manager whose current camera (when set) has the given pixel rectangle.
class CameraRenderManager : public IRenderManager
{
public:
    CameraRenderManager() : m_Saved(GetIRenderManager()) { SetIRenderManager(this); }
    ~CameraRenderManager() override { SetIRenderManager(m_Saved); }
    void AddOnRenderObject(ListNode<Behaviour>&) override {}
    void GetWindowOrigin(float& x, float& y) const override { x = y = 0.0F; }
    void ApplyWindowViewport() override {}
    bool GetCurrentCameraView(CurrentCameraView& out) const override
    {
        if (!hasCamera)
            return false;
        out.pixelRect[2] = width;
        out.pixelRect[3] = height;
        out.renderViewport[2] = int(width + 0.5F);
        out.renderViewport[3] = int(height + 0.5F);
        return true;
    }

    bool hasCamera = false;
    float width = 0.0F, height = 0.0F;

private:
    IRenderManager* m_Saved;
};

class RenderBufferPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnableRenderTextures();
        SendEngineEvent(EngineEvent::InitRenderBufferManager);
        ASSERT_NE(nullptr, GetRenderBufferManagerPtr());
    }
    void TearDown() override
    {
        SendEngineEvent(EngineEvent::CleanupRenderBufferManager);
        EXPECT_EQ(nullptr, GetRenderBufferManagerPtr());
        SetActiveColorSpace(kGammaColorSpace);
    }
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }
    RenderTexture* Get(int width, int height, int antiAliasing = 1, uint32_t flags = 0,
                       RenderTextureFormat format = kRTFormatARGB32,
                       RenderTextureReadWrite readWrite = kRTReadWriteLinear)
    {
        return Pool().GetTempBuffer(width, height, kDepthFormat24, format, flags, readWrite, antiAliasing);
    }
    // One frame of the player loop's collection step.
    static void CollectOnce()
    {
        PlayerLoopStepFunction step = GetModuleLoopStep(PlayerLoopAction::RenderBufferGarbageCollect);
        ASSERT_NE(nullptr, step);
        step();
    }

    DeviceScope m_Device;
};
} // namespace

TEST_F(RenderBufferPool, ReleasedTextureIsReusedByAnExactMatch)
{
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(nullptr, first);
    const int firstID = first->GetInstanceID();
    EXPECT_STREQ("TempBuffer 1", first->GetName());
    EXPECT_EQ(4, first->GetHideFlags());
    EXPECT_FALSE(first->IsCreated());
    EXPECT_EQ(1, Pool().GetTakenCount());
    Pool().ReleaseTempBuffer(first);
    EXPECT_EQ(0, Pool().GetTakenCount());
    EXPECT_EQ(1, Pool().GetFreeCount());

    CollectOnce();
    EXPECT_EQ(first, Get(256, 256));
    EXPECT_EQ(0, Pool().GetFreeCount());
    Pool().ReleaseTempBuffer(first);

    // Anything that differs makes a new texture, named by the pool's counter.
    struct Case
    {
        int width, height, antiAliasing;
        uint32_t flags;
        RenderTextureFormat format;
    };
    const Case cases[] = {
        {256, 256, 2, 0, kRTFormatARGB32},
        {128, 256, 1, 0, kRTFormatARGB32},
        {256, 128, 1, 0, kRTFormatARGB32},
        {256, 256, 1, 0, kRTFormatARGBHalf},
        {256, 256, 1, RenderBufferManager::kRBSampleOnlyDepth, kRTFormatARGB32},
        {256, 256, 1, RenderBufferManager::kRBCubemap, kRTFormatARGB32},
    };
    int counter = 1;
    for (const Case& c : cases)
    {
        RenderTexture* other = Get(c.width, c.height, c.antiAliasing, c.flags, c.format);
        ASSERT_NE(nullptr, other);
        EXPECT_NE(firstID, other->GetInstanceID());
        EXPECT_EQ(Format("TempBuffer %d", ++counter), other->GetName());
        EXPECT_EQ(c.antiAliasing, other->GetAntiAliasing());
        EXPECT_EQ((c.flags & RenderBufferManager::kRBSampleOnlyDepth) != 0, other->GetPoolDepthFlag());
        EXPECT_EQ((c.flags & RenderBufferManager::kRBCubemap) ? kTexDimCUBE : kTexDim2D, other->GetDimension());
        Pool().ReleaseTempBuffer(other);
    }
    EXPECT_EQ(int(std::size(cases)) + 1, Pool().GetFreeCount());
}

TEST_F(RenderBufferPool, UnusedTexturesAreCollectedAfter15Frames)
{
    for (int i = 0; i < 10; ++i)
        CollectOnce();
    RenderTexture* kept = Get(64, 64);
    RenderTexture* dropped = Get(32, 32);
    const int keptID = kept->GetInstanceID();
    const int droppedID = dropped->GetInstanceID();
    Pool().ReleaseTempBuffer(kept);
    Pool().ReleaseTempBuffer(dropped);
    ASSERT_EQ(10, Pool().GetCurrentFrame());

    // Released in frame 10: survives the collections of frames 11 to 25.
    for (int frame = 11; frame <= 25; ++frame)
    {
        CollectOnce();
        ASSERT_NE(nullptr, Object::IDToPointerNoThreadCheck(droppedID)) << frame;
    }
    // Taken again before it is collected, the other one stays.
    EXPECT_EQ(kept, Get(64, 64));
    CollectOnce();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(droppedID));
    EXPECT_EQ(static_cast<Object*>(kept), Object::IDToPointerNoThreadCheck(keptID));
    EXPECT_EQ(0, Pool().GetFreeCount());
    Pool().ReleaseTempBuffer(kept);
}

TEST_F(RenderBufferPool, TexturesDestroyedElsewhereAreSkipped)
{
    RenderTexture* texture = Get(64, 64);
    Pool().ReleaseTempBuffer(texture);
    DestroySingleObject(texture);
    RenderTexture* fresh = Get(64, 64);
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ("TempBuffer 2", fresh->GetName());
    for (int i = 0; i < 16; ++i)
        CollectOnce();
    EXPECT_EQ(0, Pool().GetFreeCount());
}

TEST_F(RenderBufferPool, ReleaseErrors)
{
    RenderTexture* texture = Get(64, 64);
    LogCapture log;
    Pool().ReleaseTempBuffer(nullptr);
    EXPECT_TRUE(log.Messages().empty());
    Pool().ReleaseTempBuffer(texture);
    Pool().ReleaseTempBuffer(texture);
    EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1, Pool().GetFreeCount());

    TextureScope objects;
    RenderTexture* outsider = objects.Make<RenderTexture>();
    Pool().ReleaseTempBuffer(outsider);
    EXPECT_EQ(2, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1, Pool().GetFreeCount());
}

TEST_F(RenderBufferPool, InvalidRequestsReturnNullSilently)
{
    CameraRenderManager manager;
    struct Case
    {
        int width, height, antiAliasing;
        uint32_t flags;
    };
    const Case cases[] = {
        {-1, -1, 1, 0},                             // no current camera
        {0, 0, 1, RenderBufferManager::kRBCubemap}, // cube below 1
        {100, 100, 1, RenderBufferManager::kRBCubemap},
        {128, 64, 1, RenderBufferManager::kRBCubemap},
        {64, 64, 3, 0},
        {64, 64, 16, 0},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Get(c.width, c.height, c.antiAliasing, c.flags)) << c.width << "x" << c.height;
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(0, Pool().GetTakenCount());
}

TEST_F(RenderBufferPool, MinusOneTakesTheCurrentCameraSize)
{
    CameraRenderManager manager;
    manager.hasCamera = true;
    manager.width = 320.4F;
    manager.height = 200.6F;
    RenderTexture* both = Get(-1, -1);
    ASSERT_NE(nullptr, both);
    EXPECT_EQ(320, both->GetWidth());
    EXPECT_EQ(201, both->GetHeight());
    RenderTexture* widthOnly = Get(-1, 50);
    ASSERT_NE(nullptr, widthOnly);
    EXPECT_EQ(320, widthOnly->GetWidth());
    EXPECT_EQ(50, widthOnly->GetHeight());
    Pool().ReleaseTempBuffer(both);
    Pool().ReleaseTempBuffer(widthOnly);
}

TEST_F(RenderBufferPool, DefaultFormatsAndColourSpace)
{
    // Format 7 is the device default (0) and matches a texture stored with 0; 9 is the HDR default.
    RenderTexture* plain = Get(64, 64);
    Pool().ReleaseTempBuffer(plain);
    EXPECT_EQ(plain, Get(64, 64, 1, 0, kRTFormatDefault));
    RenderTexture* hdr = Get(64, 64, 1, 0, kRTFormatDefaultHDR);
    EXPECT_EQ(kRTFormatARGBHalf, hdr->GetColorFormat());
    Pool().ReleaseTempBuffer(plain);
    Pool().ReleaseTempBuffer(hdr);

    // In gamma space an sRGB request asks for sRGB that the texture does not store: it never matches,
    // and each request makes a new texture.
    RenderTexture* srgb = Get(16, 16, 1, 0, kRTFormatARGB32, kRTReadWriteSRGB);
    EXPECT_FALSE(srgb->GetSRGBReadWrite());
    Pool().ReleaseTempBuffer(srgb);
    RenderTexture* again = Get(16, 16, 1, 0, kRTFormatARGB32, kRTReadWriteSRGB);
    EXPECT_NE(srgb, again);
    Pool().ReleaseTempBuffer(again);

    // In linear space the default mode is sRGB, and a matching texture is reused.
    SetActiveColorSpace(kLinearColorSpace);
    RenderTexture* linear = Get(16, 16, 1, 0, kRTFormatARGB32, kRTReadWriteDefault);
    EXPECT_TRUE(linear->GetSRGBReadWrite());
    Pool().ReleaseTempBuffer(linear);
    EXPECT_EQ(linear, Get(16, 16, 1, 0, kRTFormatARGB32, kRTReadWriteSRGB));
    // The HDR default never gets sRGB.
    EXPECT_FALSE(Get(16, 16, 1, 0, kRTFormatDefaultHDR, kRTReadWriteSRGB)->GetSRGBReadWrite());
}

// In linear space a released HDR buffer is what the next identical request gets, for every read-write
// mode: the pool asks for the sRGB setting the texture really stores.
TEST_F(RenderBufferPool, ReleasedHDRBufferInLinearSpaceIsReused)
{
    SetActiveColorSpace(kLinearColorSpace);
    for (RenderTextureReadWrite readWrite : {kRTReadWriteDefault, kRTReadWriteSRGB, kRTReadWriteLinear})
        for (RenderTextureFormat format : {kRTFormatDefaultHDR, kRTFormatARGBHalf})
        {
            SCOPED_TRACE("read-write " + std::to_string(int(readWrite)) + ", format " + std::to_string(int(format)));
            RenderTexture* hdr = Get(32, 16, 1, 0, format, readWrite);
            ASSERT_NE(nullptr, hdr);
            EXPECT_FALSE(hdr->GetSRGBReadWrite());
            Pool().ReleaseTempBuffer(hdr);
            RenderTexture* again = Get(32, 16, 1, 0, format, readWrite);
            EXPECT_EQ(hdr, again);
            Pool().ReleaseTempBuffer(again);
        }
}

TEST_F(RenderBufferPool, ScriptRequestsDiscardReusedContents)
{
    TextureTestDevice& device = m_Device.device();
    RenderTexture* texture = Get(64, 64);
    ASSERT_TRUE(texture->Create());
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;
    Pool().ReleaseTempBuffer(texture);

    // An engine request keeps the contents; the settings go back to their defaults with clamp.
    EXPECT_EQ(texture, Get(64, 64));
    EXPECT_TRUE(device.discardedSurfaces.empty());
    EXPECT_FALSE(texture->GetCreatedFromScript());
    EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapMode);
    EXPECT_EQ(kTexFilterBilinear, texture->GetSettings().m_FilterMode);
    EXPECT_TRUE(texture->IsCreated());
    Pool().ReleaseTempBuffer(texture);

    EXPECT_EQ(texture, Get(64, 64, 1, RenderBufferManager::kRBCreatedFromScript));
    EXPECT_TRUE(texture->GetCreatedFromScript());
    EXPECT_EQ(2u, device.discardedSurfaces.size());
    Pool().ReleaseTempBuffer(texture);
}

TEST_F(RenderBufferPool, CleanupDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Get(64, 64);
    RenderTexture* free = Get(32, 32);
    const int takenID = taken->GetInstanceID();
    const int freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    Pool().Cleanup();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(takenID));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(freeID));
    EXPECT_EQ(0, Pool().GetTakenCount());
    EXPECT_EQ(0, Pool().GetFreeCount());
    // The counter stays.
    EXPECT_STREQ("TempBuffer 3", Get(8, 8)->GetName());
}

TEST_F(RenderBufferPool, GrabPassServicesAnswerFromTheCameraAndThePool)
{
    Tintcraft::IGrabPassServices& services = GetRenderTextureGrabServices();
    EXPECT_TRUE(services.AreRenderTexturesEnabled());
    {
        // Without a render manager no camera is current.
        EXPECT_FALSE(services.HasCurrentCamera());
        int width = -7, height = -7;
        services.GetGrabSize(width, height);
        EXPECT_EQ(-7, width);
    }
    CameraRenderManager manager;
    EXPECT_FALSE(services.HasCurrentCamera());
    EXPECT_TRUE(services.GetCurrentCameraProjection().IsIdentity());
    manager.hasCamera = true;
    manager.width = 99.6F;
    manager.height = 50.2F;
    EXPECT_TRUE(services.HasCurrentCamera());
    EXPECT_FALSE(services.IsCurrentCameraHDR());
    int width = 0, height = 0;
    services.GetGrabSize(width, height);
    EXPECT_EQ(100, width);
    EXPECT_EQ(50, height);

    // A temporary texture with the camera's rectangle grabbed into it; texel height flipped on a
    // device with top-down texture coordinates.
    RenderTexture* texture = services.GetTemporary(width, height, kDepthFormat24, kRTFormatDefault);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(1, Pool().GetTakenCount());
    m_Device.device().SetUsesOpenGLTextureCoords(false);
    services.GrabPixels(texture);
    ASSERT_EQ(1u, m_Device.device().grabs.size());
    EXPECT_EQ((std::array<int, 4>{0, 0, 100, 50}), m_Device.device().grabs[0]);
    EXPECT_LT(texture->GetTexelSizeY(), 0.0F);

    // While a render texture is active, its size is the grab size.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    services.GetGrabSize(width, height);
    EXPECT_EQ(100, width);
    EXPECT_EQ(50, height);
    RenderTexture::SetActive(nullptr);

    services.ReleaseTemporary(texture);
    EXPECT_EQ(0, Pool().GetTakenCount());
    EXPECT_EQ(1, Pool().GetFreeCount());
}
