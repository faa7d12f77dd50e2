// The collision events of a particle system: the double buffer, sorting by body, retrieval per game
// object hit and the "OnParticleCollision" pairs, on a small object model whose bodies and stand-in
// particle system are recording components. The environment of the whole program: the particle systems
// and the terrain module (the wind zones the external forces read).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleCollisionEvents.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

using Nerin::GameObject;

namespace
{
// "receiver<-other" per message received, by game object name.
std::vector<std::string> s_Messages;

// A plain component standing for rigid bodies (54), box colliders (65) and the particle system (33).
class ParticleTestComponent : public Nerin::Component
{
public:
    DECLARE_OBJECT_SERIALIZE(ParticleTestComponent)
    ParticleTestComponent(MemLabelId label, ObjectCreationMode mode, int classID) : Nerin::Component(label, mode), m_ClassID(classID) {}
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    int m_ClassID;
};

template<class TransferFunction>
void ParticleTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleTestComponent)

template<int kClassID>
Object* Produce(MemLabelId label, ObjectCreationMode mode)
{
    return NERIN_NEW(ParticleTestComponent, label)(label, mode, kClassID);
}

void OnParticleCollision(void* receiver, int, MessageData& data)
{
    ParticleTestComponent* self = static_cast<ParticleTestComponent*>(static_cast<Object*>(receiver));
    // Every handling component of a game object hears the message; one entry per game object.
    if (self->GetGameObject().GetComponentPtrAtIndex(1) != self)
        return;
    GameObject* other = static_cast<GameObject*>(data.data.pointer);
    EXPECT_EQ(data.type, ClassID(GameObject));
    s_Messages.push_back(std::string(self->GetGameObject().GetName()) + "<-" + (other ? other->GetName() : "null"));
}

void InstallTestComponents()
{
    Object::ClassIDToRTTI(ClassID(Rigidbody))->factory = &Produce<ClassID(Rigidbody)>;
    Object::ClassIDToRTTI(ClassID(BoxCollider))->factory = &Produce<ClassID(BoxCollider)>;
    Object::ClassIDToRTTI(ClassID(MeshFilter))->factory = &Produce<ClassID(MeshFilter)>;
    for (int classID : {(int)ClassID(Rigidbody), (int)ClassID(BoxCollider), (int)ClassID(MeshFilter)})
        GameObject::RegisterMessageHandler(classID, kParticleCollisionEvent, &OnParticleCollision, ClassID(GameObject));
}

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kParticleSystemsModule, &kTerrainModule, &kWindModule}, EngineTestEnvironment::kWithMessageHandlers, &InstallTestComponents));

ParticleTestComponent* Add(GameObject& go, int classID)
{
    ParticleTestComponent* c = static_cast<ParticleTestComponent*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    c->Reset();
    go.AddComponentInternal(c);
    return c;
}

ParticleCollisionEvent Event(float x, int32_t collider, int32_t body)
{
    return ParticleCollisionEvent(Vector3f(x, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -x, 0), collider, body);
}

// A particle system's game object and two hit game objects: "crate" with a rigid body and two colliders,
// "wall" with one collider and no body.
class ParticleCollisionEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Messages.clear();
        systemObject = CreateGameObjectWithHideFlags("system", true, 0, "Transform", nullptr);
        crate = CreateGameObjectWithHideFlags("crate", true, 0, "Transform", nullptr);
        wall = CreateGameObjectWithHideFlags("wall", true, 0, "Transform", nullptr);
        system = Add(*systemObject, ClassID(MeshFilter));
        body = Add(*crate, ClassID(Rigidbody))->GetInstanceID();
        crateCollider = Add(*crate, ClassID(BoxCollider))->GetInstanceID();
        wallCollider = Add(*wall, ClassID(BoxCollider))->GetInstanceID();
    }
    void TearDown() override
    {
        for (GameObject* go : {systemObject, crate, wall})
            DestroyObjectHighLevel(go, true);
    }

    // Adds the events to the thread array, sorts it and makes it the script array.
    void Frame(std::initializer_list<ParticleCollisionEvent> added)
    {
        for (const ParticleCollisionEvent& e : added)
            events.AddEvent(e);
        events.SortCollisionEventThreadArray();
        events.SwapCollisionEventArrays();
    }

    CollisionEvents events;
    GameObject* systemObject = nullptr;
    GameObject* crate = nullptr;
    GameObject* wall = nullptr;
    ParticleTestComponent* system = nullptr;
    int32_t body = 0, crateCollider = 0, wallCollider = 0;
};

