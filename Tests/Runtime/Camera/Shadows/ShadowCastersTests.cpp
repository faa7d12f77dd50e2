// Shadow casters: the culling callbacks of each light type with their grow-bounds rules, the parts a
// renderer contributes per material slot with and without a replacement shader and tag, and the draw
// order of RenderCasters with a renderer that has its own properties, and the batching of those without.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
const char* const kNoCasterShader = "Shader \"Test/NoCaster\" { SubShader { Pass { Lighting Off } } }";
const char* const kTaggedCasterShader = "Shader \"Test/Tagged\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Lighting Off } "
                                        "Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } } } }";
const char* const kReplacementShader = "Shader \"Test/Replacement\" {\n"
                                       "SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } } }\n"
                                       "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } } }\n"
                                       "}";

class ShadowCastersTest : public ShadowGLTest
{
protected:
    void SetUp() override
    {
        ShadowGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Camera = &MakeCamera(Vector3f(0, 0, -10));
        SetupCull(*m_Camera);
        m_Context.shadowCullData = &m_Data;
        m_Context.casters = &m_Casters;
        m_Context.casterParts = &m_Parts;
        m_Context.casterBounds = &m_Bounds;
        m_Context.cullingMask = 0xFFFFFFFFu;
    }
    // A caster at `centre` with one material that casts shadows.
    TestShadowCaster& Caster(const Vector3f& centre, int layer = 0)
    {
        m_Renderers.emplace_back(new TestShadowCaster(AABB(centre, Vector3f(0.5F, 0.5F, 0.5F)), layer));
        TestShadowCaster& caster = *m_Renderers.back();
        caster.materials.push_back(PPtr<Nerin::Material>(&CasterMaterial()));
        return caster;
    }
    Nerin::Material& CasterMaterial()
    {
        if (m_CasterMaterial == nullptr)
            m_CasterMaterial = &MakeMaterial(CasterShader());
        return *m_CasterMaterial;
    }
    bool Call(Nerin::CullCallback callback, TestShadowCaster& caster)
    {
        caster.RefreshTransformInfoIfDirty();
        return callback(&m_Context, caster.node, caster.m_Bounds);
    }

    Camera* m_Camera = nullptr;
    ShadowCasters m_Casters;
    ShadowCasterParts m_Parts;
    MinMaxAABB m_Bounds;
    ShadowCullContext m_Context;
    Nerin::Material* m_CasterMaterial = nullptr;
    std::vector<std::unique_ptr<TestShadowCaster>> m_Renderers;
};
} // namespace

TEST_F(ShadowCastersTest, CommonTestRejectsNonCastersLightmappedMaskedAndDistantLayers)
{
    TestShadowCaster& caster = Caster(Vector3f(0, 0, 5), 3);
    struct Case
    {
        const char* what;
        bool casts;
        uint8_t lightmapIndex;
        bool excludeLightmapped;
        uint32_t mask;
        float layerDistance;
        bool spherical;
        bool expected;
    } cases[] = {
        {"a plain caster", true, 255, true, 0xFFFFFFFFu, 0, false, true},
        {"no shadows cast", false, 255, true, 0xFFFFFFFFu, 0, false, false},
        {"lightmapped, excluded", true, 3, true, 0xFFFFFFFFu, 0, false, false},
        {"lightmapped for shadows only, excluded", true, 254, true, 0xFFFFFFFFu, 0, false, false},
        {"lightmapped, not excluded", true, 3, false, 0xFFFFFFFFu, 0, false, true},
        {"layer outside the mask", true, 255, true, ~(1u << 3), 0, false, false},
        {"layer distance beyond the box, planar", true, 255, true, 0xFFFFFFFFu, 20.0F, false, true},
        {"layer distance before the box, planar", true, 255, true, 0xFFFFFFFFu, 10.0F, false, false},
        {"layer distance reaching the centre, spherical", true, 255, true, 0xFFFFFFFFu, 15.0F, true, true},
        {"layer distance short of the centre, spherical", true, 255, true, 0xFFFFFFFFu, 14.9F, true, false},
    };
    for (const Case& c : cases)
    {
        caster.m_CastShadows = c.casts;
        caster.m_LightmapIndex = c.lightmapIndex;
        m_Context.excludeLightmapped = c.excludeLightmapped;
        m_Context.cullingMask = c.mask;
        m_Cull.layerCullDistances[3] = c.layerDistance;
        m_Cull.layerCullSpherical = c.spherical;
        caster.RefreshTransformInfoIfDirty();
        EXPECT_EQ(c.expected, CullCastersCommon(m_Context, caster.node, caster.m_Bounds)) << c.what;
    }
}

