// Culling of the Animation component: by its renderers' visibility, by clip or user bounds, switches
// between the types, and the animation manager's lists.

#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Renderer.h"
#include "Tests/Runtime/Animation/Component/AnimationTestScene.h"

using namespace animationtest;

namespace
{
class AnimationCullingTest : public AnimationScene
{
protected:
    void SetUp() override
    {
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        AnimationScene::SetUp();
    }
    void TearDown() override
    {
        AnimationScene::TearDown();
        RenderManager::UpdateAllRenderers();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
    }
    bool InFrameList() { return animation->GetManagerNode().IsInList(); }
};
const Vector3f kCullingFar(2, 4, 6);
}  // namespace

TEST_F(AnimationCullingTest, RendererCullingFollowsTheRenderersVisibility)
{
    AddClip("walk", Vector3f::zero, kCullingFar, 1.0F, kWrapModeLoop);
    animation->Play("walk", 0);
    EXPECT_TRUE(InFrameList());
    Renderer* renderer = static_cast<Renderer*>(AddComponent(*arm, "MeshRenderer", nullptr));
    ASSERT_NE(nullptr, renderer);

    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    ASSERT_EQ(1u, animation->GetContainedRenderers().size());
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(InFrameList());

    // Coming into view catches up with the present at once.
    SetNow(0.25);
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsVisible());
    EXPECT_TRUE(InFrameList());
    EXPECT_VECTOR_NEAR(Vector3f(0.5F, 1, 1.5F), ArmPosition(), 1e-5F);

    renderer->RendererBecameInvisible();
    EXPECT_FALSE(InFrameList());
    renderer->RendererBecameVisible();
    EXPECT_TRUE(InFrameList());

    // The only visible renderer goes: invisible, out of the manager.
    DestroyObjectHighLevel(renderer, true);
    EXPECT_TRUE(animation->GetContainedRenderers().empty());
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(InFrameList());

    animation->SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_TRUE(InFrameList());
}

TEST_F(AnimationCullingTest, WithoutRenderersARendererCulledAnimationNeverRuns)
{
    AddClip("walk", Vector3f::zero, kCullingFar, 1.0F, kWrapModeLoop);
    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    animation->Play("walk", 0);
    EXPECT_FALSE(InFrameList());
    AnimationManager::UpdateList(manager->GetFrameAnimations(), 0.5);
    EXPECT_VECTOR_NEAR(Vector3f::zero, ArmPosition(), 1e-6F);
}

TEST_F(AnimationCullingTest, ClipBoundsFollowTheClipList)
{
    AnimationClip& a = AddClip("a", Vector3f::zero, kCullingFar);
    a.SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    animation->SetCullingType(Animation::kCulling_BasedOnClipBounds);
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), animation->GetClipAABB());
    AnimationClip& b = MakeClip("b", Vector3f::zero, kCullingFar);
    b.SetBounds(AABB(Vector3f(4, 0, 0), Vector3f(1, 2, 1)));
    animation->AddClip(b);
    EXPECT_EQ(AABB(Vector3f(2, 0, 0), Vector3f(3, 2, 1)), animation->GetClipAABB());
    animation->RemoveClip("a");
    EXPECT_EQ(AABB(Vector3f(4, 0, 0), Vector3f(1, 2, 1)), animation->GetClipAABB());
    animation->RemoveClip("b");
    EXPECT_EQ(AABB(), animation->GetClipAABB());

    // The world box moves with the component.
    animation->SetUserAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
    animation->SetCullingType(Animation::kCulling_BasedOnUserBounds);
    root->QueryTransform()->SetPosition(Vector3f(10, 0, 0));
    AABB world;
    animation->GetWorldAABB(world);
    EXPECT_VECTOR_NEAR(Vector3f(11, 0, 0), world.GetCenter(), 1e-5F);
    // Bounds-culled components wait for the scene's verdict.
    animation->Play("walk", 0);
    animation->SetVisibleBounds(true);
    animation->SetVisibleBounds(false);
    EXPECT_FALSE(InFrameList());
}

TEST_F(AnimationCullingTest, AnimatePhysicsMovesTheComponentToTheFixedList)
{
    AddClip("walk", Vector3f::zero, kCullingFar, 1.0F, kWrapModeLoop);
    animation->Play("walk", 0);
    EXPECT_EQ(&animation->GetManagerNode(), manager->GetFrameAnimations().front());
    animation->SetAnimatePhysics(true);
    EXPECT_TRUE(manager->GetFrameAnimations().empty());
    EXPECT_EQ(&animation->GetManagerNode(), manager->GetFixedAnimations().front());
    time->SetTime(0.5);
    manager->Update(true);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), ArmPosition(), 1e-5F);
    // Disabled: out of both lists.
    animation->SetEnabled(false);
    EXPECT_TRUE(manager->GetFixedAnimations().empty());
}
