#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderLoops.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    class RenderLoopsService : public ICameraRenderLoops
    {
    public:
        RenderLoop* CreateRenderLoop(Camera& camera) override { return ::CreateRenderLoop(camera); }
        void DeleteRenderLoop(RenderLoop* loop) override { ::DeleteRenderLoop(loop); }
        void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& nodes, bool skipRenderables, Shader* replacement,
                          const std::string& tag) override
        {
            ::DoRenderLoop(loop, renderingPath, nodes, skipRenderables, replacement, tag);
        }
        ImageFilters& GetImageFilters(RenderLoop& loop) override { return ::GetRenderLoopImageFilters(loop); }
        void RenderImageFilters(RenderLoop& loop, Texture* targetTexture, bool afterOpaque) override
        {
            ::RenderImageFilters(loop, targetTexture, afterOpaque);
        }
        void CleanupAfterRenderLoop(RenderLoop& loop) override { ::CleanupAfterRenderLoop(loop); }
        void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* shader, const std::string& tag) override
        {
            ::RenderSceneShaderReplacement(nodes, shader, tag);
        }
        Nerin::Material* GetSkyboxMaterial(Camera& camera) override
        {
            if (Nerin::GameObject* go = camera.GetGameObjectPtr())
                if (Skybox* skybox = go->QueryComponent<Skybox>())
                    if (skybox->GetEnabled())
                        if (Nerin::Material* material = skybox->GetMaterial())
                            return material;
            RenderSettings* settings = GetRenderSettingsPtr();
            return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
        }
        void RenderSkybox(Nerin::Material* material, Camera& camera) override { Skybox::RenderSkybox(material, camera); }
    };

    // Spot lights without a cookie take the render settings' default one.
    class DefaultSpotCookieService : public IDefaultSpotCookie
    {
    public:
        Texture* GetDefaultSpotCookie() override
        {
            RenderSettings* settings = GetRenderSettingsPtr();
            return settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
        }
    };
    DefaultSpotCookieService s_DefaultSpotCookieService;

    const EngineEventBinding kRenderLoopsEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) {
             SetICameraRenderLoops(&GetRenderLoopsService());
             SetIDefaultSpotCookie(&s_DefaultSpotCookieService);
         }},
        {EngineEvent::ApplyRenderSettings, [](const EngineEventArgs&) {
             if (RenderSettings* settings = GetRenderSettingsPtr())
                 settings->AwakeFromLoad(kDefaultAwakeFromLoad);
         }},
    };
}

ICameraRenderLoops& GetRenderLoopsService()
{
    static RenderLoopsService s_Service;
    return s_Service;
}

void AddRenderLoopsClassesToRegistry()
{
    AddImplementedClass(ClassID(RenderSettings), &RenderSettings::RegisterClass, &RegisterClass_RenderSettings);
    AddImplementedClass(ClassID(GraphicsSettings), &GraphicsSettings::RegisterClass, &RegisterClass_GraphicsSettings);
    AddImplementedClass(ClassID(Skybox), &Skybox::RegisterClass, &RegisterClass_Skybox);
}

const EngineModule kRenderLoopsModule = {
    .name = "RenderLoops",
    .addClasses = &AddRenderLoopsClassesToRegistry,
    .events = kRenderLoopsEvents,
};
