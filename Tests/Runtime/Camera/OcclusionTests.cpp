// The occlusion binding of the scene and the occlusion branch of the cull, driven by the test kit.

#include <memory>

#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/TestOcclusionKit.h"

using Nerin::SceneHandle;

namespace
{
// The level's baked data as the scene settings would hand it over.
TestOcclusionData s_Data;
std::vector<int> s_ObjectIDs;
std::vector<int> s_PortalIDs;
uint32_t s_QueryMode = 1;

bool LevelPVS(Nerin::ScenePVSData& out)
{
    out.data = &s_Data;
    out.queryMode = s_QueryMode;
    out.objectInstanceIDs = s_ObjectIDs.data();
    out.objectCount = s_ObjectIDs.size();
    out.portalInstanceIDs = s_PortalIDs.data();
    out.portalCount = s_PortalIDs.size();
    return true;
}

bool RecordOccluderHandle(void* user, const Nerin::SceneNode& node, const AABB&)
{
    static_cast<std::vector<int>*>(user)->push_back(int(&node - &Nerin::GetScene().GetRendererNode(0)));
    return true;
}
}

class OcclusionTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        s_Data = TestOcclusionData();
        s_ObjectIDs.clear();
        s_PortalIDs.clear();
        s_QueryMode = 1;
        SetOcclusionKit(&m_Kit);
        Nerin::SetScenePVSSource(&LevelPVS);
    }
    // Renderers 0..count-1 in the scene, in view, handle i for renderer i.
    void MakeRenderers(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            TestRendererComponent& r = MakeRendererComponent("R", Vector3f(float(i) - 5.0F, 0, 20));
            ASSERT_TRUE(r.AddToScene());
            m_Renderers.push_back(&r);
        }
    }
    int ID(int renderer) const { return m_Renderers[size_t(renderer)]->GetInstanceID(); }
    void Bind()
    {
        scene().CleanupPVSAndRequestRebuild();
        scene().BeginCameraRender();
    }
    std::vector<int> Cull(bool useOcclusion = true)
    {
        CullingParameters parameters = PerspectiveParameters();
        parameters.useOcclusionCulling = useOcclusion;
        std::vector<int> seen;
        scene().Cull(parameters, &RecordOccluderHandle, &seen, nullptr);
        return seen;
    }
    void ExpectEveryRendererKnowsItsNode()
    {
        for (TestRendererComponent* r : m_Renderers)
            if (r->IsInScene())
            {
                EXPECT_EQ(static_cast<BaseRenderer*>(r), scene().GetRendererNode(r->GetSceneHandle()).renderer);
            }
    }

    TestOcclusionKit m_Kit;
    std::vector<TestRendererComponent*> m_Renderers;
};

TEST_F(OcclusionTest, BindingPutsBakedObjectsFirstInBakedOrder)
{
    MakeRenderers(10);
    TestRendererComponent& gone = MakeRendererComponent("Gone");
    const int goneID = gone.GetInstanceID();
    DestroyObjectHighLevel(gone.GetGameObjectPtr(), true);
    s_Data.objects = {{0, -1}, {1, -1}, {2, -1}, {3, -1}};
    s_ObjectIDs = {ID(7), ID(2), ID(9), goneID};
    s_QueryMode = 5;
    Bind();

    ASSERT_EQ(11u, scene().GetRendererNodeCount());
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[7]), scene().GetRendererNode(0).renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[2]), scene().GetRendererNode(1).renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[9]), scene().GetRendererNode(2).renderer);
    EXPECT_EQ(nullptr, scene().GetRendererNode(3).renderer);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i, scene().GetRendererNode(i).occlusionIndex);
    for (size_t i = 4; i < scene().GetRendererNodeCount(); ++i)
        EXPECT_EQ(-1, scene().GetRendererNode(SceneHandle(i)).occlusionIndex);
    ExpectEveryRendererKnowsItsNode();
    EXPECT_EQ(1, m_Kit.queriesMade);
    EXPECT_EQ(4, scene().GetBakedObjectCount());

    // Removing a bound renderer leaves a placeholder; dropping the binding removes every placeholder.
    m_Renderers[2]->RemoveFromScene();
    EXPECT_EQ(11u, scene().GetRendererNodeCount());
    EXPECT_EQ(nullptr, scene().GetRendererNode(1).renderer);
    scene().CleanupPVSNodesAndQuery();
    EXPECT_EQ(9u, scene().GetRendererNodeCount());
    EXPECT_EQ(1, m_Kit.queriesDestroyed);
    ExpectEveryRendererKnowsItsNode();
}

