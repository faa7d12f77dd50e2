// Contact records as scripts see them: ConvertContactToMono on a record made by hand, read back by a
// C# script for each receiving side, and the conversion the physics module installs for the script
// runtime's collision messages.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
const bool s_PhysicsModule = AddBindingsTestModule(&kDynamicsModule);

struct Objects
{
    Nerin::GameObject* falling = nullptr;
    Nerin::GameObject* ground = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* box = nullptr;
    SphereCollider* foot = nullptr;
    BoxCollider* floor = nullptr;
};

Objects MakeObjects()
{
    Objects o;
    std::string error;
    o.falling = CreateGameObject("Falling", "Transform", nullptr);
    o.body = static_cast<Rigidbody*>(AddComponent(*o.falling, ClassID(Rigidbody), nullptr, &error));
    o.box = static_cast<BoxCollider*>(AddComponent(*o.falling, ClassID(BoxCollider), nullptr, &error));
    o.foot = static_cast<SphereCollider*>(AddComponent(*o.falling, ClassID(SphereCollider), nullptr, &error));
    o.ground = CreateGameObject("Ground", "Transform", nullptr);
    o.floor = static_cast<BoxCollider*>(AddComponent(*o.ground, ClassID(BoxCollider), nullptr, &error));
    return o;
}

// A body (side 0) resting on a static box (side 1) at two points.
Collision Record(const Objects& o)
{
    Collision record;
    record.events = 2;
    record.rigidbodies[0] = o.body;
    record.colliders[0] = o.box;
    record.colliders[1] = o.floor;
    record.relativeVelocity = Vector3f(1.0F, -2.0F, 0.5F);
    record.contacts.push_back({o.box, o.floor, Vector3f(0.5F, 0.0F, 0.5F), Vector3f(0.0F, 1.0F, 0.0F)});
    record.contacts.push_back({o.foot, o.floor, Vector3f(-0.5F, 0.0F, 0.25F), Vector3f(0.0F, 0.6F, 0.8F)});
    return record;
}

std::string Describe(MonoObject* collision)
{
    return CallScriptString("CollisionScripts", "Describe", {collision});
}
} // namespace

TEST(CollisionScripting, EachSideGetsTheOtherSideAndItsOwnPointOfView)
{
    ASSERT_TRUE(s_PhysicsModule);
    const Objects o = MakeObjects();
    Collision record = Record(o);
    const std::string box = IntToString(o.box->GetInstanceID()), floor = IntToString(o.floor->GetInstanceID());
    const std::string foot = IntToString(o.foot->GetInstanceID()), body = IntToString(o.body->GetInstanceID());

    // The body's side: the ground has no body; the velocity is the ground's relative to the body.
    record.flipped = false;
    MonoObject* first = Collider::ConvertContactToMono(record);
    ASSERT_NE(first, nullptr);
    ExpectChecks(Describe(first), {{"relativeVelocity", "-1.00 2.00 -0.50"}, {"rigidbody", "0"}, {"collider", floor},
                                   {"gameObject", IntToString(o.ground->GetInstanceID())}, {"contacts", "2"},
                                   {"point0", "0.50 0.00 0.50"}, {"normal0", "0.00 1.00 0.00"}, {"this0", box}, {"other0", floor},
                                   {"point1", "-0.50 0.00 0.25"}, {"normal1", "0.00 0.60 0.80"}, {"this1", foot}, {"other1", floor}});

    // The ground's side: the body and its collider, opposite normals and velocity, its own collider first.
    record.flipped = true;
    MonoObject* second = GetIPhysics() ? GetIPhysics()->ConvertContactToMono(record) : nullptr;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ExpectChecks(Describe(second), {{"relativeVelocity", "1.00 -2.00 0.50"}, {"rigidbody", body}, {"collider", box},
                                    {"gameObject", IntToString(o.falling->GetInstanceID())}, {"contacts", "2"},
                                    {"point0", "0.50 0.00 0.50"}, {"normal0", "0.00 -1.00 0.00"}, {"this0", floor}, {"other0", box},
                                    {"point1", "-0.50 0.00 0.25"}, {"normal1", "0.00 -0.60 -0.80"}, {"this1", floor}, {"other1", foot}});

    // No points at all is an empty array, not null.
    record.contacts.clear();
    ExpectChecks(Describe(Collider::ConvertContactToMono(record)), {{"relativeVelocity", "1.00 -2.00 0.50"}, {"rigidbody", body},
                                                                    {"collider", box}, {"gameObject", IntToString(o.falling->GetInstanceID())},
                                                                    {"contacts", "0"}});
    DestroyObjectHighLevel(o.falling);
    DestroyObjectHighLevel(o.ground);
}

TEST(CollisionScripting, CollisionMessagesHandTheConvertedRecordToScripts)
{
    const Objects o = MakeObjects();
    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(NerinStr(), "CollisionListener", "", "GameScripts.dll", false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetIsWorldPlaying(true);
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>(script));
    Nerin::GameObject::AddComponentInternal(*o.ground, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The script handles "OnCollisionEnter": the ground's static actor joins the group that reports it.
    physkit::PhysicsKit* kit = GetDynamicsSDK();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetActorGroup(kit->GetShapeActor(o.floor->GetShape())), 1);

    Collision record = Record(o);
    record.flipped = true;
    MessageData data;
    data.SetPointer(&record, kMessageParamCollision);
    o.ground->SendMessageAny(kEnterContact, data);
    const std::string body = IntToString(o.body->GetInstanceID()), box = IntToString(o.box->GetInstanceID());
    const std::string floor = IntToString(o.floor->GetInstanceID());
    ExpectChecks(CallScriptString("CollisionListener", "Last"),
                 {{"message", "enter"}, {"relativeVelocity", "1.00 -2.00 0.50"}, {"rigidbody", body}, {"collider", box},
                  {"gameObject", IntToString(o.falling->GetInstanceID())}, {"contacts", "2"}, {"point0", "0.50 0.00 0.50"},
                  {"normal0", "0.00 -1.00 0.00"}, {"this0", floor}, {"other0", box}, {"point1", "-0.50 0.00 0.25"},
                  {"normal1", "0.00 -0.60 -0.80"}, {"this1", floor}, {"other1", IntToString(o.foot->GetInstanceID())}});

    // Without the physics module's conversion the message does not reach the script.
    IPhysics* installed = GetIPhysics();
    SetIPhysics(nullptr);
    o.ground->SendMessageAny(kEnterContact, data);
    SetIPhysics(installed);
    EXPECT_EQ(CallScriptString("CollisionListener", "Last"), "");
    SetIsWorldPlaying(false);
    DestroyObjectHighLevel(o.falling);
    DestroyObjectHighLevel(o.ground);
    DestroyObjectHighLevel(script);
}
