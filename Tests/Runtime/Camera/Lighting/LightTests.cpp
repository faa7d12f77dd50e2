// The light component: defaults, stored layout, consistency, derived state, the fixed-function record,
// the light-texture matrix, attenuation and halo colour; and the light manager's main light.

#include <cmath>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const float kPi = 3.14159265358979F;

Quaternionf RotationAbout(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(axis, degrees * kPi / 180.0F);
}

// The light's fields after its Behaviour part, as a version 3 file stores them.
void WriteLightFields(Bytes& b, bool withCookieSize)
{
    b.I32(0);                                  // m_Type: spot
    b.F32(0.25F).F32(0.5F).F32(0.75F).F32(1);  // m_Color
    b.F32(2.5F);                               // m_Intensity
    b.F32(7.0F);                               // m_Range
    b.F32(45.0F);                              // m_SpotAngle
    if (withCookieSize)
        b.F32(12.0F);                          // m_CookieSize
    b.I32(2).I32(1024).F32(0.5F).F32(0.2F).F32(3.0F).F32(2.0F);  // m_Shadows
    b.I32(0).I32(0);                           // m_Cookie
    b.U8(1);                                   // m_DrawHalo
    b.U8(1);                                   // m_ActuallyLightmapped
    b.Align();
    b.I32(0).I32(0);                           // m_Flare
    b.I32(2);                                  // m_RenderMode
    b.U32(0x00000104u);                        // m_CullingMask
    b.I32(2);                                  // m_Lightmapping
}

void ExpectStoredLight(const Light& light)
{
    EXPECT_EQ(kLightSpot, light.GetType());
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), light.GetColor());
    EXPECT_EQ(2.5F, light.GetIntensity());
    EXPECT_EQ(7.0F, light.GetRange());
    EXPECT_EQ(45.0F, light.GetSpotAngle());
    EXPECT_EQ(2, light.GetShadowSettings().m_Type);
    EXPECT_EQ(1024, light.GetShadowSettings().m_Resolution);
    EXPECT_EQ(0.5F, light.GetShadowSettings().m_Strength);
    EXPECT_EQ(0.2F, light.GetShadowSettings().m_Bias);
    EXPECT_EQ(3.0F, light.GetShadowSettings().m_Softness);
    EXPECT_EQ(2.0F, light.GetShadowSettings().m_SoftnessFade);
    EXPECT_TRUE(light.GetDrawHalo());
    EXPECT_TRUE(light.GetActuallyLightmapped());
    EXPECT_EQ(kLightRenderModeNotImportant, light.GetRenderMode());
    EXPECT_EQ(0x104u, light.GetCullingMask());
    EXPECT_EQ(kLightmappingBakedOnly, light.GetLightmappingMode());
}
}

TEST_F(LightTest, ResetGivesAWhitePointLightWithoutShadows)
{
    Light& light = MakeLight(kLightSpot);
    light.SetColor(ColorRGBAf(1, 0, 0, 1));
    light.SetShadows(2);
    light.Reset();
    EXPECT_EQ(kLightPoint, light.GetType());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), light.GetColor());
    EXPECT_EQ(1.0F, light.GetIntensity());
    EXPECT_EQ(10.0F, light.GetRange());
    EXPECT_EQ(30.0F, light.GetSpotAngle());
    EXPECT_EQ(10.0F, light.GetCookieSize());
    const ShadowSettings& s = light.GetShadowSettings();
    EXPECT_EQ(0, s.m_Type);
    EXPECT_EQ(-1, s.m_Resolution);
    EXPECT_EQ(1.0F, s.m_Strength);
    EXPECT_EQ(0.05F, s.m_Bias);
    EXPECT_EQ(4.0F, s.m_Softness);
    EXPECT_EQ(1.0F, s.m_SoftnessFade);
    EXPECT_EQ(0xFFFFFFFFu, light.GetCullingMask());
    EXPECT_EQ(kLightmappingAuto, light.GetLightmappingMode());
    EXPECT_EQ(kLightRenderModeAuto, light.GetRenderMode());
    EXPECT_FLOAT_EQ(3.7320507F, light.GetSpotCotangent());
    EXPECT_FLOAT_EQ(1.0352762F, light.GetSpotInvCosine());
}

