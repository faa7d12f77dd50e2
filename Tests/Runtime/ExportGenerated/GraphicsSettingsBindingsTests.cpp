// Render settings, quality settings, occlusion areas and portals, shaders and the global shader state
// from scripts: values reach the managers, the components, the global property sheet and the keyword set.

#include <gtest/gtest.h>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GraphicsSettingsBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tintcraft::CreateRuntimeShaderGlobals();
        m_Render = Make<RenderSettings>(ClassID(RenderSettings));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Render);
        m_Quality = Make<QualitySettings>(ClassID(QualitySettings));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
    }
    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
        object->Reset();
        object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Ids.push_back(object->GetInstanceID());
        return object;
    }
    static MonoObject* W(Object& o) { return ObjectToScriptingObjectImpl(&o); }

    RecordingGfxDevice m_Device;
    RenderSettings* m_Render = nullptr;
    QualitySettings* m_Quality = nullptr;
    std::vector<int> m_Ids;
};
}

TEST_F(GraphicsSettingsBindings, RenderSettingsRoundTripAndReachTheManager)
{
    Nerin::Material* skybox = Make<Nerin::Material>(ClassID(Material));
    ExpectChecks(CallScriptString("GraphicsSettingsScripts", "RenderSettingsRoundTrip", { W(*skybox) }),
                 { { "fog", "True" }, { "fogMode", "Exponential" }, { "fogColor", "0.250 0.500 0.750 1.000" }, { "fogDensity", "0.125" },
                   { "fogStartDistance", "3.000" }, { "fogEndDistance", "30.000" }, { "ambientLight", "0.100 0.200 0.300 1.000" },
                   { "haloStrength", "0.500" }, { "flareStrength", "0.250" }, { "skybox", "True" } });
    EXPECT_TRUE(m_Render->GetUseFog());
    EXPECT_EQ(2, m_Render->GetFogMode());
    EXPECT_FLOAT_EQ(0.75F, m_Render->GetFogColor().b);
    EXPECT_FLOAT_EQ(0.125F, m_Render->GetFogDensity());
    EXPECT_FLOAT_EQ(3.0F, m_Render->GetLinearFogStart());
    EXPECT_FLOAT_EQ(30.0F, m_Render->GetLinearFogEnd());
    EXPECT_FLOAT_EQ(0.2F, m_Render->GetAmbientLight().g);
    EXPECT_FLOAT_EQ(0.5F, m_Render->GetHaloStrength());
    EXPECT_FLOAT_EQ(0.25F, m_Render->GetFlareStrength());
    EXPECT_EQ(skybox, m_Render->GetSkyboxMaterial());
    // Null clears the skybox without raising.
    CallScript("GraphicsSettingsScripts", "ClearSkybox");
    EXPECT_EQ(nullptr, m_Render->GetSkyboxMaterial());
}

