// The player program's module table: the batch-mode graphics start-up through it brings up the headless
// OpenGL device, the shader library and the default shader and is taken down again as the quit sequence
// does, and a device reset through it brings the shaders and compute buffers back; the table gives
// every module its own loop steps and installs the services the player asks for.
// That the build writes it with every module of the libraries the player links, in dependency order, is
// checked on the player program itself (check_module_table.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ComputeShader.h"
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
    // Cameras render into that screen, and the device's back buffer is a drawable of its size.
    float x = -1, y = -1, width = 0, height = 0;
    ASSERT_NE(nullptr, GetIRenderManager());
    GetIRenderManager()->GetWindowRect(x, y, width, height);
    EXPECT_EQ(0.0F, x);
    EXPECT_EQ(0.0F, y);
    EXPECT_EQ(640.0F, width);
    EXPECT_EQ(480.0F, height);
    GraphicsContextGL* main = GraphicsContextFromHandle(GetMainGraphicsContext());
    ASSERT_NE(nullptr, main);
    int drawableWidth = 0, drawableHeight = 0;
    GetPlatformContextSize(main->context, drawableWidth, drawableHeight);
    EXPECT_EQ(640, drawableWidth);
    EXPECT_EQ(480, drawableHeight);
    // What the device clears there is what a screenshot reads back, to the far corner.
    const float green[4] = {0.0F, 1.0F, 0.0F, 1.0F};
    GetGfxDevice().SetViewport(0, 0, 640, 480);
    GetGfxDevice().Clear(kGfxClearAll, green, 1.0F, 0);
    uint8_t pixels[4 * 4] = {};
    ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(638, 478, 2, 2, pixels));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), (std::vector<int>{pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]}));
    CleanupEngine();
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    // The quit sequence's graphics part: the contexts go after the engine.
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
    SetEngineModules({});
}

// The device reset through the player's own modules: every parsed shader, the default one, compute
// programs and compute buffers go with the device and come back once it is made again.
TEST(PlayerModules, DeviceResetReloadsShadersAndComputeBuffers)
{
    RuntimeInitialize();
    InstallPlayerModules();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    ASSERT_TRUE(InitializeEngineGraphics(true));
    ASSERT_TRUE(SwitchToBatchmode());
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty("Shader \"Reset/Unlit\" { SubShader { Pass { Lighting Off Color (1,0,0,1) } } }");
    shader->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, shader->GetParsedShader());
    ASSERT_TRUE(shader->IsSupported());
    ComputeBuffer buffer(4, 16, 0);
    const ComputeBufferID before = buffer.GetBufferHandle();
    EXPECT_NE(ComputeBufferID(0), before);

    CleanupAllGfxDeviceResources();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(nullptr, shader->GetParsedShader());
    EXPECT_EQ(nullptr, Shader::GetDefault()->GetParsedShader());
    EXPECT_EQ(ComputeBufferID(0), buffer.GetBufferHandle());

    RecreateAllGfxDeviceResources();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_NE(nullptr, shader->GetParsedShader());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_NE(nullptr, Shader::GetDefault()->GetParsedShader());
    EXPECT_NE(ComputeBufferID(0), buffer.GetBufferHandle());
    EXPECT_NE(before, buffer.GetBufferHandle());

    buffer.UnloadFromGfxDevice();
    DestroySingleObject(shader);
    CleanupEngine();
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    SetEngineModules({});
}
