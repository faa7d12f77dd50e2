// Colliders on the real kit: which actor holds the shape as bodies and colliders come, go and move;
// triggers, layers, materials and illegal geometry; the scaled geometry and placement of the box,
// sphere, capsule and raycast colliders; their stored layouts against bytes packed by Python's struct;
// and the single-collider queries against numpy's ray-box and ray-sphere answers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
constexpr float kTolerance = 1e-4F;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ColliderTest : public PhysicsTest
{
public:
    void TearDown() override
    {
        for (int id : m_GameObjects)
            if (Object* go = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        PhysicsTest::TearDown();
    }
    PhysicsKit& Kit() { return *GetDynamicsSDK(); }

    Nerin::GameObject& Node(const char* name, Nerin::GameObject* parent = nullptr, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = MakeGameObject(
            {.name = name, .position = position, .parent = parent != nullptr ? &parent->GetComponent<Transform>() : nullptr, .worldPoseStays = true});
        m_GameObjects.push_back(go.GetInstanceID());
        return go;
    }
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }
    static Transform& TransformOf(Nerin::Component& component) { return component.GetGameObject().GetComponent<Transform>(); }

    // The actor holding the collider's shape, null without a shape.
    ActorHandle Holder(const Collider& collider) { return Kit().GetShapeActor(collider.GetShape()); }
    // Whether the shape sits on the body's actor, or (body null) on a static actor of its own.
    ::testing::AssertionResult HeldBy(const Collider& collider, const Rigidbody* body)
    {
        const ActorHandle actor = Holder(collider);
        if (!actor)
            return ::testing::AssertionFailure() << "no shape";
        if (body != nullptr)
        {
            if (actor == body->GetActor())
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "not on the expected body's actor";
        }
        if (Kit().IsDynamic(actor) || Kit().GetUserData(actor) != nullptr || Kit().GetShapes(actor).size() != 1)
            return ::testing::AssertionFailure() << "not on a static actor of its own";
        return ::testing::AssertionSuccess();
    }
    ShapeDesc Desc(const Collider& collider)
    {
        ShapeDesc desc;
        EXPECT_TRUE(Kit().GetShapeDesc(collider.GetShape(), desc));
        return desc;
    }
    // The shape's world pose: its actor's pose times its local pose.
    Vector3f ShapeWorldPosition(const Collider& collider)
    {
        const ActorHandle actor = Holder(collider);
        return Kit().GetGlobalPosition(actor) + Kit().GetGlobalRotation(actor) * Desc(collider).localPosition;
    }

    std::vector<int> m_GameObjects;
};

// ---------------------------------------------------------------------------------------------------
// Attachment.

struct AttachmentCase
{
    const char* name;
    // Builds the scene and answers the collider and the body that should hold its shape (null: its own
    // static actor; the collider null: it should have no shape).
    std::function<std::pair<Collider*, Rigidbody*>(ColliderTest&)> run;
};
} // namespace

