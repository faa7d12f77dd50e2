#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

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

bool ApplyCustomProperties(BaseRenderer& renderer, Nerin::Material* material, Shader* shader, int subShaderIndex)
{
    if (renderer.m_CustomProperties == nullptr)
        return false;
    Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (material == nullptr || parsed == nullptr || subShaderIndex < 0 || subShaderIndex >= parsed->GetSubShaderCount())
        return true;
    const dynamic_array<int>& referenced = parsed->GetSubShader(subShaderIndex).GetUsedPropertyNames();
    if (referenced.empty())
        return true;
    const MaterialPropertyBlock& block = *renderer.m_CustomProperties;
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
    {
        if (std::find(referenced.begin(), referenced.end(), property.nameIndex) == referenced.end())
            continue;
        Tintcraft::FastPropertyName name;
        name.index = property.nameIndex;
        const float* values = block.GetValues(property);
        if (property.rows == 1 && property.cols == 1)
            material->SetFloat(name, values[0]);
        else if (property.rows == 1 && property.cols == 4)
            material->SetColor(name, ColorRGBAf(values[0], values[1], values[2], values[3]));
        else if (property.rows == 4 && property.cols == 4)
        {
            Matrix4x4f matrix;
            std::memcpy(matrix.GetPtr(), values, sizeof(float) * 16);
            material->SetMatrix(name, matrix);
        }
    }
    if (IsGfxDevice())
        GetGfxDevice().InvalidatePropertyCache();
    return true;
}

namespace
{
    // What one warm-up has drawn already: passes shared by several shaders and programs shared by
    // several passes are drawn once.
    struct WarmupSeen
    {
        std::set<const Tintcraft::Pass*> passes;
        std::set<const Tintcraft::Program*> programs;
    };

    // Of the pass's vertex and fragment programs, the one with more keyword variants (the fragment
    // program on a tie); null for a fixed-function pass.
    const Tintcraft::Program* WarmupProgram(const Tintcraft::Pass& pass)
    {
        const Tintcraft::Program* vertex = pass.GetState().GetProgram(kShaderVertex);
        const Tintcraft::Program* fragment = pass.GetState().GetProgram(kShaderFragment);
        if (vertex == nullptr || fragment == nullptr)
            return fragment != nullptr ? fragment : vertex;
        return vertex->GetSubProgramCount() > fragment->GetSubProgramCount() ? vertex : fragment;
    }

    void DrawWarmupPass(Tintcraft::Pass& pass, const Tintcraft::PropertySheet* properties, DynamicVBO& vbo)
    {
        static const ChannelAssigns s_NoChannels;
        const ChannelAssigns* channels = pass.ApplyPass(properties);
        vbo.DrawChunk(channels != nullptr ? *channels : s_NoChannels);
    }

    // The combinations drawn for one shader.
    int WarmupShader(Tintcraft::IntShader& parsed, DynamicVBO& vbo, WarmupSeen& seen)
    {
        const Tintcraft::PropertySheet* properties = parsed.GetDefaultProperties();
        int combinations = 0;
        for (int s = 0; s < parsed.GetSubShaderCount(); ++s)
        {
            Tintcraft::SubShader& subShader = parsed.GetSubShader(s);
            for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
            {
                Tintcraft::Pass* pass = subShader.GetPass(p);
                if (pass == nullptr || pass->GetType() != Tintcraft::Pass::kPassNormal || !seen.passes.insert(pass).second)
                    continue;
                const Tintcraft::Program* program = WarmupProgram(*pass);
                if (program == nullptr)
                {
                    DrawWarmupPass(*pass, properties, vbo);
                    ++combinations;
                    continue;
                }
                if (!seen.programs.insert(program).second)
                    continue;
                for (int variant = 0; variant < program->GetSubProgramCount(); ++variant)
                {
                    g_ShaderKeywords = program->GetKeywordSet(variant);
                    DrawWarmupPass(*pass, properties, vbo);
                }
                combinations += program->GetSubProgramCount();
            }
        }
        return combinations;
    }
}

void WarmupAllShaders()
{
    if (!IsGfxDevice())
        return;
    const double start = GetTimeManagerRealtimeClock().GetTimeSinceStartup();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Three zero vertices of every channel, drawn as one degenerate strip triangle.
    const uint32_t kAllChannels = 63;
    void* vertices = nullptr;
    if (!vbo.GetChunk(kAllChannels, 3, 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return;
    std::memset(vertices, 0, size_t(GetVertexSize(kAllChannels)) * 3);
    vbo.ReleaseChunk(3, 0);

    DeviceMVPMatricesState savedMatrices;
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F);
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Shader), &ids);
    WarmupSeen seen;
    int shaderCount = 0, combinationCount = 0;
    for (int id : ids)
    {
        Shader* shader = PPtr<Shader>(id);
        Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
        if (parsed == nullptr)
            continue;
        const ShaderKeywordSet keywords = g_ShaderKeywords;
        const int combinations = WarmupShader(*parsed, vbo, seen);
        g_ShaderKeywords = keywords;
        ++shaderCount;
        combinationCount += combinations;
    }
    const double seconds = GetTimeManagerRealtimeClock().GetTimeSinceStartup() - start;
    printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinationCount, seconds);
}
