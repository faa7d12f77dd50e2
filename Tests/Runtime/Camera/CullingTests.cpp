// Culling: the scene's node pass against a brute-force cull written in numpy, the per-node tests one by
// one, and a camera's cull with its callbacks.

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>


#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using Nerin::SceneHandle;

namespace
{
AABB BoxAt(float x, float y, float z, float half = 0.5F) { return AABB(Vector3f(x, y, z), Vector3f(half, half, half)); }

bool RecordHandle(void* user, const Nerin::SceneNode& node, const AABB&)
{
    if (node.isIntermediate)
        static_cast<std::vector<int>*>(user)->push_back(-1);
    else
        static_cast<std::vector<int>*>(user)->push_back(int(&node - &Nerin::GetScene().GetRendererNode(0)));
    return true;
}

std::vector<int> CullHandles(Nerin::Scene& scene, const CullingParameters& parameters)
{
    std::vector<int> seen;
    scene.Cull(parameters, &RecordHandle, &seen, nullptr);
    return seen;
}

std::vector<int> ReadList(std::istream& in, const char* keyword)
{
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::string first;
    words >> first;
    EXPECT_EQ(keyword, first);
    std::vector<int> values;
    for (int v; words >> v;)
        values.push_back(v);
    return values;
}
}

class CullingTest : public CameraTest
{
protected:
    TestRenderer& Add(const AABB& bounds, int layer = 0)
    {
        m_Renderers.emplace_back(new TestRenderer(bounds, layer));
        EXPECT_TRUE(m_Renderers.back()->AddToScene());
        return *m_Renderers.back();
    }
    void TearDown() override
    {
        m_Renderers.clear();
        CameraTest::TearDown();
    }
    // A registered LOD group of three levels (0.6, 0.3, 0.1) at `position`.
    LODGroup& MakeLODGroup(const Vector3f& position, float size = 1.0F)
    {
        LODGroup& group = AddComponent<LODGroup>(MakeGameObject("LOD", position));
        group.SetSize(size);
        LODGroup::LODArray levels(3);
        levels[0].screenRelativeHeight = 0.6F;
        levels[1].screenRelativeHeight = 0.3F;
        levels[2].screenRelativeHeight = 0.1F;
        group.SetLODArray(levels);
        return group;
    }
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

// The node pass against the numpy reference: planes, layer mask, removed nodes, LOD masks of the frame,
// planar and spherical layer distances, for scenes whose candidate list lives on the stack (496 nodes)
// and on the temporary heap (500).
TEST_F(CullingTest, NodePassMatchesABruteForceCull)
{
    struct Case
    {
        const char* name;
        int nodes;
        int layerCull;
        uint32_t mask;
    };
    const Case cases[] = {
        {"496 nodes, planar", 496, kLayerCullPlanar, 0xFFFFFFFFu},
        {"500 nodes, planar", 500, kLayerCullPlanar, 0xFFFFFFFFu},
        {"500 nodes, spherical, some layers off", 500, kLayerCullSpherical, 0x0000FFF7u},
        {"500 nodes, no layer distances", 500, kLayerCullNone, 0xFFFF00FFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Renderers.clear();
        ASSERT_EQ(0u, scene().GetRendererNodeCount());
        std::mt19937 random(1234u + unsigned(c.nodes) + unsigned(c.layerCull));
        std::uniform_real_distribution<float> across(-60.0F, 60.0F), depth(-20.0F, 140.0F), size(0.1F, 6.0F);
        std::uniform_int_distribution<int> layer(0, 31), lodBits(0, 7), coin(0, 9);

        std::vector<LODGroup*> groups;
        for (float z : {3.0F, 12.0F, 40.0F, 90.0F})
            groups.push_back(&MakeLODGroup(Vector3f(0, 0, z), 10.0F));

        for (int i = 0; i < c.nodes; ++i)
        {
            TestRenderer& r = Add(AABB(Vector3f(across(random), across(random), depth(random)), Vector3f(size(random), size(random), size(random))),
                                  layer(random));
            Nerin::SceneNode& node = scene().GetRendererNode(r.GetSceneHandle());
            if (coin(random) < 3)
            {
                node.lodGroup = uint32_t(coin(random) % 5);  // group 0 (none) included
                node.lodIndexMask = uint32_t(lodBits(random));
            }
        }
        // Some renderers removed while removals are deferred: their nodes stay, disabled.
        scene().SetPreventAddRemoveRenderer(true);
        for (int i = 7; i < c.nodes; i += 37)
            m_Renderers[size_t(i)]->RemoveFromScene();
        scene().SetPreventAddRemoveRenderer(false);

        CullingParameters parameters = PerspectiveParameters(60.0F, 0.3F, 120.0F);
        parameters.cullingMask = c.mask;
        parameters.layerCull = c.layerCull;
        for (int i = 0; i < 32; ++i)
            parameters.layerCullDistances[i] = c.layerCull == kLayerCullSpherical ? (i % 4 == 0 ? 0.0F : 20.0F + 3.0F * float(i))
                                                                                   : 30.0F + 2.5F * float(i);

        const std::vector<int> culled = CullHandles(scene(), parameters);

        // The frame's LOD masks stay readable after the cull.
        LODGroupManager& lod = GetLODGroupManager();
        PythonScriptRun run;
        const std::string input = run.Path("input.txt"), output = run.Path("output.txt");
        {
            std::ofstream out(input);
            out.precision(9);
            out << "planes " << parameters.cullingPlaneCount << "\n";
            for (int i = 0; i < parameters.cullingPlaneCount; ++i)
            {
                const Plane& p = parameters.cullingPlanes[i];
                out << p.normal.x << " " << p.normal.y << " " << p.normal.z << " " << p.distance << "\n";
            }
            out << "mask " << parameters.cullingMask << "\nlayercull " << parameters.layerCull << "\ndistances";
            for (float d : parameters.layerCullDistances)
                out << " " << d;
            out << "\nposition " << parameters.position.x << " " << parameters.position.y << " " << parameters.position.z << "\n";
            out << "lodmasks " << lod.GetLODGroupEntryCount();
            for (size_t k = 0; k < lod.GetLODGroupEntryCount(); ++k)
                out << " " << int(lod.GetLODMask(int(k)));
            out << "\nnodes " << scene().GetRendererNodeCount() << "\n";
            for (size_t i = 0; i < scene().GetRendererNodeCount(); ++i)
            {
                const Nerin::SceneNode& n = scene().GetRendererNode(SceneHandle(i));
                const AABB& b = scene().GetRendererAABB(SceneHandle(i));
                out << b.m_Center.x << " " << b.m_Center.y << " " << b.m_Center.z << " " << b.m_Extent.x << " " << b.m_Extent.y << " "
                    << b.m_Extent.z << " " << n.layer << " " << n.lodGroup << " " << n.lodIndexMask << " " << (n.renderer ? 1 : 0) << " "
                    << (n.disable ? 1 : 0) << "\n";
            }
        }
        ASSERT_TRUE(run.Run(NERIN_CULL_REFERENCE, ShellQuote(input) + " " + ShellQuote(output)));
        std::ifstream in(output);
        const std::vector<int> expected = ReadList(in, "visible");
        const std::vector<int> ambiguousList = ReadList(in, "ambiguous");
        const std::set<int> ambiguous(ambiguousList.begin(), ambiguousList.end());
        in.close();

        auto filtered = [&](const std::vector<int>& handles) {
            std::vector<int> kept;
            for (int h : handles)
                if (!ambiguous.count(h))
                    kept.push_back(h);
            return kept;
        };
        EXPECT_EQ(filtered(expected), filtered(culled));
        EXPECT_GT(expected.size(), size_t(c.nodes) / 20) << "the scene should show a fair share of its nodes";
        EXPECT_LT(expected.size(), size_t(c.nodes) / 2);
        for (int h : culled)
            EXPECT_TRUE(scene().GetVisibilityBits(h) & Nerin::kVisibleThisFrame);

        scene().ApplyPendingRemovals();
        for (LODGroup* group : groups)
            DestroyObjectHighLevel(group->GetGameObjectPtr(), true);
    }
}

TEST_F(CullingTest, LayerDistancesPlanarAndSpherical)
{
    struct Case
    {
        const char* name;
        int layerCull;
        float distance;
        float z;
        bool visible;
    };
    // Boxes of zero size straight ahead; the far plane at 1000.
    const Case cases[] = {
        {"spherical: exactly on the radius", kLayerCullSpherical, 10.0F, 10.0F, true},
        {"spherical: just beyond", kLayerCullSpherical, 10.0F, 10.001F, false},
        {"spherical: 0 is unlimited", kLayerCullSpherical, 0.0F, 900.0F, true},
        {"planar: inside", kLayerCullPlanar, 50.0F, 49.0F, true},
        {"planar: beyond", kLayerCullPlanar, 50.0F, 51.0F, false},
        {"none: beyond every distance", kLayerCullNone, 5.0F, 500.0F, true},
    };
    TestRenderer& r = Add(BoxAt(0, 0, 1, 0.0F), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        r.SetBounds(BoxAt(0, 0, c.z, 0.0F));
        CullingParameters parameters = PerspectiveParameters();
        parameters.layerCull = c.layerCull;
        parameters.layerCullDistances[3] = c.distance;
        EXPECT_EQ(c.visible, CullHandles(scene(), parameters).size() == 1);
        EXPECT_EQ(!c.visible && c.layerCull != kLayerCullNone,
                  Nerin::Scene::IsLayerDistanceCulled(3, scene().GetRendererAABB(0), parameters));
    }
}

TEST_F(CullingTest, LODMasksOfTheFrameSelectNodes)
{
    LODGroup& group = MakeLODGroup(Vector3f(0, 0, 10));
    const int index = group.GetLODGroupManagerIndex();
    ASSERT_EQ(1, index);
    TestRenderer& r = Add(BoxAt(0, 0, 10));
    Nerin::SceneNode& node = scene().GetRendererNode(r.GetSceneHandle());
    struct Case
    {
        uint32_t nodeGroup;
        uint32_t nodeMask;
        int frameMask;
        bool visible;
    };
    const Case cases[] = {
        {1, 0b110, 0b010, true}, {1, 0b110, 0b011, true}, {1, 0b110, 0b001, false},
        {0, 0b001, 0b001, false},  // LOD bits under group 0 are never drawn
        {0, 0, 0b001, true},       // no LOD group at all
        {7, 0b001, 0b001, false},  // a group index the manager does not have
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nodeGroup << " " << c.nodeMask << " " << c.frameMask);
        node.lodGroup = c.nodeGroup;
        node.lodIndexMask = c.nodeMask;
        GetLODGroupManager().GetSelectionData(index).forceLODMask = c.frameMask;
        EXPECT_EQ(c.visible, CullHandles(scene(), PerspectiveParameters()).size() == 1);
    }
}

TEST_F(CullingTest, CameraCullRecordsVisibleRenderersAfterTheirWillRenderObject)
{
    Camera& camera = MakeCamera("Camera");
    TestRendererComponent& near = MakeRendererComponent("Near", Vector3f(0, 0, 5));
    TestRendererComponent& far = MakeRendererComponent("Far", Vector3f(1, 0, 20));
    TestRendererComponent& behind = MakeRendererComponent("Behind", Vector3f(0, 0, -5));
    for (TestRendererComponent* r : {&near, &far, &behind})
        ASSERT_TRUE(r->AddToScene());
    scene().GetRendererNode(near.GetSceneHandle()).needsWillRenderObject = true;
    scene().GetRendererNode(behind.GetSceneHandle()).needsWillRenderObject = true;
    // OnWillRenderObject moves the renderer: the output holds where it was moved to.
    near.m_OnWillRenderObject = [](TestRendererComponent& self) {
        self.GetTransform().SetPosition(Vector3f(0, 2, 5));
        self.m_TransformDirty = true;
    };

    camera.Cull();
    const VisibleNodes& nodes = camera.GetCulledNodes();
    ASSERT_EQ(2u, nodes.size());
    EXPECT_EQ(static_cast<BaseRenderer*>(&near), nodes[0].renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(&far), nodes[1].renderer);
    EXPECT_EQ(Vector3f(0, 2, 5), nodes[0].worldAABB.m_Center);
    EXPECT_EQ(Vector3f(0, 2, 5), nodes[0].worldMatrix.GetPosition());
    EXPECT_FLOAT_EQ(0.999F, nodes[0].lodFade);
    EXPECT_EQ(1, near.m_WillRenderObjectCount);
    EXPECT_EQ(0, behind.m_WillRenderObjectCount);
}

TEST_F(CullingTest, RecursiveCullOfOneCameraIsRefusedOnce)
{
    Camera& camera = MakeCamera("Camera");
    TestRendererComponent& r = MakeRendererComponent("R", Vector3f(0, 0, 5));
    ASSERT_TRUE(r.AddToScene());
    scene().GetRendererNode(r.GetSceneHandle()).needsWillRenderObject = true;
    VisibleNodes inner;
    r.m_OnWillRenderObject = [&camera, &inner](TestRendererComponent&) {
        CullingParameters parameters;
        camera.CalculateCullingParameters(parameters, false);
        camera.GetCuller().Cull(parameters, nullptr, inner);
    };
    LogCapture log;
    camera.Cull();
    EXPECT_EQ(1, log.Count("Recursive culling with the same camera is not possible"));
    EXPECT_TRUE(inner.empty());
    ASSERT_EQ(1u, camera.GetCulledNodes().size());
    EXPECT_EQ(static_cast<BaseRenderer*>(&r), camera.GetCulledNodes()[0].renderer);
    EXPECT_EQ(0, Nerin::gDebugLocked);
}

TEST_F(CullingTest, ARendererRemovedDuringTheCullIsLeftOut)
{
    Camera& camera = MakeCamera("Camera");
    TestRendererComponent& first = MakeRendererComponent("First", Vector3f(0, 0, 5));
    TestRendererComponent& second = MakeRendererComponent("Second", Vector3f(1, 0, 5));
    ASSERT_TRUE(first.AddToScene());
    ASSERT_TRUE(second.AddToScene());
    scene().GetRendererNode(first.GetSceneHandle()).needsWillRenderObject = true;
    // Destroying the second renderer from the first's OnWillRenderObject: its removal is deferred and it
    // must not be read again.
    first.m_OnWillRenderObject = [&second](TestRendererComponent&) {
        second.RemoveFromScene();
        DestroyObjectHighLevel(second.GetGameObjectPtr(), true);
    };
    camera.Cull();
    ASSERT_EQ(1u, camera.GetCulledNodes().size());
    EXPECT_EQ(static_cast<BaseRenderer*>(&first), camera.GetCulledNodes()[0].renderer);
    scene().EndCameraRender();
    EXPECT_EQ(1u, scene().GetRendererNodeCount());
}

TEST_F(CullingTest, OneFrameRenderersFollowTheNodesSceneListFirst)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetCullingMask(~(1u << 4));
    TestRendererComponent& node = MakeRendererComponent("Node", Vector3f(0, 0, 5));
    ASSERT_TRUE(node.AddToScene());
    auto make = [](float z, int layer) {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(0, 0, z));
        return new IntermediateRenderer(m, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Nerin::Material>(), layer, true, true, 0);
    };
    IntermediateRenderer* forCamera = make(6, 0);
    IntermediateRenderer* forAll = make(7, 0);
    IntermediateRenderer* hiddenLayer = make(8, 4);
    IntermediateRenderer* behind = make(-8, 0);
    AddIntermediateRenderer(forCamera, &camera);
    AddIntermediateRenderer(forAll, nullptr);
    AddIntermediateRenderer(hiddenLayer, nullptr);
    AddIntermediateRenderer(behind, &camera);

    camera.Cull();
    const VisibleNodes& nodes = camera.GetCulledNodes();
    ASSERT_EQ(3u, nodes.size());
    EXPECT_EQ(static_cast<BaseRenderer*>(&node), nodes[0].renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(forAll), nodes[1].renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(forCamera), nodes[2].renderer);
    EXPECT_EQ(Vector3f(0, 0, 7), nodes[1].worldAABB.m_Center);
    // One-frame renderers get no visibility bits and no notifications.
    EXPECT_TRUE(forAll->m_IsVisibleInScene);
}

