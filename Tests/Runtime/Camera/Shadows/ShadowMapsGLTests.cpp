// Shadow maps drawn on llvmpipe and read back: a spot light's map of a tilted plane holds the depths of a
// light projection that numpy builds from the light's pose, angle and range, and its matrix maps the
// plane's corners where numpy puts them; a directional light's map holds, at every texel, the depth its
// returned matrix gives the plane point seen there, with the matrix aligned to the light; a point light
// draws a caster on each axis into the cube face of that axis only; the cases that give no map;
// one-frame renderers queued while casters are drawn, gone again after the pass; the map's size from the
// light's resolution setting; and a caster drawn after one with its own properties setting its pass again.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
const float kShadowGLPi = 3.14159265358979F;

Quaternionf AxisDegrees(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(axis, degrees * kShadowGLPi / 180.0F);
}

std::string VectorText(const Vector3f& v)
{
    std::ostringstream out;
    out.precision(9);
    out << v.x << " " << v.y << " " << v.z;
    return out.str();
}

const MinMaxAABB kWideReceivers(Vector3f(-20, -20, -20), Vector3f(20, 20, 20));

// Compares a read-back depth map with the reference lines: one line per row, "x" where the texel is
// too near an edge of the caster to decide.
void ExpectDepths(const std::vector<float>& depths, int size, const std::vector<std::string>& rows, size_t firstRow, float tolerance,
                  int& compared)
{
    ASSERT_GE(rows.size(), firstRow + size_t(size));
    int wrong = 0;
    for (int y = 0; y < size; ++y)
    {
        std::istringstream in(rows[firstRow + size_t(y)]);
        for (int x = 0; x < size; ++x)
        {
            std::string value;
            in >> value;
            if (value == "x")
                continue;
            const float expected = std::stof(value);
            const float seen = depths[size_t(y) * size_t(size) + size_t(x)];
            ++compared;
            if (std::fabs(expected - seen) > tolerance && wrong++ < 5)
                ADD_FAILURE() << "texel " << x << "," << y << " expects depth " << expected << ", map holds " << seen;
        }
    }
    EXPECT_EQ(0, wrong);
}
} // namespace

TEST_F(ShadowGLTest, SpotMapHoldsTheDepthsOfTheLightProjection)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -6));
    const Vector3f lightPosition(0.2F, -0.1F, -4.0F);
    const Vector3f lightAxis(0, 1, 0);
    const float lightDegrees = 8.0F;
    Light& light = MakeLight(kLightSpot, lightPosition, AxisDegrees(lightAxis, lightDegrees));
    light.SetSpotAngle(60.0F);
    light.SetRange(20.0F);
    const Vector3f casterPosition(0.5F, 0.3F, 4.0F), casterAxis(1, 0, 0);
    const float casterDegrees = 35.0F, casterSize = 4.0F;
    MakeQuadCaster(MakeMaterial(CasterShader()), casterPosition, AxisDegrees(casterAxis, casterDegrees), casterSize);
    SetupCull(camera);

    Matrix4x4f matrices[4];
    RenderTexture* map = RenderMap(light, kWideReceivers, matrices);
    ASSERT_NE(nullptr, map);
    const int size = map->GetWidth();
    EXPECT_EQ(128, size) << "a spot light over the whole 64 pixel view: P2(2 × 64)";
    EXPECT_EQ(size, map->GetHeight());
    const std::vector<float> depths = ReadDepthTexture(*map);

    std::ostringstream input;
    input << size << "\n" << VectorText(lightPosition) << " " << VectorText(lightAxis) << " " << lightDegrees << "\n"
          << 60.0F << " " << 20.0F << "\n"
          << VectorText(casterPosition) << " " << VectorText(casterAxis) << " " << casterDegrees << " " << casterSize << "\n";
    const std::vector<std::string> reference = RunShadowReference("spot", input.str());
    ASSERT_GE(reference.size(), size_t(4 + size));
    // The returned matrix takes each corner where the reference projection does.
    for (int corner = 0; corner < 4; ++corner)
    {
        std::istringstream in(reference[size_t(corner)]);
        Vector3f world, expected;
        in >> world.x >> world.y >> world.z >> expected.x >> expected.y >> expected.z;
        const Vector4f h = matrices[0].MultiplyVector4(Vector4f(world.x, world.y, world.z, 1.0F));
        EXPECT_NEAR(expected.x, h.x / h.w, 1e-4F) << "corner " << corner;
        EXPECT_NEAR(expected.y, h.y / h.w, 1e-4F) << "corner " << corner;
        EXPECT_NEAR(expected.z, h.z / h.w, 1e-4F) << "corner " << corner;
    }
    int compared = 0;
    ExpectDepths(depths, size, reference, 4, 3.0F / 65535.0F, compared);
    EXPECT_GT(compared, size * size / 2);
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

