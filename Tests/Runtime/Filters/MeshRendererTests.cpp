// Mesh renderers on the recording device: how RenderMultiple splits runs into dynamic batches, static
// batches and single draws, the scaled copy of non-uniformly scaled renderers, the mesh hand-over from
// the filter and the local bounds of statically batched renderers.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
// Shader channel of each bit of a channel mask, and the vertex input it is bound to.
const struct
{
    ShaderChannel channel;
    VertexComponent input;
} kBindings[] = {
    {kShaderChannelVertex, kVertexCompVertex},    {kShaderChannelNormal, kVertexCompNormal},
    {kShaderChannelColor, kVertexCompColor},      {kShaderChannelTexCoord0, kVertexCompTexCoord0},
    {kShaderChannelTexCoord1, VertexComponent(kVertexCompTexCoord0 + 1)}, {kShaderChannelTangent, kVertexCompAttrib0},
};

ChannelAssigns PassReading(uint32_t mask)
{
    ChannelAssigns pass;
    for (const auto& b : kBindings)
        if (mask & (1u << b.channel))
            pass.Bind(b.channel, b.input);
    return pass;
}

// The draws reaching the device: "one <indices>" for a single draw, "static <indices>" for a static
// batch, "dynamic <vertices> <indices>" for the totals a dynamic batch announces.
std::vector<std::string> Draws(const RecordingGfxDevice& device)
{
    std::vector<std::string> out;
    for (const std::string& line : device.Calls())
    {
        std::istringstream in(line);
        std::string call;
        in >> call;
        uint32_t a = 0, b = 0, c = 0;
        if (call == "VBO::DrawVBO" && (in >> a >> b))
            out.push_back("one " + std::to_string(b));
        else if (call == "VBO::DrawCustomIndexed" && (in >> a))
            out.push_back("static " + std::to_string(a));
        else if (call == "DynamicVBO::GetChunk" && (in >> a >> b >> c))
            out.push_back("dynamic " + std::to_string(b) + " " + std::to_string(c));
    }
    return out;
}

class MeshRendering : public RendererTest
{
protected:
    void Instance(MeshRenderer& renderer, int subsetIndex = 0, int transformType = 0)
    {
        instances.push_back(BatchInstanceData{renderer.GetLocalToWorldMatrix(), &renderer, subsetIndex, transformType});
    }
    std::vector<std::string> RenderAll(const ChannelAssigns& pass)
    {
        device.ClearCalls();
        MeshRenderer::RenderMultiple(instances.data(), instances.size(), pass);
        return Draws(device);
    }

    std::vector<BatchInstanceData> instances;
};
} // namespace