TEST_F(ColliderTest, AttachmentFollowsBodiesAndHierarchy)
{
    typedef std::pair<Collider*, Rigidbody*> Result;
    const AttachmentCase cases[] = {
        {"own body before the parent's",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             self.Add<Rigidbody>(parent);
             Nerin::GameObject& child = self.Node("C", &parent);
             Rigidbody& own = self.Add<Rigidbody>(child);
             return Result(&self.Add<BoxCollider>(child), &own);
         }},
        {"a grandparent's body when the parent has none",
         [](ColliderTest& self) {
             Nerin::GameObject& root = self.Node("R");
             Rigidbody& body = self.Add<Rigidbody>(root);
             Nerin::GameObject& middle = self.Node("M", &root);
             return Result(&self.Add<SphereCollider>(self.Node("C", &middle)), &body);
         }},
        {"no body: a static actor",
         [](ColliderTest& self) { return Result(&self.Add<BoxCollider>(self.Node("S")), nullptr); }},
        {"the ignored own body gives the parent's",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             Rigidbody& parentBody = self.Add<Rigidbody>(parent);
             Nerin::GameObject& child = self.Node("C", &parent);
             Rigidbody& own = self.Add<Rigidbody>(child);
             BoxCollider& box = self.Add<BoxCollider>(child);
             box.RecreateCollider(&own);
             return Result(&box, &parentBody);
         }},
        {"an inactive ancestor's body is passed over",
         [](ColliderTest& self) {
             Nerin::GameObject& root = self.Node("R");
             Rigidbody& body = self.Add<Rigidbody>(root);
             Nerin::GameObject& parent = self.Node("P", &root);
             Rigidbody& parentBody = self.Add<Rigidbody>(parent);
             Nerin::GameObject& child = self.Node("C", &parent);
             BoxCollider& box = self.Add<BoxCollider>(child);
             EXPECT_EQ(box.FindNewAttachedRigidbody(nullptr), &parentBody);
             // Marked inactive without the deactivation pass: the search alone must skip it.
             parent.SetSelfActiveFlag(false);
             Rigidbody* found = box.FindNewAttachedRigidbody(nullptr);
             parent.SetSelfActiveFlag(true);
             EXPECT_EQ(found, &body);
             return Result(&box, &parentBody);
         }},
        {"removing the own body moves the shape to the parent's",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             Rigidbody& parentBody = self.Add<Rigidbody>(parent);
             Nerin::GameObject& child = self.Node("C", &parent);
             Rigidbody& own = self.Add<Rigidbody>(child);
             BoxCollider& box = self.Add<BoxCollider>(child);
             DestroyObjectHighLevel(&own);
             return Result(&box, &parentBody);
         }},
        {"removing the only body leaves static actors, also below it",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             Rigidbody& body = self.Add<Rigidbody>(parent);
             BoxCollider& own = self.Add<BoxCollider>(parent);
             BoxCollider& below = self.Add<BoxCollider>(self.Node("C", &parent));
             EXPECT_EQ(self.Kit().GetShapeActor(below.GetShape()), body.GetActor());
             DestroyObjectHighLevel(&body);
             EXPECT_TRUE(self.HeldBy(own, nullptr));
             return Result(&below, nullptr);
         }},
        {"deactivating the body's object and activating it again",
         [](ColliderTest& self) {
             Nerin::GameObject& go = self.Node("B");
             Rigidbody& body = self.Add<Rigidbody>(go);
             BoxCollider& box = self.Add<BoxCollider>(go);
             go.Deactivate();
             EXPECT_FALSE(box.GetShape());
             go.Activate();
             return Result(&box, &body);
         }},
        {"reparenting under another body rebuilds on it",
         [](ColliderTest& self) {
             Nerin::GameObject& first = self.Node("A");
             Rigidbody& firstBody = self.Add<Rigidbody>(first);
             Nerin::GameObject& second = self.Node("B");
             Rigidbody& secondBody = self.Add<Rigidbody>(second);
             Nerin::GameObject& child = self.Node("C", &first);
             BoxCollider& box = self.Add<BoxCollider>(child);
             EXPECT_EQ(self.Kit().GetShapeActor(box.GetShape()), firstBody.GetActor());
             self.TransformOf(box).SetParent(&second.GetComponent<Transform>());
             return Result(&box, &secondBody);
         }},
        {"reparenting a static collider under a body",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             Rigidbody& body = self.Add<Rigidbody>(parent);
             BoxCollider& box = self.Add<BoxCollider>(self.Node("S"));
             self.TransformOf(box).SetParent(&parent.GetComponent<Transform>());
             return Result(&box, &body);
         }},
        {"reparenting out from under the body makes it static",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             self.Add<Rigidbody>(parent);
             BoxCollider& box = self.Add<BoxCollider>(self.Node("C", &parent));
             self.TransformOf(box).SetParent(nullptr);
             return Result(&box, nullptr);
         }},
        {"an added body takes the colliders below it",
         [](ColliderTest& self) {
             Nerin::GameObject& parent = self.Node("P");
             BoxCollider& own = self.Add<BoxCollider>(parent);
             BoxCollider& below = self.Add<BoxCollider>(self.Node("C", &parent));
             Rigidbody& body = self.Add<Rigidbody>(parent);
             EXPECT_TRUE(self.HeldBy(own, &body));
             return Result(&below, &body);
         }},
        {"a disabled collider has no shape",
         [](ColliderTest& self) {
             BoxCollider& box = self.Add<BoxCollider>(self.Node("S"));
             box.SetEnabled(false);
             return Result(nullptr, nullptr);
         }},
    };
    for (const AttachmentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Result result = c.run(*this);
        if (result.first != nullptr)
        {
            EXPECT_TRUE(HeldBy(*result.first, result.second));
        }
    }
}

TEST_F(ColliderTest, ReparentingUnderTheSameBodyKeepsTheShapeAndPlacesIt)
{
    Nerin::GameObject& root = Node("R");
    Rigidbody& body = Add<Rigidbody>(root);
    Nerin::GameObject& left = Node("L", &root, Vector3f(-2.0F, 0.0F, 0.0F));
    Nerin::GameObject& right = Node("Ri", &root, Vector3f(2.0F, 0.0F, 0.0F));
    Nerin::GameObject& child = Node("C", &left, Vector3f(-2.0F, 1.0F, 0.0F));
    BoxCollider& box = Add<BoxCollider>(child);
    const ShapeHandle shape = box.GetShape();
    ExpectNear(Desc(box).localPosition, Vector3f(-2.0F, 1.0F, 0.0F));
    right.GetComponent<Transform>().SetParent(&left.GetComponent<Transform>());
    TransformOf(box).SetParent(&right.GetComponent<Transform>(), Transform::kNoSetParentOption);
    EXPECT_EQ(box.GetShape(), shape);
    EXPECT_TRUE(HeldBy(box, &body));
    // The local position (0, 1, 0) is kept under Ri, which sits at (2, 0, 0) in the world.
    ExpectNear(Desc(box).localPosition, Vector3f(2.0F, 1.0F, 0.0F));
}

TEST_F(ColliderTest, DisablingFreesTheStaticActorAndEnablingOnAnInactiveObjectMakesNothing)
{
    const int before = Kit().GetActorCount(GetDynamicsScene());
    Nerin::GameObject& go = Node("S");
    BoxCollider& box = Add<BoxCollider>(go);
    EXPECT_EQ(Kit().GetActorCount(GetDynamicsScene()), before + 1);
    box.SetEnabled(false);
    EXPECT_FALSE(box.GetShape());
    EXPECT_EQ(Kit().GetActorCount(GetDynamicsScene()), before);
    go.Deactivate();
    box.SetEnabled(true);
    EXPECT_FALSE(box.GetShape());
    EXPECT_EQ(Kit().GetActorCount(GetDynamicsScene()), before);
    go.Activate();
    EXPECT_TRUE(HeldBy(box, nullptr));
}

TEST_F(ColliderTest, DestroyingABodyWithCollidersLeavesNoStaleShapes)
{
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    SphereCollider& sphere = Add<SphereCollider>(Node("C", &go));
    const ActorHandle actor = body.GetActor();
    DestroyObjectHighLevel(&body);
    EXPECT_FALSE(Kit().GetShapes(actor).size());
    EXPECT_TRUE(HeldBy(box, nullptr));
    EXPECT_TRUE(HeldBy(sphere, nullptr));
    Rigidbody& again = Add<Rigidbody>(go);
    EXPECT_TRUE(HeldBy(box, &again));
    EXPECT_TRUE(HeldBy(sphere, &again));
}

