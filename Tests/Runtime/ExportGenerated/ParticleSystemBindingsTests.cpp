// The particle system and its renderer from C#: particle arrays in and out with their lifetime rules,
// emitting, the record sizes, refused game objects, unclamped renderer settings, and the wait for
// particle jobs in flight before a member touches the system.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
const bool s_TerrainModule = AddBindingsTestModule(&kTerrainModule);
const bool s_WindModule = AddBindingsTestModule(&kWindModule);
const bool s_ParticleModule = AddBindingsTestModule(&kParticleSystemsModule);

class ParticleSystemBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        system = m_Object->QueryComponent<ParticleSystem>();
        renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    }
    void TearDown() override { DestroyObjectHighLevel(m_Object); }
    void* Wrapper(Object& object) { return ObjectToScriptingObjectImpl(&object); }
    std::string Call(const char* method) { return CallScriptString("ParticleSystemScripts", method, {Wrapper(*system)}); }

    Nerin::GameObject* m_Object = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
};
} // namespace

TEST_F(ParticleSystemBindings, RecordsAre84And40Bytes)
{
    EXPECT_EQ(CallScriptString("ParticleSystemScripts", "Sizes"), "84 40");
}

TEST_F(ParticleSystemBindings, SetParticlesSizesAndLifetimes)
{
    struct Case
    {
        int size;
        const char* expected;
    } cases[] = {
        {-1, "count=2 got=2 lowered=2 untouched=7 first=1"}, // the whole array, the negative lifetime dropped
        {10, "count=2 got=2 lowered=2 untouched=7 first=1"}, // larger than the array: the whole array
        {1, "count=1 got=1 lowered=2 untouched=7 first=1"},
        {0, "count=0 got=0 lowered=5 untouched=7 first=-"},  // removes all, touches no record
    };
    for (const Case& c : cases)
    {
        int size = c.size;
        EXPECT_EQ(CallScriptString("ParticleSystemScripts", "SetParticles", {Wrapper(*system), &size}), c.expected) << c.size;
    }
}

TEST_F(ParticleSystemBindings, EmitOfLifetimeZeroAddsNothing)
{
    EXPECT_EQ(Call("EmitLifetimes"), "zero=0 one=1 lifetime=3");
}

TEST_F(ParticleSystemBindings, CollisionEventsOfANullGameObjectRaise)
{
    EXPECT_EQ(Call("NullGameObject"), "NullReferenceException");
    EXPECT_EQ(CallScriptString("ParticleSystemScripts", "NoCollider"), "null");
}

TEST_F(ParticleSystemBindings, RendererSettingsAreUnclampedAndANullMeshClearsSlotZero)
{
    renderer->GetMeshSlot(0).SetInstanceID(12345);
    EXPECT_EQ(CallScriptString("ParticleSystemScripts", "Renderer", {Wrapper(*renderer)}), "max=-1 mode=7 length=3 mesh=null");
    EXPECT_EQ(renderer->GetMeshSlot(0).GetInstanceID(), 0);
    EXPECT_EQ(renderer->GetData().maxParticleSize, -1.0F);
}

TEST_F(ParticleSystemBindings, PropertiesReachTheSystem)
{
    EXPECT_FLOAT_EQ(CallScriptFloat("ParticleSystemScripts", "Properties", {Wrapper(*system)}), 2.5F + 77.0F);
    EXPECT_FLOAT_EQ(system->GetStartSize(), 2.5F);
    EXPECT_FALSE(system->GetLoop());
    EXPECT_EQ(system->GetRandomSeed(), 77U);
}

// Each member that touches the system is called while the frame's job over a large system runs on a
// worker: it returns only after the frame was finished, which hands the renderer the frame's bounds.
TEST_F(ParticleSystemBindings, SynchronisedMembersWaitForTheJobsInFlight)
{
    CreateJobScheduler(2);
    system->GetShapeModule().SetEnabled(false);
    system->GetInitialModule().SetMaxNumParticles(40000);
    system->SetStartLifeTime(100.0F);
    system->GetState().invalidateProcedural = true; // bounds from the particles, not estimated
    void* wrapper = Wrapper(*system);
    int count = -1;
    const int members = CallScriptInt("ParticleSystemScripts", "Member", {wrapper, &count});
    ASSERT_EQ(members, 45);
    const AABB unfinished(Vector3f(1000.0F, 1000.0F, 1000.0F), Vector3f(0.0F, 0.0F, 0.0F));
    for (int member = 0; member < members; ++member)
    {
        system->SetEmissionRate(0.0F);
        system->Play();
        if (system->GetParticleCount() < 40000)
            system->Emit(int(40000 - system->GetParticleCount()));
        ASSERT_TRUE(system->IsRegistered()) << member;
        renderer->Update(unfinished);
        ParticleSystem::BeginUpdateAll(0.02F);
        CallScriptInt("ParticleSystemScripts", "Member", {wrapper, &member});
        EXPECT_NE(renderer->GetLocalSpaceAABB().GetCenter().x, 1000.0F) << "member " << member << " did not wait for the frame";
        ParticleSystem::EndUpdateAll();
    }
    DestroyJobScheduler();
}