TEST_F(LightTest, StoredLayoutReadsFromHandWrittenBytesInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        Light& light = MakeLight(kLightPoint);
        Bytes b(bigEndian);
        b.I32(light.GetGameObjectInstanceID()).I32(0);  // m_GameObject
        b.U8(1).Align();                                // m_Enabled
        WriteLightFields(b, true);
        EXPECT_EQ(size_t(104), b.data().size());
        ASSERT_TRUE(ReadObjectBytes(light, b.data(), bigEndian));
        ExpectStoredLight(light);
        EXPECT_EQ(12.0F, light.GetCookieSize());
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(light));
        }
    }
}

TEST_F(LightTest, TypeTreeNamesTheFieldsAndOldDataSizesCookiesByTheSpotAngle)
{
    Light& light = MakeLight(kLightPoint);
    TypeTree tree;
    GenerateTypeTree(light, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(3, tree.m_Version);
    std::string names;
    for (const TypeTree& child : tree.m_Children)
        names += std::string(child.m_Name.c_str()) + " ";
    EXPECT_EQ("m_GameObject m_Enabled m_Type m_Color m_Intensity m_Range m_SpotAngle m_CookieSize m_Shadows m_Cookie "
              "m_DrawHalo m_ActuallyLightmapped m_Flare m_RenderMode m_CullingMask m_Lightmapping ",
        names);
    EXPECT_STREQ("ShadowSettings", FindTypeTreeChild(tree, "m_Shadows")->m_Type.c_str());
    EXPECT_STREQ("PPtr<Flare>", FindTypeTreeChild(tree, "m_Flare")->m_Type.c_str());
    TypeTree* mask = FindTypeTreeChild(tree, "m_CullingMask");
    EXPECT_STREQ("BitField", mask->m_Type.c_str());
    EXPECT_EQ(2, mask->m_Version);
    EXPECT_NE(0u, FindTypeTreeChild(tree, "m_Type")->m_MetaFlag & 0x800u);

    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        // The same data as stored by version 2, which had no cookie size.
        TypeTree old = tree;
        old.m_Version = 2;
        for (auto it = old.m_Children.begin(); it != old.m_Children.end(); ++it)
            if (it->m_Name == "m_CookieSize")
            {
                old.m_Children.erase(it);
                break;
            }
        Light& read = MakeLight(kLightPoint);
        Bytes b(bigEndian);
        b.I32(read.GetGameObjectInstanceID()).I32(0);
        b.U8(1).Align();
        WriteLightFields(b, false);
        ASSERT_TRUE(SafeReadObjectBytes(read, old, b.data(), bigEndian));
        ExpectStoredLight(read);
        EXPECT_EQ(90.0F, read.GetCookieSize());
    }
}

TEST_F(LightTest, SettersClampIntensityRangeAndSpotAngle)
{
    Light& light = MakeLight(kLightSpot);
    const struct { float in, intensity; } intensities[] = {{-1, 0}, {9, 8}, {3.5F, 3.5F}};
    for (const auto& c : intensities)
    {
        light.SetIntensity(c.in);
        EXPECT_EQ(c.intensity, light.GetIntensity());
    }
    const struct { float in, angle; } angles[] = {{0, 1}, {200, 179}, {60, 60}};
    for (const auto& c : angles)
    {
        light.SetSpotAngle(c.in);
        EXPECT_EQ(c.angle, light.GetSpotAngle());
    }
    light.SetRange(-4);
    EXPECT_EQ(0.0F, light.GetRange());
    EXPECT_FLOAT_EQ(1.0F / std::tan(30.0F * kPi / 180.0F), light.GetSpotCotangent());
    EXPECT_FLOAT_EQ(1.0F / std::cos(30.0F * kPi / 180.0F), light.GetSpotInvCosine());
}

TEST_F(LightTest, CheckConsistencyDropsCookiesOfTheWrongKind)
{
    Texture2D* flat = CreateObjectFromCode<Texture2D>();
    Track(*flat);
    ASSERT_TRUE(flat->InitTexture(32, 32, kTexFormatRGBA32, 0, 1));
    Texture2D* wide = CreateObjectFromCode<Texture2D>();
    Track(*wide);
    ASSERT_TRUE(wide->InitTexture(64, 32, kTexFormatRGBA32, 0, 1));
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    Track(*cube);
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6));

    const struct { LightType type; Texture* cookie; bool kept; int messages; } cases[] = {
        {kLightPoint, flat, false, 0},
        {kLightPoint, cube, true, 0},
        {kLightSpot, cube, false, 0},
        {kLightSpot, flat, true, 0},
        {kLightSpot, wide, false, 1},
        {kLightDirectional, cube, false, 0},
        {kLightDirectional, wide, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cookie " << c.cookie->GetDataWidth());
        Light& light = MakeLight(c.type);
        LogCapture log;
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.kept, light.GetCookie() == c.cookie);
        EXPECT_EQ(c.messages, log.Count("Spotlight cookies must be square (width and height must be equal)"));
        EXPECT_EQ(c.messages, int(log.Messages().size()));
    }
}