// ---------------------------------------------------------------------------------------------------
// Triggers, layers, groups, materials, illegal geometry.

TEST_F(ColliderTest, TriggersAddNoMassAndTogglingRecomputesTheMass)
{
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(2.0F);
    BoxCollider& box = Add<BoxCollider>(Node("C", &go, Vector3f(0.0F, 2.0F, 0.0F)));
    ExpectNear(body.GetCenterOfMass(), Vector3f(0.0F, 2.0F, 0.0F));
    box.SetIsTrigger(true);
    EXPECT_TRUE(Desc(box).flags & kShapeTrigger);
    ExpectNear(body.GetCenterOfMass(), Vector3f(0.0F, 0.0F, 0.0F));
    ExpectNear(body.GetInertiaTensor(), Vector3f(1.0F, 1.0F, 1.0F));
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0F);
    // A trigger built as one adds nothing either.
    SphereCollider& sphere = Add<SphereCollider>(Node("T", &go, Vector3f(0.0F, -3.0F, 0.0F)));
    sphere.SetIsTrigger(true);
    sphere.ReCreate();
    ExpectNear(body.GetCenterOfMass(), Vector3f(0.0F, 0.0F, 0.0F));
    box.SetIsTrigger(false);
    ExpectNear(body.GetCenterOfMass(), Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0F);
}

