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

TEST(GfxDeviceSetup, WithoutADeviceFactoryInitializationFailsAndInstallsNull)
{
    RegisterGLGfxDeviceFactory(nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevice());
}
} // namespace
