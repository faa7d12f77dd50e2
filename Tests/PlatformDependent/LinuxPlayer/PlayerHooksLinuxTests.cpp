// The player program's connection of the engine start-up to the platform layer: the batch-mode graphics
// start-up brings up the headless OpenGL device, the shader library and the default shader and is taken
// down again as the quit sequence does, and the
// application paths the start-up asks for are the program's folder.

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/LinuxPlayer/PlayerHooksLinux.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/PlatformFolders.h"

TEST(PlayerHooksLinux, ApplicationPathsAreTheProgramsFolder)
{
    InstallPlayerHooksLinux();
    const PlayerHooks& hooks = GetPlayerHooks();
    ASSERT_NE(nullptr, hooks.getApplicationPath);
    ASSERT_NE(nullptr, hooks.getApplicationFolder);
    EXPECT_FALSE(GetApplicationPath().empty());
    EXPECT_EQ(GetApplicationPath(), hooks.getApplicationPath());
    EXPECT_EQ(GetApplicationPath(), hooks.getApplicationFolder());
    SetPlayerHooks(PlayerHooks());
}

TEST(PlayerHooksLinux, LinearColourSpaceOfThePlayerSettingsReachesTheDevice)
{
    RuntimeInitialize();
    InstallPlayerHooksLinux();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    // Loading the settings sets the colour space while the capabilities are still the defaults,
    // which know of no sRGB support: gamma.
    SetActiveColorSpace(kUninitializedColorSpace);
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    settings->m_ActiveColorSpace = 1;
    settings->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(kGammaColorSpace, GetActiveColorSpace());
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);

    ASSERT_TRUE(InitializeEngineGraphics(true));
    ASSERT_TRUE(gGraphicsCaps.hasSRGBReadWrite);
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
    CleanupEngine();
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    SetActiveColorSpace(kUninitializedColorSpace);
    SetPlayerHooks(PlayerHooks());
}

TEST(PlayerHooksLinux, BatchModeGraphicsStartUpMakesTheHeadlessDeviceAndDefaultShader)
{
    RuntimeInitialize();
    InstallPlayerHooksLinux();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_NE(nullptr, GetScreenManagerPtr());
    ASSERT_TRUE(InitializeEngineGraphics(true));
    EXPECT_EQ(kGfxRendererOpenGL, GetGfxDevice().GetRenderer());
    EXPECT_NE(nullptr, Shader::GetDefault());
    EXPECT_TRUE(IsMasterGraphicsContextValid());
    CleanupEngine();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // The quit sequence's graphics part: the contexts go after the engine.
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
    SetPlayerHooks(PlayerHooks());
}
