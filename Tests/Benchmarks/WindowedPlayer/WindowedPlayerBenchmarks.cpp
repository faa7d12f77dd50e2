// The downscaled full-screen present: an 800 x 600 off-screen frame stretched over a 1280 x 1024 display
// by PreBlit (the player's blit material drawn as a screen quad), against one glBlitFramebuffer of the
// same rectangles with linear filtering. Both finish the GL work of each present (glFinish); neither
// swaps. Runs on a virtual X server (Xvfb) with Mesa's software renderer; skipped without one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kFrameWidth = 800, kFrameHeight = 600, kDisplayWidth = 1280, kDisplayHeight = 1024;

// The player's engine in desktop full screen at 800 x 600 on the X server's 1280 x 1024 display; built
// once for the program (the engine starts once per process).
struct PresentWorld
{
    XvfbServer server;
    ScreenManagerLinuxStandalone* screen = nullptr;
    std::string error;
};

PresentWorld* GetPresentWorld()
{
    static std::unique_ptr<PresentWorld> s_World;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World && s_World->screen != nullptr ? s_World.get() : nullptr;
    s_Tried = true;
    s_World = std::make_unique<PresentWorld>();
    PresentWorld& world = *s_World;
    unsetenv("SDL_VIDEODRIVER");
    if (!world.server.Start(kDisplayWidth, kDisplayHeight, world.error))
        return nullptr;
    RuntimeInitialize();
    InstallPlayerModules();
    InitPathNamePersistentManager();
    GetPersistentManager().SetPathRemap("library/nerin default resources", NERIN_BUILTIN_RESOURCES_FILE);
    if (!InitializeEngineNoGraphics())
        return nullptr;
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    settings->macFullscreenMode = 1;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    quality->m_QualitySettings[quality->m_CurrentQuality].antiAliasing = 0;
    quality->m_QualitySettings[quality->m_CurrentQuality].vSyncCount = 0;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    SetForcedGfxThreadingMode(kGfxThreadingModeDirect);
    if (!InitializeEngineGraphics(false) || GetStandaloneScreenManagerPtr() == nullptr)
        return nullptr;
    ScreenManagerLinuxStandalone& screen = *GetStandaloneScreenManagerPtr();
    if (!screen.SetResolutionImmediate(kFrameWidth, kFrameHeight, true, 0) || !screen.HasOffscreenFramebuffer())
        return nullptr;
    screen.SetBlitMaterial();
    if (screen.GetBlitMaterialInstanceID() == 0)
        return nullptr;
    world.screen = &screen;
    return s_World.get();
}

void BM_PreBlitPresent(benchmark::State& state)
{
    PresentWorld* world = GetPresentWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no X server or no downscaled full screen");
        return;
    }
    for (auto _ : state)
    {
        world->screen->SetBlitMaterial();
        world->screen->PreBlit();
        glFinish();
    }
}
BENCHMARK(BM_PreBlitPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BlitFramebufferPresent(benchmark::State& state)
{
    PresentWorld* world = GetPresentWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no X server or no downscaled full screen");
        return;
    }
    const unsigned int offscreen = world->screen->GetOffscreenFramebuffer().offscreenFBO;
    for (auto _ : state)
    {
        NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, offscreen);
        NERINGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
        NERINGL_glBlitFramebufferEXT(0, 0, kFrameWidth, kFrameHeight, 0, 0, kDisplayWidth, kDisplayHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glFinish();
    }
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
}
BENCHMARK(BM_BlitFramebufferPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

NERIN_BENCHMARK_MAIN()