TEST_F(ColliderTest, RaysMissTriggersUnlessTheManagerLetsThemHit)
{
    for (bool hitTriggers : {true, false})
    {
        SCOPED_TRACE(hitTriggers);
        manager->SetRaycastsHitTriggers(hitTriggers);
        Nerin::GameObject& go = Node("T", nullptr, Vector3f(0.0F, 0.0F, 5.0F));
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetIsTrigger(true);
        const bool hit = !Kit().Raycast(GetDynamicsScene(), Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F,
                                        0xFFFFFFFFu, true, true).empty();
        EXPECT_EQ(hit, hitTriggers);
        box.SetIsTrigger(false);
        EXPECT_FALSE(Kit().Raycast(GetDynamicsScene(), Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, 0xFFFFFFFFu,
                                   true, true).empty());
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(ColliderTest, StaticActorGroupFollowsTheCollisionHandlers)
{
    BoxCollider& box = Add<BoxCollider>(Node("S"));
    const struct
    {
        int mask;
        int group;
    } cases[] = {{1, 2}, {3, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        box.SupportedMessagesDidChange(c.mask);
        EXPECT_EQ(Kit().GetActorGroup(Holder(box)), c.group) << c.mask;
    }
    // A body's actor keeps the group the body gives it.
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& attached = Add<BoxCollider>(go);
    const uint16_t bodyGroup = Kit().GetActorGroup(body.GetActor());
    attached.SupportedMessagesDidChange(1);
    EXPECT_EQ(Kit().GetActorGroup(body.GetActor()), bodyGroup);
}

TEST_F(ColliderTest, TheShapeTakesTheLayerAndFollowsItsChanges)
{
    Nerin::GameObject& go = Node("S");
    go.SetLayer(4);
    BoxCollider& box = Add<BoxCollider>(go);
    EXPECT_EQ(Desc(box).group, 4);
    go.SetLayer(9);
    EXPECT_EQ(Desc(box).group, 9);
    EXPECT_TRUE(Kit().Raycast(GetDynamicsScene(), Vector3f(0.0F, 0.0F, -5.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, 1u << 4, true, true).empty());
    EXPECT_FALSE(Kit().Raycast(GetDynamicsScene(), Vector3f(0.0F, 0.0F, -5.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, 1u << 9, true, true).empty());
}

TEST_F(ColliderTest, MaterialIndexComesFromTheMaterialAndFallsBackToTheDefault)
{
    PhysicMaterial& material = Make<PhysicMaterial>();
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(material.GetMaterialIndex(), 0);
    BoxCollider& box = Add<BoxCollider>(Node("S"));
    EXPECT_EQ(Desc(box).materialIndex, 0);
    box.SetMaterial(PPtr<PhysicMaterial>(material.GetInstanceID()));
    EXPECT_EQ(Desc(box).materialIndex, material.GetMaterialIndex());
    box.SetMaterial(PPtr<PhysicMaterial>(987654321));
    EXPECT_EQ(Desc(box).materialIndex, 0);
}

TEST_F(ColliderTest, IllegalGeometryLogsTheErrorAndMakesNoShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::function<void(Nerin::GameObject&)> cases[] = {
        [&](Nerin::GameObject& go) { Add<BoxCollider>(go).SetSize(Vector3f(1.0F, nan, 1.0F)); },
        [&](Nerin::GameObject& go) { Add<SphereCollider>(go).SetRadius(inf); },
        [&](Nerin::GameObject& go) { Add<CapsuleCollider>(go).SetHeight(nan); },
        [&](Nerin::GameObject& go) { Add<RaycastCollider>(go).SetLength(inf); },
    };
    int index = 0;
    for (const auto& setUp : cases)
    {
        SCOPED_TRACE(index++);
        Nerin::GameObject& go = Node("S");
        setUp(go);
        Collider& collider = *go.QueryComponent<Collider>();
        // The live shape refuses the value and keeps its last geometry.
        EXPECT_TRUE(collider.GetShape());
        LogCapture log(LogCapture::kConsoleEntries);
        collider.ReCreate();
        EXPECT_FALSE(collider.GetShape());
        EXPECT_EQ(log.Count("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it."), 1);
        EXPECT_EQ(log.Find("illegal parameters").instanceID, collider.GetInstanceID());
    }
}

TEST_F(ColliderTest, NegativeSizesReachTheKitAsTheirMagnitudes)
{
    BoxCollider& box = Add<BoxCollider>(Node("B"));
    box.SetSize(Vector3f(-2.0F, 4.0F, -6.0F));
    ExpectNear(Desc(box).halfExtents, Vector3f(1.0F, 2.0F, 3.0F));
    SphereCollider& sphere = Add<SphereCollider>(Node("S"));
    sphere.SetRadius(-0.75F);
    EXPECT_NEAR(Desc(sphere).radius, 0.75F, kTolerance);
    CapsuleCollider& capsule = Add<CapsuleCollider>(Node("C"));
    capsule.SetRadius(-0.5F);
    capsule.SetHeight(1.0F);
    EXPECT_NEAR(Desc(capsule).radius, 0.00001F, 1e-7F);
    EXPECT_NEAR(Desc(capsule).height, 2.0F, kTolerance);
}

// ---------------------------------------------------------------------------------------------------
// Scaled geometry and placement.

TEST_F(ColliderTest, BoxGeometryIsScaledAndItsCentreScalesWithTheTransform)
{
    Nerin::GameObject& go = Node("B", nullptr, Vector3f(1.0F, 1.0F, 1.0F));
    go.GetComponent<Transform>().SetLocalScale(Vector3f(1.0F, 3.0F, -1.0F));
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetSize(Vector3f(2.0F, 2.0F, 2.0F));
    box.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    ExpectNear(Desc(box).halfExtents, Vector3f(1.0F, 3.0F, 1.0F));
    ExpectNear(box.GetGlobalExtents(), Vector3f(1.0F, 3.0F, 1.0F));
    ExpectNear(ShapeWorldPosition(box), Vector3f(1.0F, 4.0F, 1.0F));
    const AABB bounds = box.GetBounds();
    ExpectNear(bounds.GetCenter(), Vector3f(1.0F, 4.0F, 1.0F));
    ExpectNear(bounds.GetExtent(), Vector3f(1.0F, 3.0F, 1.0F), 0.02F);
}

TEST_F(ColliderTest, SphereRadiusTakesTheLargestScale)
{
    Nerin::GameObject& go = Node("S");
    go.GetComponent<Transform>().SetLocalScale(Vector3f(1.0F, 2.0F, -3.0F));
    SphereCollider& sphere = Add<SphereCollider>(go);
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.5F);
    EXPECT_NEAR(Desc(sphere).radius, 1.5F, kTolerance);
    EXPECT_NEAR(sphere.GetScaledRadius(), 1.5F, kTolerance);
    ExpectNear(sphere.GetBounds().GetExtent(), Vector3f(1.5F, 1.5F, 1.5F));
}

TEST_F(ColliderTest, CapsuleGeometryTable)
{
    const struct
    {
        Vector3f scale;
        float radius, height;
        int direction;
        float kitRadius, kitHeight;
    } cases[] = {
        {Vector3f(1.0F, 1.0F, 1.0F), 0.5F, 1.0F, 1, 0.5F, 0.00001F},
        {Vector3f(1.0F, 1.0F, 1.0F), 0.5F, 3.0F, 1, 0.5F, 2.0F},
        // Direction 0 under (4, 1, 1): the X scale widens the capsule instead of lengthening it.
        {Vector3f(4.0F, 1.0F, 1.0F), 0.1F, 3.0F, 0, 0.4F, 2.2F},
        {Vector3f(1.0F, 2.0F, -3.0F), 0.25F, 2.0F, 2, 0.75F, 2.5F},
    };
    for (const auto& c : cases)
    {
        Nerin::GameObject& go = Node("C");
        go.GetComponent<Transform>().SetLocalScale(c.scale);
        CapsuleCollider& capsule = Add<CapsuleCollider>(go);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        capsule.SetDirection(c.direction);
        EXPECT_NEAR(Desc(capsule).radius, c.kitRadius, 1e-5F);
        EXPECT_NEAR(Desc(capsule).height, c.kitHeight, 1e-5F);
        EXPECT_NEAR(capsule.GetGlobalExtents().first, c.kitRadius, 1e-5F);
    }
}

TEST_F(ColliderTest, CapsuleDirectionTurnsTheShapeAxis)
{
    const struct
    {
        int direction;
        Vector3f axis;
    } cases[] = {{0, Vector3f(1.0F, 0.0F, 0.0F)}, {1, Vector3f(0.0F, 1.0F, 0.0F)}, {2, Vector3f(0.0F, 0.0F, 1.0F)}};
    Nerin::GameObject& go = Node("C", nullptr, Vector3f(0.0F, 5.0F, 0.0F));
    CapsuleCollider& capsule = Add<CapsuleCollider>(go);
    capsule.SetHeight(3.0F);
    for (const auto& c : cases)
    {
        capsule.SetDirection(c.direction);
        const Vector3f axis = Kit().GetGlobalRotation(Holder(capsule)) * Vector3f(0.0F, 1.0F, 0.0F);
        ExpectNear(Vector3f(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)), c.axis);
        // The bounds span the capsule along that axis: half height 1 plus the radius.
        ExpectNear(capsule.GetBounds().GetExtent(), c.axis * 1.0F + Vector3f(0.5F, 0.5F, 0.5F));
    }
    // Without a shape only the field changes.
    capsule.SetEnabled(false);
    capsule.SetDirection(2);
    EXPECT_EQ(capsule.GetDirection(), 2);
    EXPECT_FALSE(capsule.GetShape());
}

TEST_F(ColliderTest, CentreMovesTheShapeAndOnABodyRecomputesItsMass)
{
    Nerin::GameObject& go = Node("B", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    ExpectNear(Desc(box).localPosition, Vector3f(0.0F, 1.0F, 0.0F));
    ExpectNear(body.GetCenterOfMass(), Vector3f(0.0F, 1.0F, 0.0F));
    // A static box only moves.
    BoxCollider& fixed = Add<BoxCollider>(Node("S", nullptr, Vector3f(3.0F, 0.0F, 0.0F)));
    fixed.SetCenter(Vector3f(0.0F, 0.0F, 2.0F));
    ExpectNear(ShapeWorldPosition(fixed), Vector3f(3.0F, 0.0F, 2.0F));
}

TEST_F(ColliderTest, TheMassUpdateOfAScaleChangeRunsBeforeTheNewScaleReachesTheShape)
{
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    Nerin::GameObject& child = Node("C", &go);
    BoxCollider& box = Add<BoxCollider>(child);
    const Vector3f inertia = body.GetInertiaTensor();
    child.GetComponent<Transform>().SetLocalScale(Vector3f(4.0F, 4.0F, 4.0F));
    // The shape has the new size, but the body's inertia was computed while it had the old one.
    ExpectNear(Desc(box).halfExtents, Vector3f(2.0F, 2.0F, 2.0F));
    ExpectNear(body.GetInertiaTensor(), inertia);
    body.UpdateMassDistribution();
    EXPECT_GT(body.GetInertiaTensor().x, inertia.x * 10.0F);
}

TEST_F(ColliderTest, MovingTheTransformMovesStaticAndAttachedShapes)
{
    Nerin::GameObject& fixedObject = Node("S");
    SphereCollider& fixed = Add<SphereCollider>(fixedObject);
    fixed.SetCenter(Vector3f(1.0F, 0.0F, 0.0F));
    fixedObject.GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, 4.0F));
    ExpectNear(ShapeWorldPosition(fixed), Vector3f(1.0F, 0.0F, 4.0F));
    fixedObject.GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 3.1415927F));
    ExpectNear(ShapeWorldPosition(fixed), Vector3f(-1.0F, 0.0F, 4.0F));

    Nerin::GameObject& go = Node("B");
    Add<Rigidbody>(go);
    Nerin::GameObject& child = Node("C", &go, Vector3f(0.0F, 1.0F, 0.0F));
    BoxCollider& box = Add<BoxCollider>(child);
    child.GetComponent<Transform>().SetLocalPosition(Vector3f(0.0F, 0.0F, -2.0F));
    ExpectNear(Desc(box).localPosition, Vector3f(0.0F, 0.0F, -2.0F));
}

