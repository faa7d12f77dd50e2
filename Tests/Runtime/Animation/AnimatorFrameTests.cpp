// The animator's frame update with renderers and a humanoid: culling by the renderers below the animator
// (culled animators move but are not written, and catch up when seen while the world plays), and the
// target-matching step, its correction against target_match_model.py and a humanoid's root arriving on
// the match point.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorTargetMatch.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/xform.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Runtime/Animation/HumanoidTestRig.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));

struct WorldPlaying
{
    bool was = IsWorldPlaying();
    explicit WorldPlaying(bool playing) { SetIsWorldPlaying(playing); }
    ~WorldPlaying() { SetIsWorldPlaying(was); }
};

// "Root" with the animator over "A" (with B below it) and "C"; mesh renderers on the objects named,
// added before the animator binds to a generic avatar of the hierarchy and the stored controller (one
// looping state "Locomotion").
struct CulledRig
{
    Nerin::GameObject* root = CreateGameObject("Root", "Transform", "Animator", nullptr);
    Animator& animator = *root->QueryComponent<Animator>();
    std::map<std::string, Nerin::GameObject*> objects{{"Root", root}};
    Avatar* avatar = nullptr;
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    bool ok = false;

    explicit CulledRig(std::initializer_list<const char*> rendered)
    {
        for (const char* name : {"A", "B", "C"})
            objects[name] = CreateGameObject(name, "Transform", nullptr);
        objects["A"]->QueryTransform()->SetParent(root->QueryTransform());
        objects["B"]->QueryTransform()->SetParent(objects["A"]->QueryTransform());
        objects["C"]->QueryTransform()->SetParent(root->QueryTransform());
        for (const char* name : rendered)
            AddComponent(*objects[name], "MeshRenderer", nullptr);
        avatar = AvatarBuilder::BuildGenericAvatar(*root, "");
        if (!ReadAllObjectBytes(*controller, avatartest::Fixture("controller"), false))
            return;
        controller->AwakeFromLoad(kDidLoadFromDisk);
        animator.SetAvatar(avatar);
        animator.SetAnimatorController(controller);
        ok = animator.IsInitialize();
    }
    ~CulledRig()
    {
        DestroyObjectHighLevel(root, true);
        DestroySingleObject(controller);
        DestroySingleObject(avatar);
    }
    Renderer* RendererOf(const char* name) { return objects[name]->QueryComponent<Renderer>(); }
    // Pass 2 records a frame of every animator it writes.
    bool Written() const { return animator.GetRecorderStopTime() >= 0.0F; }
};

float StateTime(const Animator& animator)
{
    Animator::StateInfo info;
    animator.GetAnimatorStateInfo(0, true, info);
    return info.normalizedTime;
}
}  // namespace

// Culled by renderers that are not seen, the animator runs pass 1 but is not written; seen while the
// world is paused it only becomes visible; seen while it plays, it is written at once.
TEST(AnimatorCulling, CulledAnimatorMovesUnwrittenAndCatchesUpWhenSeen)
{
    CulledRig rig({"A", "C"});
    ASSERT_TRUE(rig.ok);
    Animator& a = rig.animator;
    ASSERT_EQ(2u, a.GetContainedRenderers().size());
    EXPECT_EQ(rig.RendererOf("A"), a.GetContainedRenderers()[0]) << "each game object before its children, children in order";
    EXPECT_FALSE(a.IsVisible());
    a.StartRecording(0);
    a.Update(0.25F);
    EXPECT_GT(StateTime(a), 0.0F) << "pass 1 ran";
    EXPECT_FALSE(rig.Written());
    EXPECT_TRUE(a.GetAvatarMemory()->m_FirstEval);

    {
        WorldPlaying paused(false);
        rig.RendererOf("A")->RendererBecameVisible();
        EXPECT_TRUE(a.IsVisible());
        EXPECT_FALSE(rig.Written()) << "no catch-up while paused";
        rig.RendererOf("A")->RendererBecameInvisible();
        EXPECT_FALSE(a.IsVisible());
    }
    {
        WorldPlaying playing(true);
        rig.RendererOf("C")->RendererBecameVisible();
        EXPECT_TRUE(a.IsVisible());
        EXPECT_TRUE(rig.Written()) << "caught up in the frame that shows it";
        rig.RendererOf("A")->RendererBecameVisible();
        // Going with another renderer still seen: still visible.
        DestroyObjectHighLevel(rig.RendererOf("A"), true);
        ASSERT_EQ(1u, a.GetContainedRenderers().size());
        EXPECT_TRUE(a.IsVisible());
        rig.RendererOf("C")->RendererBecameInvisible();
        EXPECT_FALSE(a.IsVisible());
    }
    a.Update(0.25F);
    EXPECT_TRUE(a.GetAvatarMemory()->m_FirstEval) << "culled: pass 2 leaves it";

    // Always animating: visible, nothing watched.
    a.SetCullingMode(Animator::kCullingAlwaysAnimate);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_TRUE(a.GetContainedRenderers().empty());
    EXPECT_FALSE(rig.RendererOf("C")->HasEvent(&Animator::AnimatorVisibilityCallback, &a));
    a.Update(0.25F);
    EXPECT_FALSE(a.GetAvatarMemory()->m_FirstEval);
}

