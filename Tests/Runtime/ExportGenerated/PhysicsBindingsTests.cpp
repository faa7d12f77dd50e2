// The Physics and Rigidbody bindings called from C# against a real physics scene: a wall ahead of the
// origin, queries and sweeps along directions of every length, the settings, the body's members, and
// engine hit records converted into managed arrays.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Runtime/ExportGenerated/PhysicsBindingsFixture.h"

namespace
{
class PhysicsBindings : public PhysicsBindingsFixture
{
protected:
    void SetUp() override
    {
        PhysicsBindingsFixture::SetUp();
        std::string error;
        m_WallObject = &Node("Wall", Vector3f(0.0F, 0.0F, 10.0F));
        m_Wall = static_cast<BoxCollider*>(AddComponent(*m_WallObject, ClassID(BoxCollider), nullptr, &error));
        ASSERT_NE(m_Wall, nullptr) << error;
        m_Wall->SetSize(Vector3f(2.0F, 2.0F, 2.0F));
    }
    // A body with a sphere of radius 0.5 at the origin.
    Rigidbody& Body()
    {
        std::string error;
        m_BodyObject = &Node("Ball", Vector3f(0.0F, 0.0F, 0.0F));
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*m_BodyObject, ClassID(Rigidbody), nullptr, &error));
        EXPECT_NE(AddComponent(*m_BodyObject, ClassID(SphereCollider), nullptr, &error), nullptr) << error;
        return *body;
    }
    std::string WallID() const { return IntToString(m_Wall->GetInstanceID()); }

    Nerin::GameObject* m_WallObject = nullptr;
    Nerin::GameObject* m_BodyObject = nullptr;
    BoxCollider* m_Wall = nullptr;
};
} // namespace

TEST_F(PhysicsBindings, QueriesNormaliseTheDirectionAndRefuseTooShortOnes)
{
    const std::string wall = WallID();
    const std::string miss = "False 0";
    ExpectChecks(CallScriptString("PhysicsScripts", "Queries"),
                 {// The distance runs along the normalised direction: 9 to the wall's face, whatever the length given.
                  {"ray", "True " + wall + " 9.000 0.000 0.000 9.000 0.000 0.000 -1.000"},
                  {"rayZero", miss},
                  // Exactly the threshold is too short; just above it is a direction.
                  {"rayEpsilon", miss},
                  {"rayJustLonger", "True " + wall + " 9.000 0.000 0.000 9.000 0.000 0.000 -1.000"},
                  {"rayInfinite", "True " + wall + " 9.000 0.000 0.000 9.000 0.000 0.000 -1.000"},
                  {"rayShort", miss},
                  {"rayMasked", "False"},
                  {"test", "True"},
                  {"testZero", "False"},
                  {"all", "1 " + wall + "@9.000"},
                  {"allZero", "0"},
                  {"sphereCast", "True " + wall + " 8.500 0.000 0.000 9.000 0.000 0.000 -1.000"},
                  {"capsuleZero", miss},
                  {"capsuleAll", "1 " + wall + "@8.500"},
                  {"capsuleAllZero", "0"},
                  {"overlapNone", "0"},
                  {"overlapWall", "1 " + wall},
                  {"overlapType", "Collider"},
                  {"checkSphere", "True False"},
                  {"checkCapsule", "True False"}});
}

TEST_F(PhysicsBindings, SettingsGoThroughTheManager)
{
    ExpectChecks(CallScriptString("PhysicsScripts", "Settings"),
                 {{"penalty", "0"}, {"solverLow", "1"}, {"solverHigh", "100"}, {"solver", "12"}, {"gravity", "0.000 -3.000 1.000"},
                  {"bounce", "3"}, {"sleep", "0.25"}, {"sleepAngular", "0.5"}, {"maxAngular", "9"}, {"minPenetration", "0.125"},
                  {"ignoreLayers", "True False"}, {"ignoreLayersCleared", "False"}, {"ignoreLayerOutOfRange", "False"}});
    EXPECT_EQ(m_Manager->GetSolverIterationCount(), 12);
    EXPECT_EQ(m_Manager->GetGravity(), Vector3f(0.0F, -3.0F, 1.0F));
}

TEST_F(PhysicsBindings, MissingReceiversAndArgumentsRaiseOnlyWhereTheyAreUsed)
{
    ExpectChecks(CallScriptString("PhysicsScripts", "MissingArguments", {ObjectToScriptingObjectImpl(m_Wall)}),
                 {{"ignoreFirst", "NullReferenceException"},
                  {"ignoreSecond", "NullReferenceException"},
                  {"ignoreBoth", "none"},
                  // A too-short direction answers before the receiver is looked at.
                  {"sweepNullZero", "none False"},
                  {"sweepNull", "NullReferenceException"},
                  {"sweepAllNullZero", "none 0"},
                  {"sweepAllNull", "NullReferenceException"},
                  {"bodyNull", "NullReferenceException"}});
}

