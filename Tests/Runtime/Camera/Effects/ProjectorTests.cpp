// Projectors on the recording device: their matrices against numpy (effects_reference.py), the render
// queue they draw at, consistency of their planes, what they draw (only renderers the camera sees,
// not subsets whose shader ignores projectors, not ignored layers, not for cameras that do not render
// their layer) and the stored layout.

#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"

#include <cmath>
#include <functional>
#include <sstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// A renderer of the scene with its materials, a unit box at `center`; Render records the subsets.
class ProjectedRenderer : public SceneRenderer
{
public:
    explicit ProjectedRenderer(const Vector3f& center, int layer = 0) : SceneRenderer(RendererType::Mesh), m_Center(center), m_Layer(layer)
    {
        m_TransformDirty = true;
        m_BoundsDirty = true;
    }
    ~ProjectedRenderer() override
    {
        if (IsInScene() && Nerin::GetScenePtr() != nullptr)
            Nerin::GetScene().RemoveRenderer(m_SceneHandle);
    }
    void Render(int subset, const ChannelAssigns&) override { drawn.push_back(subset); }
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Center);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
        m_TransformInfo.worldAABB = AABB(m_Center, Vector3f(0.5F, 0.5F, 0.5F));
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Nerin::Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    int GetSubsetIndex(int materialIndex) const override { return materialIndex + 10; }
    Nerin::Component* GetRendererComponent() override { return nullptr; }
    void AddToScene()
    {
        RefreshTransformInfoIfDirty();
        m_SceneHandle = Nerin::GetScene().AddRenderer(*this);
    }

    Vector3f m_Center;
    int m_Layer;
    std::vector<PPtr<Nerin::Material>> materials;
    std::vector<int> drawn;
};

// Kept whole whatever the recording device offers.
const char* const kTwoPassShader =
    "Shader \"Test/TwoPasses\" { SubShader { Tags { \"ForceSupported\" = \"True\" } Pass { Color (1,1,1,1) } Pass { Color (1,0,0,1) } } }";
const char* const kIgnoringShader = "Shader \"Test/Ignoring\" { SubShader { Tags { \"ForceSupported\" = \"True\" \"IGNOREPROJECTOR\" = \"true\" } "
                                    "Pass { Color (1,1,1,1) } } }";

std::vector<float> Floats(const std::string& line)
{
    std::istringstream in(line);
    std::vector<float> values;
    for (float v; in >> v;)
        values.push_back(v);
    return values;
}

void ExpectMatrixNear(const std::string& expected, const Matrix4x4f& actual, const char* what)
{
    const std::vector<float> values = Floats(expected);
    ASSERT_EQ(16u, values.size()) << what;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[size_t(i)], actual.GetPtr()[i], 1e-4F * std::max(1.0F, std::fabs(values[size_t(i)]))) << what << " element " << i;
}

class ProjectorTest : public EffectsTest
{
protected:
    Projector& MakeProjector(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity, int layer = 0)
    {
        return AddComponent<Projector>(MakeGameObject("Projector", position, rotation, layer));
    }
    int QueueOf(const Projector& projector)
    {
        for (const auto& entry : GetRenderManagerPtr()->GetRenderables())
            if (entry.second == &projector)
                return entry.first;
        return -1;
    }
};
}

