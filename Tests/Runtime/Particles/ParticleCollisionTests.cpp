// The particle collision module: planes mode (the lower plane wins, parallel motion and the radius), the
// response against a numpy reference, lifetime loss and minimum speed, world mode on a recording batch
// raycast (exact hits at quality 0, the cache at quality 1, the rotating window, events in world space,
// collision sub-emissions), and the plane cache's keys against a python MurmurHash64A with its limits.

#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Particles/PlaneColliderCache.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kParticleSystemsModule, &kTerrainModule, &kWindModule}, EngineTestEnvironment::kWithMessageHandlers));

const char* const kScript = NERIN_PARTICLE_TEST_SCRIPTS "/collision_reference.py";

// The ground y = 0 as a batch raycast: every segment going down across it hits collider 11 of body 22.
class GroundRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const BatchedRaycast* segments, size_t count, BatchedRaycastResult* results, uint32_t layerMask, bool staticOnly) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        batches.push_back(count);
        masks.push_back(layerMask);
        staticOnlyFlags.push_back(staticOnly);
        size_t written = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f a = segments[i].from, b = segments[i].to;
            if (!(a.y >= 0.0F && b.y < 0.0F))
                continue;
            const float t = a.y / (a.y - b.y);
            BatchedRaycastResult& r = results[written++];
            r.index = uint32_t(i);
            r.point = a + (b - a) * t;
            r.normal = Vector3f(0.0F, 1.0F, 0.0F);
            r.collider = 11;
            r.body = 22;
        }
        return written;
    }
    std::mutex mutex;
    std::vector<size_t> batches;
    std::vector<uint32_t> masks;
    std::vector<bool> staticOnlyFlags;
};

ParticleSystemParticle Moving(const Vector3f& position, const Vector3f& velocity, float lifetime = 5.0F)
{
    ParticleSystemParticle p = {};
    p.position = position;
    p.velocity = velocity;
    p.size = 1.0F;
    p.lifetime = lifetime;
    p.startLifetime = 5.0F;
    return p;
}

class ParticleCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetIsWorldPlaying(false); }
    void TearDown() override
    {
        SetRaycastInterface(nullptr);
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
    }
    ParticleSystem& NewSystem()
    {
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(go);
        ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
        ps.GetCollisionModule().SetEnabled(true);
        return ps;
    }
    // A transform whose local XZ plane, up side in front, passes through position.
    Transform* PlaneAt(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        Nerin::GameObject* go = CreateGameObject("plane", "Transform", nullptr);
        m_Objects.push_back(go);
        Transform* t = go->QueryComponent<Transform>();
        t->SetPosition(position);
        t->SetRotation(rotation);
        return t;
    }
    // One simulation step of the module, prepared and finished as the frame does.
    static void Step(ParticleSystem& ps, float dt)
    {
        CollisionModule& c = ps.GetCollisionModule();
        c.AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
        c.Update(ps, ps.GetParticles(), 0, dt);
        CollisionModule::FreeCache(ps.GetState());
    }
    std::vector<Nerin::GameObject*> m_Objects;
};
} // namespace

TEST_F(ParticleCollisionTest, PlanesModeTakesTheLowerPlaneAndTheRadius)
{
    ParticleSystem& ps = NewSystem();
    CollisionModule& c = ps.GetCollisionModule();
    c.planes[0] = PlaneAt(Vector3f(0, 0, 0));
    c.planes[1] = PlaneAt(Vector3f(0, 0.001F, 0));
    c.planes[3] = PlaneAt(Vector3f(-10, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), -1.5707964F));
    c.particleRadius = 0.01F;
    ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.005F, 0), Vector3f(0, -1, 0)));
    ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.005F, 2), Vector3f(1, 0, 0)));
    ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.02F, 4), Vector3f(0, -1, 0)));
    c.AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
    ASSERT_EQ(ps.GetState().collisionPlanes.size(), 3u) << "empty slots make no plane";
    c.Update(ps, ps.GetParticles(), 0, 0.01F);
    ParticleSystemParticles& p = ps.GetParticles();
    EXPECT_NEAR(p.position[0].y, 0.015F, 1e-6F) << "both planes 0 and 1 are within reach; plane 0 wins";
    EXPECT_EQ(p.velocity[0], Vector3f(0, 1, 0));
    EXPECT_EQ(p.position[1], Vector3f(0, 0.005F, 2)) << "moving parallel to the plane";
    EXPECT_EQ(p.velocity[2], Vector3f(0, -1, 0)) << "farther than the radius";
    EXPECT_EQ(p.collisionEvents.GetCollisionEventThreadArray().size(), 0u);
}