TEST_F(LightTest, PrecalcPicksTextureModeAndKeywordByType)
{
    Texture2D* flat = CreateObjectFromCode<Texture2D>();
    Track(*flat);
    ASSERT_TRUE(flat->InitTexture(32, 32, kTexFormatRGBA32, 0, 1));
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    Track(*cube);
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 6));

    const struct { LightType type; Texture* cookie; LightTextureMode mode; int keyword; bool texture; } cases[] = {
        {kLightPoint, cube, kLightTexturePoint, 4, true},
        {kLightPoint, nullptr, kLightTexturePoint, 3, false},
        {kLightDirectional, flat, kLightTextureDirectionalCookie, 2, true},
        {kLightDirectional, nullptr, kLightTextureDirectional, 1, false},
        {kLightSpot, flat, kLightTextureSpot, 0, true},
        // No render settings: no default spot cookie.
        {kLightSpot, nullptr, kLightTextureSpot, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.cookie ? " with cookie" : ""));
        Light& light = MakeLight(c.type);
        light.SetCookie(c.cookie);
        EXPECT_EQ(c.mode, light.GetLightTextureMode());
        EXPECT_EQ(c.keyword, light.GetKeywordIndex());
        if (c.texture)
        {
            EXPECT_EQ(c.cookie->GetInstanceID(), light.GetLightTextureID());
        }
        else if (c.type != kLightPoint)
        {
            EXPECT_EQ(0, light.GetLightTextureID());
        }

        g_ShaderKeywords.Reset();
        g_ShaderKeywords.Enable(0);
        g_ShaderKeywords.Enable(4);
        g_ShaderKeywords.Enable(20);
        light.SetLightKeyword();
        EXPECT_EQ((uint64_t(1) << c.keyword) | (uint64_t(1) << 20), g_ShaderKeywords.GetMask());
    }
    g_ShaderKeywords.Reset();
}

