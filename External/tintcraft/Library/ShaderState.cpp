#include <algorithm>

#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Tintcraft
{
bool g_GlobalAllowShaderStencil = true;

void RecordPropertyName(int name, int valueSize, dynamic_array<int>& usedNames, PropertyNamesSet& names)
{
    if (name == kFastPropertyNameNone)
        return;
    if (std::find(usedNames.begin(), usedNames.end(), name) == usedNames.end())
        usedNames.push_back(name);
    FastPropertyName id;
    id.index = name;
    names.Add(id, valueSize);
}

namespace
{
FloatVal ToFloatVal(const ParserFloatValue& parsed, dynamic_array<int>& usedNames, PropertyNamesSet& names)
{
    FloatVal value(parsed.m_Val);
    if (parsed.m_Name != kFastPropertyNameNone)
    {
        FastPropertyName id;
        id.index = parsed.m_Name;
        value.SetVar(id);
        RecordPropertyName(parsed.m_Name, PropertyNamesSet::kFloatSize, usedNames, names);
    }
    return value;
}

VectorVal ToVectorVal(const ParserVectorValue& parsed, dynamic_array<int>& usedNames, PropertyNamesSet& names)
{
    VectorVal value;
    if (parsed.m_Name != kFastPropertyNameNone)
    {
        value.var.index = parsed.m_Name;
        for (int i = 0; i < 4; ++i)
            value.comps[i].SetVal(parsed.m_Comps[i].m_Val);
        RecordPropertyName(parsed.m_Name, PropertyNamesSet::kVectorSize, usedNames, names);
        return value;
    }
    for (int i = 0; i < 4; ++i)
        value.comps[i] = ToFloatVal(parsed.m_Comps[i], usedNames, names);
    return value;
}

bool StencilSideSet(int pass, int fail, int zfail, int comp)
{
    return pass != kStencilOpKeep || fail != kStencilOpKeep || zfail != kStencilOpKeep || comp != kFuncAlways;
}

bool IsSquareSrc(uint32_t f) { return f == kBlendSrcColor || f == kBlendOneMinusSrcColor; }
bool IsSquareDst(uint32_t f) { return f == kBlendDstColor || f == kBlendOneMinusDstColor; }
bool IsSub(uint32_t op) { return op == kBlendOpSub || op == kBlendOpRevSub; }
bool IsMinMax(uint32_t op) { return op == kBlendOpMin || op == kBlendOpMax; }
}  // namespace

ShaderState::ShaderState()
    : shininess(0.0f), color(0, 0, 0, 1), diffuse(0, 0, 0, 1), ambient(0, 0, 0, 1), specular(0, 0, 0, 1), emission(0, 0, 0, 1), fogEnd(1.0f),
      fogDensity(1.0f), fogColor(0, 0, 0, 0)
{
    for (Program*& program : m_Programs)
        program = nullptr;
}

ShaderState::~ShaderState()
{
    MainThreadCleanup();
}

void ShaderState::MainThreadCleanup()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void ShaderState::FromParsedShaderState(const ParserShaderState& s, dynamic_array<int>& usedNames, PropertyNamesSet& names)
{
    alphaTestRef = ToFloatVal(s.m_AlphaTestValue, usedNames, names);
    shininess = ToFloatVal(s.m_Shininess, usedNames, names);
    stencilRef = ToFloatVal(s.m_StencilRef, usedNames, names);
    fogStart = ToFloatVal(s.m_FogStart, usedNames, names);
    fogEnd = ToFloatVal(s.m_FogEnd, usedNames, names);
    fogDensity = ToFloatVal(s.m_FogDensity, usedNames, names);
    color = ToVectorVal(s.m_Color, usedNames, names);
    diffuse = ToVectorVal(s.m_Diffuse, usedNames, names);
    ambient = ToVectorVal(s.m_Ambient, usedNames, names);
    specular = ToVectorVal(s.m_Specular, usedNames, names);
    emission = ToVectorVal(s.m_Emission, usedNames, names);
    fogColor = ToVectorVal(s.m_FogColor, usedNames, names);

    lighting = s.m_Lighting;
    alphaToMask = s.m_AlphaToMask;
    separateSpecular = s.m_SeparateSpecular;
    fogMode = s.m_FogMode;
    colorMaterial = ColorMaterialMode(s.m_ColorMaterial);

    GfxBlendState blend;
    blend.srcBlend = uint32_t(s.m_SrcBlend);
    blend.dstBlend = uint32_t(s.m_DestBlend);
    blend.srcBlendAlpha = uint32_t(s.m_SrcBlendAlpha);
    blend.dstBlendAlpha = uint32_t(s.m_DestBlendAlpha);
    blend.blendOp = uint32_t(s.m_BlendOp);
    blend.blendOpAlpha = uint32_t(s.m_BlendOpAlpha);
    blend.renderTargetWriteMask = uint32_t(s.m_ColorMask);
    blend.alphaTest = uint32_t(s.m_AlphaTest);
    blend.alphaToMask = s.m_AlphaToMask;

    GfxDepthState depth;
    depth.depthWrite = s.m_ZWrite;
    depth.depthFunc = uint32_t(s.m_ZTest);

    GfxRasterState raster;
    raster.cullMode = uint32_t(s.m_Culling);
    raster.depthBias = int32_t(s.m_OffsetUnits);
    raster.slopeScaledDepthBias = s.m_OffsetFactor;

    GfxStencilState stencil;
    stencil.readMask = s.m_StencilReadMask;
    stencil.writeMask = s.m_StencilWriteMask;
    int front[4] = {s.m_StencilCompFront, s.m_StencilPassFront, s.m_StencilFailFront, s.m_StencilZFailFront};
    int back[4] = {s.m_StencilCompBack, s.m_StencilPassBack, s.m_StencilFailBack, s.m_StencilZFailBack};
    if (StencilSideSet(s.m_StencilPass, s.m_StencilFail, s.m_StencilZFail, s.m_StencilComp))
    {
        int* side = s.m_Culling == kCullFront ? back : front;
        side[0] = s.m_StencilComp;
        side[1] = s.m_StencilPass;
        side[2] = s.m_StencilFail;
        side[3] = s.m_StencilZFail;
    }
    if (StencilSideSet(front[1], front[2], front[3], front[0]))
    {
        stencil.stencilFuncFront = uint32_t(front[0]);
        stencil.stencilPassOpFront = uint32_t(front[1]);
        stencil.stencilFailOpFront = uint32_t(front[2]);
        stencil.stencilZFailOpFront = uint32_t(front[3]);
        stencil.stencilEnable = true;
    }
    if (StencilSideSet(back[1], back[2], back[3], back[0]))
    {
        stencil.stencilFuncBack = uint32_t(back[0]);
        stencil.stencilPassOpBack = uint32_t(back[1]);
        stencil.stencilFailOpBack = uint32_t(back[2]);
        stencil.stencilZFailOpBack = uint32_t(back[3]);
        stencil.stencilEnable = true;
    }

    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        blendState = device.CreateBlendState(blend);
        depthState = device.CreateDepthState(depth);
        rasterState = device.CreateRasterState(raster);
        stencilState = device.CreateStencilState(stencil);
    }
}