TEST_F(ParticleCollisionTest, TheResponseMatchesNumpysReflection)
{
    const struct
    {
        Vector3f position, velocity;
        float dampen, bounce;
    } cases[] = {
        {{0, 0.005F, 0}, {0, -1, 0}, 0.0F, 1.0F},
        {{0.2F, 0.001F, 0}, {3, -2, 1}, 0.0F, 1.0F},
        {{0.2F, 0.001F, 0}, {3, -2, 1}, 0.0F, 0.0F},
        {{0, -0.3F, 1}, {-1, -4, 2}, 0.25F, 0.5F},
        {{0, 0.009F, 0}, {0.5F, -0.1F, 0}, 1.0F, 2.0F},
    };
    std::ostringstream input;
    std::vector<std::vector<float>> got;
    for (const auto& k : cases)
    {
        ParticleSystem& ps = NewSystem();
        CollisionModule& c = ps.GetCollisionModule();
        c.planes[0] = PlaneAt(Vector3f(0, 0, 0));
        c.dampen = k.dampen;
        c.bounce = k.bounce;
        ps.GetParticles().AddParticle(Moving(k.position, k.velocity));
        Step(ps, 0.01F);
        const ParticleSystemParticles& p = ps.GetParticles();
        got.push_back({p.position[0].x, p.position[0].y, p.position[0].z, p.velocity[0].x, p.velocity[0].y, p.velocity[0].z});
        char line[256];
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g 0 1 0 0 %.9g %.9g 0.01\n", k.position.x, k.position.y, k.position.z, k.velocity.x,
                      k.velocity.y, k.velocity.z, k.dampen, k.bounce);
        input << line;
    }
    PythonScriptRun run;
    const std::string text = input.str();
    ASSERT_TRUE(run.Run(kScript, "response", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream out(std::string(run.Output().begin(), run.Output().end()));
    for (size_t i = 0; i < got.size(); ++i)
        for (int j = 0; j < 6; ++j)
        {
            float expected = 0.0F;
            out >> expected;
            EXPECT_NEAR(got[i][size_t(j)], expected, 1e-5F) << "case " << i << " component " << j;
        }
}

TEST_F(ParticleCollisionTest, LifetimeLossAndMinimumSpeedKill)
{
    const struct
    {
        const char* what;
        float lifetime;
        float energyLoss;
        float minKillSpeed;
        size_t left;
    } cases[] = {
        {"loss to exactly 0 lives on", 5.0F, 1.0F, 0.0F, 1},
        {"loss below 0 dies", 4.0F, 1.0F, 0.0F, 0},
        {"slower than the minimum after the bounce", 5.0F, 0.0F, 1.5F, 0},
        {"minimum 0 never kills", 5.0F, 0.0F, 0.0F, 1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        ParticleSystem& ps = NewSystem();
        CollisionModule& c = ps.GetCollisionModule();
        c.planes[0] = PlaneAt(Vector3f(0, 0, 0));
        c.energyLossOnCollision = k.energyLoss;
        c.minKillSpeed = k.minKillSpeed;
        ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.005F, 0), Vector3f(0, -1, 0), k.lifetime));
        ps.GetParticles().AddParticle(Moving(Vector3f(0, 3, 0), Vector3f(0, -1, 0)));
        Step(ps, 0.01F);
        EXPECT_EQ(ps.GetParticles().array_size(), k.left + 1);
        EXPECT_EQ(ps.GetParticles().position[0].y, k.left == 1 ? ps.GetParticles().position[0].y : 3.0F) << "the last particle took the slot";
        if (k.left == 1 && k.energyLoss == 1.0F)
        {
            EXPECT_EQ(ps.GetParticles().lifetime[0], 0.0F);
        }
    }
}

