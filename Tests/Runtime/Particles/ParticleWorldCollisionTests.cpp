// World collision of particles on the real physics kit: particles at quality 0 crossing boxes meet them
// where numpy's slab method says the segments enter, with the face's normal, as collision events in world
// space; the particles leave mirrored, and segments that miss leave them alone.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule, &kParticleSystemsModule, &kTerrainModule, &kWindModule},
    EngineTestEnvironment::kWithMessageHandlers));

class ParticleWorldCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* go = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(go);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Manager);
        DestroySingleObject(m_Time);
    }
    BoxCollider& Box(const Vector3f& center, const Vector3f& size)
    {
        Nerin::GameObject* go = CreateGameObject("Box", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->GetComponent<Transform>().SetPosition(center);
        std::string error;
        BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, ClassID(BoxCollider), nullptr, &error));
        EXPECT_NE(box, nullptr) << error;
        box->SetSize(size);
        return *box;
    }
    std::vector<int> m_Objects;
    Object* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ParticleWorldCollisionTest, QualityZeroMeetsTheBoxesWhereNumpySays)
{
    ASSERT_NE(GetRaycastInterface(), nullptr);
    const struct
    {
        Vector3f center, size;
    } boxes[] = {{{0, 0, 0}, {2, 2, 2}}, {{5, 1, 0}, {1, 4, 1}}};
    std::ostringstream input;
    for (const auto& b : boxes)
    {
        BoxCollider& box = Box(b.center, b.size);
        input << b.center.x << ' ' << b.center.y << ' ' << b.center.z << ' ' << b.size.x / 2 << ' ' << b.size.y / 2 << ' ' << b.size.z / 2 << ' ';
        (void)box;
    }
    input << '\n';
    const float dt = 0.1F;
    const struct
    {
        Vector3f position, velocity;
    } particles[] = {
        {{-0.9F, 0.3F, 0.2F}, {3, 0, 0}},      {{0.2F, 0.95F, -0.4F}, {0.5F, -2, 1}}, {{0.5F, 0.5F, 0.9F}, {1, 1, -4}},
        {{4.55F, 2.0F, 0.1F}, {2, 0.5F, 0}},   {{3, 3, 3}, {1, 0, 0}},                {{5.3F, -0.95F, 0.2F}, {-1, 1, 0.5F}},
    };
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    m_Objects.push_back(go->GetInstanceID());
    ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
    ps.SetSimulationSpace(1);
    CollisionModule& c = ps.GetCollisionModule();
    c.SetEnabled(true);
    c.type = 1;
    c.collisionMessages = true;
    for (const auto& p : particles)
    {
        ParticleSystemParticle record = {};
        record.position = p.position;
        record.velocity = p.velocity;
        record.lifetime = record.startLifetime = 5.0F;
        ps.GetParticles().AddParticle(record);
        const Vector3f previous = p.position - p.velocity * dt;
        input << previous.x << ' ' << previous.y << ' ' << previous.z << ' ' << p.position.x << ' ' << p.position.y << ' ' << p.position.z << '\n';
    }
    c.AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
    c.Update(ps, ps.GetParticles(), 0, dt);

    PythonScriptRun run;
    const std::string text = input.str();
    ASSERT_TRUE(run.Run(NERIN_PARTICLE_TEST_SCRIPTS "/ray_box_reference.py", "", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream out(std::string(run.Output().begin(), run.Output().end()));
    const CollisionEvents::EventArray& events = ps.GetParticles().collisionEvents.GetCollisionEventThreadArray();
    std::vector<std::string> verdicts;
    size_t next = 0;
    for (size_t i = 0; i < std::size(particles); ++i)
    {
        std::string word;
        out >> word;
        verdicts.push_back(word);
        if (word != "hit")
        {
            EXPECT_EQ(ps.GetParticles().velocity[i], particles[i].velocity) << "particle " << i << " missed";
            continue;
        }
        Vector3f point, normal;
        out >> point.x >> point.y >> point.z >> normal.x >> normal.y >> normal.z;
        // Events come sorted by body; find this particle's by its incoming velocity.
        const ParticleCollisionEvent* event = nullptr;
        for (const ParticleCollisionEvent& e : events)
            if (e.velocity == particles[i].velocity)
                event = &e;
        ASSERT_NE(event, nullptr) << "particle " << i;
        ++next;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(event->intersection[k], point[k] + normal[k] * 0.00001F, 1e-4F) << "particle " << i << " axis " << k;
            EXPECT_NEAR(event->normal[k], normal[k], 1e-4F) << "particle " << i << " axis " << k;
        }
        EXPECT_NEAR(Dot(ps.GetParticles().velocity[i], normal), -Dot(particles[i].velocity, normal), 1e-4F) << "mirrored about the face";
    }
    EXPECT_EQ(events.size(), next);
    EXPECT_EQ(verdicts, (std::vector<std::string>{"hit", "hit", "hit", "hit", "miss", "hit"}));
}
