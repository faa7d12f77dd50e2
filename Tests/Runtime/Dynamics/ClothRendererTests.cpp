// The cloth renderer over a real interactive cloth and the recording device: channels the cloth lacks
// left out and rewritten at every draw, colours filled with white, nothing drawn without vertices, the
// device's rebuild rewriting the buffer, bounds of the simulated vertices, balanced suspensions, and the
// stored layout: the renderer's fields packed by the renderers' own struct script, then one byte.

#include <gtest/gtest.h>

#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Filters/Misc/ClothRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Runtime/Dynamics/MeshWheelTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

using Nerin::InteractiveCloth;

namespace
{
class ClothRendererTest : public ColliderSceneTest
{
public:
    void SetUp() override
    {
        ColliderSceneTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        ColliderSceneTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // Two triangles in the XZ plane with UVs, no second UVs, no colours.
    Mesh& Quad()
    {
        Mesh& mesh = Make<Mesh>();
        const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
        const Vector3f up[] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
        const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const uint16_t t[] = {0, 2, 1, 1, 2, 3};
        mesh.SetVertices(p, 4);
        mesh.SetNormals(up, 4);
        mesh.SetUv(0, uv, 4);
        mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        return mesh;
    }
    struct Drawn
    {
        InteractiveCloth* cloth;
        ClothRenderer* renderer;
    };
    Drawn Flag(Mesh* mesh, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = Node("Flag", position);
        Drawn d;
        d.cloth = &Add<InteractiveCloth>(go);
        if (mesh != nullptr)
            d.cloth->SetMesh(PPtr<Mesh>(mesh));
        d.renderer = &Add<ClothRenderer>(go);
        return d;
    }
    static ChannelAssigns Pass(bool secondUV)
    {
        ChannelAssigns pass;
        pass.Bind(kShaderChannelVertex, kVertexCompVertex);
        pass.Bind(kShaderChannelNormal, kVertexCompNormal);
        pass.Bind(kShaderChannelColor, kVertexCompColor);
        pass.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        if (secondUV)
            pass.Bind(kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 1));
        return pass;
    }
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : device.Calls())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    RecordingGfxDevice device;
};
} // namespace

TEST_F(ClothRendererTest, AChannelTheClothLacksIsLeftOutAndTheBufferRewrittenAtEveryDraw)
{
    Drawn d = Flag(&Quad());
    ASSERT_NE(d.renderer->GetVBO(), nullptr);
    device.ClearCalls();
    LogCapture log;
    d.renderer->Render(0, Pass(true));
    d.renderer->Render(0, Pass(true));
    EXPECT_TRUE(log.Messages().empty()) << "a layout without source data is the renderer's to fill";
    EXPECT_EQ(Count("VBO::UpdateVertexData"), 2);
    EXPECT_EQ(d.renderer->GetChannelsInVBO(),
              uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0));
    EXPECT_EQ(Count("VBO::DrawVBO 0 6 "), 2);

    device.ClearCalls();
    d.renderer->Render(0, Pass(false));
    d.renderer->Render(0, Pass(false));
    EXPECT_EQ(Count("VBO::UpdateVertexData"), 0) << "nothing new: a draw is one DrawVBO";
    EXPECT_EQ(Count("VBO::DrawVBO"), 2);

    // New simulation results are uploaded at the next draw.
    Kit().Simulate(GetDynamicsScene(), 0.02F);
    device.ClearCalls();
    d.renderer->Render(0, Pass(false));
    EXPECT_EQ(Count("VBO::UpdateVertexData"), 1);
    EXPECT_EQ(d.cloth->GetNewDataCount(), 0u);
}