TEST_F(ShadowCastersTest, EachLightTypeAcceptsAndGrowsTheBoundsByItsOwnRule)
{
    // In front of the camera, and far to the side outside its view.
    TestShadowCaster& seen = Caster(Vector3f(0, 0, 0));
    TestShadowCaster& aside = Caster(Vector3f(40, 0, 0));

    // Directional: both are accepted; only the one in the camera's view grows the bounds.
    EXPECT_TRUE(Call(&CullCastersDirectional, seen));
    EXPECT_TRUE(Call(&CullCastersDirectional, aside));
    EXPECT_EQ(2u, m_Casters.size());
    EXPECT_EQ(Vector3f(-0.5F, -0.5F, -0.5F), m_Bounds.GetMin());
    EXPECT_EQ(Vector3f(0.5F, 0.5F, 0.5F), m_Bounds.GetMax());

    // Point: the sphere decides; every accepted caster grows the bounds.
    m_Casters.clear();
    m_Parts.clear();
    m_Bounds.Init();
    m_Context.lightSpherePosition = Vector3f(38, 0, 0);
    m_Context.lightSphereRadius = 3.0F;
    EXPECT_FALSE(Call(&CullCastersPoint, seen));
    EXPECT_TRUE(Call(&CullCastersPoint, aside));
    EXPECT_EQ(1u, m_Casters.size());
    EXPECT_EQ(Vector3f(40.5F, 0.5F, 0.5F), m_Bounds.GetMax());

    // Spot: inside the cone only; a one-frame renderer is drawn but does not grow the bounds.
    m_Casters.clear();
    m_Parts.clear();
    m_Bounds.Init();
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, -5));
    spot.SetSpotAngle(30.0F);
    spot.SetRange(20.0F);
    m_Context.worldToLight = spot.QueryTransform()->GetWorldToLocalMatrixNoScale();
    Matrix4x4f perspective, flip;
    perspective.SetPerspectiveCotan(spot.GetSpotCotangent(), 0.0001F, spot.GetRange());
    flip.SetScale(Vector3f(1, 1, -1));
    m_Context.lightProjection = perspective * flip;
    ExtractProjectionPlanes(m_Context.lightProjection * m_Context.worldToLight, m_Context.lightFrustumPlanes);
    EXPECT_TRUE(Call(&CullCastersSpot, seen));
    EXPECT_FALSE(Call(&CullCastersSpot, aside));
    TestShadowCaster& oneFrame = Caster(Vector3f(0, 0, 3));
    oneFrame.node.isIntermediate = true;
    EXPECT_TRUE(Call(&CullCastersSpot, oneFrame));
    EXPECT_EQ(2u, m_Casters.size());
    EXPECT_EQ(Vector3f(0.5F, 0.5F, 0.5F), m_Bounds.GetMax()) << "the one-frame renderer at z 3 left the bounds alone";
}