TEST_F(OcclusionTest, QueryOrderFirstThenTheOtherNodesInHandleOrder)
{
    MakeRenderers(5);
    s_Data.objects = {{0, -1}, {1, -1}, {2, -1}};
    s_ObjectIDs = {ID(0), ID(1), ID(2)};
    Bind();
    m_Kit.visibleObjects = {2, 0};
    m_Kit.frustumCulled = true;
    EXPECT_EQ((std::vector<int>{2, 0, 3, 4}), Cull());
    EXPECT_EQ(1u, m_Kit.lastFlags);

    // Boxes outside the baked data go through the region: only those meeting the visible volume.
    m_Kit.visibleVolume = AABB(Vector3f(-1.0F, 0, 20), Vector3f(0.2F, 1, 1));
    EXPECT_EQ((std::vector<int>{2, 0, 4}), Cull());
    // Without occlusion culling the planes alone decide, in handle order.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), Cull(false));
    EXPECT_EQ(2, m_Kit.queryRuns);
}

TEST_F(OcclusionTest, ObjectsTheQueryReturnsAreFrustumTestedUnlessTheKitDidIt)
{
    MakeRenderers(2);
    m_Renderers[1]->GetTransform().SetPosition(Vector3f(0, 0, -20));  // behind the camera
    m_Renderers[1]->m_TransformDirty = true;
    scene().SetDirtyAABB(m_Renderers[1]->GetSceneHandle());
    s_Data.objects = {{0, -1}, {1, -1}};
    s_ObjectIDs = {ID(0), ID(1)};
    Bind();
    m_Kit.visibleObjects = {1, 0};
    m_Kit.frustumCulled = false;
    EXPECT_EQ(std::vector<int>{0}, Cull());
    m_Kit.frustumCulled = true;
    EXPECT_EQ((std::vector<int>{1, 0}), Cull());
}

TEST_F(OcclusionTest, ExtraClipPlanesAndTheCameraGoToTheKit)
{
    MakeRenderers(1);
    s_Data.objects = {{0, -1}};
    s_ObjectIDs = {ID(0)};
    Bind();
    CullingParameters parameters = PerspectiveParameters();
    parameters.useOcclusionCulling = true;
    parameters.cullingPlanes[6] = Plane(Vector3f(1, 0, 0), 2.0F);
    parameters.cullingPlaneCount = 7;
    parameters.position = Vector3f(1, 2, 3);
    std::vector<int> seen;
    scene().Cull(parameters, &RecordOccluderHandle, &seen, nullptr);
    EXPECT_EQ(1, m_Kit.lastCamera.m_UserClipPlaneCount);
    EXPECT_EQ(2.0F, m_Kit.lastCamera.m_UserClipPlanes[0].distance);
    EXPECT_EQ(Vector3f(1, 2, 3), m_Kit.lastCamera.m_Position);
    EXPECT_TRUE(CompareApproximately(parameters.worldToClipMatrix, m_Kit.lastCamera.m_WorldToClip));
}

TEST_F(OcclusionTest, PortalGatesOpenAndCloseObjects)
{
    MakeRenderers(3);
    Nerin::GameObject& holder = MakeGameObject("Portals");
    TestOcclusionPortal& open = static_cast<TestOcclusionPortal&>(AddComponentOfClass(holder, ClassID(OcclusionPortal)));
    TestOcclusionPortal& closed = static_cast<TestOcclusionPortal&>(AddComponentOfClass(holder, ClassID(OcclusionPortal)));
    open.m_Open = true;
    s_Data.objects = {{0, -1}, {1, 0}, {2, 1}};
    // Gate user IDs follow the object user IDs (3 entries).
    s_Data.gateUserIDs = {3, 4};
    s_ObjectIDs = {ID(0), ID(1), ID(2)};
    s_PortalIDs = {open.GetInstanceID(), closed.GetInstanceID()};
    Bind();
    EXPECT_EQ(0, open.m_PortalIndex);
    EXPECT_EQ(1, closed.m_PortalIndex);
    m_Kit.visibleObjects = {0, 1, 2};
    m_Kit.frustumCulled = true;
    EXPECT_EQ((std::vector<int>{0, 1}), Cull());

    scene().SetOcclusionPortalEnabled(1, true);
    scene().SetOcclusionPortalEnabled(0, false);
    EXPECT_EQ((std::vector<int>{0, 2}), Cull());

    LogCapture log;
    scene().SetOcclusionPortalEnabled(2, true);
    EXPECT_EQ(1, log.Count("Invalid portal index"));
}