TEST_F(ShadowGLTest, DirectionalMapHoldsThePlaneDepthsItsMatrixGives)
{
    for (int projection : {0, 1})
    {
        SCOPED_TRACE(projection == 0 ? "close fit" : "stable fit");
        Quality().shadowProjection = projection;
        Camera& camera = MakeCamera(Vector3f(0, 1, -8));
        const Vector3f lightAxis(1, 0, 0);
        const float lightDegrees = 50.0F;
        Light& light = MakeLight(kLightDirectional, Vector3f(0, 10, 0), AxisDegrees(lightAxis, lightDegrees));
        const Vector3f casterPosition(0.3F, 0.5F, 2.0F), casterAxis(0, 1, 0);
        const float casterDegrees = 20.0F, casterSize = 3.0F;
        MakeQuadCaster(MakeMaterial(CasterShader()), casterPosition, AxisDegrees(casterAxis, casterDegrees), casterSize);
        SetupCull(camera);
        const MinMaxAABB receivers(Vector3f(-6, -1, -2), Vector3f(6, 1, 12));
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, receivers, matrices);
        ASSERT_NE(nullptr, map);
        const int size = map->GetWidth();
        EXPECT_EQ(256, size) << "P2(3.8 × 64)";
        EXPECT_EQ(1, m_Data.splitCount);
        const std::vector<float> depths = ReadDepthTexture(*map);

        std::ostringstream input;
        // One cascade is drawn one texel inside the map's border.
        input << size << " 1\n" << MatrixText(matrices[0]) << "\n" << VectorText(lightAxis) << " " << lightDegrees << "\n"
              << VectorText(casterPosition) << " " << VectorText(casterAxis) << " " << casterDegrees << " " << casterSize << "\n";
        const std::vector<std::string> reference = RunShadowReference("directional", input.str());
        ASSERT_GE(reference.size(), size_t(1 + size));
        EXPECT_EQ("aligned", reference[0]) << "the matrix's x and y rows are across the light, its depth along it";
        int compared = 0;
        ExpectDepths(depths, size, reference, 1, 3.0F / 65535.0F, compared);
        EXPECT_GT(compared, 200) << "the plane covers part of the map";
        GetRenderBufferManager().ReleaseTempBuffer(map);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
    }
}