TEST_F(ClothRendererTest, MissingColoursDrawWhiteAndAClothWithoutVerticesDrawsNothing)
{
    Drawn d = Flag(&Quad());
    d.renderer->Render(0, Pass(false));
    ASSERT_EQ(d.cloth->m_Colors.size(), 4u);
    for (const ColorRGBA32& c : d.cloth->m_Colors)
        EXPECT_EQ(c.r + c.g + c.b + c.a, 4 * 255);

    Drawn empty = Flag(nullptr);
    device.ClearCalls();
    empty.renderer->Render(0, Pass(false));
    EXPECT_EQ(Count("VBO::"), 0);
    empty.renderer->UpdateTransformInfo();
    EXPECT_EQ(empty.renderer->GetAABB().m_Center, Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(empty.renderer->GetAABB().m_Extent, Vector3f(0.0F, 0.0F, 0.0F));
}

TEST_F(ClothRendererTest, ADeviceRebuildRewritesTheBuffer)
{
    Drawn d = Flag(&Quad());
    d.renderer->Render(0, Pass(false));
    ClothRenderer::UnloadAllVBOs();
    EXPECT_EQ(d.renderer->GetVBO(), nullptr);
    ClothRenderer::ReloadAllVBOs();
    ASSERT_NE(d.renderer->GetVBO(), nullptr);
    EXPECT_EQ(d.renderer->GetChannelsInVBO(), 0u);
    device.ClearCalls();
    d.renderer->Render(0, Pass(false));
    EXPECT_EQ(Count("VBO::UpdateVertexData"), 1);
}

TEST_F(ClothRendererTest, BoundsEncloseTheWorldVerticesAndSuspensionsBalance)
{
    Drawn d = Flag(&Quad(), Vector3f(2.0F, 3.0F, 4.0F));
    d.renderer->UpdateTransformInfo();
    EXPECT_EQ(d.renderer->GetAABB().m_Center, Vector3f(2.5F, 3.0F, 4.5F));
    EXPECT_EQ(d.renderer->GetAABB().m_Extent, Vector3f(0.5F, 0.0F, 0.5F));

    d.renderer->RendererBecameInvisible();
    d.renderer->RendererBecameInvisible();
    EXPECT_EQ(d.cloth->GetSuspendCount(), 1) << "one suspension per renderer";
    d.renderer->SetPauseWhenNotVisible(false);
    d.renderer->RendererBecameVisible();
    EXPECT_EQ(d.cloth->GetSuspendCount(), 0) << "the suspension it made is resumed";
    d.renderer->RendererBecameInvisible();
    EXPECT_EQ(d.cloth->GetSuspendCount(), 0);
}

TEST_F(ClothRendererTest, StoredLayoutIsTheRenderersFieldsThenOneByte)
{
    Drawn d = Flag(&Quad());
    d.renderer->SetPauseWhenNotVisible(false);
    // A renderer as added: enabled, casting and receiving shadows, its material slots, no subsets.
    const Vector4f& st = d.renderer->GetLightmapST();
    std::string materials;
    for (int i = 0; i < d.renderer->GetMaterialCount(); ++i)
        materials += (i ? "," : "") + std::to_string(d.renderer->GetMaterial(i).GetInstanceID());
    const std::string base = std::to_string(d.renderer->GetGameObjectInstanceID()) + " 1 1 1 " + std::to_string(int(d.renderer->m_LightmapIndex)) +
                             " " + std::to_string(st.x) + " " + std::to_string(st.y) + " " + std::to_string(st.z) + " " +
                             std::to_string(st.w) + " " + (materials.empty() ? "-" : materials) + " - 0 " + std::to_string(int(d.renderer->GetUseLightProbes())) + " 0";
    ASSERT_TRUE(d.renderer->GetSubsetIndices().empty());
    std::vector<uint8_t> expected =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/../Filters/renderer_layout.py", "le " + base);
    expected.push_back(0);
    EXPECT_EQ(WriteObjectBytes(*d.renderer), expected);
    expected.back() = 1;
    ASSERT_TRUE(ReadObjectBytes(*d.renderer, expected, false));
    EXPECT_TRUE(d.renderer->GetPauseWhenNotVisible());
}
