#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>

namespace
{
static const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
};

static const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {
    "nerin_Scale",
};

static const char* const kVectorNames[kShaderVecBuiltinCount] = {
    "nerin_LightColor0",
    "nerin_LightColor1",
    "nerin_LightColor2",
    "nerin_LightColor3",
    "nerin_LightColor4",
    "nerin_LightColor5",
    "nerin_LightColor6",
    "nerin_LightColor7",
    "nerin_LightPosition0",
    "nerin_LightPosition1",
    "nerin_LightPosition2",
    "nerin_LightPosition3",
    "nerin_LightPosition4",
    "nerin_LightPosition5",
    "nerin_LightPosition6",
    "nerin_LightPosition7",
    "glstate_light0_spotDirection",
    "glstate_light1_spotDirection",
    "glstate_light2_spotDirection",
    "glstate_light3_spotDirection",
    "glstate_light4_spotDirection",
    "glstate_light5_spotDirection",
    "glstate_light6_spotDirection",
    "glstate_light7_spotDirection",
    "nerin_LightAtten0",
    "nerin_LightAtten1",
    "nerin_LightAtten2",
    "nerin_LightAtten3",
    "nerin_LightAtten4",
    "nerin_LightAtten5",
    "nerin_LightAtten6",
    "nerin_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "nerin_Ambient",
    "nerin_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "nerin_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "nerin_ShadowSplitSpheres0",
    "nerin_ShadowSplitSpheres1",
    "nerin_ShadowSplitSpheres2",
    "nerin_ShadowSplitSpheres3",
    "nerin_ShadowSplitSqRadii",
    "nerin_ShadowFadeCenterAndType",
    "nerin_SHAr",
    "nerin_SHAg",
    "nerin_SHAb",
    "nerin_SHBr",
    "nerin_SHBg",
    "nerin_SHBb",
    "nerin_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "nerin_DeltaTime",
    "nerin_4LightPosX0",
    "nerin_4LightPosY0",
    "nerin_4LightPosZ0",
    "nerin_4LightAtten0",
    "nerin_LightmapST",
    "nerin_FogStart",
    "nerin_FogEnd",
    "nerin_FogDensity",
    "nerin_FogColor",
    "nerin_ColorSpaceGrey",
    "nerin_NPOTScale",
    "nerin_CameraWorldClipPlanes0",
    "nerin_CameraWorldClipPlanes1",
    "nerin_CameraWorldClipPlanes2",
    "nerin_CameraWorldClipPlanes3",
    "nerin_CameraWorldClipPlanes4",
    "nerin_CameraWorldClipPlanes5",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "nerin_Lightmap_TexelSize",
    "nerin_LightmapInd_TexelSize",
    "nerin_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "nerin_RandomRotation16_TexelSize",
};