// A spot light without a cookie of its own is shaped by the default spot cookie, also when the default
// becomes known after the light was set up; a cookie of its own still wins.
TEST_F(LightTest, SpotLightWithoutCookieTakesTheDefaultSpotCookie)
{
    struct FixedCookie : IDefaultSpotCookie
    {
        Texture* cookie = nullptr;
        Texture* GetDefaultSpotCookie() override { return cookie; }
    } source;
    Texture2D* defaultCookie = CreateObjectFromCode<Texture2D>();
    Track(*defaultCookie);
    ASSERT_TRUE(defaultCookie->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
    Texture2D* own = CreateObjectFromCode<Texture2D>();
    Track(*own);
    ASSERT_TRUE(own->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
    // The global properties the light sets its texture into.
    Tintcraft::PropertySheet globals;
    Tintcraft::PropertySheet* savedGlobals = Tintcraft::g_GlobalProperties;
    Tintcraft::g_GlobalProperties = &globals;
    const Tintcraft::FastPropertyName lightTexture("_LightTexture0");
    SetIDefaultSpotCookie(&source);

    // Set up before the default is known: the light takes it when its properties are applied.
    Light& early = MakeLight(kLightSpot);
    early.SetCookie(nullptr);
    EXPECT_EQ(0, early.GetLightTextureID());
    source.cookie = defaultCookie;
    Tintcraft::g_GlobalProperties->SetTexture(lightTexture, own);
    early.SetPropsToTintcraft(1.0F);
    Tintcraft::TexEnv* bound = globals.GetTexEnv(lightTexture);
    EXPECT_TRUE(bound != nullptr && bound->GetTextureID() == defaultCookie->GetTextureID());

    Light& spot = MakeLight(kLightSpot);
    spot.SetCookie(own);
    spot.SetCookie(nullptr);
    EXPECT_EQ(defaultCookie->GetInstanceID(), spot.GetLightTextureID());
    spot.SetCookie(own);
    EXPECT_EQ(own->GetInstanceID(), spot.GetLightTextureID());
    // Other types never take it.
    Light& directional = MakeLight(kLightDirectional);
    directional.SetCookie(nullptr);
    EXPECT_EQ(0, directional.GetLightTextureID());
    SetIDefaultSpotCookie(nullptr);
    Tintcraft::g_GlobalProperties = savedGlobals;
}

TEST_F(LightTest, FinalColorIsTheColorTimesIntensityInGammaSpace)
{
    Light& light = MakeLight(kLightPoint);
    light.SetColor(ColorRGBAf(0.5F, 0.25F, 1.0F, 0.5F));
    light.SetIntensity(2.0F);
    EXPECT_EQ(ColorRGBAf(1.0F, 0.5F, 2.0F, 1.0F), light.GetFinalColor());
}

TEST_F(LightTest, GfxVertexLightFollowsTheLightType)
{
    // Turned 90 degrees about y, the forward axis is +x.
    const Quaternionf turn = RotationAbout(Vector3f(0, 1, 0), 90.0F);
    const Vector3f position(1, 2, 3);
    struct Case
    {
        LightType type;
        float pos[4];
        float dir[4];
        float quad;
        float angle;
        int type32;
    };
    const Case cases[] = {
        {kLightSpot, {1, 2, 3, 1}, {1, 0, 0, 0}, 1.0F, 30.0F, 0},
        {kLightDirectional, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.0F, -1.0F, 1},
        {kLightPoint, {1, 2, 3, 1}, {1, 0, 0, 0}, 1.0F, -1.0F, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        Light& light = MakeLight(c.type, position, turn);
        light.SetRange(5.0F);
        light.SetColor(ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
        GfxVertexLight v;
        light.ComputeGfxLight(v);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(c.pos[i], v.position[i], 1e-5F) << i;
            EXPECT_NEAR(c.dir[i], v.spotDirection[i], 1e-5F) << i;
            EXPECT_EQ((&light.GetFinalColor().r)[i], v.color[i]);
        }
        EXPECT_FLOAT_EQ(c.quad, v.quadAtten);
        EXPECT_EQ(c.angle, v.spotAngle);
        EXPECT_EQ(5.0F, v.range);
        EXPECT_EQ(c.type32, v.type);
    }
}

TEST_F(LightTest, GetMatrixMapsTheLightVolumeToTextureSpace)
{
    Matrix4x4f worldToLight;
    worldToLight.SetTranslate(Vector3f(-1, -2, -3));
    const Vector3f world(1, 2, 3 + 4.0F);  // 4 units in front of the light at (1, 2, 3)

    Light& point = MakeLight(kLightPoint);
    point.SetRange(8.0F);
    Matrix4x4f out;
    point.GetMatrix(worldToLight, out);
    EXPECT_NEAR(0.5F, out.MultiplyPoint3(world).z, 1e-6F);

    Light& spot = MakeLight(kLightSpot);
    spot.SetRange(8.0F);
    spot.SetSpotAngle(90.0F);
    spot.GetMatrix(worldToLight, out);
    // The cone's edge at depth 4 (x = 4 for 90 degrees) lands at 0.5 after the divide.
    Vector3f projected;
    ASSERT_TRUE(out.PerspectiveMultiplyPoint3(Vector3f(1 + 4.0F, 2, 7), projected));
    EXPECT_NEAR(0.5F, projected.x, 1e-5F);

    Texture2D* flat = CreateObjectFromCode<Texture2D>();
    Track(*flat);
    ASSERT_TRUE(flat->InitTexture(32, 32, kTexFormatRGBA32, 0, 1));
    Light& directional = MakeLight(kLightDirectional);
    directional.SetCookieSize(4.0F);
    directional.SetCookie(flat);
    directional.GetMatrix(worldToLight, out);
    const Vector3f uv = out.MultiplyPoint3(Vector3f(1 + 2.0F, 2 - 1.0F, 100));
    EXPECT_NEAR(1.0F, uv.x, 1e-6F);
    EXPECT_NEAR(0.25F, uv.y, 1e-6F);
    EXPECT_EQ(0.0F, uv.z);

    Light& plain = MakeLight(kLightDirectional);
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7, 7, 7));
    plain.GetMatrix(worldToLight, untouched);
    EXPECT_EQ(7.0F, untouched.Get(0, 0));
    EXPECT_EQ(0.0F, untouched.Get(0, 3));
}

TEST_F(LightTest, AttenuationCurves)
{
    const struct { float x, expected; } normalized[] = {
        {0.0F, 1.0F}, {0.5F, 1.0F / 13.5F}, {0.64F, 1.0F / 17.0F}, {1.0F, 0.0F}, {1.5F, 0.0F}};
    for (const auto& c : normalized)
        EXPECT_NEAR(c.expected, Light::AttenuateNormalized(c.x), 1e-6F) << c.x;
    EXPECT_EQ(0.0F, Light::AttenuateNormalized(1.0F));
    EXPECT_EQ(1.0F, Light::CalcQuadFac(5.0F));
    Light& light = MakeLight(kLightPoint);
    light.SetRange(5.0F);
    EXPECT_FLOAT_EQ(0.5F, light.AttenuateApprox(1.0F));
}

TEST_F(LightTest, HaloColorBytes)
{
    Light& light = MakeLight(kLightPoint);
    light.SetColor(ColorRGBAf(1.0F, 0.5F, 0.0F, 1.0F));
    light.SetIntensity(2.0F);
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), ColorRGBA32(light.ComputeHaloColor(0.5F)));
}