// Without a renderer below it a culled animator is never visible; a renderer added to its own game
// object is watched at once; releasing the binding stops the watching.
TEST(AnimatorCulling, RenderersAreCollectedAtBindingAndWhenAddedToTheAnimatorsObject)
{
    CulledRig rig({});
    ASSERT_TRUE(rig.ok);
    Animator& a = rig.animator;
    EXPECT_TRUE(a.GetContainedRenderers().empty());
    EXPECT_FALSE(a.IsVisible());
    a.Update(0.25F);
    EXPECT_TRUE(a.GetAvatarMemory()->m_FirstEval);

    AddComponent(*rig.objects["C"], "MeshRenderer", nullptr);
    EXPECT_TRUE(a.GetContainedRenderers().empty()) << "a child's new renderer waits for the next collection";
    Renderer* own = static_cast<Renderer*>(AddComponent(*rig.root, "MeshRenderer", nullptr));
    ASSERT_EQ(2u, a.GetContainedRenderers().size());
    EXPECT_EQ(own, a.GetContainedRenderers()[0]);
    EXPECT_TRUE(own->HasEvent(&Animator::AnimatorVisibilityCallback, &a));

    a.ClearObject();
    EXPECT_TRUE(a.GetContainedRenderers().empty());
    EXPECT_FALSE(own->HasEvent(&Animator::AnimatorVisibilityCallback, &a));
}

namespace
{
math::float4 Unit(float x, float y, float z, float w)
{
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return math::float4(x / n, y / n, z / n, w / n);
}

struct MatchCase
{
    const char* what;
    math::xform root, step, target;
    float scale;
    math::float4 position, rotation, weights;
    float rotationWeight;
};
}  // namespace

