#include "Runtime/Camera/Shadows/ScreenShadowBlur.h"

#include <algorithm>
#include <string>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsDevicesDB.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

const float kBlurTable[8][2] = {
    {-0.957152F, -0.387798F}, {-0.799006F, 0.953368F}, {0.940856F, 0.726248F},  {0.599230F, -0.881100F},
    {-0.288248F, -0.855525F}, {0.038728F, 0.890072F},  {0.954100F, -0.130284F}, {-0.455428F, 0.317178F},
};

namespace
{
// Made on the first call that finds their shaders; named by instance ID so that a destroyed material
// is simply made again.
PPtr<Nerin::Material> s_ShadowBlurDiscMaterial;
PPtr<Nerin::Material> s_ShadowBlurDiscRotatedMaterial;

Nerin::Material* ShadowBlurMaterial(PPtr<Nerin::Material>& slot, const char* shaderName)
{
    if (Nerin::Material* material = slot)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(NerinStr(shaderName)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 13);
    slot = material;
    return material;
}

const Tintcraft::FastPropertyName& ShadowBlurOffsetName(int tap)
{
    static const Tintcraft::FastPropertyName s_Names[8] = {
        Tintcraft::FastPropertyName("_BlurOffsets0"), Tintcraft::FastPropertyName("_BlurOffsets1"),
        Tintcraft::FastPropertyName("_BlurOffsets2"), Tintcraft::FastPropertyName("_BlurOffsets3"),
        Tintcraft::FastPropertyName("_BlurOffsets4"), Tintcraft::FastPropertyName("_BlurOffsets5"),
        Tintcraft::FastPropertyName("_BlurOffsets6"), Tintcraft::FastPropertyName("_BlurOffsets7")};
    return s_Names[tap];
}
} // namespace

float CalculateShadowBlurRadiusScale(int viewportWidth, int viewportHeight)
{
    const float k = (float(viewportWidth) / 640.0F) * (float(viewportHeight) / 480.0F);
    return k < 1.0F ? 1.0F : std::min(k, 2.0F);
}

bool ShouldUseRotatedShadowBlur(int fillRate)
{
    return fillRate == -1 || fillRate >= 4000;
}

RenderTexture* BlurScreenShadowMapWithFillrate(RenderTexture* input, float farPlaneDistance, float softness, float softnessFade,
                                               int fillRate)
{
    if (input == nullptr || !IsGfxDevice())
        return input;
    if (Tintcraft::g_GlobalProperties != nullptr)
    {
        static const Tintcraft::FastPropertyName s_BlurParams("nerin_ShadowBlurParams");
        Tintcraft::g_GlobalProperties->SetVector(s_BlurParams, 0.2F / farPlaneDistance, 4.0F / farPlaneDistance * softnessFade, 0.0F, 0.0F);
    }
    input->GetSettings().m_FilterMode = 0;

    // Without a blur material or a target the shadows stay hard: the input is handed back.
    Nerin::Material* plain = ShadowBlurMaterial(s_ShadowBlurDiscMaterial, "Hidden/Shadow-ScreenBlur");
    Nerin::Material* rotated = ShadowBlurMaterial(s_ShadowBlurDiscRotatedMaterial, "Hidden/Shadow-ScreenBlurRotated");
    Nerin::Material* material = plain;
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported() && ShouldUseRotatedShadowBlur(fillRate))
    {
        material = rotated;
        softness *= 0.8F;
    }
    if (material == nullptr)
        return input;
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* output = pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (output == nullptr)
        return input;
    RenderTexture::SetActive(output, kCubeFaceUnknown, RenderTexture::kSetActiveDontRestoreColor | RenderTexture::kSetActiveDontRestoreDepth);
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    const Viewport& viewport = GetRenderManager().GetCurrentViewport();
    const float k = CalculateShadowBlurRadiusScale(viewport.width, viewport.height);
    const float offsetX = input->GetTexelSizeX() * k * softness;
    const float offsetY = input->GetTexelSizeY() * k * softness;
    {
        DeviceMVPMatricesState savedMatrices;
        const float clearColor[4] = {1.0F, 0.0F, 1.0F, 0.0F};
        device.Clear(kGfxClearColor, clearColor, 1.0F, 0);
        LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
        for (int i = 0; i < 8; ++i)
            material->SetColor(ShadowBlurOffsetName(i), ColorRGBAf(kBlurTable[i][0] * offsetX, kBlurTable[i][1] * offsetY, 0.0F, 0.0F));
        static const Tintcraft::FastPropertyName s_MainTex("_MainTex");
        material->SetTexture(s_MainTex, input);
        material->SetPass(0, 0);
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : corners)
        {
            device.ImmediateTexCoord(0, corner[0], corner[1], 0.0F);
            device.ImmediateVertex(corner[0], corner[1], 0.0F);
        }
        device.ImmediateEnd();
    }
    pool.ReleaseTempBuffer(input);
    device.SetWireframe(wireframe);
    return output;
}

RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int, float farPlaneDistance, float softness, float softnessFade)
{
    const int fillRate = GetGraphicsPixelFillrate(gGraphicsCaps.vendorID, gGraphicsCaps.rendererID);
    return BlurScreenShadowMapWithFillrate(screenShadowMap, farPlaneDistance, softness, softnessFade, fillRate);
}

void ResetShadowBlurMaterials()
{
    s_ShadowBlurDiscMaterial = PPtr<Nerin::Material>();
    s_ShadowBlurDiscRotatedMaterial = PPtr<Nerin::Material>();
}
