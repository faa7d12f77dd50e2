// The player program's module table: the batch-mode graphics start-up through it brings up the headless
// OpenGL device, the shader library and the default shader and is taken down again as the quit sequence
// does; the table gives every module its own loop steps and installs the services the player asks for.
// That the build writes it with every module of the libraries the player links, in dependency order, is
// checked on the player program itself (check_module_table.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/IPlayerInfo.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/PlayerSettings.h"

TEST(PlayerModules, InstallingTheTableInstallsThePlayersServices)
{
    InstallPlayerModules();
    EXPECT_FALSE(GetEngineModules().empty());
    EXPECT_TRUE(std::ranges::equal(GetProgramEngineModules(), GetEngineModules()));
    EXPECT_NE(nullptr, GetIPlayerInfo());
    EXPECT_NE(nullptr, GetIPlayerPrefs());
    EXPECT_NE(nullptr, GetIScriptingRuntime());
    EXPECT_NE(nullptr, GetIInputManager());
    EXPECT_NE(nullptr, GetICursors());
    EXPECT_NE(nullptr, GetICursorInitialization());
    EXPECT_NE(nullptr, GetIShadowMaps());
    EXPECT_TRUE(HasGfxDeviceFactory());
    // The data folder candidates lie in the program's folder, which is also the folder it lies in.
    EXPECT_FALSE(GetApplicationPath().empty());
    EXPECT_EQ(GetApplicationPath(), GetApplicationFolder());
    SetEngineModules({});
}

TEST(PlayerModules, EveryModuleHasANameAndNoLoopStepIsClaimedTwice)
{
    InstallPlayerModules();
    bool claimed[size_t(PlayerLoopAction::Count)] = {};
    std::set<std::string> names;
    for (const EngineModule* module : GetEngineModules())
    {
        ASSERT_NE(nullptr, module);
        EXPECT_STRNE("", module->name);
        EXPECT_TRUE(names.insert(module->name).second) << "twice in the table: " << module->name;
        for (const PlayerLoopStepBinding& step : module->loopSteps)
        {
            EXPECT_FALSE(claimed[size_t(step.action)]) << GetPlayerLoopActionName(step.action);
            claimed[size_t(step.action)] = true;
        }
    }
    SetEngineModules({});
}

TEST(PlayerModules, LinearColourSpaceOfThePlayerSettingsReachesTheDevice)
{
    RuntimeInitialize();
    InstallPlayerModules();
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
    SetEngineModules({});
}

TEST(PlayerModules, BatchModeGraphicsStartUpMakesTheHeadlessDeviceAndDefaultShader)
{
    RuntimeInitialize();
    InstallPlayerModules();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_NE(nullptr, GetScreenManagerPtr());
    ASSERT_TRUE(InitializeEngineGraphics(true));
    EXPECT_EQ(kGfxRendererOpenGL, GetGfxDevice().GetRenderer());
    EXPECT_NE(nullptr, Shader::GetDefault());
    EXPECT_TRUE(IsMasterGraphicsContextValid());
    // The batch screen: 640 x 480 windowed, which the device's statistics take up.
    EXPECT_TRUE(SwitchToBatchmode());
    EXPECT_EQ(640, GetScreenManager().GetWidth());
    EXPECT_EQ(480, GetScreenManager().GetHeight());
    EXPECT_FALSE(GetScreenManager().IsFullScreen());
    EXPECT_EQ(640 * 480 * (4 + 4 + 4), GetGfxDevice().GetFrameStats().GetScreenBytes());
    CleanupEngine();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // The quit sequence's graphics part: the contexts go after the engine.
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
    SetEngineModules({});
}
