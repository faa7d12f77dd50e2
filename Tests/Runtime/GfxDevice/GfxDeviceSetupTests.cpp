#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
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

// A deferred device is there to every caller that asks for it, made by the first of them only; work that
// can wait sees none until then, and a device dropped before anyone asked is never made.
int s_Makes = 0;
bool MakeRecordingDevice()
{
    ++s_Makes;
    return InitializeGfxDevice();
}

TEST(GfxDeviceSetup, ADeferredDeviceIsMadeByTheFirstCallerThatUsesIt)
{
    RegisterGLGfxDeviceFactory(CreateRecording);
    s_Makes = 0;
    s_Created = nullptr;
    DeferGfxDevice(&MakeRecordingDevice);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_TRUE(IsGfxDevicePending());
    EXPECT_EQ(nullptr, GetGfxDeviceIfMade());
    EXPECT_EQ(0, s_Makes);

    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(1, s_Makes);
    EXPECT_EQ(s_Created, &device);
    EXPECT_FALSE(IsGfxDevicePending());
    EXPECT_EQ(&device, GetGfxDeviceIfMade());
    EXPECT_EQ(&device, &GetUncheckedGfxDevice());
    EXPECT_EQ(&device, &GetRealGfxDevice());
    EXPECT_EQ(1, s_Makes);
    DestroyGfxDevice();

    DeferGfxDevice(&MakeRecordingDevice);
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(IsGfxDevicePending());
    EXPECT_EQ(1, s_Makes);
    RegisterGLGfxDeviceFactory(nullptr);
}
// The client device stands in front of the real one unless the direct device is forced; it runs a render
// thread on a machine with more than one processor (with a person at the controls) or when forced.
uint32_t s_ClientFlags = 0;
int s_ClientRequests = 0;
GfxDevice* CreateRecordingClient(GfxDeviceRenderer, uint32_t flags)
{
    ++s_ClientRequests;
    s_ClientFlags = flags;
    return CreateRecording();
}

TEST(GfxDeviceSetup, TheClientDeviceDecidesTheRenderThreadUnlessTheDirectDeviceIsForced)
{
    RegisterGLGfxDeviceFactory(CreateRecording);
    RegisterClientGfxDeviceFactory(CreateRecordingClient);
    const bool manyCores = std::thread::hardware_concurrency() > 1 && IsHumanControllingUs();
    const struct
    {
        GfxThreadingMode forced;
        int clientRequests;
        bool threaded;
    } cases[] = {
        {kGfxThreadingModeAutomatic, 1, manyCores},
        {kGfxThreadingModeDirect, 0, false},
        {kGfxThreadingModeNonThreaded, 1, false},
        {kGfxThreadingModeThreaded, 1, true},
    };
    for (const auto& c : cases)
    {
        s_ClientRequests = 0;
        s_ClientFlags = 0;
        SetForcedGfxThreadingMode(c.forced);
        gGraphicsCaps = GraphicsCaps();
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(c.clientRequests, s_ClientRequests) << int(c.forced);
        EXPECT_EQ(c.threaded, (s_ClientFlags & kGfxCreateFlagThreaded) != 0) << int(c.forced);
        if (c.clientRequests == 0)
        {
            EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
        }
        DestroyGfxDevice();
    }
    SetForcedGfxThreadingMode(kGfxThreadingModeAutomatic);
    RegisterClientGfxDeviceFactory(nullptr);
    RegisterGLGfxDeviceFactory(nullptr);
    gGraphicsCaps = GraphicsCaps();
}
} // namespace