TEST_F(ParticleCollisionEventsTest, SwapHandsTheFilledArrayToScriptsAndEmptiesTheOther)
{
    events.AddEvent(Event(1, crateCollider, body));
    EXPECT_EQ(events.GetCollisionEventThreadArray().size(), 1u);
    EXPECT_EQ(events.GetCollisionEventCount(), 0u);
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 1u);
    EXPECT_EQ(events.GetCollisionEventThreadArray().size(), 0u);
    EXPECT_EQ(events.GetCollisionEventThreadArray().capacity(), 0u);
    // A frame without collisions: count 0 and no messages.
    events.SwapCollisionEventArrays();
    EXPECT_EQ(events.GetCollisionEventCount(), 0u);
    events.SendCollisionEvents(*system);
    EXPECT_TRUE(s_Messages.empty());
}

TEST_F(ParticleCollisionEventsTest, ThreeEventsAgainstOneBodySendOnePair)
{
    Frame({Event(1, crateCollider, body), Event(2, crateCollider, body), Event(3, crateCollider, body)});
    events.SendCollisionEvents(*system);
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"system<-crate", "crate<-system"}));
}

TEST_F(ParticleCollisionEventsTest, OnePairPerBodyInBodyOrder)
{
    Frame({Event(1, wallCollider, wallCollider), Event(2, crateCollider, body), Event(3, wallCollider, wallCollider)});
    events.SendCollisionEvents(*system);
    // Run-time IDs are negative and count down: the later wall collider sorts first.
    ASSERT_LT(wallCollider, body);
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"system<-wall", "wall<-system", "system<-crate", "crate<-system"}));
}

TEST_F(ParticleCollisionEventsTest, DestroyedBodyGivesNoMessageAndNoEvents)
{
    ParticleTestComponent* doomed = Add(*wall, ClassID(Rigidbody));
    const int32_t doomedID = doomed->GetInstanceID();
    Frame({Event(1, wallCollider, doomedID), Event(2, crateCollider, body)});
    DestroyObjectHighLevel(doomed, true);
    events.SendCollisionEvents(*system);
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"system<-crate", "crate<-system"}));
    MonoParticleCollisionEvent out[4];
    EXPECT_EQ(events.GetCollisionEvents(wall->GetInstanceID(), out, 4), 0);
    EXPECT_EQ(events.GetCollisionEvents(0, out, 4), 0);
    EXPECT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 4), 1);
}

TEST_F(ParticleCollisionEventsTest, RetrievalPerGameObjectHit)
{
    Frame({Event(1, crateCollider, body), Event(2, wallCollider, wallCollider), Event(3, crateCollider, body)});
    MonoParticleCollisionEvent out[4] = {};
    EXPECT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 0), 0);
    EXPECT_EQ(events.GetCollisionEvents(systemObject->GetInstanceID(), out, 4), 0);
    EXPECT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 1), 1);
    ASSERT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 4), 2);
    // Both crate events, whichever order the unstable sort left them in, as script records.
    const float xs[2] = {out[0].intersection.x, out[1].intersection.x};
    EXPECT_EQ(xs[0] + xs[1], 4.0F);
    EXPECT_EQ(out[0].normal, Vector3f(0, 1, 0));
    EXPECT_EQ(out[0].velocity, Vector3f(0, -xs[0], 0));
    EXPECT_EQ(out[0].colliderInstanceID, crateCollider);
    ASSERT_EQ(events.GetCollisionEvents(wall->GetInstanceID(), out, 4), 1);
    EXPECT_EQ(out[0].intersection.x, 2.0F);
}

