// The renderer base: scene registration through the per-frame update list, visibility messages and
// events, the subset list's healing, placement of statically batched renderers and the stored layout.

#include <cmath>
#include <limits>

#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Pipeline.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class RendererBase : public RendererTest
{
protected:
    // A registered mesh renderer whose game object also carries a Pipeline that hears its messages.
    MeshRenderer& MakeRegistered()
    {
        MeshRenderer& renderer = MakeMeshRenderer("Shown", &MakeCube());
        Add<Pipeline>(*renderer.GetGameObjectPtr());
        RenderManager::UpdateAllRenderers();
        EXPECT_TRUE(renderer.IsInScene());
        return renderer;
    }
};

std::vector<uint32_t> Subsets(const Renderer& renderer)
{
    return std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end());
}
} // namespace

TEST_F(RendererBase, DisablingAVisibleRendererLeavesAtOnceAndEnablingJoinsAtTheNextPass)
{
    MeshRenderer& renderer = MakeRegistered();
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    VisibilityMessages().clear();
    EventRecorder events(renderer);

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    EXPECT_EQ(std::vector<std::string>{"OnBecameInvisible"}, VisibilityMessages());
    // Once from RendererBecameInvisible, once from leaving the scene.
    EXPECT_EQ((std::vector<int>{1, 1}), events.kinds);

    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateList());
    RenderManager::UpdateAllRenderers();
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    // The node carries the renderer's bounds and layer.
    const Nerin::SceneNode& node = Nerin::GetScene().GetRendererNode(renderer.GetSceneHandle());
    EXPECT_EQ(uint32_t(renderer.GetLayer()), node.layer);
    EXPECT_FALSE(node.dirtyAABB);
}

TEST_F(RendererBase, BecomingVisibleTellsScriptsAndTheEventList)
{
    MeshRenderer& renderer = MakeRegistered();
    VisibilityMessages().clear();
    EventRecorder events(renderer);
    renderer.RendererBecameVisible();
    renderer.RendererBecameInvisible();
    EXPECT_EQ((std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}), VisibilityMessages());
    EXPECT_EQ((std::vector<int>{0, 1}), events.kinds);
}

TEST_F(RendererBase, AnInactiveGameObjectKeepsItsRendererOutUntilActivated)
{
    Nerin::GameObject& go = MakeGameObject("Hidden", Vector3f(0, 0, 0), false);
    Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&MakeCube()));
    MeshRenderer& renderer = Add<MeshRenderer>(go);
    RenderManager::UpdateAllRenderers();
    renderer.SetVisible(true);
    EXPECT_FALSE(renderer.IsInUpdateList());
    EXPECT_FALSE(renderer.IsInScene());

    go.Activate();
    EXPECT_TRUE(renderer.IsInUpdateList());
    RenderManager::UpdateAllRenderers();
    EXPECT_TRUE(renderer.IsInScene());

    // Deactivating leaves at once.
    go.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
}

TEST_F(RendererBase, ABoundsChangeQueuesTheNodeOnce)
{
    MeshRenderer& renderer = MakeRegistered();
    Nerin::Scene& scene = Nerin::GetScene();
    renderer.GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(5, 0, 0));
    renderer.BoundsChanged();
    EXPECT_TRUE(scene.GetRendererNode(renderer.GetSceneHandle()).dirtyAABB);
    scene.RecalculateDirtyBounds();
    AABB world;
    renderer.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(5.0F, world.GetCenter().x);
    EXPECT_FLOAT_EQ(5.0F, scene.GetRendererAABB(renderer.GetSceneHandle()).GetCenter().x);
}

TEST_F(RendererBase, SubsetListsHealToTheMaterialCount)
{
    MeshRenderer& renderer = MakeMeshRenderer("Slots", &MakeCube());
    // A renderer added from code has one empty slot.
    EXPECT_EQ(1, renderer.GetMaterialCount());
    renderer.SetMaterialCount(3);
    EXPECT_EQ(2, renderer.GetSubsetIndex(2)) << "an empty list names the slot itself";
    renderer.SetSubsetIndex(1, 5);
    EXPECT_EQ((std::vector<uint32_t>{0, 5, 2}), Subsets(renderer));

    Renderer::MaterialArray two(kMemRenderer);
    two.resize_initialized(2, PPtr<Nerin::Material>());
    Renderer::IndexArray subsets(kMemRenderer);
    subsets.push_back(4);
    subsets.push_back(7);
    renderer.SetMaterialArray(two, subsets);
    renderer.SetMaterialCount(5);
    EXPECT_EQ((std::vector<uint32_t>{4, 7, 2, 3, 4}), Subsets(renderer));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(std::vector<uint32_t>{4}, Subsets(renderer));
    renderer.ClearSubsetIndices();
    renderer.SetMaterialCount(4);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty()) << "an empty list stays empty";
}