TEST_F(ProjectorTest, MatricesMatchNumpy)
{
    const struct
    {
        Vector3f position;
        Vector3f axis;
        float degrees;
        float nearPlane, farPlane, fov, aspect;
        bool orthographic;
        float size;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0, 0.1F, 100, 60, 1, false, 10},
        {Vector3f(1, -2, 3), Vector3f(1, 2, 0.5F), 37, 0.5F, 20, 45, 1.5F, false, 10},
        {Vector3f(-4, 5, 2), Vector3f(0, 0, 1), 90, 1, 30, 60, 2, true, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        Projector& projector = MakeProjector(c.position, AxisAngleToQuaternion(Normalize(c.axis), c.degrees * 3.14159265358979F / 180.0F));
        projector.m_NearClipPlane = c.nearPlane;
        projector.m_FarClipPlane = c.farPlane;
        projector.m_FieldOfView = c.fov;
        projector.m_AspectRatio = c.aspect;
        projector.m_Orthographic = c.orthographic;
        projector.m_OrthographicSize = c.size;
        std::ostringstream pose, axis, params;
        pose << c.position.x << " " << c.position.y << " " << c.position.z;
        axis << c.axis.x << " " << c.axis.y << " " << c.axis.z << " " << c.degrees;
        params << c.nearPlane << " " << c.farPlane << " " << c.fov << " " << c.aspect << " " << (c.orthographic ? 1 : 0) << " " << c.size;
        const std::vector<std::string> expected = RunEffectsReference("projector", {pose.str(), axis.str(), params.str()});
        ASSERT_EQ(4u, expected.size());
        Matrix4x4f texture, distance, clip, frustum;
        projector.CalculateMatrices(texture, distance, clip);
        projector.GetProjectorToPerspectiveMatrix(frustum);
        ExpectMatrixNear(expected[0], texture, "texture");
        ExpectMatrixNear(expected[1], distance, "distance");
        ExpectMatrixNear(expected[2], clip, "clip");
        ExpectMatrixNear(expected[3], frustum, "frustum");
    }
}

TEST_F(ProjectorTest, QueueIsTheMaterialsWithGeometryMovedAfterOpaque)
{
    Shader& shader = MakeShader(kEffectsPlainShader);
    const struct { int materialQueue; int key; } cases[] = {{2000, 2501}, {3000, 3000}, {1000, 1000}, {-1, 2501}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.materialQueue);
        Projector& projector = MakeProjector(Vector3f(0, 0, 0));
        projector.SetEnabled(false);
        if (c.materialQueue >= 0)
            projector.m_Material = PPtr<Nerin::Material>(&MakeMaterial(shader, c.materialQueue));
        projector.SetEnabled(true);
        EXPECT_EQ(c.key, QueueOf(projector));
        // The key is taken only when the projector is enabled.
        projector.m_Material = PPtr<Nerin::Material>(&MakeMaterial(shader, 1234));
        EXPECT_EQ(c.key, QueueOf(projector));
        projector.SetEnabled(false);
        EXPECT_EQ(-1, QueueOf(projector));
    }
}

TEST_F(ProjectorTest, ConsistencyKeepsThePlanesApart)
{
    const struct
    {
        bool orthographic;
        float nearPlane, farPlane, fov;
        float expectedNear, expectedFar, expectedFov;
    } cases[] = {
        {true, 2, 2, 60, 2, 2.01F, 60},        {true, 2, 1.995F, 60, 2, 1.99F, 60}, {true, -3, 5, 60, -3, 5, 60},
        {false, 0.001F, 0.005F, 60, 0.01F, 0.02F, 60}, {false, 1, 1, 1e-9F, 1, 1.01F, 1e-8F}, {false, 1, 50, -1e-9F, 1, 50, -1e-8F},
    };
    for (const auto& c : cases)
    {
        Projector& projector = MakeObject<Projector>();
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearPlane;
        projector.m_FarClipPlane = c.farPlane;
        projector.m_FieldOfView = c.fov;
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, projector.m_NearClipPlane);
        EXPECT_FLOAT_EQ(c.expectedFar, projector.m_FarClipPlane);
        EXPECT_FLOAT_EQ(c.expectedFov, projector.m_FieldOfView);
    }
}

