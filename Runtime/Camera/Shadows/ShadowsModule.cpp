#include "Runtime/Camera/Shadows/ShadowsModule.h"

#include "Runtime/Camera/Shadows/ScreenShadowBlur.h"
#include "Runtime/Camera/Shadows/ShadowCascades.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
class ShadowMapsService : public IShadowMaps
{
public:
    bool CheckPlatformSupportsShadows() const override { return ::CheckPlatformSupportsShadows(); }
    bool GetSoftShadowsEnabled() const override { return ::GetSoftShadowsEnabled(); }
    void SetNoShadowsKeywords() override { ::SetNoShadowsKeywords(); }
    void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled) override
    {
        ::SetShadowsKeywords(lightType, shadowType, screenSpace, softShadowsEnabled);
    }
    RenderTexture* RenderShadowMaps(ShadowCameraData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                                    Matrix4x4f* outMatrices) override
    {
        return ::RenderShadowMaps(data, receiverBounds, excludeLightmapped, light, outMatrices);
    }
    void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float splitDistances[5], const float splitSpheres[4][4]) override
    {
        ::SetCascadedShadowShaderParams(matrices, splitDistances, splitSpheres);
    }
    RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int shadowType, float farPlaneDistance, float softness,
                                       float softnessFade) override
    {
        return ::BlurScreenShadowMap(screenShadowMap, shadowType, farPlaneDistance, softness, softnessFade);
    }
};

void InstallShadowMapsService(const EngineEventArgs&)
{
    SetIShadowMaps(&GetShadowMapsService());
}

const EngineEventBinding kShadowsEvents[] = {{EngineEvent::InstallServices, &InstallShadowMapsService}};
} // namespace

IShadowMaps& GetShadowMapsService()
{
    static ShadowMapsService s_Service;
    return s_Service;
}

const EngineModule kShadowsModule = {
    .name = "Shadows",
    .events = kShadowsEvents,
};
