// MeshIntermediateRenderer on the recording device: its own property overrides go to the device right
// before its draw, a renderer without any hands the device none, and one whose mesh was destroyed
// draws nothing.

#include <memory>

#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
class MeshIntermediateRendererTest : public RendererTest
{
};

// The property hand-overs and draws of the calls, in order ("properties", "draw").
std::vector<std::string> PropertiesAndDraws(const RecordingGfxDevice& device)
{
    std::vector<std::string> seen;
    for (const std::string& call : device.Calls())
    {
        if (call.rfind("SetMaterialProperties", 0) == 0)
            seen.push_back("properties");
        else if (call.rfind("VBO::DrawVBO ", 0) == 0)
            seen.push_back("draw");
    }
    return seen;
}
} // namespace

TEST_F(MeshIntermediateRendererTest, ItsOwnPropertiesReachTheDeviceForItsDrawOnly)
{
    Mesh& mesh = MakeMesh(3, 3);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    MaterialPropertyBlock block;
    block.AddPropertyVector(Tintcraft::FastPropertyName("_Color").index, Vector4f(0.25F, 0.5F, 0.75F, 1.0F));
    const struct
    {
        const char* what;
        bool properties, meshDestroyed;
        std::vector<std::string> seen;
    } cases[] = {
        {"with its own properties", true, false, {"properties", "draw"}},
        {"without", false, false, {"draw"}},
        {"its mesh destroyed", true, true, {}},
        {"its mesh destroyed, without properties", false, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MeshIntermediateRenderer> renderer(new MeshIntermediateRenderer(
            Matrix4x4f(), &mesh, mesh.GetBounds(), PPtr<Nerin::Material>(), 0, false, false, 0));
        if (c.properties)
            renderer->SetProperties(block);
        if (c.meshDestroyed)
            renderer->OnMeshDeleted();
        device.ClearCalls();
        renderer->Render(0, channels);
        EXPECT_EQ(c.seen, PropertiesAndDraws(device));
    }
}