TEST_F(ProjectorTest, DrawsOnlyWhatBothTheCameraAndTheProjectorSee)
{
    // Fixed-function passes stay as written.
    const bool hadFixedFunction = gGraphicsCaps.hasFixedFunction;
    gGraphicsCaps.hasFixedFunction = true;
    Shader& shader = MakeShader(kTwoPassShader);
    Nerin::Material& projected = MakeMaterial(shader);
    Nerin::Material& plain = MakeMaterial(MakeShader(kEffectsPlainShader));
    Nerin::Material& ignoring = MakeMaterial(MakeShader(kIgnoringShader));

    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    GetRenderManagerPtr()->SetCurrentCamera(&camera);
    // The projector looks down -y from above, over the camera's view and beside it.
    Projector& projector = MakeProjector(Vector3f(0, 20, 10), AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265358979F / 2.0F));
    projector.m_FieldOfView = 90;
    projector.m_FarClipPlane = 50;
    projector.m_Material = PPtr<Nerin::Material>(&projected);

    ProjectedRenderer seen(Vector3f(0, 0, 10));
    seen.materials = {PPtr<Nerin::Material>(&plain), PPtr<Nerin::Material>(&ignoring), PPtr<Nerin::Material>(&plain)};
    seen.AddToScene();
    // Inside the projector's frustum, behind the camera.
    ProjectedRenderer behind(Vector3f(0, 0, -5));
    behind.materials = {PPtr<Nerin::Material>(&plain)};
    behind.AddToScene();
    // In the camera's view, outside the projector's.
    ProjectedRenderer unlit(Vector3f(0, 0, 80));
    unlit.materials = {PPtr<Nerin::Material>(&plain)};
    unlit.AddToScene();

    projector.RenderRenderable(false);
    // Two passes, each over the subsets whose shader does not ignore projectors.
    EXPECT_EQ((std::vector<int>{10, 12, 10, 12}), seen.drawn);
    EXPECT_TRUE(behind.drawn.empty());
    EXPECT_TRUE(unlit.drawn.empty());
    int index = -1;
    ASSERT_TRUE(IsMatrixBuiltinParam("_Projector", &index));
    Matrix4x4f texture, distance, clip;
    projector.CalculateMatrices(texture, distance, clip);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0, 0, 10));
    const Matrix4x4f expected = texture * world;
    const Matrix4x4f& written = m_Device.GetBuiltinParamValues().GetMatrixParam(index);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.GetPtr()[i], written.GetPtr()[i]) << i;

    const struct
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    } refusals[] = {
        {"replacement shader", [] {}, [] {}},
        {"all layers ignored", [&] { projector.m_IgnoreLayers.m_Bits = ~0u; }, [&] { projector.m_IgnoreLayers.m_Bits = 0; }},
        {"camera without the projector's layer", [&] { camera.SetCullingMask(~1u); }, [&] { camera.SetCullingMask(~0u); }},
        {"no material", [&] { projector.m_Material = PPtr<Nerin::Material>(); }, [&] { projector.m_Material = PPtr<Nerin::Material>(&projected); }},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.name);
        seen.drawn.clear();
        r.change();
        projector.RenderRenderable(std::string(r.name) == "replacement shader");
        r.undo();
        EXPECT_TRUE(seen.drawn.empty());
    }
    seen.drawn.clear();
    projector.RenderRenderable(false);
    EXPECT_EQ(4u, seen.drawn.size());
    gGraphicsCaps.hasFixedFunction = hadFixedFunction;
}

TEST_F(ProjectorTest, StoredLayout)
{
    Projector& projector = MakeObject<Projector>();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        Bytes b(bigEndian);
        b.I32(0).I32(0).U8(1).Align();
        b.F32(0.25F).F32(40).F32(30).F32(1.5F).U8(1).Align().F32(7).I32(0).I32(0).U32(0x00000106u);
        ASSERT_TRUE(ReadObjectBytes(projector, b.data(), bigEndian));
        EXPECT_EQ(0.25F, projector.m_NearClipPlane);
        EXPECT_EQ(40.0F, projector.m_FarClipPlane);
        EXPECT_EQ(30.0F, projector.m_FieldOfView);
        EXPECT_EQ(1.5F, projector.m_AspectRatio);
        EXPECT_TRUE(projector.m_Orthographic);
        EXPECT_EQ(7.0F, projector.m_OrthographicSize);
        EXPECT_EQ(0x106u, projector.m_IgnoreLayers.m_Bits);
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(projector));
        }
    }
    Projector& fresh = MakeObject<Projector>();
    EXPECT_EQ(0.1F, fresh.m_NearClipPlane);
    EXPECT_EQ(100.0F, fresh.m_FarClipPlane);
    EXPECT_EQ(60.0F, fresh.m_FieldOfView);
    EXPECT_EQ(1.0F, fresh.m_AspectRatio);
    EXPECT_FALSE(fresh.m_Orthographic);
    EXPECT_EQ(10.0F, fresh.m_OrthographicSize);
    EXPECT_EQ(0u, fresh.m_IgnoreLayers.m_Bits);
}
