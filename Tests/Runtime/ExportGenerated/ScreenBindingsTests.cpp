// The screen, render textures and movie textures from scripts: requests reach the screen manager (and
// only when they change something), render-texture settings reach the texture, the buffers and records
// scripts get back have the managed layouts, and the failures scripts see.

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Hands out numbered render surfaces and notes the flags set on each.
class SurfaceDevice : public RecordingGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, RenderTextureFormat, uint32_t) override
    {
        return RenderSurfaceHandle(uintptr_t(++m_Surfaces));
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, DepthBufferFormat, uint32_t) override
    {
        return RenderSurfaceHandle(uintptr_t(++m_Surfaces));
    }
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t keepFlags) override
    {
        surfaceFlags[surface.object] = (surfaceFlags[surface.object] & keepFlags) | flags;
    }
    std::map<uintptr_t, uint32_t> surfaceFlags;

private:
    int m_Surfaces = 100;
};

class ScreenBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.hasRenderTo3DTexture = true;
        gGraphicsCaps.hasCubeTextures = true;
        gGraphicsCaps.has3DTextures = true;
        gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
        gGraphicsCaps.hasAutoMipMapGeneration = true;
        Tintcraft::CreateRuntimeShaderGlobals();
        InstallShaderTextureServices();
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        SetGfxDevice(&m_Device);
        m_OwnPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnPool)
            RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        if (m_OwnPool)
            RenderBufferManager::CleanupRenderBufferManager();
        else if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        ReleaseScreenManager();
    }
    // A render texture made by a script.
    RenderTexture& MakeFromScript(int width, int height, int depth)
    {
        MonoObject* wrapper = CallScript("RenderTextureScripts", "Make", { &width, &height, &depth });
        RenderTexture* texture = static_cast<RenderTexture*>(GetCachedPtrFromScriptingWrapper(wrapper));
        EXPECT_NE(nullptr, texture);
        m_Ids.push_back(texture->GetInstanceID());
        return *texture;
    }
    template<class T>
    T& MakeAsset()
    {
        T* object = CreateObjectFromCode<T>();
        m_Ids.push_back(object->GetInstanceID());
        return *object;
    }
    static MonoObject* W(Object& o) { return ObjectToScriptingObjectImpl(&o); }

    GraphicsCaps m_SavedCaps;
    bool m_OwnPool = false;
    SurfaceDevice m_Device;
    std::vector<int> m_Ids;
};
}

TEST_F(ScreenBindings, ScreenReadsTheScreenManager)
{
    // No screen manager: every getter has its empty answer.
    ExpectChecks(CallScriptString("ScreenScripts", "Read"),
                 { { "resolutions", "0" }, { "first resolution", "none" }, { "currentResolution", "0x0@0" }, { "width", "0" }, { "height", "0" },
                   { "dpi", "0.000" }, { "fullScreen", "False" }, { "sleepTimeout", "-1" }, { "orientation", "Unknown" } });

    InitScreenManager();
    ASSERT_TRUE(GetScreenManager().SwitchToBatchmode());
    const ScreenManager::Resolutions modes = GetScreenManager().GetResolutions(0, false);
    ASSERT_EQ(1u, modes.size());
    const std::string mode = std::to_string(modes[0].width) + "x" + std::to_string(modes[0].height) + "@" + std::to_string(modes[0].refreshRate);
    const ScreenManager::Resolution current = GetScreenManager().GetCurrentResolution();
    ExpectChecks(CallScriptString("ScreenScripts", "Read"),
                 { { "resolutions", "1" }, { "first resolution", mode },
                   { "currentResolution", std::to_string(current.width) + "x" + std::to_string(current.height) + "@" + std::to_string(current.refreshRate) },
                   { "width", "640" }, { "height", "480" }, { "dpi", "0.000" }, { "fullScreen", "False" }, { "sleepTimeout", "-1" },
                   { "orientation", "Portrait" } });

    // The 12-byte record: width, height and refresh rate at offsets 0, 4 and 8.
    unsigned char bytes[12];
    std::memset(bytes, 0xEE, sizeof(bytes));
    CallScript("ScreenScripts", "CurrentResolutionInto", { bytes });
    int32_t fields[3];
    std::memcpy(&fields[0], bytes + 0, 4);
    std::memcpy(&fields[1], bytes + 4, 4);
    std::memcpy(&fields[2], bytes + 8, 4);
    EXPECT_EQ(current.width, fields[0]);
    EXPECT_EQ(current.height, fields[1]);
    EXPECT_EQ(current.refreshRate, fields[2]);
}