TEST_F(RendererBase, AStaticallyBatchedRendererWithoutRootSitsAtTheOrigin)
{
    MeshRenderer& renderer = MakeMeshRenderer("Batched", &MakeCube(), Vector3f(3, 4, 5));
    ASSERT_NE(nullptr, GetIdentityTransform());
    EXPECT_EQ(renderer.GetGameObjectPtr()->QueryTransform(), renderer.GetTransform());
    renderer.SetSubsetIndex(0, 0);
    EXPECT_EQ(GetIdentityTransform(), renderer.GetTransform());
    renderer.Renderer::TransformChanged();
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(Vector3f(0, 0, 0), info.worldMatrix.GetPosition());

    // A root places it.
    Nerin::GameObject& root = MakeGameObject("Root", Vector3f(1, 2, 3));
    renderer.SetStaticBatchRoot(PPtr<Transform>(root.QueryTransform()));
    EXPECT_EQ(root.QueryTransform(), renderer.GetTransform());
}

TEST_F(RendererBase, LightProbesAreSampledAtTheOriginWhenTheBoundsAreNotFinite)
{
    Mesh& mesh = MakeCube();
    MeshRenderer& renderer = MakeMeshRenderer("Probed", &mesh, Vector3f(2, 0, 0));
    EXPECT_EQ(Vector3f(2, 0, 0), renderer.GetLightProbeInterpolationPosition(nullptr));
    const float inf = std::numeric_limits<float>::infinity();
    mesh.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf)));
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetLightProbeInterpolationPosition(nullptr));
    Nerin::GameObject& anchor = MakeGameObject("Anchor", Vector3f(7, 8, 9));
    renderer.SetLightProbeAnchor(PPtr<Transform>(anchor.QueryTransform()));
    EXPECT_EQ(Vector3f(7, 8, 9), renderer.GetLightProbeInterpolationPosition(nullptr));
}

TEST_F(RendererBase, LightmapIndicesOutsideTheRangeAreStoredAsNone)
{
    MeshRenderer& renderer = MakeMeshRenderer("Lit", &MakeCube());
    LogCapture log;
    renderer.SetLightmapIndexInt(3);
    EXPECT_EQ(3, renderer.GetLightmapIndexInt());
    renderer.SetLightmapIndexInt(300);
    EXPECT_EQ(255, int(renderer.m_LightmapIndex));
    EXPECT_TRUE(log.Contains("Lightmap index must be less than 256"));
    renderer.SetLightmapIndexInt(-1);
    EXPECT_EQ(-1, renderer.GetLightmapIndexInt());
}

// The stored bytes of a mesh renderer in both byte orders, against bytes the script writes from the
// field list.
TEST_F(RendererBase, StoredLayoutMatchesTheScriptInBothByteOrders)
{
    MeshRenderer& renderer = MakeMeshRenderer("Stored", &MakeCube());
    Nerin::Material& first = MakeMaterial("First");
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Nerin::Material>(&first), 0);
    renderer.SetSubsetIndex(1, 3);
    renderer.SetLightmapIndexInt(7);
    renderer.SetLightmapST(Vector4f(0.5F, 0.25F, 0.125F, 2.0F));
    renderer.SetUseLightProbes(true);
    renderer.m_CastShadows = false;

    const std::string args = std::to_string(renderer.GetGameObjectInstanceID()) + " 1 0 1 7 0.5 0.25 0.125 2 " +
                             std::to_string(first.GetInstanceID()) + ",0 0,3 0 1 0";
    EXPECT_EQ(RunRendererScript("renderer_layout.py", "le " + args), WriteObjectBytes(renderer));

    // Read back from big-endian bytes into a fresh renderer.
    Nerin::GameObject& other = MakeGameObject("Read");
    MeshRenderer& read = Add<MeshRenderer>(other);
    ASSERT_TRUE(ReadObjectBytes(read, RunRendererScript("renderer_layout.py", "be " + args), true));
    EXPECT_EQ(2, read.GetMaterialCount());
    EXPECT_EQ(first.GetInstanceID(), read.GetMaterial(0).GetInstanceID());
    EXPECT_EQ((std::vector<uint32_t>{0, 3}), Subsets(read));
    EXPECT_EQ(7, read.GetLightmapIndexInt());
    EXPECT_EQ(Vector4f(0.5F, 0.25F, 0.125F, 2.0F), read.GetLightmapST());
    EXPECT_TRUE(read.GetUseLightProbes());
    EXPECT_FALSE(read.m_CastShadows);
    EXPECT_TRUE(read.m_ReceiveShadows);
}

TEST_F(RendererBase, TypeTreeIsTheRenderersUnderItsOwnRoot)
{
    MeshRenderer& renderer = MakeMeshRenderer("Typed", &MakeCube());
    TypeTree tree;
    GenerateTypeTree(renderer, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(std::string("Base"), tree.m_Name.c_str());
    EXPECT_EQ(std::string("Renderer"), tree.m_Type.c_str());
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_MetaFlag & 0x7FFF));
    EXPECT_EQ((std::vector<std::string>{"m_GameObject:PPtr<GameObject>:65", "m_Enabled:bool:1", "m_CastShadows:bool:0",
                                        "m_ReceiveShadows:bool:0", "m_LightmapIndex:UInt8:1", "m_LightmapTilingOffset:Vector4f:1",
                                        "m_Materials:vector:0", "m_SubsetIndices:vector:1", "m_StaticBatchRoot:PPtr<Transform>:1",
                                        "m_UseLightProbes:bool:16384", "m_LightProbeAnchor:PPtr<Transform>:0"}),
              fields);
}