static const char* const kMatrixNames[kShaderMatBuiltinCount] = {
    "nerin_MatrixV",
    "glstate_matrix_projection",
    "nerin_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "nerin_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

static const char* const kTexEnvNames[kShaderTexEnvBuiltinCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "nerin_Lightmap", "nerin_LightmapInd", "nerin_LightmapThird", "_DitherMaskLOD", "nerin_RandomRotation16",
};

struct NameIndex
{
    const char* name;
    int index;
};

static const NameIndex kVectorSynonyms[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
};

static const NameIndex kMatrixSynonyms[] = {
    {"nerin_World2Shadow", 5}, {"nerin_World2Shadow0", 5}, {"nerin_World2Shadow1", 6}, {"nerin_World2Shadow2", 7}, {"nerin_World2Shadow3", 8},
};

static const char* const kArrayNames[] = {
    "glstate_matrix_texture", "nerin_LightColor", "nerin_LightPosition", "nerin_LightAtten",
    "nerin_World2Shadow", "nerin_ShadowSplitSpheres", "_ShadowOffsets", "nerin_CameraWorldClipPlanes",
};

// A sorted list of (name, index) pairs with room for a table plus its synonyms.
template<int kCapacity>
struct Lookup
{
    NameIndex entries[kCapacity];
    int count = 0;

    void Build(const char* const* names, int nameCount, const NameIndex* synonyms, int synonymCount)
    {
        count = 0;
        for (int i = 0; i < nameCount; ++i)
            entries[count++] = NameIndex{names[i], i};
        for (int i = 0; i < synonymCount; ++i)
            entries[count++] = synonyms[i];
        std::stable_sort(entries, entries + count, [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    bool Find(const char* name, int* outIndex) const
    {
        if (name == nullptr)
            return false;
        const NameIndex* end = entries + count;
        const NameIndex* it = std::lower_bound(entries, end, name, [](const NameIndex& e, const char* n) { return std::strcmp(e.name, n) < 0; });
        if (it == end || std::strcmp(it->name, name) != 0)
            return false;
        if (outIndex)
            *outIndex = it->index;
        return true;
    }
};

const int kVectorSynonymCount = sizeof(kVectorSynonyms) / sizeof(kVectorSynonyms[0]);
const int kMatrixSynonymCount = sizeof(kMatrixSynonyms) / sizeof(kMatrixSynonyms[0]);
static_assert(kVectorSynonymCount == 12 && kMatrixSynonymCount == 5, "synonym tables");

struct Lookups
{
    Lookup<kShaderInstanceMatCount> instanceMatrices;
    Lookup<kShaderInstanceVecCount> instanceVectors;
    Lookup<kShaderVecBuiltinCount + kVectorSynonymCount> vectors;
    Lookup<kShaderMatBuiltinCount + kMatrixSynonymCount> matrices;
    Lookup<kShaderTexEnvBuiltinCount> texEnvs;
};

Lookups s_Lookups;
bool s_LookupsBuilt = false;

const Lookups& GetLookups()
{
    if (!s_LookupsBuilt)
        InitializeBuiltinShaderParamNames();
    return s_Lookups;
}
} // namespace

void InitializeBuiltinShaderParamNames()
{
    s_Lookups.instanceMatrices.Build(kInstanceMatrixNames, kShaderInstanceMatCount, nullptr, 0);
    s_Lookups.instanceVectors.Build(kInstanceVectorNames, kShaderInstanceVecCount, nullptr, 0);
    s_Lookups.vectors.Build(kVectorNames, kShaderVecBuiltinCount, kVectorSynonyms, kVectorSynonymCount);
    s_Lookups.matrices.Build(kMatrixNames, kShaderMatBuiltinCount, kMatrixSynonyms, kMatrixSynonymCount);
    s_Lookups.texEnvs.Build(kTexEnvNames, kShaderTexEnvBuiltinCount, nullptr, 0);
    s_LookupsBuilt = true;
}

void CleanupBuiltinShaderParamNames()
{
    s_Lookups = Lookups();
    s_LookupsBuilt = false;
}

bool IsShaderInstanceMatrixParam(const char* name, int* outIndex) { return GetLookups().instanceMatrices.Find(name, outIndex); }
bool IsShaderInstanceVectorParam(const char* name, int* outIndex) { return GetLookups().instanceVectors.Find(name, outIndex); }
bool IsVectorBuiltinParam(const char* name, int* outIndex) { return GetLookups().vectors.Find(name, outIndex); }
bool IsMatrixBuiltinParam(const char* name, int* outIndex) { return GetLookups().matrices.Find(name, outIndex); }
bool IsTexEnvBuiltinParam(const char* name, int* outIndex) { return GetLookups().texEnvs.Find(name, outIndex); }

const char* GetShaderInstanceMatrixParamName(int index) { return kInstanceMatrixNames[index]; }
const char* GetShaderInstanceVectorParamName(int index) { return kInstanceVectorNames[index]; }
const char* GetBuiltinVectorParamName(int index) { return kVectorNames[index]; }
const char* GetBuiltinMatrixParamName(int index) { return kMatrixNames[index]; }
const char* GetBuiltinTexEnvParamName(int index) { return kTexEnvNames[index]; }

bool IsBuiltinArrayName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* arrayName : kArrayNames)
        if (std::strcmp(arrayName, name) == 0)
            return true;
    return false;
}
