#include "Runtime/Camera/CameraModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/ICameraImageFilters.h"
#include "Runtime/Interfaces/IImageFilters.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Modules/EngineModule.h"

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

void InitializeCameraGraphics()
{
    RenderManager::InitializeClass();
    Nerin::Scene::InitializeClass();
    // A screen made before the render manager hands over no drawing area: it is taken here.
    if (RenderManager* manager = GetRenderManagerPtr())
        FollowScreenSize(*manager);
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

void AddCameraClassesToRegistry()
{
    AddImplementedClass(ClassID(Camera), &Camera::RegisterClass, &RegisterClass_Camera);
    AddImplementedClass(ClassID(LODGroup), &LODGroup::RegisterClass, &RegisterClass_LODGroup);
    // The scene settings' class hooks create and destroy the scene.
    AddImplementedClass(ClassID(SceneSettings), &SceneSettings::RegisterClass, &RegisterClass_SceneSettings);
    AddImplementedClass(ClassID(OcclusionArea), &OcclusionArea::RegisterClass, &RegisterClass_OcclusionArea);
    AddImplementedClass(ClassID(OcclusionPortal), &OcclusionPortal::RegisterClass, &RegisterClass_OcclusionPortal);
}

namespace
{
    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::SceneNotifyInvisible, [] {
             if (Nerin::Scene* scene = Nerin::GetScenePtr())
                 scene->NotifyInvisible();
         }},
        {PlayerLoopAction::RenderersUpdateAll, &RenderManager::UpdateAllRenderers},
        {PlayerLoopAction::ClearIntermediateRenderers, &ClearFrameIntermediateRenderers},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) {
             SetIImageFilters(&GetCameraImageFilters());
             SetICameraImageFilters(&GetCameraScriptImageFilters());
         }},
        // Until the graphics settings manager exists, graphics start-up makes the render manager once the
        // device is there (and the scene, when the scene settings' class hook has not made it yet).
        {EngineEvent::InitTintcraft, [](const EngineEventArgs&) { InitializeCameraGraphics(); }},
        {EngineEvent::RenderOffscreenCameras, [](const EngineEventArgs&) {
             if (RenderManager* manager = GetRenderManagerPtr())
             {
                 FollowScreenSize(*manager);
                 manager->RenderOffscreenCameras();
             }
         }},
        {EngineEvent::RenderCameras, [](const EngineEventArgs&) {
             if (RenderManager* manager = GetRenderManagerPtr())
                 manager->RenderCameras();
         }},
        // A loaded level's renderers join the scene before its first frame is drawn.
        {EngineEvent::UpdateParticlesAndRenderers, [](const EngineEventArgs&) { RenderManager::UpdateAllRenderers(); }},
    };
}

const EngineModule kCameraModule = {
    .name = "Camera",
    .addClasses = &AddCameraClassesToRegistry,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