TEST_F(ColliderTest, MovesWrittenBackByThePhysicsStepAreNotHeard)
{
    Nerin::GameObject& go = Node("S");
    BoxCollider& box = Add<BoxCollider>(go);
    RaycastCollider& ray = Add<RaycastCollider>(Node("R"));
    manager->SetTransformMessageEnabled(false);
    go.GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, 5.0F));
    TransformOf(ray).SetPosition(Vector3f(0.0F, 7.0F, 0.0F));
    manager->SetTransformMessageEnabled(true);
    ExpectNear(ShapeWorldPosition(box), Vector3f(0.0F, 0.0F, 0.0F));
    ExpectNear(Kit().GetGlobalPosition(Holder(ray)), Vector3f(0.0F, -0.5F, 0.0F));
    go.GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, 6.0F));
    ExpectNear(ShapeWorldPosition(box), Vector3f(0.0F, 0.0F, 6.0F));
}

TEST_F(ColliderTest, VersionOneBoxExtentsBecomeTheSize)
{
    BoxCollider& box = Make<BoxCollider>();
    TypeTree tree;
    GenerateTypeTree(box, tree, kNoTransferInstructionFlags);
    tree.m_Version = 1;
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_Size")
            child.m_Name = "m_Extents";
    std::vector<uint8_t> bytes(20, 0);
    for (float f : {0.5F, 1.0F, 2.0F, 0.0F, 0.0F, 0.0F})
    {
        uint8_t raw[4];
        std::memcpy(raw, &f, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    ASSERT_TRUE(SafeReadObjectBytes(box, tree, bytes));
    ExpectNear(box.GetSize(), Vector3f(1.0F, 2.0F, 4.0F));
}

TEST_F(ColliderTest, SmartResetWithoutContentGivesTheUnitDefaults)
{
    // SmartReset alone: the full reset (SmartResetObject) would also reset the direction.
    BoxCollider& box = Add<BoxCollider>(Node("B"));
    box.SetSize(Vector3f(5.0F, 5.0F, 5.0F));
    box.SetCenter(Vector3f(1.0F, 1.0F, 1.0F));
    box.SmartReset();
    ExpectNear(box.GetSize(), Vector3f(1.0F, 1.0F, 1.0F));
    ExpectNear(box.GetCenter(), Vector3f(0.0F, 0.0F, 0.0F));
    ExpectNear(Desc(box).halfExtents, Vector3f(0.5F, 0.5F, 0.5F));
    SphereCollider& sphere = Add<SphereCollider>(Node("S"));
    sphere.SetRadius(3.0F);
    sphere.SmartReset();
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.5F);
    CapsuleCollider& capsule = Add<CapsuleCollider>(Node("C"));
    capsule.SetHeight(7.0F);
    capsule.SetDirection(2);
    capsule.SmartReset();
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 0.5F);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 1.0F);
    EXPECT_EQ(capsule.GetDirection(), 2);
    RaycastCollider& ray = Add<RaycastCollider>(Node("R"));
    ray.SetLength(9.0F);
    ray.SmartReset();
    EXPECT_FLOAT_EQ(ray.GetLength(), 1.0F);
}