// The correction of one step against the model: full and partial weights, a mask that keeps y, a turned
// and scaled root, a target whose rotation points away, and a match rotation on the far hemisphere.
TEST(AnimatorTargetMatch, CorrectionOfTheStepMatchesTheModel)
{
    const math::float4 zero(0.0F, 0.0F, 0.0F, 0.0F);
    const math::float4 one(1.0F, 1.0F, 1.0F, 1.0F);
    const math::float4 identity(0.0F, 0.0F, 0.0F, 1.0F);
    const math::xform still;
    const math::xform turned(math::float4(1.0F, 0.5F, -2.0F, 0.0F), Unit(0.0F, 0.38F, 0.0F, 0.92F), math::float4(2.0F, 2.0F, 2.0F, 1.0F));
    const math::xform walking(math::float4(0.0F, 0.0F, 0.05F, 0.0F), Unit(0.0F, 0.02F, 0.0F, 1.0F), one);
    const math::xform hand(math::float4(0.3F, 1.1F, 0.2F, 0.0F), Unit(0.2F, -0.4F, 0.1F, 0.9F), one);
    const MatchCase cases[] = {
        {"still root, full weights", still, still, still, 1.0F, math::float4(1.0F, 2.0F, 3.0F, 0.0F), Unit(0.0F, 0.7F, 0.0F, 0.7F), one, 1.0F},
        {"mask keeps y, no rotation", walking, walking, still, 1.0F, math::float4(1.0F, 2.0F, 3.0F, 0.0F), Unit(0.0F, 0.7F, 0.0F, 0.7F),
         math::float4(1.0F, 0.0F, 1.0F, 0.0F), 0.0F},
        {"a quarter of the window", turned, walking, hand, 1.3F, math::float4(-2.0F, 1.0F, 4.0F, 0.0F), Unit(0.1F, 0.2F, 0.3F, 0.9F),
         math::float4(0.25F, 0.25F, 0.25F, 0.0F), 0.25F},
        {"far hemisphere", still, walking, hand, 0.8F, zero, Unit(0.1F, 0.0F, 0.0F, -0.99F), one, 0.5F},
        {"target already there", still, still, math::xform(math::float4(1.0F, 0.0F, 0.0F, 0.0F), identity, one), 1.0F,
         math::float4(1.0F, 0.0F, 0.0F, 0.0F), identity, one, 1.0F},
    };
    std::ostringstream input;
    input.precision(9);
    auto put = [&](const math::float4& v, int n) {
        const float c[4] = {v.x, v.y, v.z, v.w};
        for (int i = 0; i < n; ++i)
            input << c[i] << ' ';
    };
    for (const MatchCase& c : cases)
    {
        put(c.root.t, 3), put(c.root.q, 4), put(c.root.s, 3);
        put(c.step.t, 3), put(c.step.q, 4), put(c.step.s, 3);
        input << c.scale << ' ';
        put(c.target.t, 3), put(c.target.q, 4);
        put(c.position, 3), put(c.rotation, 4), put(c.weights, 3);
        input << c.rotationWeight << '\n';
    }
    const std::vector<double> expected = animationtest::ParseNumbers(animationtest::RunCurveScript("target_match_model.py", "", input.str()));
    ASSERT_EQ(std::size(cases) * 7, expected.size());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const MatchCase& c = cases[i];
        math::xform step = c.step;
        SteerRootMotionOntoMatch(c.root, step, c.scale, c.target, c.position, c.rotation, c.weights, c.rotationWeight);
        const float got[7] = {step.t.x, step.t.y, step.t.z, step.q.x, step.q.y, step.q.z, step.q.w};
        for (int k = 0; k < 7; ++k)
            EXPECT_NEAR(expected[i * 7 + size_t(k)], got[k], 2e-5) << c.what << ", component " << k;
        EXPECT_EQ(c.step.s.x, step.s.x) << c.what << ": the scale is kept";
    }
}

namespace
{
// The minimal humanoid with the animator on "Root", bound to a humanoid avatar of it and to the stored
// controller; always animated, the root moved by built-in root motion.
struct HumanRig
{
    std::map<std::string, Nerin::GameObject*> objects;
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    Animator* animator = nullptr;
    bool ok = false;

    HumanRig()
    {
        objects = avatartest::MakeMinimalHumanoid("Animator");
        AvatarBuilder::Options options;
        options.avatarType = kHumanoid;
        options.includeAllTransforms = true;
        options.readLocalTransforms = true;
        if (!AvatarBuilder::BuildAvatar(*avatar, *objects["Root"], avatartest::MinimalDescription(), options).empty())
            return;
        avatar->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (!ReadAllObjectBytes(*controller, avatartest::Fixture("controller"), false))
            return;
        controller->AwakeFromLoad(kDidLoadFromDisk);
        animator = objects["Root"]->QueryComponent<Animator>();
        animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
        animator->SetAvatar(avatar);
        animator->SetAnimatorController(controller);
        ok = animator->IsInitialize() && animator->IsHuman();
    }
    ~HumanRig()
    {
        DestroyObjectHighLevel(objects["Root"], true);
        DestroySingleObject(controller);
        DestroySingleObject(avatar);
    }
    Vector3f Position() { return objects["Root"]->QueryTransform()->GetPosition(); }
};
}  // namespace

