#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
TEST(BuiltinShaderParams, NamesResolveToTheirIndicesAndSynonymsToTheCurrentName)
{
    enum Kind { kVector, kMatrix, kTexEnv, kInstanceMatrix, kInstanceVector };
    const struct { Kind kind; const char* name; int index; } cases[] = {
        {kVector, "nerin_LightColor0", 0}, {kVector, "nerin_LightPosition2", 10}, {kVector, "glstate_light2_position", 10},
        {kVector, "glstate_light3_diffuse", 3}, {kVector, "glstate_light1_attenuation", 25}, {kVector, "glstate_light7_spotDirection", 23},
        {kVector, "glstate_lightmodel_ambient", 32}, {kVector, "_WorldSpaceCameraPos", 35}, {kVector, "nerin_LightmapFade", 41},
        {kVector, "_LightSplitsFar", 49}, {kVector, "nerin_SHC", 62}, {kVector, "_Time", 63}, {kVector, "nerin_DeltaTime", 67},
        {kVector, "nerin_4LightAtten0", 71}, {kVector, "nerin_NPOTScale", 78}, {kVector, "nerin_CameraWorldClipPlanes5", 84},
        {kVector, "white_TexelSize", 85}, {kVector, "nerin_RandomRotation16_TexelSize", 100},
        {kMatrix, "nerin_MatrixV", 0}, {kMatrix, "_World2Shadow", 5}, {kMatrix, "nerin_World2Shadow", 5}, {kMatrix, "nerin_World2Shadow0", 5},
        {kMatrix, "nerin_World2Shadow3", 8}, {kMatrix, "_LightMatrix0", 14},
        {kTexEnv, "white", 0}, {kTexEnv, "greyscaleRamp", 6}, {kTexEnv, "nerin_RandomRotation16", 13},
        {kInstanceMatrix, "glstate_matrix_mvp", 0}, {kInstanceMatrix, "_Object2World", 2}, {kInstanceMatrix, "glstate_matrix_texture7", 13},
        {kInstanceVector, "nerin_Scale", 0},
    };
    for (const auto& c : cases)
    {
        int index = -1;
        bool found = false;
        switch (c.kind)
        {
            case kVector: found = IsVectorBuiltinParam(c.name, &index); break;
            case kMatrix: found = IsMatrixBuiltinParam(c.name, &index); break;
            case kTexEnv: found = IsTexEnvBuiltinParam(c.name, &index); break;
            case kInstanceMatrix: found = IsShaderInstanceMatrixParam(c.name, &index); break;
            case kInstanceVector: found = IsShaderInstanceVectorParam(c.name, &index); break;
        }
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }
}

TEST(BuiltinShaderParams, LookupsAreExactAndPerKind)
{
    EXPECT_FALSE(IsShaderInstanceMatrixParam("_object2World", nullptr));
    EXPECT_FALSE(IsVectorBuiltinParam("_Object2World", nullptr));
    EXPECT_FALSE(IsMatrixBuiltinParam("white", nullptr));
    EXPECT_FALSE(IsVectorBuiltinParam("glstate_light4_position", nullptr)); // only lights 0 to 3 have synonyms
    EXPECT_FALSE(IsVectorBuiltinParam(nullptr, nullptr));
    EXPECT_TRUE(IsTexEnvBuiltinParam("lightmap", nullptr));
}

TEST(BuiltinShaderParams, EveryTableNameRoundTrips)
{
    for (int i = 0; i < kShaderVecBuiltinCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(GetBuiltinVectorParamName(i), &index));
        EXPECT_EQ(i, index);
    }
    for (int i = 0; i < kShaderMatBuiltinCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam(GetBuiltinMatrixParamName(i), &index));
        EXPECT_EQ(i, index);
    }
    for (int i = 0; i < kShaderTexEnvBuiltinCount; ++i)
    {
        int index = -1;
        EXPECT_TRUE(IsTexEnvBuiltinParam(GetBuiltinTexEnvParamName(i), &index));
        EXPECT_EQ(i, index);
    }
    EXPECT_STREQ("glstate_matrix_invtrans_modelview0", GetShaderInstanceMatrixParamName(5));
    EXPECT_STREQ("nerin_Scale", GetShaderInstanceVectorParamName(0));
}

TEST(BuiltinShaderParams, ArrayBaseNames)
{
    const char* arrays[] = {"glstate_matrix_texture", "nerin_LightColor", "nerin_LightPosition", "nerin_LightAtten",
                            "nerin_World2Shadow", "nerin_ShadowSplitSpheres", "_ShadowOffsets", "nerin_CameraWorldClipPlanes"};
    for (const char* name : arrays)
        EXPECT_TRUE(IsBuiltinArrayName(name)) << name;
    EXPECT_FALSE(IsBuiltinArrayName("nerin_LightColor0"));
    EXPECT_FALSE(IsBuiltinArrayName("_World2Shadow"));
}

TEST(BuiltinShaderParams, LookupsCanBeRebuiltAfterCleanup)
{
    CleanupBuiltinShaderParamNames();
    int index = -1;
    EXPECT_TRUE(IsMatrixBuiltinParam("_Projector", &index));
    EXPECT_EQ(10, index);
}

TEST(BuiltinShaderParams, FreshValues)
{
    BuiltinShaderParamValues values;
    const Vector4f& light0 = values.GetVectorParam(kShaderVecLightPosition0);
    EXPECT_EQ(1.0F, light0.x);
    EXPECT_EQ(0.0F, light0.y);
    EXPECT_EQ(1.0F, values.GetVectorParam(kShaderVecLightPosition0 + 3).x);
    const Vector4f& light4 = values.GetVectorParam(kShaderVecLightPosition0 + 4);
    EXPECT_EQ(0.0F, light4.x);
    EXPECT_EQ(0.0F, light4.w);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0F, values.GetMatrixParam(kShaderMatView)[i]);
    EXPECT_EQ(nullptr, values.GetTexEnvParam(0));
}

TEST(BuiltinShaderParams, IndicesRecordOnlyPerDrawNames)
{
    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(indices.IsEmpty());
    EXPECT_FALSE(indices.CheckMatrixParam("nerin_MatrixV", 4, 4, 4, 0));
    EXPECT_TRUE(indices.IsEmpty());
    EXPECT_TRUE(indices.CheckMatrixParam("glstate_matrix_mvp", 3, 4, 4, 7));
    EXPECT_EQ(3, indices.mat[kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(4, indices.mat[kShaderInstanceMatMVP].rows);
    EXPECT_EQ(-1, indices.mat[kShaderInstanceMatM].gpuIndex);
    EXPECT_FALSE(indices.CheckVectorParam("_Time", 1, 4, 0));
    EXPECT_TRUE(indices.CheckVectorParam("nerin_Scale", 9, 4, 0));
    EXPECT_EQ(9, indices.vec[kShaderInstanceVecScale].gpuIndex);
    EXPECT_EQ(4, indices.vec[kShaderInstanceVecScale].dim);
}
} // namespace