TEST_F(MeshRendering, DynamicBatchesSplitAtTheirLimits)
{
    const uint32_t kFour = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0 | kShaderChannelMaskTangent;
    struct Group
    {
        int vertices, indices, topology, transformType, count;
    };
    const struct
    {
        const char* name;
        uint32_t channels;
        std::vector<Group> groups;
        std::vector<std::string> expected;
    } kCases[] = {
        {"300 vertices batch", kShaderChannelMaskVertex, {{300, 300, kPrimitiveTriangles, 0, 2}}, {"dynamic 600 600"}},
        {"301 vertices do not", kShaderChannelMaskVertex, {{301, 300, kPrimitiveTriangles, 0, 2}}, {"one 300", "one 300"}},
        {"225 vertices with four channels batch", kFour, {{225, 225, kPrimitiveTriangles, 0, 2}}, {"dynamic 450 450"}},
        {"226 vertices with four channels do not", kFour, {{226, 225, kPrimitiveTriangles, 0, 2}}, {"one 225", "one 225"}},
        {"different transform types do not",
         kShaderChannelMaskVertex,
         {{30, 30, kPrimitiveTriangles, 0, 1}, {30, 30, kPrimitiveTriangles, 1, 1}},
         {"one 30", "one 30"}},
        {"two strips count 11 + 13", kShaderChannelMaskVertex, {{10, 10, kPrimitiveTriangleStripDeprecated, 0, 2}}, {"dynamic 20 24"}},
        {"quads never batch", kShaderChannelMaskVertex, {{8, 8, kPrimitiveQuads, 0, 2}}, {"one 8", "one 8"}},
        {"lines never batch", kShaderChannelMaskVertex, {{8, 8, kPrimitiveLines, 0, 2}}, {"one 8", "one 8"}},
        {"a first instance with a total of 32000 indices is drawn alone",
         kShaderChannelMaskVertex,
         {{300, 31999, kPrimitiveTriangleStripDeprecated, 0, 1}, {300, 6, kPrimitiveTriangleStripDeprecated, 0, 1}},
         {"one 31999", "one 6"}},
        {"later instances fill up to exactly 32000 indices",
         kShaderChannelMaskVertex,
         {{300, 31990, kPrimitiveTriangleStripDeprecated, 0, 1}, {300, 6, kPrimitiveTriangleStripDeprecated, 0, 1}},
         {"dynamic 600 32000"}},
        {"the instance crossing 65535 vertices starts the next run",
         kShaderChannelMaskVertex,
         {{300, 3, kPrimitiveTriangles, 0, 219}},
         {"dynamic 65400 654", "one 3"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        instances.clear();
        for (const Group& g : c.groups)
        {
            Mesh& mesh = MakeMesh(g.vertices, g.indices, g.topology, c.channels);
            for (int i = 0; i < g.count; ++i)
                Instance(MakeMeshRenderer("Batched", &mesh), 0, g.transformType);
        }
        EXPECT_EQ(c.expected, RenderAll(PassReading(c.channels)));
    }
}

TEST_F(MeshRendering, StaticBatchesDrawRangesOfOneCombinedMesh)
{
    // One combined mesh of three submeshes, one renderer on each.
    auto combined = [this](int submeshes) -> Mesh& {
        Mesh& mesh = MakeMesh(30, 3);
        mesh.SetSubMeshCount(submeshes);
        for (int s = 0; s < submeshes; ++s)
        {
            std::vector<uint16_t> tris;
            for (int t = 0; t < 3 * (s + 1); ++t)
                tris.push_back(uint16_t((s * 9 + t) % 30));
            EXPECT_TRUE(mesh.SetIndices(tris.data(), int(tris.size()), s, kPrimitiveTriangles));
        }
        return mesh;
    };
    Mesh& first = combined(3);
    Mesh& second = combined(1);
    for (int s = 0; s < 3; ++s)
    {
        MeshRenderer& renderer = MakeMeshRenderer("Static", &first);
        renderer.SetSubsetIndex(0, s);
        EXPECT_EQ(first.GetInstanceID(), renderer.GetStaticBatchIndex());
        Instance(renderer, s);
    }
    // Another batch never joins, and a run of one is drawn alone.
    MeshRenderer& other = MakeMeshRenderer("Other", &second);
    other.SetSubsetIndex(0, 0);
    Instance(other, 0);
    EXPECT_EQ((std::vector<std::string>{"static 18", "one 3"}), RenderAll(PassReading(kShaderChannelMaskVertex)));
    EXPECT_TRUE(first.GetSharedVBOIfCreated() != nullptr);
}

TEST_F(MeshRendering, TheBatchRendererHandsRunsToTheMeshRenderers)
{
    Mesh& mesh = MakeMesh(30, 30);
    MeshRenderer& a = MakeMeshRenderer("A", &mesh);
    MeshRenderer& b = MakeMeshRenderer("B", &mesh, Vector3f(2, 0, 0));
    const ChannelAssigns pass = PassReading(kShaderChannelMaskVertex);
    BatchRenderer batcher;
    device.ClearCalls();
    batcher.Add(&a, 0, &pass, a.GetLocalToWorldMatrix(), 0);
    batcher.Add(&b, 0, &pass, b.GetLocalToWorldMatrix(), 0);
    batcher.Flush();
    EXPECT_EQ(std::vector<std::string>{"dynamic 60 60"}, Draws(device));

    // A single one is drawn through its Render with its matrix loaded.
    device.ClearCalls();
    batcher.Add(&b, 0, &pass, b.GetLocalToWorldMatrix(), 0);
    batcher.Flush();
    EXPECT_EQ(std::vector<std::string>{"one 30"}, Draws(device));
    EXPECT_EQ(Vector3f(2, 0, 0), Matrix4x4f(device.GetWorldMatrix()).GetPosition());
}

namespace
{
// The largest |x|, |y| and |z| among the mesh's positions.
Vector3f Reach(const Mesh& mesh)
{
    std::vector<Vector3f> positions(size_t(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(positions.data());
    Vector3f reach(0, 0, 0);
    for (const Vector3f& p : positions)
        reach = Vector3f(std::max(reach.x, std::fabs(p.x)), std::max(reach.y, std::fabs(p.y)), std::max(reach.z, std::fabs(p.z)));
    return reach;
}
} // namespace

TEST_F(MeshRendering, ANonUniformlyScaledRendererDrawsAScaledCopy)
{
    Mesh& mesh = MakeCube();
    MeshRenderer& renderer = MakeMeshRenderer("Scaled", &mesh);
    Transform& transform = *renderer.GetGameObjectPtr()->QueryTransform();
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());

    transform.SetLocalScale(Vector3f(2, 1, 1));
    Mesh* copy = renderer.GetMeshUsedForRendering();
    ASSERT_NE(&mesh, copy);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(Vector3f(1.0F, 0.5F, 0.5F), Reach(*copy));
    EXPECT_EQ(Vector3f(0.5F, 0.5F, 0.5F), Reach(mesh));
    EXPECT_EQ(copy, renderer.GetMeshUsedForRendering()) << "unchanged scale keeps the copy";
    // The world matrix carries no non-uniform scale any more.
    EXPECT_FLOAT_EQ(1.0F, renderer.GetTransformInfo().worldMatrix.GetAxisX().x);

    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_FALSE(renderer.HasScaledMesh());

    transform.SetLocalScale(Vector3f(1, 3, 1));
    Mesh* again = renderer.GetMeshUsedForRendering();
    ASSERT_NE(&mesh, again);
    EXPECT_EQ(Vector3f(0.5F, 1.5F, 0.5F), Reach(*again));

    // A mesh change rebuilds the copy.
    std::vector<Vector3f> positions(24, Vector3f(0, 0, 0));
    positions[0] = Vector3f(0, 2, 0);
    mesh.SetVertices(positions.data(), 24);
    EXPECT_EQ(Vector3f(0.0F, 6.0F, 0.0F), Reach(*renderer.GetMeshUsedForRendering()));
}

// A mesh that let its vertices go after the upload has nothing to copy: it is drawn itself, with the
// whole scale in the world matrix and bounds.
TEST_F(MeshRendering, ANonUniformlyScaledMeshWithoutCPUVerticesDrawsWithTheWholeScale)
{
    Mesh& mesh = MakeCube();
    mesh.SetIsReadable(false);
    mesh.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(mesh.HasReleasedVertexCopy());
    MeshRenderer& renderer = MakeMeshRenderer("Scaled", &mesh);
    Transform& transform = *renderer.GetGameObjectPtr()->QueryTransform();
    transform.SetLocalScale(Vector3f(2, 1, 3));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_FALSE(renderer.HasScaledMesh());
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_FLOAT_EQ(2.0F, info.worldMatrix.GetAxisX().x);
    EXPECT_FLOAT_EQ(1.0F, info.worldMatrix.GetAxisY().y);
    EXPECT_FLOAT_EQ(3.0F, info.worldMatrix.GetAxisZ().z);
    EXPECT_TRUE(info.transformType & kNonUniformScaleTransform);
    EXPECT_EQ(Vector3f(1.0F, 0.5F, 1.5F), info.worldAABB.GetExtent());

    // A uniform scale goes back to the usual matrix.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(&mesh, renderer.GetMeshUsedForRendering());
    EXPECT_EQ(Vector3f(1.0F, 1.0F, 1.0F), renderer.GetTransformInfo().worldAABB.GetExtent());
}

TEST_F(MeshRendering, SettingTheSameMeshKeepsTheSubsetsAndAnotherClearsThem)
{
    Mesh& mesh = MakeCube();
    MeshRenderer& renderer = MakeMeshRenderer("Subsets", &mesh);
    MeshFilter& filter = *static_cast<MeshFilter*>(renderer.GetGameObjectPtr()->QueryComponentImplementation(ClassID(MeshFilter)));
    EXPECT_EQ(&mesh, renderer.GetCachedMesh()) << "the filter handed its mesh to the renderer added after it";
    renderer.SetSubsetIndex(0, 0);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_TRUE(renderer.IsPartOfStaticBatch());
    filter.SetSharedMesh(PPtr<Mesh>(&MakeCube()));
    EXPECT_FALSE(renderer.IsPartOfStaticBatch());

    // A deleted mesh leaves nothing to draw.
    Mesh& doomed = MakeCube();
    filter.SetSharedMesh(PPtr<Mesh>(&doomed));
    DestroySingleObject(&doomed);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    EXPECT_EQ(0u, renderer.GetMeshIDSmall());
    device.ClearCalls();
    renderer.Render(0, PassReading(kShaderChannelMaskVertex));
    EXPECT_TRUE(Draws(device).empty());
}

TEST_F(MeshRendering, StaticallyBatchedLocalBoundsAreTheirSubmeshes)
{
    Mesh& mesh = MakeMesh(30, 3);
    mesh.SetSubMeshCount(2);
    const uint16_t low[3] = {0, 1, 2}, high[3] = {27, 28, 29};
    mesh.SetIndices(low, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(high, 3, 1, kPrimitiveTriangles);
    MeshRenderer& renderer = MakeMeshRenderer("Bounded", &mesh);
    // Positions run along x from 0 to 29: submesh 0 spans x 0..2, submesh 1 x 27..29.
    renderer.SetSubsetIndex(0, 1);
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_FLOAT_EQ(28.0F, local.GetCenter().x);
    EXPECT_FLOAT_EQ(1.0F, local.GetExtent().x);

    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(1, 0);
    renderer.GetLocalAABB(local);
    EXPECT_FLOAT_EQ(14.5F, local.GetCenter().x);
    EXPECT_FLOAT_EQ(14.5F, local.GetExtent().x);

    // Subsets the mesh does not have pick the first submesh, as drawing does.
    renderer.SetSubsetIndex(1, 9);
    renderer.GetLocalAABB(local);
    EXPECT_FLOAT_EQ(14.5F, local.GetCenter().x);
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, -2);
    renderer.GetLocalAABB(local);
    EXPECT_FLOAT_EQ(1.0F, local.GetCenter().x);
}

// Libraries with meshes of their own reach the mesh renderers through the installed service.
TEST_F(MeshRendering, TheMeshRenderingServiceDrawsAndHandsMeshesOver)
{
    IMeshRendering* rendering = GetIMeshRendering();
    ASSERT_NE(nullptr, rendering);
    Mesh& mesh = MakeMesh(30, 30);
    Nerin::GameObject& go = MakeGameObject("Text");
    MeshRenderer& renderer = Add<MeshRenderer>(go);
    rendering->SetMeshRendererSharedMesh(go, mesh);
    EXPECT_EQ(&mesh, renderer.GetCachedMesh());
    device.ClearCalls();
    rendering->DrawMeshRaw(PassReading(kShaderChannelMaskVertex), mesh, 0);
    EXPECT_EQ(std::vector<std::string>{"one 30"}, Draws(device));
}
