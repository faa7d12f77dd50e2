#include "Runtime/Camera/Effects/CameraEffectsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    class CameraEffectsService : public ICameraEffects
    {
    public:
        void RenderFlares() override { FlareManager::Get().RenderFlares(); }

        float GetHaloStrength() const override
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            return settings != nullptr ? settings->GetHaloStrength() : 0.5F;
        }
        float GetFlareStrength() const override
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            return settings != nullptr ? settings->GetFlareStrength() : 1.0F;
        }

        int AddHalo() override
        {
            HaloManager* manager = GetHaloManagerPtr();
            return manager != nullptr ? manager->AddHalo() : 0;
        }
        void UpdateHalo(int handle, const Vector3f& position, uint32_t color, float size, uint32_t layers) override
        {
            if (HaloManager* manager = GetHaloManagerPtr())
                manager->UpdateHalo(handle, position, ColorRGBA32(color), size, layers);
        }
        void DeleteHalo(int handle) override
        {
            if (HaloManager* manager = GetHaloManagerPtr())
                manager->DeleteHalo(handle);
        }

        int AddFlare() override { return FlareManager::Get().AddFlare(); }
        void UpdateFlare(int handle, Object* flare, const Vector3f& positionOrDirection, bool directional, float brightness,
                         const ColorRGBAf& color, uint32_t layers, uint32_t ignoredLayers) override
        {
            FlareManager::Get().UpdateFlare(handle, dynamic_cast<Flare*>(flare), positionOrDirection, directional, brightness, color, layers,
                                            ignoredLayers);
        }
        void DeleteFlare(int handle) override { FlareManager::Get().DeleteFlare(handle); }
    };

    const EngineEventBinding kCameraEffectsEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetICameraEffects(&GetCameraEffectsService()); }},
    };
}

ICameraEffects& GetCameraEffectsService()
{
    static CameraEffectsService s_Service;
    return s_Service;
}

void AddCameraEffectsClassesToRegistry()
{
    AddImplementedClass(ClassID(HaloManager), &HaloManager::RegisterClass, &RegisterClass_HaloManager);
    AddImplementedClass(ClassID(Halo), &Halo::RegisterClass, &RegisterClass_Halo);
    AddImplementedClass(ClassID(HaloLayer), &HaloLayer::RegisterClass, &RegisterClass_HaloLayer);
    AddImplementedClass(ClassID(Flare), &Flare::RegisterClass, &RegisterClass_Flare);
    AddImplementedClass(ClassID(LensFlare), &LensFlare::RegisterClass, &RegisterClass_LensFlare);
    AddImplementedClass(ClassID(FlareLayer), &FlareLayer::RegisterClass, &RegisterClass_FlareLayer);
    AddImplementedClass(ClassID(Projector), &Projector::RegisterClass, &RegisterClass_Projector);
}

const EngineModule kCameraEffectsModule = {
    .name = "CameraEffects",
    .addClasses = &AddCameraEffectsClassesToRegistry,
    .events = kCameraEffectsEvents,
};
