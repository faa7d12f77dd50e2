// The scene registry: handles and moves, deferred removals and their handles, visibility over frames.

#include <memory>

#include "Runtime/Camera/Culler.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

using Nerin::SceneHandle;

namespace
{
// One camera's frame as the render manager brackets it: a cull with the parameters, then the deferred
// removals.
void CullOnce(Nerin::Scene& scene, const CullingParameters& parameters, std::vector<int>* seen = nullptr)
{
    scene.BeginCameraRender();
    struct Seen
    {
        static bool Record(void* user, const Nerin::SceneNode& node, const AABB&)
        {
            if (user != nullptr)
                static_cast<std::vector<int>*>(user)->push_back(int(&node - &Nerin::GetScene().GetRendererNode(0)));
            return true;
        }
    };
    scene.Cull(parameters, &Seen::Record, seen, nullptr);
    scene.EndCameraRender();
}

AABB SceneBoxAt(float x, float y, float z) { return AABB(Vector3f(x, y, z), Vector3f(0.5F, 0.5F, 0.5F)); }
}

class SceneTest : public CameraTest
{
protected:
    TestRenderer& Add(const AABB& bounds = SceneBoxAt(0, 0, 10), int layer = 0)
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
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(SceneTest, RemovalMovesTheLastNodeIntoTheHoleAndTellsItsRenderer)
{
    TestRenderer& a = Add(SceneBoxAt(1, 0, 10));
    TestRenderer& b = Add(SceneBoxAt(2, 0, 10));
    TestRenderer& c = Add(SceneBoxAt(3, 0, 10));
    EXPECT_EQ(0, a.GetSceneHandle());
    EXPECT_EQ(1, b.GetSceneHandle());
    EXPECT_EQ(2, c.GetSceneHandle());

    a.RemoveFromScene();
    ASSERT_EQ(2u, scene().GetRendererNodeCount());
    EXPECT_EQ(0, c.GetSceneHandle());
    EXPECT_EQ(&c, scene().GetRendererNode(0).renderer);
    EXPECT_EQ(Vector3f(3, 0, 10), scene().GetRendererAABB(0).m_Center);

    b.RemoveFromScene();  // the last node: nothing moves
    ASSERT_EQ(1u, scene().GetRendererNodeCount());
    EXPECT_EQ(0, c.GetSceneHandle());
    EXPECT_EQ(&c, scene().GetRendererNode(0).renderer);
}

TEST_F(SceneTest, InvalidHandlesAreReportedAndChangeNothing)
{
    Add();
    LogCapture log;
    for (SceneHandle handle : {-1, 1})
        EXPECT_EQ(nullptr, scene().RemoveRenderer(handle));
    EXPECT_EQ(2, log.Count("Invalid SceneHandle"));
    EXPECT_EQ(1u, scene().GetRendererNodeCount());
}

TEST_F(SceneTest, BoundsAreRefreshedLazilyThroughTheDirtyList)
{
    TestRenderer& r = Add(SceneBoxAt(0, 0, 10));
    EXPECT_EQ(1, r.m_Updates);
    r.SetBounds(SceneBoxAt(0, 0, 2000));  // beyond the far plane
    r.SetBounds(SceneBoxAt(0, 0, 20));    // the second mark adds no second entry
    EXPECT_EQ(Vector3f(0, 0, 10), scene().GetRendererAABB(0).m_Center);
    std::vector<int> seen;
    CullOnce(scene(), PerspectiveParameters(), &seen);
    EXPECT_EQ(Vector3f(0, 0, 20), scene().GetRendererAABB(0).m_Center);
    EXPECT_EQ(2, r.m_Updates);
    EXPECT_FALSE(scene().GetRendererNode(0).dirtyAABB);
    EXPECT_EQ(std::vector<int>{0}, seen);
}

TEST_F(SceneTest, VisibilityOverFramesGivesOneNotificationEachWay)
{
    TestRenderer& r = Add(SceneBoxAt(0, 0, 10));
    const CullingParameters parameters = PerspectiveParameters();
    struct Frame
    {
        bool inView;
        int visibleAfter;
        int invisibleAfter;
    };
    // Seen in frames 1 and 2, not in 3: became-visible in frame 1's cull, became-invisible at frame 4's start.
    const Frame frames[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 0}, {false, 1, 1}, {false, 1, 1}, {true, 2, 1}};
    int number = 0;
    for (const Frame& frame : frames)
    {
        ++number;
        SCOPED_TRACE(number);
        scene().NotifyInvisible();
        r.SetBounds(frame.inView ? SceneBoxAt(0, 0, 10) : SceneBoxAt(0, 0, -10));
        CullOnce(scene(), parameters);
        CullOnce(scene(), parameters);  // a second camera of the frame sends nothing again
        EXPECT_EQ(frame.visibleAfter, r.m_BecameVisible);
        EXPECT_EQ(frame.invisibleAfter, r.m_BecameInvisible);
    }
}