TEST_F(ShadowGLTest, PointLightDrawsEachAxisCasterIntoItsCubeFace)
{
    // +X, -X, +Y, -Y, +Z, -Z: the faces in cube order.
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    const float range = 10.0F, distance = 3.0F;
    for (int axis = 0; axis < 6; ++axis)
    {
        SCOPED_TRACE("caster on axis " + std::to_string(axis));
        Camera& camera = MakeCamera(Vector3f(0, 0, -5));
        camera.SetFar(60.0F);
        Light& light = MakeLight(kLightPoint, Vector3f(0, 0, 0));
        light.SetRange(range);
        // A quad facing the light: its local z along the axis.
        Quaternionf facing = Quaternionf::identity;
        Matrix4x4f turn;
        turn.SetFromToRotation(Vector3f(0, 0, 1), axes[axis]);
        Matrix3x3f turn3;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                turn3.Get(r, c) = turn.Get(r, c);
        MatrixToQuaternion(turn3, facing);
        Nerin::GameObject& caster = MakeQuadCaster(MakeMaterial(CasterShader()), axes[axis] * distance, facing, 2.0F);
        SetupCull(camera);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, kWideReceivers, matrices);
        ASSERT_NE(nullptr, map);
        ASSERT_EQ(kTexDimCUBE, map->GetDimension());
        const int size = map->GetWidth();
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, CubemapFace(face));
            const std::vector<uint8_t> pixels = ReadTarget(size, size);
            const uint8_t* centre = &pixels[(size_t(size / 2) * size_t(size) + size_t(size / 2)) * 4];
            const double decoded = centre[0] / 255.0 + centre[1] / 65025.0 + centre[2] / 16581375.0 + centre[3] / 4228250625.0;
            if (face == axis)
                EXPECT_NEAR(distance / range, decoded, 2.0 / 255.0) << "face " << face << " holds the caster's distance / range";
            else
                EXPECT_EQ(255, centre[0] & centre[1] & centre[2] & centre[3]) << "face " << face << " stays clear";
        }
        GetRenderBufferManager().ReleaseTempBuffer(map);
        DestroyObjectHighLevel(&caster, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
    }
}

TEST_F(ShadowGLTest, NothingToShadowGivesNoMapAndKeepsThePoolEmpty)
{
    struct Case
    {
        const char* what;
        bool emptyReceivers;
        bool withCaster;
        uint32_t lightMask;
        float cameraNear;
    } cases[] = {
        {"receiver bounds empty", true, true, 0xFFFFFFFFu, 0.5F},
        {"no caster", false, false, 0xFFFFFFFFu, 0.5F},
        {"light and camera masks disjoint", false, true, 0u, 0.5F},
        {"near plane beyond the shadow distance", false, true, 0xFFFFFFFFu, 45.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = MakeCamera(Vector3f(0, 0, -6));
        camera.SetNear(c.cameraNear);
        Light& light = MakeLight(kLightDirectional, Vector3f(0, 5, 0), AxisDegrees(Vector3f(1, 0, 0), 50.0F));
        light.SetCullingMask(c.lightMask);
        Nerin::GameObject* caster = c.withCaster ? &MakeQuadCaster(MakeMaterial(CasterShader()), Vector3f(0, 0, 2), Quaternionf::identity, 2.0F) : nullptr;
        // A one-frame renderer queued before the call stays queued.
        AddIntermediateRenderer(new IntermediateRenderer(Matrix4x4f::identity, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                                         PPtr<Nerin::Material>(), 0, false, false, 0),
                                &camera);
        SetupCull(camera);
        Matrix4x4f matrices[4];
        const int freeBefore = GetRenderBufferManager().GetFreeCount();
        EXPECT_EQ(nullptr, RenderMap(light, c.emptyReceivers ? MinMaxAABB() : kWideReceivers, matrices));
        EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
        EXPECT_GE(GetRenderBufferManager().GetFreeCount(), freeBefore);
        EXPECT_EQ(1u, camera.GetFrameIntermediateRenderers().size());
        camera.ClearIntermediateRenderers();
        if (caster != nullptr)
            DestroyObjectHighLevel(caster, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
    }
}

namespace
{
// A caster in the scene that queues a one-frame renderer on the camera whenever it is drawn, as a
// renderer that feeds the camera's list from its own drawing does.
class QueueingCaster : public SceneRenderer
{
public:
    QueueingCaster(Camera& camera, Nerin::Material& material) : SceneRenderer(RendererType::Mesh), m_Camera(camera), m_Material(&material)
    {
        m_CastShadows = true;
    }
    void Render(int, const ChannelAssigns&) override
    {
        ++drawCount;
        AddIntermediateRenderer(new IntermediateRenderer(Matrix4x4f::identity, AABB(Vector3f(0, 0, 2), Vector3f(1, 1, 1)),
                                                         PPtr<Nerin::Material>(m_Material), 0, true, true, 0),
                                &m_Camera);
    }
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(Vector3f(0, 0, 2));
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.1F));
        m_TransformInfo.worldAABB = AABB(Vector3f(0, 0, 2), Vector3f(1, 1, 0.1F));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(m_Material); }
    Nerin::Component* GetRendererComponent() override { return nullptr; }

    int drawCount = 0;

private:
    Camera& m_Camera;
    Nerin::Material* m_Material;
};
} // namespace