TEST_F(PhysicsBindings, BodyMembersReachTheBody)
{
    Rigidbody& body = Body();
    const std::string wall = WallID();
    ExpectChecks(CallScriptString("PhysicsScripts", "Body", {ObjectToScriptingObjectImpl(&body)}),
                 {{"sweep", "True " + wall + " 8.500 0.000 0.000 9.000 0.000 0.000 -1.000"},
                  {"sweepZero", "False 0"},
                  {"sweepAll", "1 " + wall + "@8.500"},
                  {"sweepAllZero", "0"},
                  {"mass", "2.5"}, {"drag", "0.75"}, {"angularDrag", "0.125"}, {"useGravity", "False"}, {"freezeRotation", "True"},
                  {"constraints", "4"}, {"collisionDetectionMode", "1"}, {"interpolation", "2"}, {"detectCollisions", "False"},
                  {"useConeFriction", "True"}, {"solverIterationCount", "20"}, {"sleepVelocity", "0.5"}, {"sleepAngularVelocity", "0.25"},
                  {"maxAngularVelocity", "3.5"}, {"centerOfMass", "0.000 0.250 0.000"}, {"worldCenterOfMass", "0.000 0.250 0.000"},
                  {"inertiaTensor", "1.000 2.000 3.000"}, {"inertiaTensorRotation", "0.000 0.000 0.000 1.000"},
                  {"velocity", "1.000 0.000 0.000"}, {"angularVelocity", "0.000 2.000 0.000"},
                  // v + w x r: (1, 0, 0) + (0, 2, 0) x (0, 0, 1).
                  {"pointVelocity", "3.000 0.000 0.000"}, {"relativePointVelocity", "3.000 0.000 0.000"},
                  {"closestPoint", "0.000 0.500 0.000"}, {"position", "0.000 1.000 0.000"}, {"rotation", "0.000 0.000 0.000 1.000"},
                  {"awake", "False"}, {"asleep", "True"}, {"isKinematic", "True"}});
}

TEST_F(PhysicsBindings, NativeHitsArriveInOneBlockWithWrappers)
{
    std::vector<RaycastHit> hits(2);
    hits[0].point = Vector3f(1.0F, 2.0F, 3.0F);
    hits[0].normal = Vector3f(0.0F, 1.0F, 0.0F);
    hits[0].faceID = 7;
    hits[0].distance = 8.5F;
    hits[0].barycentric = Vector2f(0.25F, 0.75F);
    hits[0].collider = m_Wall;
    hits[1].point = Vector3f(-4.0F, 5.0F, -6.0F);
    hits[1].normal = Vector3f(0.0F, 0.0F, -1.0F);
    hits[1].faceID = 123456;
    hits[1].distance = 0.125F;
    MonoArray* array = ConvertNativeRaycastHitsToManaged(hits);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(mono_array_length(array), 2u);
    // The bytes of each element: the record unchanged up to 40, then the wrapper (or null).
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(mono_array_addr_with_size(array, 48, 0));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ(std::memcmp(bytes + 48 * i, &hits[i], 40), 0) << i;
        void* collider = nullptr;
        std::memcpy(&collider, bytes + 48 * i + 40, sizeof(collider));
        EXPECT_EQ(collider, i == 0 ? static_cast<void*>(ObjectToScriptingObjectImpl(m_Wall)) : nullptr) << i;
    }
    ExpectChecks(CallScriptString("PhysicsScripts", "Fields", {array}),
                 {{"count", "2"},
                  {"hit0", "1.000 2.000 3.000 0.000 1.000 0.000 7 8.500 0.250 0.750 " + WallID()},
                  {"hit1", "-4.000 5.000 -6.000 0.000 0.000 -1.000 123456 0.125 0.000 0.000 0"}});
    MonoArray* empty = ConvertNativeRaycastHitsToManaged(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(mono_array_length(empty), 0u);
}

TEST_F(PhysicsBindings, MaterialIsCopiedOnFirstReadAndSharedMaterialFollows)
{
    ExpectChecks(CallScriptString("PhysicsScripts", "Materials", {ObjectToScriptingObjectImpl(m_Wall)}),
                 {{"sharedBefore", "null"}, {"first", "Default (Instance)"}, {"again", "True"}, {"sharedAfter", "True"},
                  {"ice", "Ice 0.125 0.25 0.5 0.375 0.625 0.000 0.000 1.000 Minimum Maximum"}, {"sharedIce", "True"},
                  {"iceCopy", "Ice (Instance) False 0.125 True"}, {"cleared", "null"}});
    EXPECT_EQ(m_Wall->GetMaterial().GetInstanceID(), 0);
}