TEST_F(ParticleCollisionTest, WorldModeAtQualityZeroHitsExactlyAndRecordsWorldEvents)
{
    GroundRaycast ground;
    ParticleSystem& ps = NewSystem();
    CollisionModule& c = ps.GetCollisionModule();
    c.type = 1;
    c.collisionMessages = true;
    c.collidesWith.m_Bits = 0x30U;
    // Simulating in local space with the system turned a half turn about x: local up is world down.
    ps.SetSimulationSpace(0);
    ParticleSystemState& state = ps.GetState();
    state.localToWorld.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.1415927F));
    InvertMatrix4x4_Full(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr());
    ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.05F, 0), Vector3f(0, 10, 0)));
    state.rayBudget = 1;
    Step(ps, 0.01F);
    EXPECT_EQ(ground.batches.size(), 0u) << "nothing is cast while no raycast interface is installed";
    EXPECT_EQ(ps.GetParticles().velocity[0], Vector3f(0, 10, 0));

    SetRaycastInterface(&ground);
    Step(ps, 0.01F);
    ASSERT_EQ(ground.batches, (std::vector<size_t>{1}));
    EXPECT_EQ(ground.masks[0], 0x30U);
    EXPECT_FALSE(ground.staticOnlyFlags[0]);
    EXPECT_NEAR(ps.GetParticles().velocity[0].y, -10.0F, 1e-4F) << "mirrored in the local space";
    const CollisionEvents::EventArray& events = ps.GetParticles().collisionEvents.GetCollisionEventThreadArray();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].intersection.y, 0.00001F, 1e-6F) << "world space, just in front of the ground";
    EXPECT_NEAR(events[0].normal.y, 1.0F, 1e-6F);
    EXPECT_NEAR(events[0].velocity.y, -10.0F, 1e-4F) << "the incoming velocity in world space";
    EXPECT_EQ(events[0].colliderInstanceID, 11);
    EXPECT_EQ(events[0].rigidBodyOrColliderInstanceID, 22);
}

TEST_F(ParticleCollisionTest, ReducedQualityRotatesItsRaysAndServesTheRestFromTheCache)
{
    GroundRaycast ground;
    SetRaycastInterface(&ground);
    ParticleSystem& ps = NewSystem();
    CollisionModule& c = ps.GetCollisionModule();
    c.type = 1;
    c.quality = 1;
    c.voxelSize = 0.5F;
    ParticleSystemState& state = ps.GetState();
    // Five particles falling at 0.2 above the ground, 10 voxels apart, plus one far from every ray.
    for (int i = 0; i < 5; ++i)
        ps.GetParticles().AddParticle(Moving(Vector3f(float(10 * i), 0.2F, 0), Vector3f(0, -1, 0)));
    std::vector<size_t> windows, budgets;
    for (int frame = 0; frame < 4; ++frame)
    {
        state.rayBudget = 2;
        Step(ps, 0.01F);
        windows.push_back(state.nextParticleToRaycast);
        budgets.push_back(state.rayBudget);
    }
    EXPECT_EQ(ground.batches, (std::vector<size_t>{2, 2, 1, 2}));
    EXPECT_EQ(windows, (std::vector<size_t>{2, 4, 6, 2})) << "past the end the window starts again at the first particle";
    EXPECT_EQ(budgets, (std::vector<size_t>{0, 0, 1, 0}));
    EXPECT_TRUE(ground.staticOnlyFlags[0]) << "the cache holds static colliders only";
    EXPECT_EQ(c.GetPlaneCache().Size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ps.GetParticles().velocity[i], Vector3f(0, -1, 0)) << "cache rays reach ahead; nobody has reached the ground";

    // Falling onto the ground with no rays left: the cache answers, a cell without an entry does not.
    for (int i = 0; i < 5; ++i)
        ps.GetParticles().position[i].y = -0.001F;
    ps.GetParticles().AddParticle(Moving(Vector3f(100, -0.001F, 0), Vector3f(0, -1, 0)));
    state.rayBudget = 0;
    Step(ps, 0.01F);
    EXPECT_EQ(ground.batches.size(), 4u) << "no ray is cast";
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(ps.GetParticles().velocity[i].y, 1.0F, 1e-5F) << "particle " << i;
    EXPECT_EQ(ps.GetParticles().velocity[5], Vector3f(0, -1, 0));
}