// Requests are recorded for the player loop; asking for the full-screen state the screen is in records
// nothing.
TEST_F(ScreenBindings, ResolutionAndFullScreenAreRequests)
{
    InitScreenManager();
    ScreenManager& screen = GetScreenManager();
    ASSERT_TRUE(screen.SwitchToBatchmode());
    int width = 800, height = 600, rate = 75;
    bool fullscreen = true;
    CallScript("ScreenScripts", "Request", { &width, &height, &fullscreen, &rate });
    EXPECT_EQ(800, screen.GetRequestedWidth());
    EXPECT_EQ(600, screen.GetRequestedHeight());
    EXPECT_EQ(640, screen.GetWidth());

    const struct
    {
        bool value;
        int recorded;
    } rows[] = { { false, -1 }, { true, 1 } };
    for (const auto& row : rows)
    {
        bool value = row.value;
        CallScript("ScreenScripts", "SetFullScreen", { &value });
        EXPECT_EQ(row.recorded, screen.GetRequestedFullscreenState()) << row.value;
        EXPECT_FALSE(screen.IsFullScreen());
    }
}

TEST_F(ScreenBindings, CursorAutorotationOrientationAndSleepTimeout)
{
    InitScreenManager();
    ScreenManager& screen = GetScreenManager();
    bool show = false, locked = false;
    EXPECT_EQ("False False", CallScriptString("ScreenScripts", "Cursor", { &show, &locked }));
    EXPECT_FALSE(screen.GetShowCursor());

    const struct
    {
        bool bits[4];
        int mask;
        const char* read;
    } rows[] = {
        { { true, false, false, true }, 1 | 8, "True False False True" },
        { { false, true, true, false }, 2 | 4, "False True True False" },
        { { false, false, false, false }, 0, "False False False False" },
    };
    for (const auto& row : rows)
    {
        bool a = row.bits[0], b = row.bits[1], c = row.bits[2], d = row.bits[3];
        EXPECT_EQ(row.read, CallScriptString("ScreenScripts", "Autorotate", { &a, &b, &c, &d }));
        EXPECT_EQ(row.mask, screen.GetEnabledOrientations());
    }

    // Asking for an orientation does not turn the screen.
    int requested = 3;
    EXPECT_EQ("Portrait Portrait", CallScriptString("ScreenScripts", "Orientation", { &requested }));
    EXPECT_EQ(3, screen.GetRequestedOrientation());
    EXPECT_EQ(1, screen.GetScreenOrientation());

    int timeout = 30;
    EXPECT_EQ(-1, CallScriptInt("ScreenScripts", "SleepTimeout", { &timeout }));
}

// A script's render texture: marked as a script's (its surfaces get flag 2), its size and depth from the
// constructor.
TEST_F(ScreenBindings, ScriptMadeRenderTexture)
{
    RenderTexture& texture = MakeFromScript(64, 32, 24);
    EXPECT_TRUE(texture.GetCreatedFromScript());
    EXPECT_EQ(64, texture.GetWidth());
    EXPECT_EQ(32, texture.GetHeight());
    EXPECT_EQ(kDepthFormat24, texture.GetDepthFormat());
    EXPECT_FALSE(texture.IsCreated());
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(2u, m_Device.surfaceFlags[texture.GetColorSurfaceHandle().object]);
    EXPECT_EQ(2u, m_Device.surfaceFlags[texture.GetDepthSurfaceHandle().object]);
}

TEST_F(ScreenBindings, DepthBitsConvertBothWays)
{
    RenderTexture& texture = MakeFromScript(16, 16, 0);
    const struct
    {
        int bits, read;
        DepthBufferFormat stored;
    } rows[] = { { 32, 24, kDepthFormat24 }, { 24, 24, kDepthFormat24 }, { 17, 24, kDepthFormat24 }, { 16, 16, kDepthFormat16 },
                 { 8, 16, kDepthFormat16 }, { 1, 16, kDepthFormat16 }, { 0, 0, kDepthFormatNone }, { -4, 0, kDepthFormatNone } };
    for (const auto& row : rows)
    {
        int bits = row.bits;
        EXPECT_EQ(row.read, CallScriptInt("RenderTextureScripts", "Depth", { W(texture), &bits })) << row.bits;
        EXPECT_EQ(row.stored, texture.GetDepthFormat()) << row.bits;
    }
}

