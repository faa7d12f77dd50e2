// The draw utilities on the recording device: subset clamping, DrawMesh restoring the device's
// matrices, and the refusals of procedural drawing.

#include <sstream>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class DrawUtilTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        pass.Bind(kShaderChannelVertex, kVertexCompVertex);
        savedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        gGraphicsCaps = savedCaps;
        RendererTest::TearDown();
    }

    // Three submeshes of 3, 6 and 9 indices over a 12-vertex mesh.
    Mesh& ThreeSubmeshes()
    {
        Mesh& mesh = MakeMesh(12, 3);
        mesh.SetSubMeshCount(3);
        for (int s = 0; s < 3; ++s)
        {
            std::vector<uint16_t> tris;
            for (int t = 0; t < 3 * (s + 1); ++t)
                tris.push_back(uint16_t(t));
            mesh.SetIndices(tris.data(), int(tris.size()), s, kPrimitiveTriangles);
        }
        return mesh;
    }

    // The index counts of the buffer draws made.
    std::vector<int> DrawnIndexCounts() const
    {
        std::vector<int> counts;
        for (const std::string& line : device.CallsStartingWith("VBO::DrawVBO "))
        {
            std::istringstream in(line.substr(13));
            int firstByte = 0, count = 0;
            in >> firstByte >> count;
            counts.push_back(count);
        }
        return counts;
    }

    ChannelAssigns pass;
    GraphicsCaps savedCaps;
};
} // namespace

TEST_F(DrawUtilTest, SubsetIndicesTheMeshDoesNotHavePickTheFirstSubmesh)
{
    Mesh& mesh = ThreeSubmeshes();
    const struct
    {
        int subset;
        int indexCount;
    } cases[] = {{0, 3}, {2, 9}, {3, 3}, {7, 3}, {-1, 3}, {-7, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subset);
        device.ClearCalls();
        DrawUtil::DrawMeshRaw(pass, mesh, c.subset);
        EXPECT_EQ(std::vector<int>{c.indexCount}, DrawnIndexCounts());
    }

    // No indices, no buffer: nothing is drawn.
    Mesh& empty = *CreateObjectFromCode<Mesh>();
    Track(empty);
    device.ClearCalls();
    DrawUtil::DrawMeshRaw(pass, empty, 0);
    EXPECT_TRUE(DrawnIndexCounts().empty());
}

TEST_F(DrawUtilTest, DrawMeshDrawsEverySubmeshAndRestoresTheMatrices)
{
    Mesh& mesh = ThreeSubmeshes();
    Matrix4x4f view, world, placed;
    view.SetTranslate(Vector3f(0, 0, -10));
    world.SetTranslate(Vector3f(1, 1, 1));
    placed.SetTranslate(Vector3f(4, 5, 6));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    device.ClearCalls();

    DrawUtil::DrawMesh(pass, mesh, placed, -1);
    EXPECT_EQ((std::vector<int>{3, 6, 9}), DrawnIndexCounts());
    EXPECT_EQ(Matrix4x4f(device.GetViewMatrix()).GetPosition(), view.GetPosition());
    EXPECT_EQ(Matrix4x4f(device.GetWorldMatrix()).GetPosition(), world.GetPosition());
    // Outside camera rendering the view matrix is not replaced for the draw: only the world matrix
    // is loaded (and then restored with the saved view).
    const std::vector<std::string> calls = device.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("SetWorldMatrix", calls.front());

    device.ClearCalls();
    DrawUtil::DrawMesh(pass, mesh, Vector3f(1, 2, 3), Quaternionf::identity, 1);
    EXPECT_EQ(std::vector<int>{6}, DrawnIndexCounts());
}

TEST_F(DrawUtilTest, ProceduralDrawingNeedsInstancingForSeveralInstances)
{
    gGraphicsCaps.hasInstancing = false;
    gGraphicsCaps.hasComputeShaders = false;
    LogCapture log;
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 1);
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 6, 2);
    EXPECT_EQ(std::vector<std::string>{"DrawNullGeometry 0 6 1"}, device.CallsStartingWith("DrawNullGeometry"));
    EXPECT_EQ(1, log.Count("Can't do instanced Graphics.DrawProcedural"));

    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
    EXPECT_EQ(1, log.Count("Can't do indirect Graphics.DrawProcedural"));
    gGraphicsCaps.hasInstancing = true;
    gGraphicsCaps.hasComputeShaders = true;
    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
    EXPECT_EQ(1, log.Count("Graphics.DrawProcedural with invalid buffer"));
    EXPECT_EQ(std::vector<std::string>{"DrawNullGeometry 0 6 1"}, device.CallsStartingWith("DrawNullGeometry"));
}
