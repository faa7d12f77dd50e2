// The render manager: depth order, changes made while cameras render, target textures, the current
// camera, renderables, and the deferred removals after the off-screen pass.

#include <memory>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

namespace
{
std::vector<std::string> Names(const RenderManager::CameraContainer& cameras)
{
    std::vector<std::string> names;
    for (const PPtr<Camera>& reference : cameras)
        if (Camera* camera = reference)
            names.push_back(camera->GetName());
    return names;
}

}

class RenderManagerTest : public CameraTest
{
protected:
    RenderManager& manager() { return GetRenderManager(); }
    Camera& MakeCameraAtDepth(const char* name, float depth)
    {
        Camera& camera = MakeCamera(name);
        camera.SetDepth(depth);
        return camera;
    }
};

TEST_F(RenderManagerTest, CamerasRenderInDepthOrderTiesInTheOrderAdded)
{
    MakeCameraAtDepth("A", 1);
    MakeCameraAtDepth("B", -1);
    MakeCameraAtDepth("C", 1);
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Names(manager().GetOnscreenCameras()));

    Camera& moved = *static_cast<Camera*>(manager().GetOnscreenCameras().front());
    moved.SetDepth(5);
    EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), Names(manager().GetOnscreenCameras()));
}

TEST_F(RenderManagerTest, ChangesDuringAPassApplyAfterIt)
{
    Camera& first = MakeCameraAtDepth("First", 0);
    Camera& second = MakeCameraAtDepth("Second", 1);
    Camera& late = MakeCameraAtDepth("Late", 2);
    late.SetEnabled(false);

    // First's cull (through a renderer it sees becoming visible) enables Late and disables Second.
    TestRenderer trigger(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    ASSERT_TRUE(trigger.AddToScene());
    trigger.m_OnVisible = [&](TestRenderer&) {
        late.SetEnabled(true);
        second.SetEnabled(false);
    };
    first.GetTransform().SetPosition(Vector3f(0, 0, 0));
    second.GetTransform().SetPosition(Vector3f(0, 0, 100));  // sees nothing
    manager().RenderCameras();
    // Late was not visited in the same pass; Second was visited but skipped as disabled.
    EXPECT_EQ((std::vector<std::string>{"First", "Late"}), Names(manager().GetOnscreenCameras()));
    EXPECT_TRUE(second.GetCulledNodes().empty());
    EXPECT_TRUE(late.GetCulledNodes().empty());
    EXPECT_EQ(&first, manager().GetCurrentCameraPtr());  // Second was current, then removed
    manager().RenderCameras();
    EXPECT_EQ(1u, late.GetCulledNodes().size());
    EXPECT_EQ(&late, manager().GetCurrentCameraPtr());
    trigger.RemoveFromScene();
}

TEST_F(RenderManagerTest, ACameraDestroyedDuringAPassLeavesNoEntry)
{
    Camera& first = MakeCameraAtDepth("First", 0);
    Camera& doomed = MakeCameraAtDepth("Doomed", 1);
    TestRenderer trigger(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    ASSERT_TRUE(trigger.AddToScene());
    Nerin::GameObject* doomedObject = doomed.GetGameObjectPtr();
    trigger.m_OnVisible = [&](TestRenderer&) { DestroyObjectHighLevel(doomedObject, true); };
    (void)first;
    manager().RenderCameras();
    EXPECT_EQ(std::vector<std::string>{"First"}, Names(manager().GetOnscreenCameras()));
    EXPECT_EQ(1u, manager().GetOnscreenCameras().size());
    trigger.RemoveFromScene();
}

TEST_F(RenderManagerTest, TargetTexturesMoveCamerasBetweenTheLists)
{
    Camera& camera = MakeCameraAtDepth("Camera", 0);
    Camera& other = MakeCameraAtDepth("Other", 1);
    TestRenderTexture& texture = MakeRenderTexture(64, 64);
    manager().SetCurrentCamera(&camera);

    camera.SetTargetTexture(&texture);
    EXPECT_EQ(std::vector<std::string>{"Other"}, Names(manager().GetOnscreenCameras()));
    EXPECT_EQ(std::vector<std::string>{"Camera"}, Names(manager().GetOffscreenCameras()));
    EXPECT_EQ(&other, manager().GetCurrentCameraPtr());  // it had no target before

    manager().SetCurrentCamera(&camera);
    TestRenderTexture& second = MakeRenderTexture(32, 32);
    camera.SetTargetTexture(&second);
    EXPECT_EQ(&camera, manager().GetCurrentCameraPtr());  // it had one and has one again

    camera.SetTargetTexture(&second);  // the same texture: nothing happens
    EXPECT_EQ(std::vector<std::string>{"Camera"}, Names(manager().GetOffscreenCameras()));

    // Explicit surfaces alone leave a camera on screen.
    other.SetTargetBuffers(RenderSurfaceHandle(8), RenderSurfaceHandle(9), nullptr);
    EXPECT_EQ(std::vector<std::string>{"Other"}, Names(manager().GetOnscreenCameras()));

    camera.SetTargetTexture(nullptr);
    EXPECT_EQ((std::vector<std::string>{"Camera", "Other"}), Names(manager().GetOnscreenCameras()));
    EXPECT_TRUE(manager().GetOffscreenCameras().empty());
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnscreenOneCurrent)
{
    Camera& first = MakeCameraAtDepth("First", 0);
    Camera& second = MakeCameraAtDepth("Second", 1);
    manager().SetCurrentCamera(&second);
    second.SetEnabled(false);
    EXPECT_EQ(&first, manager().GetCurrentCameraPtr());
    first.SetEnabled(false);
    EXPECT_EQ(nullptr, manager().GetCurrentCameraPtr());
}

TEST_F(RenderManagerTest, RenderablesByQueue)
{
    struct Counted : Renderable
    {
        void RenderRenderable(bool) override {}
    };
    Counted a, b;
    manager().AddCameraRenderable(&a, 3000);
    manager().AddCameraRenderable(&b, 2000);
    manager().AddCameraRenderable(&a, 3000);
    manager().AddCameraRenderable(&b, 3000);
    std::vector<std::pair<int, Renderable*>> entries(manager().GetRenderables().begin(), manager().GetRenderables().end());
    const std::vector<std::pair<int, Renderable*>> expected = {{2000, &b}, {3000, &a}, {3000, &a}, {3000, &b}};
    EXPECT_EQ(expected, entries);
    manager().RemoveCameraRenderable(&a);
    EXPECT_EQ(2u, manager().GetRenderables().size());
}

TEST_F(RenderManagerTest, WindowChangesResetAutomaticAspects)
{
    Camera& automatic = MakeCamera("Automatic");
    Camera& fixed = MakeCamera("Fixed");
    fixed.SetAspect(3.0F);
    manager().SetWindowRect(Rectf(0, 0, 800, 400));
    EXPECT_FLOAT_EQ(2.0F, automatic.GetAspect());
    EXPECT_FLOAT_EQ(3.0F, fixed.GetAspect());
}

// Removals deferred during the culls of off-screen cameras are applied after their pass, also when no
// on-screen camera follows.
TEST_F(RenderManagerTest, RemovalsDuringOffscreenCullsApplyAfterThePass)
{
    Camera& camera = MakeCamera("Offscreen");
    camera.SetTargetTexture(&MakeRenderTexture(64, 64));
    TestRenderer a(AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)));
    TestRenderer b(AABB(Vector3f(1, 0, 5), Vector3f(1, 1, 1)));
    TestRenderer c(AABB(Vector3f(2, 0, 5), Vector3f(1, 1, 1)));
    for (TestRenderer* r : {&a, &b, &c})
        ASSERT_TRUE(r->AddToScene());
    a.m_OnVisible = [&](TestRenderer&) { c.RemoveFromScene(); };
    manager().RenderOffscreenCameras();
    EXPECT_EQ(2u, scene().GetRendererNodeCount());
    EXPECT_EQ(0u, scene().GetPendingRemovalCount());
    // A direct removal afterwards moves no stale node around.
    a.RemoveFromScene();
    ASSERT_EQ(1u, scene().GetRendererNodeCount());
    EXPECT_EQ(&b, scene().GetRendererNode(0).renderer);
    EXPECT_EQ(0, b.GetSceneHandle());
    b.RemoveFromScene();
}