TEST_F(SceneTest, AMovedNodeKeepsItsVisibilityByte)
{
    TestRenderer& a = Add(SceneBoxAt(1, 0, 10));
    Add(SceneBoxAt(2, 0, 10));
    TestRenderer& c = Add(SceneBoxAt(3, 0, 10));
    const CullingParameters parameters = PerspectiveParameters();
    CullOnce(scene(), parameters);
    scene().NotifyInvisible();
    EXPECT_EQ(Nerin::kVisiblePreviousFrame, scene().GetVisibilityBits(c.GetSceneHandle()));
    a.RemoveFromScene();
    EXPECT_EQ(Nerin::kVisiblePreviousFrame, scene().GetVisibilityBits(0));
    CullOnce(scene(), parameters);
    EXPECT_EQ(1, c.m_BecameVisible);  // no second became-visible for the moved node
}

TEST_F(SceneTest, ARendererDisabledFromOnBecameVisibleLeavesAfterTheCamera)
{
    TestRenderer& a = Add(SceneBoxAt(1, 0, 10));
    TestRenderer& b = Add(SceneBoxAt(2, 0, 10));
    a.m_OnVisible = [&b](TestRenderer&) { b.RemoveFromScene(); };
    const CullingParameters parameters = PerspectiveParameters();

    scene().BeginCameraRender();
    scene().Cull(parameters, [](void*, const Nerin::SceneNode&, const AABB&) { return true; }, nullptr, nullptr);
    EXPECT_EQ(-1, b.GetSceneHandle());
    EXPECT_TRUE(scene().GetRendererNode(1).disable);
    EXPECT_EQ(2u, scene().GetRendererNodeCount());
    // Later culls of the same camera ignore the node.
    std::vector<int> seen;
    scene().Cull(parameters, [](void* user, const Nerin::SceneNode& node, const AABB&) {
        static_cast<std::vector<int>*>(user)->push_back(int(&node - &Nerin::GetScene().GetRendererNode(0)));
        return true;
    }, &seen, nullptr);
    EXPECT_EQ(std::vector<int>{0}, seen);
    scene().EndCameraRender();
    EXPECT_EQ(1u, scene().GetRendererNodeCount());
    EXPECT_EQ(0u, scene().GetPendingRemovalCount());
}

TEST_F(SceneTest, AdditionsAreRefusedWhileTheSceneIsCulled)
{
    scene().SetPreventAddRemoveRenderer(true);
    TestRenderer late(SceneBoxAt(0, 0, 10));
    EXPECT_FALSE(late.AddToScene());
    EXPECT_EQ(0u, scene().GetRendererNodeCount());
    scene().SetPreventAddRemoveRenderer(false);
    EXPECT_TRUE(late.AddToScene());  // the next update joins
    late.RemoveFromScene();
}

// A node awaiting deferred removal that a direct removal moves (as one from OnPostRender does) takes its
// pending entry along: the deferred removal then removes it, not the renderer that now has its old handle.
TEST_F(SceneTest, PendingRemovalFollowsANodeMovedByADirectRemoval)
{
    TestRenderer& a = Add(SceneBoxAt(1, 0, 10));
    TestRenderer& b = Add(SceneBoxAt(2, 0, 10));
    TestRenderer& pending = Add(SceneBoxAt(3, 0, 10));
    a.m_OnVisible = [&pending](TestRenderer&) { pending.RemoveFromScene(); };

    LogCapture log;
    scene().BeginCameraRender();
    scene().Cull(PerspectiveParameters(), [](void*, const Nerin::SceneNode&, const AABB&) { return true; }, nullptr, nullptr);
    ASSERT_TRUE(scene().GetRendererNode(2).disable);
    // After the cull (removals no longer deferred): a direct removal, then a new renderer that gets the
    // pending node's old handle.
    b.RemoveFromScene();
    TestRenderer& added = Add(SceneBoxAt(4, 0, 10));
    EXPECT_EQ(2, added.GetSceneHandle());
    scene().EndCameraRender();

    EXPECT_EQ(0, log.Count("Invalid SceneHandle"));
    ASSERT_EQ(2u, scene().GetRendererNodeCount());
    EXPECT_EQ(&a, scene().GetRendererNode(a.GetSceneHandle()).renderer);
    EXPECT_EQ(&added, scene().GetRendererNode(added.GetSceneHandle()).renderer);
    for (size_t i = 0; i < scene().GetRendererNodeCount(); ++i)
    {
        EXPECT_FALSE(scene().GetRendererNode(SceneHandle(i)).disable);
        EXPECT_NE(&pending, scene().GetRendererNode(SceneHandle(i)).renderer);
    }
}

TEST_F(SceneTest, ScriptsAnsweringOnBecameInvisibleMayRemoveRenderers)
{
    TestRenderer& a = Add(SceneBoxAt(1, 0, 10));
    TestRenderer& b = Add(SceneBoxAt(2, 0, 10));
    const CullingParameters parameters = PerspectiveParameters();
    CullOnce(scene(), parameters);
    scene().NotifyInvisible();
    a.SetBounds(SceneBoxAt(1, 0, -10));
    b.SetBounds(SceneBoxAt(2, 0, -10));
    CullOnce(scene(), parameters);
    // a removes itself from its became-invisible, which must not disturb b's.
    a.m_OnInvisible = [](TestRenderer& self) { self.RemoveFromScene(); };
    scene().NotifyInvisible();
    EXPECT_EQ(1, a.m_BecameInvisible);
    EXPECT_EQ(1, b.m_BecameInvisible);
    EXPECT_EQ(1u, scene().GetRendererNodeCount());
    EXPECT_EQ(0, b.GetSceneHandle());
}