TEST_F(ParticleCollisionTest, CollisionSubEmittersRecordOneEmissionPerHit)
{
    ParticleSystem& ps = NewSystem();
    ParticleSystem& child = NewSystem();
    child.SetEmissionRate(0.0F);
    ParticleSystemEmissionData& data = child.GetEmissionModule().GetEmissionData();
    data.burstCount = 1;
    data.burstTime[0] = 0.0F;
    data.burstParticleCount[0] = 7;
    ps.GetSubModule().SetEnabled(true);
    ps.GetSubModule().subEmitterCollision[1] = &child;
    ParticleSystem::SetupSubEmitters(ps);
    ParticleSystemState& state = ps.GetState();
    state.recordSubEmits = true;
    state.subEmitterCommandCapacity = 16;
    state.subEmitterCommands.reserve(16);
    CollisionModule& c = ps.GetCollisionModule();
    c.planes[0] = PlaneAt(Vector3f(0, 0, 0));
    ps.GetParticles().AddParticle(Moving(Vector3f(0, 0.005F, 0), Vector3f(0, -1, 0)));
    ps.GetParticles().AddParticle(Moving(Vector3f(1, 0.005F, 0), Vector3f(0, -1, 0)));
    ps.GetParticles().AddParticle(Moving(Vector3f(2, 5, 0), Vector3f(0, -1, 0)));
    Step(ps, 0.01F);
    ASSERT_EQ(state.subEmitterCommands.size(), 2u);
    EXPECT_EQ(state.subEmitterCommands[0].subEmitterType, kParticleSystemSubTypeCollision);
    EXPECT_EQ(state.subEmitterCommands[1].particlesToEmit, 7);
    EXPECT_NEAR(state.subEmitterCommands[1].position.x, 1.0F, 1e-6F);
    state.subEmitterCommands.clear();
    state.ClearSubEmitterCommandBuffer();
}

