#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"

#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Lightmapping/LightmapSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    struct RenderQueueKeywords
    {
        int lightmapOff, lightmapOn, dirLightmapOff, dirLightmapOn, lodFade;
    };

    const RenderQueueKeywords& QueueKeywords()
    {
        static const RenderQueueKeywords s_Keywords = {keywords::Create("LIGHTMAP_OFF"), keywords::Create("LIGHTMAP_ON"),
                                                       keywords::Create("DIRLIGHTMAP_OFF"), keywords::Create("DIRLIGHTMAP_ON"),
                                                       keywords::Create("ENABLE_LOD_FADE")};
        return s_Keywords;
    }

    struct RenderQueueParamIndices
    {
        int lightmapST, lightmapMatrix, lightmap, lightmapInd, lightmapThird;
    };

    const RenderQueueParamIndices& QueueParams()
    {
        static const RenderQueueParamIndices s_Indices = [] {
            RenderQueueParamIndices indices = {-1, -1, -1, -1, -1};
            IsVectorBuiltinParam("nerin_LightmapST", &indices.lightmapST);
            IsMatrixBuiltinParam("nerin_LightmapMatrix", &indices.lightmapMatrix);
            IsTexEnvBuiltinParam("nerin_Lightmap", &indices.lightmap);
            IsTexEnvBuiltinParam("nerin_LightmapInd", &indices.lightmapInd);
            IsTexEnvBuiltinParam("nerin_LightmapThird", &indices.lightmapThird);
            return indices;
        }();
        return s_Indices;
    }

    void BindLightmapTexture(BuiltinShaderParamValues& params, int index, TextureID texture)
    {
        if (index < 0)
            return;
        if (Tintcraft::TexEnv* env = params.GetTexEnvParam(index))
            env->SetTextureInfo(texture, kTexDim2D, nullptr, nullptr);
    }
}

int GetLightmapOnKeyword() { return QueueKeywords().lightmapOn; }
int GetLightmapOffKeyword() { return QueueKeywords().lightmapOff; }
int GetDirLightmapOnKeyword() { return QueueKeywords().dirLightmapOn; }
int GetDirLightmapOffKeyword() { return QueueKeywords().dirLightmapOff; }
int GetLODFadeKeyword() { return QueueKeywords().lodFade; }

bool SetupObjectLightmaps(const LightmapSettings* settings, unsigned lightmapIndex, const Vector4f& scaleOffset, bool setTextureMatrix)
{
    const RenderQueueKeywords& keyword = QueueKeywords();
    const bool lightmapped = settings != nullptr && lightmapIndex < unsigned(settings->GetLightmapTextureCount()) &&
                             settings->GetLightmapTexture(int(lightmapIndex)).textures[0] != 0;
    if (!lightmapped)
    {
        g_ShaderKeywords.Enable(keyword.lightmapOff);
        g_ShaderKeywords.Enable(keyword.dirLightmapOff);
        g_ShaderKeywords.Disable(keyword.lightmapOn);
        g_ShaderKeywords.Disable(keyword.dirLightmapOn);
        return false;
    }
    g_ShaderKeywords.Enable(keyword.lightmapOn);
    g_ShaderKeywords.Disable(keyword.lightmapOff);
    const bool directional = settings->GetLightmapsMode() == 2;
    g_ShaderKeywords.Enable(directional ? keyword.dirLightmapOn : keyword.dirLightmapOff);
    g_ShaderKeywords.Disable(directional ? keyword.dirLightmapOff : keyword.dirLightmapOn);
    if (!IsGfxDevice())
        return true;
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const LightmapSettings::TextureTableEntry& entry = settings->GetLightmapTexture(int(lightmapIndex));
    const RenderQueueParamIndices& index = QueueParams();
    const TextureID black = builtintex::GetBlackTextureID();
    BindLightmapTexture(params, index.lightmap, entry.textures[0]);
    BindLightmapTexture(params, index.lightmapInd, entry.textures[1] != 0 ? entry.textures[1] : black);
    BindLightmapTexture(params, index.lightmapThird, entry.textures[2] != 0 ? entry.textures[2] : black);
    if (index.lightmapST >= 0)
        params.SetVectorParam(index.lightmapST, scaleOffset);
    if (setTextureMatrix && index.lightmapMatrix >= 0)
    {
        Matrix4x4f matrix;
        matrix.m_Data[0] = scaleOffset.x;
        matrix.m_Data[5] = scaleOffset.y;
        matrix.m_Data[12] = scaleOffset.z;
        matrix.m_Data[13] = scaleOffset.w;
        params.SetMatrixParam(index.lightmapMatrix, matrix);
    }
    return true;
}

void SetObjectScale(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0F, 0.0F, lodFade, invScale));
    if (lodFade == kLODFadeNotFading)
        g_ShaderKeywords.Disable(QueueKeywords().lodFade);
    else
        g_ShaderKeywords.Enable(QueueKeywords().lodFade);
}

uint32_t GetCurrentRenderOptions()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettingsCount() == 0)
        return 0;
    return quality->GetCurrent().softVegetation ? kRenderOptionSoftVegetation : 0;
}

bool ArePassOptionsMet(uint32_t passOptions, uint32_t renderOptions)
{
    return ((passOptions & 0xFFFFu) & ~renderOptions) == 0;
}

bool CheckShouldRenderPass(int passIndex, Nerin::Material& material)
{
    Shader* shader = material.GetShader();
    Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return false;
    Tintcraft::SubShader& subShader = parsed->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return false;
    return ArePassOptionsMet(subShader.GetPass(passIndex)->GetPassOptions(), GetCurrentRenderOptions());
}

bool ApplyCustomProperties(BaseRenderer& renderer)
{
    if (renderer.m_CustomProperties == nullptr)
        return false;
    if (IsGfxDevice())
        GetGfxDevice().SetMaterialProperties(*renderer.m_CustomProperties);
    return true;
}