TEST_F(GraphicsSettingsBindings, QualitySettingsRoundTripAndReachTheCurrentLevel)
{
    ExpectChecks(CallScriptString("GraphicsSettingsScripts", "QualityRoundTrip"),
                 { { "names", "Fastest,Fast,Simple,Good,Beautiful,Fantastic" }, { "GetQualityLevel", "2" }, { "currentLevel", "3" },
                   { "pixelLightCount", "5" }, { "shadowProjection", "CloseFit" }, { "shadowCascades", "2" }, { "shadowDistance", "70.000" },
                   { "masterTextureLimit", "1" }, { "lodBias", "1.500" }, { "maximumLODLevel", "2" }, { "particleRaycastBudget", "64" },
                   { "softVegetation", "True" }, { "vSyncCount", "1" }, { "antiAliasing", "4" }, { "blendWeights", "TwoBones" },
                   { "anisotropicFiltering", "ForceEnable" }, { "desiredColorSpace", "Gamma" }, { "activeColorSpace", "Gamma" } });
    const QualitySettings::QualitySetting& current = m_Quality->GetCurrent();
    EXPECT_EQ(3, m_Quality->GetCurrentIndex());
    EXPECT_EQ(5, current.pixelLightCount);
    EXPECT_EQ(0, current.shadowProjection);
    EXPECT_EQ(2, current.shadowCascades);
    EXPECT_FLOAT_EQ(70.0F, current.shadowDistance);
    EXPECT_EQ(1, current.textureQuality);
    EXPECT_FLOAT_EQ(1.5F, current.lodBias);
    EXPECT_EQ(2, current.maximumLODLevel);
    EXPECT_EQ(64, current.particleRaycastBudget);
    EXPECT_TRUE(current.softVegetation);
    EXPECT_EQ(1, current.vSyncCount);
    EXPECT_EQ(4, current.antiAliasing);
    EXPECT_EQ(2, current.blendWeights);
    EXPECT_EQ(2, Texture::GetAnisoLimit());
    Texture::SetAnisoLimit(1);
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(GraphicsSettingsBindings, MaxQueuedFramesIsClampedBeforeTheDevice)
{
    const struct
    {
        int value, passed;
    } rows[] = { { -5, -1 }, { 25, 10 }, { 3, 3 }, { -1, -1 }, { 10, 10 } };
    for (const auto& row : rows)
    {
        int value = row.value;
        EXPECT_EQ(row.passed, CallScriptInt("GraphicsSettingsScripts", "MaxQueuedFrames", { &value })) << row.value;
        EXPECT_EQ(row.passed, m_Device.GetMaxBufferedFrames()) << row.value;
    }
}

// At the first or last level the step keeps the level.
TEST_F(GraphicsSettingsBindings, IncreaseAndDecreaseStopAtTheEnds)
{
    const struct
    {
        int start;
        const char* levels;
    } rows[] = { { 5, "5 4" }, { 0, "1 0" }, { 2, "3 2" } };
    for (const auto& row : rows)
    {
        int start = row.start;
        EXPECT_EQ(row.levels, CallScriptString("GraphicsSettingsScripts", "StepLevels", { &start })) << row.start;
    }
}

// Unlike the skybox, a global texture must exist.
TEST_F(GraphicsSettingsBindings, GlobalTextureMustExist)
{
    Texture2D* texture = Make<Texture2D>(ClassID(Texture2D));
    EXPECT_EQ("null reference ''", CallScriptString("GraphicsSettingsScripts", "GlobalTexture", { nullptr }));
    EXPECT_EQ("set", CallScriptString("GraphicsSettingsScripts", "GlobalTexture", { W(*texture) }));
    Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_GlobalTex"));
    ASSERT_NE(nullptr, texEnv);
    EXPECT_EQ(texture->GetTextureID(), texEnv->GetTextureID());
}

TEST_F(GraphicsSettingsBindings, GlobalPropertiesAndShaderLevels)
{
    Shader* shader = Make<Shader>(ClassID(Shader));
    const int previousGlobalLOD = Shader::GetGlobalMaximumShaderLOD();
    const int id = Tintcraft::FastPropertyName("_Glow").index;
    const int queue = shader->GetParsedShader() != nullptr ? shader->GetParsedShader()->GetRenderQueue() : 0;
    ExpectChecks(CallScriptString("GraphicsSettingsScripts", "ShaderState", { W(*shader) }),
                 { { "PropertyToID stable", "True" }, { "PropertyToID", std::to_string(id) }, { "globalMaximumLOD", "300" }, { "maximumLOD", "200" },
                   { "isSupported", shader->IsSupported() ? "True" : "False" }, { "renderQueue", std::to_string(queue) }, { "Find missing", "True" } });
    Tintcraft::FastPropertyName glow;
    glow.index = id;
    EXPECT_FLOAT_EQ(0.75F, Tintcraft::g_GlobalProperties->GetFloat(glow));
    const Vector4f& tint = Tintcraft::g_GlobalProperties->GetVector(Tintcraft::FastPropertyName("_Tint"));
    EXPECT_FLOAT_EQ(0.5F, tint.y);
    EXPECT_FLOAT_EQ(0.125F, tint.w);
    int count = 0;
    const float* matrix = Tintcraft::g_GlobalProperties->GetValueProp(Tintcraft::FastPropertyName("_Placement"), &count);
    ASSERT_EQ(16, count);
    EXPECT_FLOAT_EQ(4.0F, matrix[12]);
    EXPECT_EQ(0u, Tintcraft::g_GlobalProperties->GetComputeBuffer(Tintcraft::FastPropertyName("_Buffer")));
    EXPECT_EQ(200, shader->GetMaximumShaderLOD());
    EXPECT_EQ(300, Shader::GetGlobalMaximumShaderLOD());
    Shader::SetGLobalMaximumShaderLOD(previousGlobalLOD);

    std::string builtin = "No Such Builtin Shader";
    EXPECT_FALSE(CallScriptBool("GraphicsSettingsScripts", "FindBuiltin", { MonoStringNew(builtin) }));
}

// Enable then disable sets and clears the keyword's bit of the global set and nothing else.
TEST_F(GraphicsSettingsBindings, KeywordsSetAndClearOneBit)
{
    const uint64_t before = g_ShaderKeywords.GetMask();
    std::string name = "BINDING_TEST_KEYWORD";
    const int index = keywords::Create(name);
    ASSERT_LT(index, 64);
    unsigned char enable = 1, disable = 0;
    CallScript("GraphicsSettingsScripts", "Keyword", { MonoStringNew(name), &enable });
    EXPECT_EQ(before | (uint64_t(1) << index), g_ShaderKeywords.GetMask());
    CallScript("GraphicsSettingsScripts", "Keyword", { MonoStringNew(name), &disable });
    EXPECT_EQ(before & ~(uint64_t(1) << index), g_ShaderKeywords.GetMask());
}

TEST_F(GraphicsSettingsBindings, TexGenAndTextureMatrixName)
{
    Texture2D* texture = Make<Texture2D>(ClassID(Texture2D));
    Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_Projected"), texture);
    Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_Projected"));
    ASSERT_NE(nullptr, texEnv);
    ASSERT_TRUE(texEnv->IsIdentity());
    struct Row
    {
        const char* name;
        const char* matrixName;
        const char* message;
    };
    const Row rows[] = {
        { "", "", "SetGlobalTextureMatrixName: Invalid empty propertyName" },
        { "", "_ProjectorMatrix", "SetGlobalTextureMatrixName: Invalid empty propertyName" },
        { "_Projected", "", "SetGlobalTextureMatrixName: Invalid empty matrixName" },
        { "_NoSuchTexture", "_ProjectorMatrix", nullptr },
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        CallScript("GraphicsSettingsScripts", "TexGenAndMatrixName", { MonoStringNew(row.name), MonoStringNew(row.matrixName) });
        if (row.message != nullptr)
            EXPECT_EQ(1, log.Count(row.message)) << row.name << "/" << row.matrixName;
        else
            EXPECT_TRUE(log.Messages().empty());
        EXPECT_TRUE(texEnv->IsIdentity()) << row.name << "/" << row.matrixName;
    }
    EXPECT_EQ(kTexGenCubeReflect, texEnv->GetTexGen());
    CallScript("GraphicsSettingsScripts", "TexGenAndMatrixName", { MonoStringNew("_Projected"), MonoStringNew("_ProjectorMatrix") });
    EXPECT_FALSE(texEnv->IsIdentity());
}

TEST_F(GraphicsSettingsBindings, DestroyedShaderRaisesTheEmptyNullReference)
{
    Shader* shader = Make<Shader>(ClassID(Shader));
    MonoObject* wrapper = W(*shader);
    DestroySingleObject(shader);
    EXPECT_EQ("", CallScriptString("GraphicsSettingsScripts", "DestroyedShader", { wrapper }));
}

// An area's box is stored as written; a portal's flag goes through the portal's setter.
TEST_F(GraphicsSettingsBindings, OcclusionAreaAndPortalRoundTrip)
{
    Nerin::GameObject* areaObject = CreateGameObject("Area", "Transform", "OcclusionArea", nullptr);
    Nerin::GameObject* portalObject = CreateGameObject("Portal", "Transform", "OcclusionPortal", nullptr);
    OcclusionArea& area = areaObject->GetComponent<OcclusionArea>();
    OcclusionPortal& portal = portalObject->GetComponent<OcclusionPortal>();
    ExpectChecks(CallScriptString("OcclusionScripts", "SetAndRead", { W(area), W(portal) }),
                 { { "center", "1.000 2.000 3.000" }, { "size", "4.000 5.000 6.000" }, { "open", "False" }, { "open again", "True" } });
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), area.GetCenter());
    EXPECT_EQ(Vector3f(4.0F, 5.0F, 6.0F), area.GetSize());
    EXPECT_TRUE(portal.GetIsOpen());
    MonoObject* areaWrapper = W(area);
    MonoObject* portalWrapper = W(portal);
    DestroyObjectHighLevel(areaObject);
    DestroyObjectHighLevel(portalObject);
    EXPECT_EQ("", CallScriptString("OcclusionScripts", "Destroyed", { areaWrapper, portalWrapper }));
}

TEST_F(GraphicsSettingsBindings, WarmupAllShadersDrawsOnTheDevice)
{
    Make<Shader>(ClassID(Shader));
    m_Device.ClearCalls();
    LogCapture log(LogCapture::kConsoleLines);
    CallScript("OcclusionScripts", "Warmup");
    EXPECT_EQ(1u, m_Device.CallsStartingWith("DynamicVBO::GetChunk 63 3 0 1").size());
    EXPECT_EQ(1, log.Count("Shader warmup: "));
}