// Events of one game object against two bodies (its rigid body, and a collider of a child without one)
// form two runs; only the first run is returned.
TEST_F(ParticleCollisionEventsTest, RunsThatAreNotAdjacentAreNotMerged)
{
    // The crate's own second collider without a body of its own reports itself as the body.
    Frame({Event(1, crateCollider, body), Event(2, wallCollider, wallCollider), Event(3, crateCollider, crateCollider)});
    const auto& script = events.GetCollisionEventScriptArray();
    ASSERT_EQ(script.size(), 3u);
    // Sorted by body: wall collider, crate collider, rigid body (IDs count down as objects are made).
    EXPECT_EQ(script[0].rigidBodyOrColliderInstanceID, wallCollider);
    EXPECT_EQ(script[1].rigidBodyOrColliderInstanceID, crateCollider);
    EXPECT_EQ(script[2].rigidBodyOrColliderInstanceID, body);
    MonoParticleCollisionEvent out[4];
    ASSERT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 4), 2);
    EXPECT_EQ(out[0].intersection.x, 3.0F);
    EXPECT_EQ(out[1].intersection.x, 1.0F);

    // With the wall's event between the crate's two bodies the second run is not returned.
    ParticleTestComponent* wallBody = Add(*wall, ClassID(Rigidbody));
    ParticleTestComponent* lateCrateCollider = Add(*crate, ClassID(BoxCollider));
    ASSERT_LT(lateCrateCollider->GetInstanceID(), wallBody->GetInstanceID());
    Frame({Event(4, crateCollider, body), Event(5, wallBody->GetInstanceID(), wallBody->GetInstanceID()),
           Event(6, lateCrateCollider->GetInstanceID(), lateCrateCollider->GetInstanceID())});
    ASSERT_EQ(events.GetCollisionEvents(crate->GetInstanceID(), out, 4), 1);
    EXPECT_EQ(out[0].intersection.x, 6.0F);
    events.SendCollisionEvents(*system);
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"system<-crate", "crate<-system", "system<-wall", "wall<-system",
                                                    "system<-crate", "crate<-system"}));
}

TEST_F(ParticleCollisionEventsTest, SwitchingCollisionEventsOffEmptiesBothArrays)
{
    ParticleSystemParticles particles;
    particles.SetUsesCollisionEvents(true);
    particles.collisionEvents.AddEvent(Event(1, crateCollider, body));
    particles.collisionEvents.SwapCollisionEventArrays();
    particles.collisionEvents.AddEvent(Event(2, crateCollider, body));
    particles.SetUsesCollisionEvents(true);
    EXPECT_EQ(particles.collisionEvents.GetCollisionEventCount(), 1u);
    particles.SetUsesCollisionEvents(false);
    EXPECT_FALSE(particles.GetUsesCollisionEvents());
    EXPECT_EQ(particles.collisionEvents.GetCollisionEventCount(), 0u);
    EXPECT_EQ(particles.collisionEvents.GetCollisionEventThreadArray().size(), 0u);
    EXPECT_EQ(particles.collisionEvents.GetCollisionEventThreadArray().capacity(), 0u);
}

TEST(ParticleCollisionEvent, RecordSizes)
{
    EXPECT_EQ(sizeof(ParticleCollisionEvent), 44u);
    EXPECT_EQ(offsetof(ParticleCollisionEvent, colliderInstanceID), 36u);
    EXPECT_EQ(offsetof(ParticleCollisionEvent, rigidBodyOrColliderInstanceID), 40u);
    EXPECT_EQ(sizeof(MonoParticleCollisionEvent), 40u);
    EXPECT_EQ(offsetof(MonoParticleCollisionEvent, velocity), 24u);
    EXPECT_EQ(offsetof(MonoParticleCollisionEvent, colliderInstanceID), 36u);
}
}