TEST_F(ColliderTest, SmartResetFitsTheMeshOfTheGameObject)
{
    // A mesh spanning (-1, 0, -0.5) to (3, 4, 1.5): centre (1, 2, 0.5), half size (2, 2, 1).
    Mesh& mesh = Make<Mesh>();
    const Vector3f corners[] = {Vector3f(-1.0F, 0.0F, -0.5F), Vector3f(3.0F, 4.0F, 1.5F), Vector3f(0.0F, 1.0F, 0.0F)};
    ASSERT_TRUE(mesh.SetVertices(corners, 3));
    mesh.RecalculateBounds();
    auto withMesh = [&](const char* name) -> Nerin::GameObject& {
        Nerin::GameObject& go = Node(name);
        Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
        return go;
    };
    BoxCollider& box = Add<BoxCollider>(withMesh("B"));
    box.SmartReset();
    ExpectNear(box.GetSize(), Vector3f(4.0F, 4.0F, 2.0F));
    ExpectNear(box.GetCenter(), Vector3f(1.0F, 2.0F, 0.5F));
    ExpectNear(Desc(box).halfExtents, Vector3f(2.0F, 2.0F, 1.0F));
    SphereCollider& sphere = Add<SphereCollider>(withMesh("S"));
    sphere.SmartReset();
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 2.0F);
    CapsuleCollider& capsule = Add<CapsuleCollider>(withMesh("C"));
    capsule.SetDirection(0);
    capsule.SmartReset();
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 2.0F);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 4.0F);
    EXPECT_EQ(capsule.GetDirection(), 0);
    RaycastCollider& ray = Add<RaycastCollider>(withMesh("R"));
    ray.SmartReset();
    // From the middle of the content down to its bottom.
    EXPECT_FLOAT_EQ(ray.GetLength(), 2.0F);
    ExpectNear(ray.GetCenter(), Vector3f(1.0F, 2.0F, 0.5F));
}

TEST_F(ColliderTest, UnsetFieldsAreConstructedAtTheirResetValues)
{
    // A tolerant read that finds none of the fields keeps what construction gave.
    SphereCollider& sphere = Make<SphereCollider>();
    CapsuleCollider& capsule = Make<CapsuleCollider>();
    RaycastCollider& ray = Make<RaycastCollider>();
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.5F);
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 0.5F);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 1.0F);
    EXPECT_EQ(capsule.GetDirection(), 1);
    EXPECT_FLOAT_EQ(ray.GetLength(), 1.0F);
    ExpectNear(Make<BoxCollider>().GetSize(), Vector3f(0.0F, 0.0F, 0.0F));
}

TEST_F(ColliderTest, RaycastColliderSegmentTable)
{
    const struct
    {
        Vector3f scale;
        bool trigger;
        float height, radius;
        Vector3f top, bottom;
    } cases[] = {
        {Vector3f(1.0F, 1.0F, 1.0F), false, 2.0F, 0.00001F, Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F)},
        {Vector3f(1.0F, 3.0F, 1.0F), false, 6.0F, 0.00001F, Vector3f(0.0F, 3.0F, 0.0F), Vector3f(0.0F, -3.0F, 0.0F)},
        {Vector3f(1.0F, 1.0F, 1.0F), true, 2.0F, 0.05F, Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F)},
    };
    for (const auto& c : cases)
    {
        Nerin::GameObject& go = Node("R");
        go.GetComponent<Transform>().SetLocalScale(c.scale);
        RaycastCollider& ray = Add<RaycastCollider>(go);
        ray.SetLength(2.0F);
        ray.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
        // The radius is chosen when the shape is built.
        ray.SetIsTrigger(c.trigger);
        EXPECT_NEAR(Desc(ray).radius, 0.00001F, 1e-7F);
        ray.ReCreate();
        ASSERT_TRUE(ray.GetShape());
        const ShapeDesc desc = Desc(ray);
        EXPECT_EQ(desc.type, ShapeType::Capsule);
        EXPECT_NEAR(desc.height, c.height, 1e-5F);
        EXPECT_NEAR(desc.radius, c.radius, 1e-7F);
        EXPECT_TRUE(desc.flags & kShapeSwept);
        EXPECT_NEAR(ray.GetGlobalLength(), c.height, 1e-5F);
        const ActorHandle actor = Holder(ray);
        const Vector3f middle = Kit().GetGlobalPosition(actor);
        const Vector3f axis = Kit().GetGlobalRotation(actor) * Vector3f(0.0F, desc.height * 0.5F, 0.0F);
        ExpectNear(middle, Vector3f(0.0F, 0.0F, 0.0F));
        const Vector3f ends[] = {middle + axis, middle - axis};
        const bool firstIsTop = ends[0].y > ends[1].y;
        ExpectNear(ends[firstIsTop ? 0 : 1], c.top);
        ExpectNear(ends[firstIsTop ? 1 : 0], c.bottom);
    }
}

TEST_F(ColliderTest, RaycastColliderAddsNoMassAndStaysOnItsBodyWhenReparented)
{
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(3.0F);
    Add<BoxCollider>(go).SetCenter(Vector3f(0.0F, 0.5F, 0.0F));
    const Vector3f center = body.GetCenterOfMass();
    const Vector3f inertia = body.GetInertiaTensor();
    Nerin::GameObject& child = Node("R", &go, Vector3f(4.0F, 0.0F, 0.0F));
    RaycastCollider& ray = Add<RaycastCollider>(child);
    EXPECT_TRUE(HeldBy(ray, &body));
    ExpectNear(body.GetCenterOfMass(), center);
    ExpectNear(body.GetInertiaTensor(), inertia);
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0F);
    // Alone on a body it leaves the unit mass frame.
    Nerin::GameObject& lone = Node("L");
    Rigidbody& loneBody = Add<Rigidbody>(lone);
    Add<RaycastCollider>(lone);
    ExpectNear(loneBody.GetInertiaTensor(), Vector3f(1.0F, 1.0F, 1.0F));

    Nerin::GameObject& other = Node("O");
    Add<Rigidbody>(other);
    child.GetComponent<Transform>().SetParent(&other.GetComponent<Transform>());
    EXPECT_TRUE(HeldBy(ray, &body));
}