TEST_F(ShadowGLTest, OneFrameRenderersQueuedDuringThePassAreRemovedAgain)
{
    for (LightType type : {kLightSpot, kLightDirectional, kLightPoint})
    {
        SCOPED_TRACE(testing::Message() << "light type " << int(type));
        Camera& camera = MakeCamera(Vector3f(0, 0, -6));
        Light& light = MakeLight(type, Vector3f(0, 0, -3));
        light.SetRange(20.0F);
        light.SetSpotAngle(90.0F);
        QueueingCaster caster(camera, MakeMaterial(CasterShader()));
        const Nerin::SceneHandle handle = Nerin::GetScene().AddRenderer(caster);
        ASSERT_NE(-1, handle);
        caster.NotifySceneHandleChange(handle);
        // One queued before the pass stays queued.
        AddIntermediateRenderer(new IntermediateRenderer(Matrix4x4f::identity, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                                         PPtr<Nerin::Material>(), 0, false, false, 0),
                                &camera);
        IntermediateRenderer* queued = camera.GetFrameIntermediateRenderers()[0];
        const int pooled = IntermediateRenderer::GetPoolAllocatedCount();
        SetupCull(camera);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, kWideReceivers, matrices);
        EXPECT_NE(nullptr, map);
        EXPECT_GT(caster.drawCount, 0);
        ASSERT_EQ(1u, camera.GetFrameIntermediateRenderers().size());
        EXPECT_EQ(queued, camera.GetFrameIntermediateRenderers()[0]);
        EXPECT_EQ(pooled, IntermediateRenderer::GetPoolAllocatedCount());
        if (map != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(map);
        Nerin::GetScene().RemoveRenderer(handle);
        caster.NotifySceneHandleChange(-1);
        camera.ClearIntermediateRenderers();
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
    }
}

// The map's size follows the light's own resolution setting (16 to 128 for a spot light over the whole
// 64 pixel view, settings 0 to 3), and the quality level's when the light has none (-1).
TEST_F(ShadowGLTest, MapSizeFollowsTheLightsShadowResolution)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -6));
    Light& light = MakeLight(kLightSpot, Vector3f(0, 0, -4));
    light.SetSpotAngle(60.0F);
    light.SetRange(20.0F);
    MakeQuadCaster(MakeMaterial(CasterShader()), Vector3f(0, 0, 4), Quaternionf::identity, 4.0F);
    const struct
    {
        int lightResolution;
        int qualityResolution;
        int size;
    } cases[] = {{0, 3, 16}, {1, 3, 32}, {2, 0, 64}, {3, 0, 128}, {-1, 1, 32}, {-1, 2, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light resolution " << c.lightResolution << ", quality resolution " << c.qualityResolution);
        light.GetWritableShadowSettings().m_Resolution = c.lightResolution;
        Quality().shadowResolution = c.qualityResolution;
        SetupCull(camera);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, kWideReceivers, matrices);
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(c.size, map->GetWidth());
        EXPECT_EQ(c.size, map->GetHeight());
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }
}