uint32_t ShaderState::SetProgram(ShaderType stage, Program* program)
{
    if (program == nullptr || stage < 0 || stage >= kShaderTypeCount)
        return 0;
    if (!program->IsSupported())
    {
        unsupported = true;
        return 0;
    }
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    program->AddRef();
    return program->ComputeMeshComponentsAndShadows();
}

bool ShaderState::IsShaderStateSupported() const
{
    if (unsupported)
        return false;
    if (blendState == nullptr)
        return true;
    const GfxBlendState& b = blendState->sourceState;
    if ((IsSquareSrc(b.srcBlend) || IsSquareDst(b.dstBlend)) && !gGraphicsCaps.hasBlendSquare)
        return false;
    if (!gGraphicsCaps.hasSeparateAlphaBlend && (b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha))
        return false;
    if ((IsSub(b.blendOp) || IsSub(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendSubtract)
        return false;
    if ((IsMinMax(b.blendOp) || IsMinMax(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendMinMax)
        return false;
    return true;
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (Program* program : m_Programs)
        if (program != nullptr && program->GetSupportsShadows())
            return true;
    return false;
}

const ChannelAssigns* ShaderState::ApplyShaderState(const PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    const int mode = fogMode == kFogUnknown ? g_GlobalFogMode : fogMode;
    if (mode != kFogDisabled)
    {
        GfxFogParams fog;
        fog.mode = mode;
        const Vector4f c = fogColor.Get(sheet);
        fog.color[0] = c.x;
        fog.color[1] = c.y;
        fog.color[2] = c.z;
        fog.color[3] = c.w;
        fog.start = fogStart.ToFloat(sheet);
        fog.end = fogEnd.ToFloat(sheet);
        fog.density = fogDensity.ToFloat(sheet);
        device.EnableFog(fog);
    }
    else
        device.DisableFog();

    SubProgram* subPrograms[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        subPrograms[stage] = m_Programs[stage] != nullptr ? m_Programs[stage]->GetMatchingSubProgram() : nullptr;
    device.SetShaders(subPrograms, sheet);

    device.SetFFLighting(lighting, separateSpecular, colorMaterial);
    if (lighting || m_Programs[kShaderVertex] != nullptr)
    {
        const Vector4f a = ambient.Get(sheet), d = diffuse.Get(sheet), s = specular.Get(sheet), e = emission.Get(sheet);
        device.SetMaterial(a.GetPtr(), d.GetPtr(), s.GetPtr(), e.GetPtr(), shininess.ToFloat(sheet));
    }
    const Vector4f c = color.Get(sheet);
    device.SetColor(c.GetPtr());
    device.SetBlendState(blendState, alphaTestRef.ToFloat(sheet));
    device.SetDepthState(depthState);
    device.SetRasterState(rasterState);
    if (g_GlobalAllowShaderStencil)
        device.SetStencilState(stencilState, int(stencilRef.ToFloat(sheet)));
    return subPrograms[kShaderVertex] != nullptr ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
}
}  // namespace Tintcraft