TEST_F(LightTest, ValidToRenderNeedsARangeAndASpotAngle)
{
    const struct { LightType type; float range; bool valid; } cases[] = {
        {kLightPoint, 0.0F, false}, {kLightPoint, 0.5F, true}, {kLightSpot, 0.0005F, false},
        {kLightSpot, 0.002F, true}, {kLightDirectional, 0.0F, true}};
    for (const auto& c : cases)
    {
        Light& light = MakeLight(c.type);
        light.SetRange(c.range);
        EXPECT_EQ(c.valid, light.IsValidToRender()) << c.type << " " << c.range;
    }
}

// ---------------------------------------------------------------------------------------------------------

TEST_F(LightTest, MainLightIsTheBrightestDirectionalLight)
{
    LightManager& manager = GetLightManager();
    Light& first = MakeLight(kLightDirectional);
    Light& second = MakeLight(kLightDirectional);
    EXPECT_EQ(&first, manager.GetMainLight());  // equal scores keep the first

    second.SetIntensity(1.5F);
    EXPECT_EQ(&second, manager.GetMainLight());
    second.SetIntensity(0.5F);
    EXPECT_EQ(&first, manager.GetMainLight());

    // Shadows multiply the score by 16.
    Light& shadowed = MakeLight(kLightDirectional);
    shadowed.SetIntensity(0.1F);
    shadowed.SetShadows(1);
    EXPECT_EQ(&shadowed, manager.GetMainLight());
    EXPECT_FLOAT_EQ(1.6F, manager.GetMainLightScore());
    first.SetIntensity(2.0F);
    EXPECT_EQ(&first, manager.GetMainLight());

    // Disabling the main light re-scores the rest.
    first.SetEnabled(false);
    EXPECT_EQ(&shadowed, manager.GetMainLight());
}

TEST_F(LightTest, SomeDirectionalLightsAreNeverMain)
{
    LightManager& manager = GetLightManager();
    Light& notImportant = MakeLight(kLightDirectional);
    notImportant.SetRenderMode(kLightRenderModeNotImportant);
    manager.LightColorShadowsHasChanged(notImportant);
    Light& baked = MakeLight(kLightDirectional);
    baked.SetLightmappingMode(kLightmappingBakedOnly);
    baked.SetActuallyLightmapped(true);
    Light& area = MakeLight(kLightArea);
    MakeLight(kLightPoint).SetIntensity(8.0F);
    manager.FindNewMainLight();
    EXPECT_EQ(nullptr, manager.GetMainLight());
    (void)area;

    // Baked only but not in the lightmaps in use: it may be main.
    baked.SetActuallyLightmapped(false);
    EXPECT_EQ(&baked, manager.GetMainLight());
}

TEST_F(LightTest, DestroyingTheMainLightClearsIt)
{
    LightManager& manager = GetLightManager();
    Light& light = MakeLight(kLightDirectional);
    Light& other = MakeLight(kLightDirectional);
    other.SetIntensity(0.5F);
    EXPECT_EQ(&light, manager.GetMainLight());
    DestroyObjectHighLevel(&light.GetGameObject(), true);
    EXPECT_EQ(&other, manager.GetMainLight());
    EXPECT_EQ(std::vector<Light*>{&other}, manager.GetLights(kLightDirectional, 3));
}
