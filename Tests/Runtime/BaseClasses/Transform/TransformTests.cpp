// Transform hierarchies: world values, SetParent, notifications, path lookups, repair and layout.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

namespace
{
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_NEAR(1.0F, std::fabs(Dot(expected, actual)), 1e-4F);
}
Quaternionf AboutY(float radians) { return AxisAngleToQuaternion(Vector3f(0, 1, 0), radians); }
const float kHalfPi = 1.5707963F;
}

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = MakeGameObject(name);
        if (parent)
            go->QueryTransform()->SetParent(parent, Transform::kNoSetParentOption);
        return go->QueryTransform();
    }
};

TEST(TransformClassification, LocalScaleTypes)
{
    struct Case { Vector3f scale; int type; };
    const Case cases[] = {{Vector3f(-2, -2, -2), 6}, {Vector3f(1, 1.00005F, 1), 0}, {Vector3f(2, 2, 2), 1},
                          {Vector3f(1, 2, -1), 6}, {Vector3f(1, 2, 3), 2}, {Vector3f(1, 1, 1), 0},
                          // A zero scale is uniform, not mirrored.
                          {Vector3f(0, 0, 0), 1},
                          {Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1), 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.type, (int)ClassifyLocalScale(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST_F(TransformTest, CheckConsistencyBreaksACircleOfParentsAndDropsRepeatedChildren)
{
    // As a damaged file can leave them: a and b each other's parent and child; c listed twice by a.
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* c = Make("c");
    a->GetParentPtrInternal() = b;
    b->GetParentPtrInternal() = a;
    a->GetChildrenInternal() = { ImmediatePtr<Transform>(b), ImmediatePtr<Transform>(c), ImmediatePtr<Transform>(c) };
    b->GetChildrenInternal() = { ImmediatePtr<Transform>(a) };
    c->GetParentPtrInternal() = a;
    LogCapture errors;
    for (Transform* t : { a, b, c })
        t->CheckConsistency();
    EXPECT_EQ(1, errors.Count("CheckConsistency: Transform is its own ancestor. Detaching it from its parent."));
    EXPECT_EQ(1, errors.Count("CheckConsistency: Transform child is listed twice"));
    // a gave up its parent; every remaining link agrees with its counterpart.
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(a, b->GetParent());
    EXPECT_EQ(0, b->GetChildrenCount());
    ASSERT_EQ(2, a->GetChildrenCount());
    EXPECT_EQ(b, a->GetChild(0));
    EXPECT_EQ(c, a->GetChild(1));
    EXPECT_EQ(&a->GetRoot(), &c->GetRoot());
}

TEST_F(TransformTest, ParentLinkToItselfIsDropped)
{
    Transform* a = Make("self");
    a->GetParentPtrInternal() = a;
    a->GetChildrenInternal() = { ImmediatePtr<Transform>(a) };
    LogCapture errors;
    a->CheckConsistency();
    EXPECT_EQ(1, errors.Count("CheckConsistency: Transform is its own ancestor. Detaching it from its parent."));
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(0, a->GetChildrenCount());
}

TEST_F(TransformTest, WorldValuesComposeScaleRotationAndTranslationUpTheChain)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    root->SetLocalPosition(Vector3f(10, 0, 0));
    root->SetLocalRotation(AboutY(kHalfPi)); // x axis turns to -z
    root->SetLocalScale(Vector3f(2, 2, 2));
    child->SetLocalPosition(Vector3f(1, 0, 0));
    child->SetLocalRotation(AboutY(kHalfPi));

    ExpectNear(Vector3f(10, 0, -2), child->GetPosition());
    ExpectSameRotation(AboutY(2 * kHalfPi), child->GetRotation());
    ExpectNear(Vector3f(10, 0, -2), root->TransformPoint(Vector3f(1, 0, 0)));
    ExpectNear(Vector3f(1, 0, 0), root->InverseTransformPoint(Vector3f(10, 0, -2)));
    ExpectNear(Vector3f(0, 0, -1), root->TransformDirection(Vector3f(1, 0, 0)));
    ExpectNear(Vector3f(1, 0, 0), root->InverseTransformDirection(Vector3f(0, 0, -1)));
    Vector3f p;
    Quaternionf q;
    child->GetPositionAndRotation(p, q);
    ExpectNear(child->GetPosition(), p);
    ExpectSameRotation(child->GetRotation(), q);

    child->SetPosition(Vector3f(10, 4, 0));
    ExpectNear(Vector3f(10, 4, 0), child->GetPosition());
    ExpectNear(Vector3f(0, 2, 0), child->GetLocalPosition());
    child->SetRotationSafe(Quaternionf(0, 0, 0, 0)); // a zero rotation normalises to the identity local rotation
    EXPECT_EQ(Quaternionf::identity, child->GetLocalRotation());
    ExpectNear(Vector3f(2, 2, 2), child->GetWorldScaleLossy());
}

TEST_F(TransformTest, InverseThroughAZeroScaleGivesZero)
{
    Transform* root = Make("root");
    root->SetLocalScale(Vector3f(0, 1, 1));
    ExpectNear(Vector3f(0, 3, 4), root->InverseTransformPoint(Vector3f(5, 3, 4)));
}

TEST_F(TransformTest, SetParentKeepingWorldValuesOrKeepingLocalValues)
{
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* c = Make("c");
    a->SetLocalTRS(Vector3f(1, 2, 3), AboutY(0.5F), Vector3f(2, 2, 2));
    b->SetLocalTRS(Vector3f(-4, 0, 1), AboutY(-1.2F), Vector3f(1, 1, 1));
    c->SetLocalPosition(Vector3f(5, 5, 5));

    Vector3f before = c->GetPosition();
    Quaternionf rotationBefore = c->GetRotation();
    ASSERT_TRUE(c->SetParent(a, Transform::kWorldPositionStays));
    ExpectNear(before, c->GetPosition());
    ExpectSameRotation(rotationBefore, c->GetRotation());
    ExpectNear(Vector3f(0.5F, 0.5F, 0.5F), c->GetLocalScale());

    Vector3f local = c->GetLocalPosition();
    ASSERT_TRUE(c->SetParent(b, Transform::kNoSetParentOption));
    ExpectNear(local, c->GetLocalPosition());
    ExpectNear(b->TransformPoint(local), c->GetPosition());
    EXPECT_EQ(0, a->GetChildrenCount());
    EXPECT_EQ(c, b->GetChild(0));
}

TEST_F(TransformTest, SetParentRefusesCyclesAndGameObjectsBeingDestroyed)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    Transform* grandchild = Make("grandchild", child);
    EXPECT_FALSE(root->SetParent(grandchild));
    EXPECT_FALSE(root->SetParent(root));
    EXPECT_EQ(nullptr, root->GetParent());
    EXPECT_EQ(1, child->GetChildrenCount());

    Transform* doomed = Make("doomed");
    doomed->GetGameObjectPtr()->WillDestroyGameObject();
    EXPECT_FALSE(grandchild->SetParent(doomed));
    EXPECT_EQ(child, grandchild->GetParent());
    UnloadGameObjectHierarchy(*doomed->GetGameObjectPtr());
}

TEST_F(TransformTest, ReparentingToTheSameParentMovesToTheEnd)
{
    Transform* root = Make("root");
    Transform* first = Make("first", root);
    Transform* second = Make("second", root);
    ASSERT_TRUE(first->SetParent(root));
    EXPECT_EQ(second, root->GetChild(0));
    EXPECT_EQ(first, root->GetChild(1));
    EXPECT_EQ(1, GetTransformDepth(*first));
    EXPECT_TRUE(IsChildOrSameTransform(*first, *root));
    EXPECT_FALSE(IsChildOrSameTransform(*root, *first));
    EXPECT_EQ(root, &first->GetRoot());
}

TEST_F(TransformTest, ChangesNotifyTheSubtreeDepthFirstWithThePositionBitAdded)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    Transform* plain = Make("plain", root);
    Transform* grandchild = Make("grandchild", child);
    AddRecording(*root->GetGameObjectPtr(), ClassID(MeshFilter), "root");
    AddRecording(*grandchild->GetGameObjectPtr(), ClassID(MeshFilter), "grandchild");
    AddRecording(*plain->GetGameObjectPtr(), ClassID(Rigidbody), "plain"); // no handler
    root->GetLocalToWorldMatrix();
    grandchild->GetLocalToWorldMatrix();
    root->SetChangedFlag(false);
    ClearEventLog();

    root->SetLocalRotation(AboutY(1.0F));
    EXPECT_EQ((std::vector<std::string>{"root:moved2", "grandchild:moved3"}), EventLog());
    EXPECT_TRUE(root->GetChangedFlag());
    EXPECT_FALSE(grandchild->IsWorldMatrixCacheValid());

    ClearEventLog();
    grandchild->GetLocalToWorldMatrix();
    child->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"grandchild:moved1"}), EventLog());
}

