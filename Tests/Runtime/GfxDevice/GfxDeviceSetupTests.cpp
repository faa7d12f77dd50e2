#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// A module that answers every engine event by recording its name.
std::vector<std::string> s_Steps;
template<int N>
void Record(const EngineEventArgs&) { s_Steps.push_back(GetEngineEventName(EngineEvent(N))); }

template<int... N>
constexpr std::array<EngineEventBinding, sizeof...(N)> AllEvents(std::integer_sequence<int, N...>)
{
    return {EngineEventBinding{EngineEvent(N), &Record<N>}...};
}
const auto kAllEvents = AllEvents(std::make_integer_sequence<int, int(EngineEvent::Count)>());
const EngineModule kRecordingModule = {.name = "Recording", .events = kAllEvents};

RecordingGfxDevice* s_Created = nullptr;
GfxDevice* CreateRecording()
{
    s_Created = NERIN_NEW(RecordingGfxDevice, kMemGfxDevice)();
    return s_Created;
}

TEST(GfxDeviceSetup, CleanupRunsTheTeardownInOrderThenDestroysTheDevice)
{
    const EngineModule* const table[] = {&kRecordingModule};
    SetEngineModules(table);
    RegisterGLGfxDeviceFactory(CreateRecording);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(s_Created, &GetGfxDevice());
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());

    s_Steps.clear();
    CleanupAllGfxDeviceResources();
    EXPECT_EQ((std::vector<std::string>{"FlushTextMeshes", "ReleaseAllRenderTextures", "UnloadComputeBuffers", "DestroyComputeShaderData",
                                        "UnloadClothVBOs", "UnloadSkins", "DeleteAllShaders", "UnloadTextures", "UnloadMeshVBOs"}),
              s_Steps);
    EXPECT_FALSE(IsGfxDevice());

    gGraphicsCaps.maxTextureSize = 77;
    gGraphicsCaps.rendererString = "old";
    s_Steps.clear();
    RecreateAllGfxDeviceResources();
    EXPECT_EQ(256, gGraphicsCaps.maxTextureSize);
    EXPECT_TRUE(gGraphicsCaps.rendererString.empty());
    EXPECT_TRUE(IsGfxDevice());
    // The device made again asks for the colour space before the resources come back.
    EXPECT_EQ((std::vector<std::string>{"ApplyColorSpace", "ReloadMeshVBOs", "UploadTextures", "LoadDefaultShader", "RecreateShaders", "ResetFontTextures",
                                        "LoadSkins", "ReloadClothVBOs", "CreateComputeShaderData", "ReloadComputeBuffers",
                                        "ReinitBuiltinTextures", "ApplyRenderSettings", "AwakeTextMeshes"}),
              s_Steps);

    s_Steps.clear();
    ReloadAllGPUSkinningOnChange();
    EXPECT_EQ((std::vector<std::string>{"UnloadSkins", "LoadSkins"}), s_Steps);

    DestroyGfxDevice();
    RegisterGLGfxDeviceFactory(nullptr);
    SetEngineModules({});
}

// A device whose creation reports sRGB support, as a device that can render in linear space does.
GfxDevice* CreateRecordingWithSRGB()
{
    gGraphicsCaps.hasSRGBReadWrite = true;
    return CreateRecording();
}

TEST(GfxDeviceSetup, ColourSpaceIsAskedForOnceTheCapabilitiesAreKnown)
{
    // The player settings' module answers as the player's does: linear only where the device reads and
    // writes sRGB, which the capabilities tell only after creation. Without an answer the colour space is
    // left as it was.
    static const EngineEventBinding kLinearGame[] = {
        {EngineEvent::ApplyColorSpace,
         [](const EngineEventArgs&) { SetActiveColorSpace(gGraphicsCaps.hasSRGBReadWrite ? kLinearColorSpace : kGammaColorSpace); }},
    };
    static const EngineModule kLinearGameModule = {.name = "LinearGame", .events = kLinearGame};
    const EngineModule* const linear[] = {&kLinearGameModule};
    const struct
    {
        std::span<const EngineModule* const> modules;
        ColorSpace expected;
    } cases[] = {
        {linear, kLinearColorSpace},
        {{}, kUninitializedColorSpace},
    };
    RegisterGLGfxDeviceFactory(CreateRecordingWithSRGB);
    for (const auto& c : cases)
    {
        SetEngineModules(c.modules);
        gGraphicsCaps = GraphicsCaps();
        SetActiveColorSpace(kUninitializedColorSpace);
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(c.expected, GetActiveColorSpace());
        DestroyGfxDevice();
    }
    SetEngineModules({});
    RegisterGLGfxDeviceFactory(nullptr);
    SetActiveColorSpace(kUninitializedColorSpace);
    gGraphicsCaps = GraphicsCaps();
}

TEST(GfxDeviceSetup, WithoutADeviceFactoryInitializationFailsAndInstallsNull)
{
    RegisterGLGfxDeviceFactory(nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevice());
}
// Without a "force-gfx-*" option the player keeps the direct device; forcing the render thread asks the
// client factory for a threaded client.
uint32_t s_ClientFlags = 0;
int s_ClientRequests = 0;
GfxDevice* CreateRecordingClient(GfxDeviceRenderer, uint32_t flags)
{
    ++s_ClientRequests;
    s_ClientFlags = flags;
    return CreateRecording();
}

TEST(GfxDeviceSetup, TheDirectDeviceUnlessARenderThreadIsForced)
{
    RegisterGLGfxDeviceFactory(CreateRecording);
    RegisterClientGfxDeviceFactory(CreateRecordingClient);
    const struct
    {
        GfxThreadingMode forced;
        int clientRequests;
    } cases[] = {
        {kGfxThreadingModeAutomatic, 0},
        {kGfxThreadingModeDirect, 0},
        {kGfxThreadingModeThreaded, 1},
    };
    for (const auto& c : cases)
    {
        s_ClientRequests = 0;
        s_ClientFlags = 0;
        SetForcedGfxThreadingMode(c.forced);
        gGraphicsCaps = GraphicsCaps();
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(c.clientRequests, s_ClientRequests) << int(c.forced);
        if (c.clientRequests > 0)
            EXPECT_NE(0u, s_ClientFlags & kGfxCreateFlagThreaded);
        DestroyGfxDevice();
    }
    SetForcedGfxThreadingMode(kGfxThreadingModeAutomatic);
    RegisterClientGfxDeviceFactory(nullptr);
    RegisterGLGfxDeviceFactory(nullptr);
    gGraphicsCaps = GraphicsCaps();
}
} // namespace