// Both sides must pass x & (x - 1) == 0, so 0 passes; the setter changes nothing.
TEST_F(ScreenBindings, PowerOfTwoOfBothSides)
{
    RenderTexture& texture = MakeFromScript(16, 16, 0);
    const struct
    {
        int width, height;
        const char* result;
    } rows[] = { { 0, 256, "True True 0x256" }, { 64, 32, "True True 64x32" }, { 48, 32, "False False 48x32" }, { 64, 3, "False False 64x3" } };
    for (const auto& row : rows)
    {
        int width = row.width, height = row.height;
        EXPECT_EQ(row.result, CallScriptString("RenderTextureScripts", "PowerOfTwo", { W(texture), &width, &height }));
    }
}

// Clearing either flag makes the texture 2D, also when it had the other dimension.
TEST_F(ScreenBindings, DimensionFlags)
{
    const struct
    {
        int kind;
        const char* read;
        TextureDimension stored;
    } rows[] = { { 0, "False False", kTexDim2D }, { 1, "False False", kTexDim2D }, { 2, "True False", kTexDimCUBE }, { 3, "False True", kTexDim3D } };
    for (const auto& row : rows)
    {
        RenderTexture& texture = MakeFromScript(16, 16, 0);
        int kind = row.kind;
        EXPECT_EQ(row.read, CallScriptString("RenderTextureScripts", "Dimension", { W(texture), &kind })) << row.kind;
        EXPECT_EQ(row.stored, texture.GetDimension()) << row.kind;
    }
}