TEST_F(TransformTest, MirroredChildUnderMirroredParent)
{
    Transform* parent = Make("parent");
    Transform* child = Make("child", parent);
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(1, -1, 1));
    EXPECT_EQ(6, (int)parent->GetLocalTransformType());
    EXPECT_EQ(6, (int)child->GetLocalTransformType());
    Matrix4x4f m;
    EXPECT_EQ(2, (int)child->CalculateTransformMatrix(m));
    EXPECT_EQ(6, (int)parent->CalculateTransformMatrix(m));
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(2, (int)child->GetPositionAndRotationWithTransformType(p, q));
}

TEST_F(TransformTest, EulerAngles)
{
    Transform* t = Make("t");
    t->SetLocalEulerAngles(Vector3f(0, 90, 0));
    Quaternionf q = t->GetLocalRotation();
    EXPECT_NEAR(0.0F, q.x, 1e-6F);
    EXPECT_NEAR(0.7071068F, q.y, 1e-6F);
    EXPECT_NEAR(0.0F, q.z, 1e-6F);
    EXPECT_NEAR(0.7071068F, q.w, 1e-6F);
    ExpectNear(Vector3f(0, 90, 0), t->GetLocalEulerAngles(), 1e-3F);
}

TEST_F(TransformTest, RotateAroundSafeIgnoresADegenerateAxis)
{
    Transform* t = Make("t");
    t->RotateAroundSafe(Vector3f(0, 0.001F, 0), 1.0F);
    EXPECT_EQ(Quaternionf::identity, t->GetLocalRotation());
    t->RotateAroundSafe(Vector3f(0, 5, 0), kHalfPi);
    ExpectSameRotation(AboutY(kHalfPi), t->GetLocalRotation());
}