TEST_F(ColliderTest, ContinuousBodiesGiveTheirShapesASweptRadiusInsideTheShape)
{
    Nerin::GameObject& go = Node("B");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetSize(Vector3f(2.0F, 4.0F, 6.0F));
    EXPECT_EQ(Desc(box).ccdRadius, 0.0F);
    body.SetCollisionDetectionMode(1);
    // The skeleton is the box halved: its inner sphere has radius 0.5.
    EXPECT_NEAR(Desc(box).ccdRadius, 0.5F, kTolerance);
    EXPECT_FALSE(Desc(box).flags & kShapeDynamicDynamicCCD);
    body.SetCollisionDetectionMode(2);
    EXPECT_TRUE(Desc(box).flags & kShapeDynamicDynamicCCD);

    SphereCollider& sphere = Make<SphereCollider>();
    CCDSkeleton skeleton;
    ASSERT_TRUE(sphere.CreateCCDSkeleton(0.5F, skeleton));
    EXPECT_EQ(skeleton.points.size(), 6u);
    EXPECT_EQ(skeleton.triangles.size(), 24u);
    EXPECT_NEAR(skeleton.InscribedRadius(), 0.25F / std::sqrt(3.0F), kTolerance);
    CapsuleCollider& capsule = Make<CapsuleCollider>();
    ASSERT_TRUE(capsule.CreateCCDSkeleton(0.5F, skeleton));
    EXPECT_EQ(skeleton.points.size(), 10u);
    EXPECT_EQ(skeleton.triangles.size(), 48u);
    EXPECT_GT(skeleton.InscribedRadius(), 0.0F);
    EXPECT_FALSE(Make<RaycastCollider>().CreateCCDSkeleton(0.5F, skeleton));
}

// ---------------------------------------------------------------------------------------------------
// Stored layouts.

TEST_F(ColliderTest, StoredLayoutsMatchBytesPackedByPython)
{
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/collider_reference.py", "layouts");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string label, order, hex;
    int count = 0;
    while (lines >> label >> order >> hex)
    {
        SCOPED_TRACE(label + " " + order);
        ++count;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        const bool swap = order == "big";
        Collider* collider = nullptr;
        if (label == "box")
        {
            BoxCollider& box = Make<BoxCollider>();
            ASSERT_TRUE(ReadAllObjectBytes(box, bytes, swap));
            ExpectNear(box.GetSize(), Vector3f(2.0F, 4.0F, 6.0F));
            ExpectNear(box.GetCenter(), Vector3f(0.5F, -1.0F, 1.5F));
            collider = &box;
        }
        else if (label == "sphere")
        {
            SphereCollider& sphere = Make<SphereCollider>();
            ASSERT_TRUE(ReadAllObjectBytes(sphere, bytes, swap));
            EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.75F);
            ExpectNear(sphere.GetCenter(), Vector3f(1.0F, 2.0F, 3.0F));
            collider = &sphere;
        }
        else if (label == "capsule")
        {
            CapsuleCollider& capsule = Make<CapsuleCollider>();
            ASSERT_TRUE(ReadAllObjectBytes(capsule, bytes, swap));
            EXPECT_FLOAT_EQ(capsule.GetRadius(), 0.25F);
            EXPECT_FLOAT_EQ(capsule.GetHeight(), 3.0F);
            EXPECT_EQ(capsule.GetDirection(), 2);
            ExpectNear(capsule.GetCenter(), Vector3f(-1.0F, 0.0F, 1.0F));
            collider = &capsule;
        }
        else
        {
            RaycastCollider& ray = Make<RaycastCollider>();
            ASSERT_TRUE(ReadAllObjectBytes(ray, bytes, swap));
            ExpectNear(ray.GetCenter(), Vector3f(0.0F, 1.0F, 0.0F));
            EXPECT_FLOAT_EQ(ray.GetLength(), 2.5F);
            collider = &ray;
        }
        EXPECT_EQ(collider->GetMaterial().GetInstanceID(), 7);
        EXPECT_TRUE(collider->GetIsTrigger());
        EXPECT_FALSE(collider->GetEnabled());
        if (!swap)
        {
            EXPECT_EQ(WriteObjectBytes(*collider), bytes);
        }
    }
    EXPECT_EQ(count, 8);
}

TEST_F(ColliderTest, StoredFieldsCarryTheirMetaFlags)
{
    CapsuleCollider& capsule = Make<CapsuleCollider>();
    TypeTree tree;
    GenerateTypeTree(capsule, tree, kNoTransferInstructionFlags);
    const std::pair<const char*, int> expected[] = {{"m_Material", 2048}, {"m_IsTrigger", 2048}, {"m_Enabled", 257},
                                                    {"m_Radius", 2048},   {"m_Height", 2048},    {"m_Direction", 0},
                                                    {"m_Center", 0}};
    for (const auto& [name, flags] : expected)
    {
        bool found = false;
        for (const TypeTree& child : tree.m_Children)
            if (std::string(child.m_Name.c_str()) == name)
            {
                found = true;
                EXPECT_EQ(child.m_MetaFlag & ~0x4000, flags) << name;
            }
        EXPECT_TRUE(found) << name;
    }
}

// ---------------------------------------------------------------------------------------------------
// Queries on one collider.