TEST_F(ShadowCastersTest, PartsPerMaterialSlotWithAndWithoutReplacement)
{
    Nerin::Material& plain = MakeMaterial(MakeShader(kNoCasterShader));
    Nerin::Material& tagged = MakeMaterial(MakeShader(kTaggedCasterShader));
    Shader& replacement = MakeShader(kReplacementShader);
    ASSERT_TRUE(CasterShader().HasShadowCasterPass(CasterShader().GetActiveSubShaderIndex()));

    struct Case
    {
        const char* what;
        Shader* replacement;
        std::string tag;
        std::vector<int> subsets;    // the parts' subsets (slot + 10)
        std::vector<int> subShaders; // and subshaders
    } cases[] = {
        {"own shaders: the slot without a caster pass and the empty slot add nothing", nullptr, "", {10, 12}, {0, 0}},
        {"replacement without tag: subshader 0 for every material", &replacement, "", {10, 11, 12}, {0, 0, 0}},
        {"replacement by tag: only the material whose shader has the tag", &replacement, "RenderType", {12}, {1}},
        {"a tag no material's shader has", &replacement, "NoSuchTag", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Casters.clear();
        m_Parts.clear();
        m_Cull.replacementShader = c.replacement;
        m_Cull.replacementTag = c.tag;
        TestShadowCaster& caster = Caster(Vector3f(0, 0, 0));
        caster.materials.push_back(PPtr<Nerin::Material>(&plain));
        caster.materials.push_back(PPtr<Nerin::Material>(&tagged));
        caster.materials.push_back(PPtr<Nerin::Material>());
        caster.RefreshTransformInfoIfDirty();
        AddShadowCaster(caster.node, caster.m_Bounds, m_Context, true);
        ASSERT_EQ(c.subsets.size(), m_Parts.size());
        for (size_t i = 0; i < m_Parts.size(); ++i)
        {
            EXPECT_EQ(c.subsets[i], m_Parts[i].subsetIndex) << i;
            EXPECT_EQ(c.subShaders[i], m_Parts[i].subShaderIndex) << i;
            EXPECT_EQ(c.replacement != nullptr ? c.replacement : m_Parts[i].material->GetShader(), m_Parts[i].shader) << i;
        }
        if (m_Parts.empty())
            EXPECT_TRUE(m_Casters.empty()) << "a renderer without parts is no caster";
        else
        {
            ASSERT_EQ(1u, m_Casters.size());
            EXPECT_EQ(0u, m_Casters[0].partsBegin);
            EXPECT_EQ(m_Parts.size(), m_Casters[0].partsEnd);
            EXPECT_EQ(1u, m_Casters[0].visibleCascades);
        }
    }
    m_Cull.replacementShader = nullptr;
    m_Cull.replacementTag.clear();
}

TEST_F(ShadowCastersTest, RendererWithItsOwnPropertiesIsDrawnAloneInSortOrder)
{
    // Three casters at increasing depth; the middle one has its own property block.
    TestShadowCaster& nearCaster = Caster(Vector3f(0, 0, -5));
    TestShadowCaster& middle = Caster(Vector3f(0, 0, 0));
    TestShadowCaster& farCaster = Caster(Vector3f(0, 0, 5));
    MaterialPropertyBlock block;
    middle.m_CustomProperties = &block;
    for (TestShadowCaster* c : {&farCaster, &middle, &nearCaster})
    {
        c->RefreshTransformInfoIfDirty();
        AddShadowCaster(c->node, c->m_Bounds, m_Context, true);
    }
    ASSERT_EQ(3u, m_Casters.size());
    m_Casters[1].visibleCascades = 2; // the middle one only in cascade 1
    RenderCasters(0, m_Casters, m_Parts, m_Data);
    EXPECT_EQ(std::vector<int>{10}, nearCaster.drawnSubsets);
    EXPECT_TRUE(middle.drawnSubsets.empty()) << "not in cascade 0";
    EXPECT_EQ(std::vector<int>{10}, farCaster.drawnSubsets);
    RenderCasters(1, m_Casters, m_Parts, m_Data);
    EXPECT_EQ(std::vector<int>{10}, middle.drawnSubsets) << "drawn directly, with its own properties";
    middle.m_CustomProperties = nullptr;
}

namespace
{
// Draws as the mesh renderers' batching would take them: every caster counts as a mesh renderer, a
// single one is drawn through its Render, a run of several is one batched draw.
class BatchedMeshDraws : public IBatchRendererDraws
{
public:
    int GetRendererType(const BaseRenderer&) override { return kBatchRendererTypeMesh; }
    int GetParticleRenderMode(const BaseRenderer&) override { return 0; }
    void RenderSingle(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f&, int) override
    {
        renderer.Render(subsetIndex, channels);
    }
    void RenderMultiple(int, const BatchInstanceData*, size_t count, const ChannelAssigns&) override { batched.push_back(int(count)); }
    std::vector<int> batched;
};
} // namespace

// Casters without properties of their own share one batched draw; one with its own is drawn alone (its
// Render hands the block to the device), never in a batch that would lose its block.
TEST_F(ShadowCastersTest, CastersWithoutTheirOwnPropertiesAreBatchedAndThoseWithAreNot)
{
    TestShadowCaster& first = Caster(Vector3f(0, 0, -5));
    TestShadowCaster& second = Caster(Vector3f(0, 0, -4));
    TestShadowCaster& own = Caster(Vector3f(0, 0, 4));
    TestShadowCaster& ownToo = Caster(Vector3f(0, 0, 5));
    MaterialPropertyBlock block;
    own.m_CustomProperties = &block;
    ownToo.m_CustomProperties = &block;
    for (TestShadowCaster* c : {&first, &second, &own, &ownToo})
    {
        c->RefreshTransformInfoIfDirty();
        AddShadowCaster(c->node, c->m_Bounds, m_Context, true);
    }
    ASSERT_EQ(4u, m_Casters.size());
    IBatchRendererDraws* previous = GetIBatchRendererDraws();
    BatchedMeshDraws draws;
    SetIBatchRendererDraws(&draws);
    RenderCasters(0, m_Casters, m_Parts, m_Data);
    SetIBatchRendererDraws(previous);
    EXPECT_EQ(std::vector<int>{2}, draws.batched) << "the two casters without a block, in one draw";
    EXPECT_TRUE(first.drawnSubsets.empty());
    EXPECT_TRUE(second.drawnSubsets.empty());
    EXPECT_EQ(std::vector<int>{10}, own.drawnSubsets);
    EXPECT_EQ(std::vector<int>{10}, ownToo.drawnSubsets);
    own.m_CustomProperties = nullptr;
    ownToo.m_CustomProperties = nullptr;
}