TEST_F(CullingTest, AnEmptyCullingMaskCullsNothing)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetCullingMask(0);
    TestRenderer& r = Add(BoxAt(0, 0, 10));
    camera.Cull();
    EXPECT_TRUE(camera.GetCulledNodes().empty());
    EXPECT_EQ(0, r.m_BecameVisible);
    EXPECT_EQ(0, scene().GetVisibilityBits(0));
}

namespace
{
class TestAnimation : public Nerin::SceneCulledAnimation
{
public:
    explicit TestAnimation(const AABB& bounds, uint32_t layer = 0) : m_Bounds(bounds), m_Layer(layer) {}
    void GetWorldAABB(AABB& out) override { out = m_Bounds; }
    void SetVisibleBounds(bool visible) override { m_Calls.push_back(visible); }
    uint32_t GetCullingLayer() const override { return m_Layer; }
    AABB m_Bounds;
    uint32_t m_Layer;
    std::vector<bool> m_Calls;
};
}

TEST_F(CullingTest, BoundsCulledAnimationsHearOncePerFrame)
{
    TestAnimation seen(BoxAt(0, 0, 10)), behind(BoxAt(0, 0, -10)), otherLayer(BoxAt(0, 0, 10), 5);
    for (TestAnimation* a : {&seen, &behind, &otherLayer})
        scene().AddAnimation(*a);
    CullingParameters parameters = PerspectiveParameters();
    parameters.cullingMask = ~(1u << 5);
    CullHandles(scene(), parameters);
    CullHandles(scene(), parameters);
    EXPECT_EQ(std::vector<bool>{true}, seen.m_Calls);
    EXPECT_TRUE(behind.m_Calls.empty());
    scene().NotifyInvisible();
    EXPECT_EQ(std::vector<bool>{true}, seen.m_Calls);
    EXPECT_EQ(std::vector<bool>{false}, behind.m_Calls);
    EXPECT_EQ(std::vector<bool>{false}, otherLayer.m_Calls);
    CullHandles(scene(), parameters);
    EXPECT_EQ((std::vector<bool>{true, true}), seen.m_Calls);
}