TEST_F(ColliderTest, RaycastAndClosestPointAgreeWithNumpy)
{
    Nerin::GameObject& boxObject = Node("B", nullptr, Vector3f(1.0F, 2.0F, 3.0F));
    boxObject.GetComponent<Transform>().SetLocalScale(Vector3f(2.0F, 1.0F, 1.0F));
    BoxCollider& box = Add<BoxCollider>(boxObject);
    box.SetSize(Vector3f(1.0F, 2.0F, 3.0F));
    box.SetCenter(Vector3f(0.5F, 0.0F, 0.0F));
    // World box: centre (2, 2, 3), half size (1, 1, 1.5).
    Nerin::GameObject& sphereObject = Node("S", nullptr, Vector3f(-3.0F, 0.0F, 0.0F));
    sphereObject.GetComponent<Transform>().SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    SphereCollider& sphere = Add<SphereCollider>(sphereObject);
    sphere.SetRadius(0.75F);
    sphere.SetCenter(Vector3f(0.0F, 0.5F, 0.0F));
    // World sphere: centre (-3, 1, 0), radius 1.5.
    struct Query
    {
        Collider* collider;
        Vector3f origin, direction;
        float maxDistance;
    };
    const Query rays[] = {
        {&box, Vector3f(-5.0F, 2.5F, 3.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F},
        {&box, Vector3f(2.0F, 10.0F, 2.0F), Vector3f(0.0F, -1.0F, 0.0F), 100.0F},
        {&box, Vector3f(6.0F, 5.0F, 6.0F), Vector3f(-1.0F, -0.5F, -0.8F), 100.0F},
        {&box, Vector3f(-5.0F, 2.5F, 3.0F), Vector3f(1.0F, 0.0F, 0.0F), 5.0F},
        {&box, Vector3f(-5.0F, 9.0F, 3.0F), Vector3f(1.0F, 0.0F, 0.0F), std::numeric_limits<float>::infinity()},
        {&sphere, Vector3f(-3.0F, 10.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F), 100.0F},
        {&sphere, Vector3f(-10.0F, 1.5F, 0.5F), Vector3f(1.0F, 0.0F, 0.0F), std::numeric_limits<float>::infinity()},
        {&sphere, Vector3f(0.0F, 0.0F, 0.0F), Vector3f(-1.0F, 0.3F, 0.2F), 100.0F},
        {&sphere, Vector3f(0.0F, 5.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F},
    };
    const Vector3f points[] = {Vector3f(10.0F, 0.0F, 0.0F), Vector3f(2.0F, 2.5F, 3.0F), Vector3f(-1.0F, 5.0F, -2.0F)};
    std::ostringstream input;
    for (const Query& q : rays)
    {
        const float m = std::isinf(q.maxDistance) ? 3.4028235e38F : q.maxDistance;
        if (q.collider == &box)
            input << "box 2 2 3 1 1 1.5";
        else
            input << "sphere -3 1 0 1.5";
        input << " ray " << q.origin.x << ' ' << q.origin.y << ' ' << q.origin.z << ' ' << q.direction.x << ' ' << q.direction.y << ' '
              << q.direction.z << ' ' << m << '\n';
    }
    for (const Vector3f& p : points)
        input << "box 2 2 3 1 1 1.5 closest " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    const std::string text = input.str();
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/collider_reference.py", "queries",
                                                        std::vector<uint8_t>(text.begin(), text.end()));
    std::istringstream answers(std::string(output.begin(), output.end()));
    std::string line;
    for (const Query& q : rays)
    {
        ASSERT_TRUE(std::getline(answers, line));
        SCOPED_TRACE(line);
        RaycastHit hit;
        const bool didHit = q.collider->Raycast(Ray(q.origin, Normalize(q.direction)), q.maxDistance, hit);
        if (line == "miss")
        {
            EXPECT_FALSE(didHit);
            continue;
        }
        ASSERT_TRUE(didHit);
        std::istringstream words(line);
        float distance;
        Vector3f point, normal;
        words >> distance >> point.x >> point.y >> point.z >> normal.x >> normal.y >> normal.z;
        EXPECT_NEAR(hit.distance, distance, 1e-3F);
        ExpectNear(hit.point, point, 1e-3F);
        ExpectNear(hit.normal, normal, 1e-3F);
        EXPECT_EQ(hit.collider, q.collider);
    }
    for (const Vector3f& p : points)
    {
        ASSERT_TRUE(std::getline(answers, line));
        std::istringstream words(line);
        Vector3f expected;
        float squared;
        words >> expected.x >> expected.y >> expected.z >> squared;
        Vector3f closest;
        float distance;
        box.ClosestPointOnBounds(p, closest, distance);
        ExpectNear(closest, expected, 0.02F);
        EXPECT_NEAR(distance, squared, 0.1F);
    }
}

TEST_F(ColliderTest, QueriesWithoutAShapeUseTheTransform)
{
    Nerin::GameObject& go = Node("B", nullptr, Vector3f(1.0F, 2.0F, 2.0F));
    BoxCollider& box = Add<BoxCollider>(go);
    box.SetEnabled(false);
    RaycastHit hit;
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(-5.0F, 2.0F, 2.0F), Vector3f(1.0F, 0.0F, 0.0F)), 100.0F, hit));
    Vector3f closest;
    float squared = 0.0F;
    box.ClosestPointOnBounds(Vector3f(1.0F, 2.0F, 5.0F), closest, squared);
    ExpectNear(closest, Vector3f(1.0F, 2.0F, 2.0F));
    EXPECT_FLOAT_EQ(squared, 9.0F);
    ExpectNear(box.GetBounds().GetCenter(), Vector3f(1.0F, 2.0F, 2.0F));
    ExpectNear(box.GetBounds().GetExtent(), Vector3f(0.0F, 0.0F, 0.0F));
}
