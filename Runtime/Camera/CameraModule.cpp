#include "Runtime/Camera/CameraModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
    // The render manager's window rectangle follows the screen's drawing area.
    void FollowScreenSize(RenderManager& manager)
    {
        IScreenManager* screen = GetIScreenManager();
        if (screen == nullptr || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
            return;
        const Rectf window(0.0F, 0.0F, float(screen->GetWidth()), float(screen->GetHeight()));
        if (manager.GetWindowRect() != window)
            manager.SetWindowRect(window);
    }
}

void AddCameraClassesToRegistry()
{
    AddImplementedClass(ClassID(Camera), &Camera::RegisterClass, &RegisterClass_Camera);
    AddImplementedClass(ClassID(LODGroup), &LODGroup::RegisterClass, &RegisterClass_LODGroup);
}

void InitializeCameraGraphics()
{
    RenderManager::InitializeClass();
    Nerin::Scene::InitializeClass();
}

void RenderAllCameras()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    FollowScreenSize(*manager);
    manager->RenderOffscreenCameras();
    manager->RenderCameras();
}

void InstallCameraPlayerLoopSteps()
{
    SetPlayerLoopAction(PlayerLoopAction::SceneNotifyInvisible, [] {
        if (Nerin::Scene* scene = Nerin::GetScenePtr())
            scene->NotifyInvisible();
    });
    SetPlayerLoopAction(PlayerLoopAction::RenderersUpdateAll, &RenderManager::UpdateAllRenderers);
    SetPlayerLoopAction(PlayerLoopAction::PlayerRender, [] {
        const bool deviceValid = IsGfxDevice() && GetGfxDevice().IsValidState();
        PlayerRender(false);
        if (deviceValid)
            RenderAllCameras();
    });
    SetPlayerLoopAction(PlayerLoopAction::ClearIntermediateRenderers, &ClearFrameIntermediateRenderers);
}