// Two casters of one mesh and material, so of one sort key but for depth: the nearer has a property
// block that pulls its depth forward through the caster pass's own parameter. The farther one, drawn right
// after it, sets the caster pass again and so draws with the material's value: its texels hold the same
// depth as when neither caster has a block.
TEST_F(ShadowGLTest, CasterAfterOneWithItsOwnPropertiesSetsTheCasterPassAgain)
{
    Shader& shader = MakeShader("Shader \"Test/ShiftedCaster\" {\n"
                                "  Properties { _DepthShift (\"Depth shift\", Vector) = (0,0,0,0) }\n"
                                "  SubShader {\n"
                                "    Pass { Lighting Off Color (1,1,1,1) }\n"
                                "    Pass {\n"
                                "      Name \"ShadowCaster\"\n"
                                "      Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" }\n"
                                "      Fog { Mode Off }\n"
                                "      ZWrite On ZTest LEqual Cull Off\n"
                                "      Program \"vp\" {\n"
                                "        SubProgram \"opengl \" {\n"
                                "          \"!!GLSL\n"
                                "#ifdef VERTEX\n"
                                "uniform vec4 _DepthShift;\n"
                                "void main() {\n"
                                "  vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                "  p.z += _DepthShift.x * p.w;\n"
                                "  gl_Position = p;\n"
                                "}\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "void main() { gl_FragColor = vec4(0.0); }\n"
                                "#endif\n"
                                "\"\n"
                                "        }\n"
                                "      }\n"
                                "    }\n"
                                "  }\n"
                                "}\n");
    Nerin::Material& material = MakeMaterial(shader);
    Camera& camera = MakeCamera(Vector3f(0, 0, -6));
    Light& light = MakeLight(kLightSpot, Vector3f(0, 0, -4));
    light.SetSpotAngle(60.0F);
    light.SetRange(20.0F);
    Nerin::GameObject& nearGo = MakeQuadCaster(material, Vector3f(-1, 0, 2), Quaternionf::identity, 1.5F);
    Nerin::GameObject& farGo = MakeQuadCaster(material, Vector3f(1, 0, 3), Quaternionf::identity, 1.5F);
    MeshFilter& nearFilter = *static_cast<MeshFilter*>(nearGo.QueryComponentImplementation(ClassID(MeshFilter)));
    static_cast<MeshFilter*>(farGo.QueryComponentImplementation(ClassID(MeshFilter)))->SetSharedMesh(nearFilter.GetSharedMesh());
    MeshRenderer& nearRenderer = *static_cast<MeshRenderer*>(nearGo.QueryComponentImplementation(ClassID(MeshRenderer)));

    auto render = [&]() {
        SetupCull(camera);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, kWideReceivers, matrices);
        EXPECT_NE(nullptr, map);
        if (map == nullptr)
            return std::vector<float>();
        std::vector<float> depths = ReadDepthTexture(*map);
        GetRenderBufferManager().ReleaseTempBuffer(map);
        return depths;
    };
    const std::vector<float> plain = render();
    MaterialPropertyBlock block;
    block.AddPropertyVector(Tintcraft::FastPropertyName("_DepthShift").index, Vector4f(-0.3F, 0, 0, 0));
    nearRenderer.SetPropertyBlock(block);
    const std::vector<float> withBlock = render();
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), withBlock.size());

    // Each quad faces the light, so all its texels hold one depth: the nearer quad's is the smaller.
    float nearDepth = 1.0F, farDepth = 0.0F;
    for (float d : plain)
        if (d < 1.0F)
        {
            nearDepth = std::min(nearDepth, d);
            farDepth = std::max(farDepth, d);
        }
    ASSERT_LT(nearDepth + 1e-3F, farDepth) << "both quads are in the map";
    int nearTexels = 0, farTexels = 0, nearMoved = 0, farMoved = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        if (std::fabs(plain[i] - nearDepth) < 1e-4F)
        {
            ++nearTexels;
            nearMoved += std::fabs(withBlock[i] - plain[i]) > 0.1F ? 1 : 0;
        }
        else if (std::fabs(plain[i] - farDepth) < 1e-4F)
        {
            ++farTexels;
            farMoved += std::fabs(withBlock[i] - plain[i]) > 1e-4F ? 1 : 0;
        }
    }
    EXPECT_GT(nearTexels, 50);
    EXPECT_GT(farTexels, 50);
    EXPECT_EQ(nearTexels, nearMoved) << "the block pulls the nearer quad forward";
    EXPECT_EQ(0, farMoved) << "the farther quad draws with the material's value";
}