// A match of the root over the rest of the state's loop: each step covers its share of what remains, the
// masked axis stays, and the root is on the point when the window ends; completing a match puts it there
// at the next step.
TEST(AnimatorTargetMatch, HumanoidRootArrivesOnTheMatchPoint)
{
    HumanRig rig;
    ASSERT_TRUE(rig.ok);
    Animator& a = *rig.animator;
    a.Update(0.0F);
    const Vector3f start = rig.Position();
    Animator::MatchTargetWeightMask mask;
    mask.positionXYZWeight = Vector3f(1.0F, 0.0F, 1.0F);
    const Vector3f point(2.0F, 7.0F, -4.0F);
    const float begin = StateTime(a);
    a.MatchTarget(point, Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 0, mask, 0.0F, begin + 0.5F);
    ASSERT_TRUE(a.IsMatchingTarget());
    Animator::StateInfo info;
    ASSERT_TRUE(a.GetAnimatorStateInfo(0, true, info));
    ASSERT_GT(info.length, 0.0F);
    // Steps of an eighth of the loop: each is weighed against the window left after the state advanced,
    // so the first covers a third of the way (1/8 of 3/8), the second half of the rest, the third the rest.
    const float step = info.length / 8.0F;
    a.Update(step);
    EXPECT_NEAR(start.x + (point.x - start.x) / 3.0F, rig.Position().x, 1e-4F);
    EXPECT_NEAR(start.z + (point.z - start.z) / 3.0F, rig.Position().z, 1e-4F);
    a.Update(step);
    EXPECT_NEAR(start.x + (point.x - start.x) * 2.0F / 3.0F, rig.Position().x, 1e-4F);
    EXPECT_TRUE(a.IsMatchingTarget());
    a.Update(step);
    EXPECT_FALSE(a.IsMatchingTarget()) << "the window has ended";
    EXPECT_NEAR(point.x, rig.Position().x, 1e-4F);
    EXPECT_NEAR(point.z, rig.Position().z, 1e-4F);
    EXPECT_NEAR(start.y, rig.Position().y, 1e-5F) << "masked";

    // Completed at once.
    const Vector3f other(-1.0F, 0.0F, 1.0F);
    mask.positionXYZWeight = Vector3f(1.0F, 1.0F, 1.0F);
    a.MatchTarget(other, Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 0, mask, 0.0F, StateTime(a) + 0.9F);
    ASSERT_TRUE(a.IsMatchingTarget());
    a.InterruptMatchTarget(true);
    a.Update(step);
    EXPECT_FALSE(a.IsMatchingTarget());
    EXPECT_FALSE(a.IsCompletingMatch());
    EXPECT_NEAR(other.x, rig.Position().x, 1e-4F);
    EXPECT_NEAR(other.y, rig.Position().y, 1e-4F);
    EXPECT_NEAR(other.z, rig.Position().z, 1e-4F);
}

// Completing a match whose window has not begun is consumed without effect; the match goes on.
TEST(AnimatorTargetMatch, CompletingBeforeTheWindowChangesNothing)
{
    HumanRig rig;
    ASSERT_TRUE(rig.ok);
    Animator& a = *rig.animator;
    a.Update(0.0F);
    const Vector3f start = rig.Position();
    Animator::MatchTargetWeightMask mask;
    a.MatchTarget(Vector3f(3.0F, 0.0F, 3.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), 0, mask, 0.8F, 0.9F);
    ASSERT_TRUE(a.IsMatchingTarget());
    ASSERT_LT(StateTime(a), 0.5F);
    a.InterruptMatchTarget(true);
    a.Update(0.001F);
    EXPECT_TRUE(a.IsMatchingTarget());
    EXPECT_FALSE(a.IsCompletingMatch());
    EXPECT_NEAR(start.x, rig.Position().x, 1e-5F);
    EXPECT_NEAR(start.z, rig.Position().z, 1e-5F);
}