TEST_F(TransformTest, RelativePathLookup)
{
    Transform* root = Make("root");
    Transform* armA = Make("arm", root);
    Transform* armB = Make("arm", root);
    Transform* hand = Make("hand", armB);
    Transform* sibling = Make("leg", root);
    struct Case { Transform* from; const char* path; Transform* expected; };
    const Case cases[] = {
        {root, "arm/hand", hand},        // the first "arm" has no hand: the second is tried
        {root, "arm", armA},
        {root, "ar", nullptr},
        {hand, "..", armB},
        {root, "..", nullptr},
        {armA, "../leg", sibling},
        {root, "arm/hand/finger", nullptr},
        {root, ".", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindRelativeTransformWithPath(*c.from, c.path)) << c.path;
    EXPECT_EQ("root/arm/hand", CalculateTransformPath(*hand, nullptr));
    EXPECT_EQ("arm/hand", CalculateTransformPath(*hand, root));
    EXPECT_EQ("", CalculateTransformPath(*root, root));
}

TEST_F(TransformTest, AbsolutePathLookupUsesActiveGameObjects)
{
    Transform* top = Make("Player");
    Transform* nested = Make("Player", Make("World"));
    Transform* gun = Make("Gun", top);
    Make("Players");
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("/"));
    EXPECT_EQ(nullptr, FindActiveTransformWithPath(""));
    EXPECT_EQ(top, FindActiveTransformWithPath("/Player"));
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("Play"));
    EXPECT_EQ(gun, FindActiveTransformWithPath("Player/Gun"));
    EXPECT_EQ(nested, FindActiveTransformWithPath("World/Player"));
    gun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(nullptr, FindActiveTransformWithPath("/Player/Gun"));
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndChildren)
{
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    Transform* stranger = Make("stranger");
    root->GetChildrenInternal().push_back(ImmediatePtr<Transform>(stranger)); // its father is not root
    ImmediatePtr<Transform> lost;
    lost.SetInstanceID(-999990);
    root->GetChildrenInternal().push_back(lost);

    // The state without hierarchy fields: rotation (16 bytes), position, scale.
    SerializationByteArray bytes;
    WriteObjectToVector(*root, bytes, kFlagCopySerialized);
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bytes[16], &nan, 4); // position.x
    std::memset(&bytes[0], 0, 16);    // rotation (0, 0, 0, 0)
    ReadObjectFromVector(root, bytes, kFlagCopySerialized);

    LogCapture errors;
    root->CheckConsistency();
    EXPECT_EQ(0.0F, root->GetLocalPosition().x);
    EXPECT_EQ(Quaternionf::identity, root->GetLocalRotation());
    EXPECT_EQ(1, errors.Count("CheckConsistency: Transform child has another parent"));
    EXPECT_EQ(1, errors.Count("CheckConsistency: Transform child can't be loaded"));
    ASSERT_EQ(1, root->GetChildrenCount());
    EXPECT_EQ(child, root->GetChild(0));
}

namespace
{
Transform* s_Child = nullptr;
bool s_SetParentResult = true;
void DetachChildDuringWalk(RecordingComponent&) { s_SetParentResult = s_Child->SetParent(nullptr); }
}

TEST_F(TransformTest, HierarchyCannotChangeWhileTheParentIsBeingDeactivated)
{
    Transform* parent = Make("parent");
    s_Child = Make("child", parent);
    AddRecording(*parent->GetGameObjectPtr(), ClassID(MeshFilter))->m_OnDeactivate = &DetachChildDuringWalk;
    LogCapture errors;
    parent->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(s_SetParentResult);
    EXPECT_EQ(1, errors.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(parent, s_Child->GetParent());
}