TEST_F(ParticleCollisionTest, CacheKeysMatchPythonsMurmurHash)
{
    const struct
    {
        Vector3f position, direction;
        float voxel;
    } cases[] = {
        {{1, 2, 3}, {1, 0, 0}, 0.5F},   {{-1, -2, -3}, {-1, 0.5F, 0}, 0.5F}, {{0.1F, 7.9F, -0.1F}, {0, 2, 2}, 1.0F},
        {{5, 5, 5}, {0, -1, 0}, 0.25F}, {{3, -9, 12}, {0, 0, 1}, 2.0F},      {{3, -9, 12}, {0.5F, 0, -0.5F}, 2.0F},
        {{3, -9, 12}, {0, 0, -1}, 2.0F}, {{0, 0, 0}, {0, 0, 0}, 0.5F},
    };
    std::ostringstream input;
    std::vector<uint64_t> keys;
    for (const auto& k : cases)
    {
        uint64_t key = 0;
        ASSERT_TRUE(PlaneColliderCache_dense_hashmap::CalculateKey(k.position, k.direction, k.voxel, key));
        keys.push_back(key);
        char line[256];
        std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", k.position.x, k.position.y, k.position.z, k.direction.x, k.direction.y,
                      k.direction.z, k.voxel);
        input << line;
    }
    PythonScriptRun run;
    const std::string text = input.str();
    ASSERT_TRUE(run.Run(kScript, "key", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream out(std::string(run.Output().begin(), run.Output().end()));
    for (uint64_t key : keys)
    {
        std::string expected;
        out >> expected;
        char mine[32];
        std::snprintf(mine, sizeof(mine), "%016llx", static_cast<unsigned long long>(key));
        EXPECT_EQ(std::string(mine), expected);
    }
}

TEST_F(ParticleCollisionTest, PositionsWithoutAUsableCellSkipTheCache)
{
    PlaneColliderCache_dense_hashmap cache;
    const Plane plane(Vector3f(0, 1, 0), 0.0F);
    const float big = 2147483648.0F * 4.0F;
    const Vector3f unusable[] = {
        {NAN, 0, 0}, {0, INFINITY, 0}, {1e30F, 0, 0}, {0, 0, -1e30F},
        // The cell of the most negative coordinates in direction 0: the cache's empty-slot key.
        {-2147483648.0F, -big, -2147483648.0F},
    };
    for (const Vector3f& position : unusable)
    {
        cache.Replace(position, Vector3f(1, 0, 0), plane, 1, 2, 1.0F);
        Plane found;
        int32_t collider = 0, body = 0;
        EXPECT_FALSE(cache.Find(position, Vector3f(1, 0, 0), found, collider, body, 1.0F)) << position.x << " " << position.y << " " << position.z;
    }
    EXPECT_EQ(cache.Size(), 0u);
    cache.Replace(Vector3f(-2147483648.0F, -big, -2147483648.0F), Vector3f(0, 1, 0), plane, 1, 2, 1.0F);
    EXPECT_EQ(cache.Size(), 1u) << "the same cell in another direction is an ordinary key";
}

TEST_F(ParticleCollisionTest, TheCacheEmptiesWhenFullAndAfterALevelLoad)
{
    PlaneColliderCache_dense_hashmap cache;
    const Plane plane(Vector3f(0, 1, 0), 0.0F);
    for (int i = 0; i < int(PlaneColliderCache_dense_hashmap::kMaxEntries); ++i)
        cache.Replace(Vector3f(float(i % 256), 0, float(i / 256)), Vector3f(1, 0, 0), plane, 1, 2, 1.0F);
    EXPECT_EQ(cache.Size(), PlaneColliderCache_dense_hashmap::kMaxEntries);
    cache.Replace(Vector3f(0, 0, 0), Vector3f(1, 0, 0), plane, 3, 4, 1.0F);
    EXPECT_EQ(cache.Size(), PlaneColliderCache_dense_hashmap::kMaxEntries) << "an existing key is overwritten";
    cache.Replace(Vector3f(0, 0, 1000), Vector3f(1, 0, 0), plane, 3, 4, 1.0F);
    EXPECT_EQ(cache.Size(), 1u);

    ParticleSystem& ps = NewSystem();
    CollisionModule& c = ps.GetCollisionModule();
    c.GetPlaneCache().Replace(Vector3f(1, 1, 1), Vector3f(1, 0, 0), plane, 1, 2, 0.5F);
    c.AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
    EXPECT_EQ(c.GetPlaneCache().Size(), 1u);
    CollisionModule::LevelWasLoaded();
    c.AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
    EXPECT_EQ(c.GetPlaneCache().Size(), 0u);
    CollisionModule::FreeCache(ps.GetState());
}

// Systems colliding with the ground through the frame pipeline: world mode at quality 0 in the ray
// group and planes mode in the main group, on 0, 1 and 4 workers; the events of each frame reach the
// script array at its end.
TEST_F(ParticleCollisionTest, ThePipelineCollidesAlikeOnAnyNumberOfWorkers)
{
    GroundRaycast ground;
    SetRaycastInterface(&ground);
    std::vector<uint8_t> results[3];
    size_t events[3] = {};
    const int workers[3] = {0, 1, 4};
    for (int k = 0; k < 3; ++k)
    {
        CreateJobScheduler(workers[k]);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem& ps = NewSystem();
            ps.GetShapeModule().SetEnabled(false);
            ps.SetSimulationSpace(1);
            ps.SetRandomSeed(uint32_t(7 + i));
            ps.GetInitialModule().ResetSeed(ps.GetReadOnlyState());
            ps.SetEmissionRate(40.0F + float(i));
            ps.SetStartSpeed(3.0F + 0.25F * float(i));
            ps.SetStartLifeTime(5.0F);
            Transform* t = ps.QueryComponent<Transform>();
            t->SetPosition(Vector3f(float(i), 1.0F, 0.0F));
            t->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964F));
            CollisionModule& c = ps.GetCollisionModule();
            c.type = i % 2 == 0 ? 1 : 0;
            c.planes[0] = PlaneAt(Vector3f(0, 0, 0));
            c.collisionMessages = true;
            c.bounce = 0.5F;
            c.dampen = 0.1F;
            ps.Play();
            systems.push_back(&ps);
        }
        for (int frame = 0; frame < 40; ++frame)
        {
            ParticleSystem::BeginUpdateAll(0.03F);
            ParticleSystem::EndUpdateAll();
            for (ParticleSystem* ps : systems)
                events[k] += ps->GetParticles().collisionEvents.GetCollisionEventCount();
        }
        for (ParticleSystem* ps : systems)
        {
            ParticleSystemParticles& p = ps->GetParticles();
            const uint8_t* a = reinterpret_cast<const uint8_t*>(p.position.data());
            const uint8_t* b = reinterpret_cast<const uint8_t*>(p.velocity.data());
            results[k].insert(results[k].end(), a, a + p.array_size() * sizeof(Vector3f));
            results[k].insert(results[k].end(), b, b + p.array_size() * sizeof(Vector3f));
            EXPECT_GT(p.array_size(), 0u);
            for (size_t j = 0; j < p.array_size(); ++j)
                EXPECT_GT(p.position[j].y, -0.01F) << "no particle falls through the ground";
        }
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
        DestroyJobScheduler();
    }
    EXPECT_GT(events[0], 0u) << "world hits became script events";
    EXPECT_EQ(events[0], events[1]);
    EXPECT_EQ(events[0], events[2]);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}