TEST_F(PhysicsBindings, ColliderMembersReachTheirCollider)
{
    ExpectChecks(CallScriptString("PhysicsScripts", "Colliders", {ObjectToScriptingObjectImpl(m_Wall)}),
                 {{"ownRay", "True True 9.000"},
                  {"ownRayMiss", "False 0"},
                  {"texCoordNull", "0 0"},
                  {"texCoordBox", "0 0"},
                  {"bounds", "0.000 0.000 10.000 1.000 1.000 1.000"},
                  {"closest", "0.000 1.000 10.000"},
                  {"attached", "0"},
                  {"isTrigger", "True"},
                  {"enabled", "False"},
                  {"rayDisabled", "False"},
                  {"boxCenter", "0.000 0.000 0.500"},
                  {"boxSize", "4.000 4.000 4.000"},
                  {"rayMoved", "True " + WallID() + " 8.500 0.000 0.000 8.500 0.000 0.000 -1.000"}});
    EXPECT_EQ(m_Wall->GetSize(), Vector3f(4.0F, 4.0F, 4.0F));
}

TEST_F(PhysicsBindings, ShapeSettingsRoundTrip)
{
    std::string error;
    m_BodyObject = &Node("Shapes", Vector3f(0.0F, 0.0F, 0.0F));
    Object* sphere = AddComponent(*m_BodyObject, ClassID(SphereCollider), nullptr, &error);
    Nerin::GameObject* other = CreateGameObject("Capsule", "Transform", nullptr);
    Object* capsule = AddComponent(*other, ClassID(CapsuleCollider), nullptr, &error);
    Nerin::GameObject* third = CreateGameObject("Segment", "Transform", nullptr);
    Object* segment = AddComponent(*third, ClassID(RaycastCollider), nullptr, &error);
    Nerin::GameObject* fourth = CreateGameObject("Mesh", "Transform", nullptr);
    Object* mesh = AddComponent(*fourth, ClassID(MeshCollider), nullptr, &error);
    ASSERT_TRUE(sphere != nullptr && capsule != nullptr && segment != nullptr && mesh != nullptr) << error;
    ExpectChecks(CallScriptString("PhysicsScripts", "Shapes",
                                  {ObjectToScriptingObjectImpl(sphere), ObjectToScriptingObjectImpl(capsule), ObjectToScriptingObjectImpl(segment),
                                   ObjectToScriptingObjectImpl(mesh)}),
                 {{"sphere", "1.000 2.000 3.000 1.5"}, {"capsule", "0.000 1.000 0.000 0.25 3 2"}, {"segment", "0.000 0.500 0.000 2.5"},
                  {"meshNone", "null"}, {"mesh", "True True"}});
    EXPECT_EQ(static_cast<CapsuleCollider*>(capsule)->GetDirection(), 2);
    DestroyObjectHighLevel(other);
    DestroyObjectHighLevel(third);
    DestroyObjectHighLevel(fourth);
}

TEST_F(PhysicsBindings, ControllerSettingsAndMove)
{
    std::string error;
    m_BodyObject = &Node("Walker", Vector3f(0.0F, 0.0F, 0.0F));
    Object* controller = AddComponent(*m_BodyObject, ClassID(CharacterController), nullptr, &error);
    ASSERT_NE(controller, nullptr) << error;
    ExpectChecks(CallScriptString("PhysicsScripts", "Controller", {ObjectToScriptingObjectImpl(controller)}),
                 {{"settings", "0.4 1.8 0.000 0.900 0.000 30 0.2 False"}, {"move", "0 0 False"}});
}

TEST_F(PhysicsBindings, ConstantForceIsOnlyStoredUntilTheNextFixedStep)
{
    Rigidbody& body = Body();
    body.SetUseGravity(false);
    std::string error;
    ConstantForce* force = static_cast<ConstantForce*>(AddComponent(*m_BodyObject, ClassID(ConstantForce), nullptr, &error));
    ASSERT_NE(force, nullptr) << error;
    EXPECT_EQ(CallScriptString("PhysicsScripts", "SetForce", {ObjectToScriptingObjectImpl(force)}),
              "0.000 0.000 10.000 1.000 0.000 0.000 0.000 2.000 0.000 0.000 0.000 3.000");
    EXPECT_EQ(force->m_Force, Vector3f(0.0F, 0.0F, 10.0F));
    EXPECT_EQ(body.GetVelocity(), Vector3f(0.0F, 0.0F, 0.0F));
    force->FixedUpdate();
    m_Manager->PhysicsFixedUpdate();
    EXPECT_GT(body.GetVelocity().z, 0.0F);
}