TEST_F(ScreenBindings, SettingsLifecycleAndTheirMessages)
{
    RenderTexture& texture = MakeFromScript(16, 8, 16);
    ExpectChecks(CallScriptString("RenderTextureScripts", "Settings", { W(texture) }),
                 { { "format", "ARGBHalf" }, { "useMipMap", "True" }, { "volumeDepth", "4" }, { "antiAliasing", "2" },
                   { "enableRandomWrite", "True" }, { "sRGB", "False" } });
    EXPECT_EQ(kRTFormatARGBHalf, texture.GetColorFormat());
    EXPECT_EQ(4, texture.GetVolumeDepth());
    EXPECT_EQ(2, texture.GetAntiAliasing());
    EXPECT_TRUE(texture.GetEnableRandomWrite());
    {
        LogCapture log;
        int value = 3;
        EXPECT_EQ(2, CallScriptInt("RenderTextureScripts", "AntiAliasing", { W(texture), &value }));
        EXPECT_EQ(1, log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    }
    LogCapture log;
    ExpectChecks(CallScriptString("RenderTextureScripts", "Lifecycle", { W(texture) }),
                 { { "created before", "False" }, { "Create", "True" }, { "created", "True" }, { "width while created", "16" },
                   { "created after Release", "False" } });
    EXPECT_EQ(1, log.Count("Resizing of render texture that is loaded not supported!"));
    EXPECT_FALSE(texture.IsCreated());
}

// A texture without surfaces is created for its buffers; the 16-byte record holds the instance ID at 0
// and the surface at 8. A destroyed texture gives the empty record.
TEST_F(ScreenBindings, ColorAndDepthBuffers)
{
    RenderTexture& texture = MakeFromScript(16, 16, 24);
    MonoObject* wrapper = W(texture);
    for (const char* method : { "ColorBufferInto", "DepthBufferInto" })
    {
        unsigned char bytes[16];
        std::memset(bytes, 0xEE, sizeof(bytes));
        CallScript("RenderTextureScripts", method, { wrapper, bytes });
        int32_t id;
        uintptr_t surface;
        std::memcpy(&id, bytes + 0, 4);
        std::memcpy(&surface, bytes + 8, 8);
        EXPECT_TRUE(texture.IsCreated()) << method;
        EXPECT_EQ(texture.GetInstanceID(), id) << method;
        const RenderSurfaceHandle expected =
            std::strcmp(method, "ColorBufferInto") == 0 ? texture.GetColorSurfaceHandle() : texture.GetDepthSurfaceHandle();
        EXPECT_EQ(expected.object, surface) << method;
        EXPECT_NE(0u, surface) << method;
    }
    DestroySingleObject(&texture);
    unsigned char bytes[16];
    std::memset(bytes, 0xEE, sizeof(bytes));
    CallScript("RenderTextureScripts", "ColorBufferInto", { wrapper, bytes });
    int32_t id;
    uintptr_t surface;
    std::memcpy(&id, bytes + 0, 4);
    std::memcpy(&surface, bytes + 8, 8);
    EXPECT_EQ(0, id);
    EXPECT_EQ(0u, surface);
}

TEST_F(ScreenBindings, ActiveEnabledTemporaryGlobalAndStencil)
{
    RenderTexture& texture = MakeFromScript(16, 16, 24);
    ExpectChecks(CallScriptString("RenderTextureScripts", "Active", { W(texture) }),
                 { { "active at first", "True" }, { "active", "True" }, { "active after null", "True" } });
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    bool off = false;
    EXPECT_EQ("False", CallScriptString("RenderTextureScripts", "Enabled", { &off }));
    EXPECT_TRUE(RenderTexture::IsEnabled());

    // A texture of the pool, given back and taken again, is marked as a script's; giving back one the
    // pool did not hand out is logged by the pool.
    ASSERT_NE(nullptr, GetRenderBufferManagerPtr());
    int width = 32, height = 16, depth = 24;
    MonoObject* temporary = CallScript("RenderTextureScripts", "Temporary", { &width, &height, &depth });
    RenderTexture* pooled = static_cast<RenderTexture*>(GetCachedPtrFromScriptingWrapper(temporary));
    ASSERT_NE(nullptr, pooled);
    EXPECT_EQ(32, pooled->GetWidth());
    EXPECT_EQ(16, pooled->GetHeight());
    EXPECT_EQ(kDepthFormat24, pooled->GetDepthFormat());
    CallScript("RenderTextureScripts", "Release", { temporary });
    pooled->SetCreatedFromScript(false);
    EXPECT_EQ(temporary, CallScript("RenderTextureScripts", "Temporary", { &width, &height, &depth }));
    EXPECT_TRUE(pooled->GetCreatedFromScript());
    CallScript("RenderTextureScripts", "Release", { temporary });
    {
        LogCapture log;
        CallScript("RenderTextureScripts", "Release", { W(texture) });
        EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }

    CallScript("RenderTextureScripts", "SetGlobal", { W(texture), MonoStringNew("_ScriptTarget") });
    Tintcraft::TexEnv* env = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_ScriptTarget"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(&texture, env->GetTextureLink());

    EXPECT_EQ(RenderTexture::RenderTextureSupportsStencil(nullptr), CallScriptBool("RenderTextureScripts", "SupportsStencil", { nullptr }));
    EXPECT_EQ(RenderTexture::RenderTextureSupportsStencil(&texture), CallScriptBool("RenderTextureScripts", "SupportsStencil", { W(texture) }));
}

// This device does not offset texels by half: (0, 0) without looking at the texture.
TEST_F(ScreenBindings, TexelOffsetIsZeroOnThisDevice)
{
    ASSERT_FALSE(m_Device.UsesHalfTexelOffset());
    RenderTexture& texture = MakeFromScript(16, 16, 0);
    MonoObject* wrapper = W(texture);
    EXPECT_EQ("0 0", CallScriptString("RenderTextureScripts", "TexelOffset", { wrapper }));
    DestroySingleObject(&texture);
    EXPECT_EQ("0 0", CallScriptString("RenderTextureScripts", "TexelOffset", { wrapper }));
}

TEST_F(ScreenBindings, DestroyedRenderTexture)
{
    RenderTexture& texture = MakeFromScript(16, 16, 0);
    MonoObject* wrapper = W(texture);
    DestroySingleObject(&texture);
    EXPECT_EQ("", CallScriptString("RenderTextureScripts", "Destroyed", { wrapper }));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

// A movie texture without a movie: nothing plays, the loop flag reaches the playback, no duration was
// read and there is no audio clip.
TEST_F(ScreenBindings, MovieTextureWithoutAMovie)
{
    MovieTexture& movie = MakeAsset<MovieTexture>();
    ExpectChecks(CallScriptString("MovieTextureScripts", "Use", { W(movie) }),
                 { { "loop", "True" }, { "isPlaying after Play", "False" }, { "loop after", "False" }, { "isPlaying", "False" },
                   { "isReadyToPlay", "False" }, { "duration", "-1.000" }, { "audioClip", "True" } });
    EXPECT_FALSE(movie.GetMoviePlayback().GetLoop());
    MonoObject* wrapper = W(movie);
    DestroySingleObject(&movie);
    EXPECT_EQ("", CallScriptString("MovieTextureScripts", "Destroyed", { wrapper }));
}