// User IDs are indices into the level's arrays: negative ones, ones past the arrays, and gate IDs below
// the object count bind nothing (and are read from nowhere).
TEST_F(OcclusionTest, OutOfRangeUserIDsBindNothing)
{
    MakeRenderers(2);
    Nerin::GameObject& holder = MakeGameObject("Portal");
    TestOcclusionPortal& portal = static_cast<TestOcclusionPortal&>(AddComponentOfClass(holder, ClassID(OcclusionPortal)));
    s_Data.objects = {{-1, -1}, {1, -1}, {INT32_MIN, -1}, {2, -1}, {0, -1}};
    s_Data.gateUserIDs = {-1, 0, 1, INT32_MIN};
    s_ObjectIDs = {ID(0), ID(1)};
    s_PortalIDs = {portal.GetInstanceID()};
    Bind();

    ASSERT_EQ(5, scene().GetBakedObjectCount());
    EXPECT_EQ(nullptr, scene().GetRendererNode(0).renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[1]), scene().GetRendererNode(1).renderer);
    EXPECT_EQ(nullptr, scene().GetRendererNode(2).renderer);
    EXPECT_EQ(nullptr, scene().GetRendererNode(3).renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[0]), scene().GetRendererNode(4).renderer);
    EXPECT_EQ(-1, portal.m_PortalIndex);
    ExpectEveryRendererKnowsItsNode();
    m_Kit.visibleObjects = {0, 1, 2, 3, 4};
    m_Kit.frustumCulled = true;
    EXPECT_EQ((std::vector<int>{1, 4}), Cull());
}

// A node awaiting deferred removal that the binding's reorder moves keeps its pending entry: the removal
// after the camera takes it, not the renderer moved into its old slot.
TEST_F(OcclusionTest, PendingRemovalFollowsANodeMovedByTheReorder)
{
    MakeRenderers(6);
    scene().SetPreventAddRemoveRenderer(true);
    m_Renderers[1]->RemoveFromScene();  // node 1 awaits removal
    scene().SetPreventAddRemoveRenderer(false);
    ASSERT_TRUE(scene().GetRendererNode(1).disable);
    s_Data.objects = {{0, -1}, {1, -1}};
    s_ObjectIDs = {ID(5), ID(3)};
    Bind();  // renderer 3 moves into node 1, the pending node out of it
    scene().EndCameraRender();

    LogCapture log;
    for (size_t i = 0; i < scene().GetRendererNodeCount(); ++i)
    {
        const Nerin::SceneNode& node = scene().GetRendererNode(SceneHandle(i));
        EXPECT_FALSE(node.disable);
        EXPECT_NE(static_cast<BaseRenderer*>(m_Renderers[1]), node.renderer);
    }
    EXPECT_EQ(5u, scene().GetRendererNodeCount());
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[5]), scene().GetRendererNode(0).renderer);
    EXPECT_EQ(static_cast<BaseRenderer*>(m_Renderers[3]), scene().GetRendererNode(1).renderer);
    ExpectEveryRendererKnowsItsNode();
    EXPECT_EQ(0, log.Count("Invalid SceneHandle"));
}

TEST(OcclusionGateStates, OneBitPerGateInCallerMemory)
{
    uint32_t bits[2] = {0, 0};
    OcclusionGateStates states(bits, sizeof(bits));
    states.SetState(0, true);
    states.SetState(33, true);
    states.SetState(64, true);  // past the vector: ignored
    states.SetState(-1, true);
    EXPECT_EQ(1u, bits[0]);
    EXPECT_EQ(2u, bits[1]);
    states.SetState(0, false);
    EXPECT_EQ(0u, bits[0]);
    TestOcclusionData data;
    data.gateUserIDs.resize(33);
    EXPECT_EQ(8u, data.GetGateStateSize());
}
