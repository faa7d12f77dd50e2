#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
std::vector<int> s_Steps;
template<int N>
void Step() { s_Steps.push_back(N); }

template<int... N>
void InstallAll(std::integer_sequence<int, N...>)
{
    (SetGfxResourceStep(GfxResourceStep(N), &Step<N>), ...);
}

RecordingGfxDevice* s_Created = nullptr;
GfxDevice* CreateRecording()
{
    s_Created = NERIN_NEW(RecordingGfxDevice, kMemGfxDevice)();
    return s_Created;
}

TEST(GfxDeviceSetup, CleanupRunsTheTeardownInOrderThenDestroysTheDevice)
{
    InstallAll(std::make_integer_sequence<int, kGfxResourceStepCount>());
    RegisterGLGfxDeviceFactory(CreateRecording);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(s_Created, &GetGfxDevice());
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());

    s_Steps.clear();
    CleanupAllGfxDeviceResources();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), s_Steps);
    EXPECT_FALSE(IsGfxDevice());

    gGraphicsCaps.maxTextureSize = 77;
    gGraphicsCaps.rendererString = "old";
    s_Steps.clear();
    RecreateAllGfxDeviceResources();
    EXPECT_EQ(256, gGraphicsCaps.maxTextureSize);
    EXPECT_TRUE(gGraphicsCaps.rendererString.empty());
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ((std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}), s_Steps);

    s_Steps.clear();
    ReloadAllGPUSkinningOnChange();
    EXPECT_EQ((std::vector<int>{kGfxStepUnloadSkins, kGfxStepLoadSkins}), s_Steps);

    DestroyGfxDevice();
    RegisterGLGfxDeviceFactory(nullptr);
    for (int i = 0; i < kGfxResourceStepCount; ++i)
        SetGfxResourceStep(GfxResourceStep(i), nullptr);
}

// A device whose creation reports sRGB support, as a device that can render in linear space does.
GfxDevice* CreateRecordingWithSRGB()
{
    gGraphicsCaps.hasSRGBReadWrite = true;
    return CreateRecording();
}

TEST(GfxDeviceSetup, PlayerSettingsColourSpaceIsAppliedOnceTheCapabilitiesAreKnown)
{
    struct Case
    {
        GfxDeviceColorSpaceFunc func;
        ColorSpace expected;
    };
    // A linear game is shown linear only where the device reads and writes sRGB; a game without
    // player settings leaves the colour space as it was.
    const Case cases[] = {
        {[](ColorSpace& out) { out = gGraphicsCaps.hasSRGBReadWrite ? kLinearColorSpace : kGammaColorSpace; return true; }, kLinearColorSpace},
        {[](ColorSpace&) { return false; }, kUninitializedColorSpace},
        {nullptr, kUninitializedColorSpace},
    };
    RegisterGLGfxDeviceFactory(CreateRecordingWithSRGB);
    for (const Case& c : cases)
    {
        gGraphicsCaps = GraphicsCaps();
        SetActiveColorSpace(kUninitializedColorSpace);
        RegisterGfxDeviceColorSpaceFunc(c.func);
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(c.expected, GetActiveColorSpace());
        DestroyGfxDevice();
    }
    RegisterGfxDeviceColorSpaceFunc(nullptr);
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
} // namespace
