// The older particle components without drawing: timed, one-shot and scripted emission with their limits
// and messages, the ellipsoid shell against scipy, the mesh emitter's vertex order, triangle weights and
// damaged strips, the animator's colour keys, damping, removal and autodestruct, and the world collider on
// a recording raycast against the plane y = 0.

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/RandAdvance.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
std::vector<std::string> s_Messages;

void OnParticleCollision(void* receiver, int, MessageData& data)
{
    Nerin::Component* self = static_cast<Nerin::Component*>(static_cast<Object*>(receiver));
    Nerin::GameObject* other = static_cast<Nerin::GameObject*>(data.data.pointer);
    s_Messages.push_back(std::string(self->GetGameObject().GetName()) + "<-" + (other != nullptr ? other->GetName() : "null"));
}

void InstallHandlers()
{
    for (int classID : {(int)ClassID(WorldParticleCollider), (int)ClassID(MeshFilter)})
        Nerin::GameObject::RegisterMessageHandler(classID, kParticleCollisionEvent, &OnParticleCollision, ClassID(GameObject));
}

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kParticleSystemsModule, &kTerrainModule, &kWindModule},
    EngineTestEnvironment::kWithMessageHandlers, &InstallHandlers));

// The plane y = 0 seen from above, for rays going down; records every ray asked.
class PlaneRaycast : public IPhysics
{
public:
    bool PhysicsRaycastTest(const Ray&, float, uint32_t) override { return false; }
    bool PhysicsRaycast(const Ray& ray, float distance, uint32_t layerMask, PhysicsRaycastHit& hit) override
    {
        rays.push_back(ray);
        distances.push_back(distance);
        masks.push_back(layerMask);
        const Vector3f o = ray.GetOrigin(), d = ray.GetDirection();
        if (!(o.y >= 0.0F && d.y < 0.0F))
            return false;
        const float t = o.y / -d.y;
        if (t > distance)
            return false;
        hit.point = o + d * t;
        hit.normal = Vector3f(0.0F, 1.0F, 0.0F);
        hit.collider = collider;
        return true;
    }
    std::vector<Ray> rays;
    std::vector<float> distances;
    std::vector<uint32_t> masks;
    Nerin::Component* collider = nullptr;
};

class LegacyParticleTest : public ::testing::Test
{
protected:
    // The physics service installed before the test (the physics module's, when the program has it).
    IPhysics* const m_InstalledPhysics = GetIPhysics();
    void SetUp() override
    {
        SetIsWorldPlaying(false);
        s_Messages.clear();
    }
    void TearDown() override
    {
        SetIPhysics(m_InstalledPhysics);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(object, true);
        m_Objects.clear();
        if (m_DelayedCalls != nullptr)
        {
            m_DelayedCalls->ClearAll();
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
            DestroySingleObject(m_DelayedCalls);
            m_DelayedCalls = nullptr;
        }
        SetIsWorldPlaying(false);
    }
    Nerin::GameObject& Make(const char* name, const char* c1, const char* c2 = nullptr, const char* c3 = nullptr)
    {
        TestGameObjectDesc desc = { .name = name };
        for (const char* component : { c1, c2, c3 })
            if (component != nullptr)
                desc.components.push_back(component);
        Nerin::GameObject& go = MakeGameObject(desc);
        m_Objects.push_back(go.GetInstanceID());
        return go;
    }
    // An ellipsoid emitter that places every particle exactly at its position, with no velocity.
    EllipsoidParticleEmitter& PointEmitter(const char* c2 = nullptr, const char* c3 = nullptr)
    {
        Nerin::GameObject& go = Make("emitter", "EllipsoidParticleEmitter", c2, c3);
        EllipsoidParticleEmitter& e = *go.QueryComponent<EllipsoidParticleEmitter>();
        e.m_Ellipsoid = Vector3f(0.0F, 0.0F, 0.0F);
        return e;
    }
    DelayedCallManager& DelayedCalls()
    {
        if (m_DelayedCalls == nullptr)
        {
            m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
        }
        return *m_DelayedCalls;
    }
    static Particle Alive(const Vector3f& position, const Vector3f& velocity, float energy)
    {
        Particle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = 0.1F;
        p.energy = energy;
        p.startEnergy = energy;
        p.color = ColorRGBA32(255, 255, 255, 255);
        return p;
    }

    std::vector<int> m_Objects;
    DelayedCallManager* m_DelayedCalls = nullptr;
};
} // namespace

// ---- Emission ----

TEST_F(LegacyParticleTest, RateEmissionCarriesTheFractionFromFrameToFrame)
{
    EllipsoidParticleEmitter& e = PointEmitter();
    e.m_MinEmission = e.m_MaxEmission = 0.5F;
    e.m_MinEnergy = e.m_MaxEnergy = 1000.0F;
    const float dt = 1.0F / 60.0F;
    float carried = 0.0F;
    int expectedFrame = -1;
    for (int frame = 1; frame <= 130 && expectedFrame < 0; ++frame)
    {
        carried = 0.5F * dt + carried;
        if (carried >= 1.0F)
            expectedFrame = frame;
    }
    ASSERT_GT(expectedFrame, 100);
    for (int frame = 1; frame <= 130; ++frame)
    {
        e.UpdateParticleSystem(dt);
        EXPECT_EQ(e.GetParticleCount(), frame < expectedFrame ? 0 : 1) << "frame " << frame;
    }
    EXPECT_NEAR(e.m_EmissionFrac, 0.5F * dt * 130.0F - 1.0F, 1e-4F) << "the remainder is kept";
}

TEST_F(LegacyParticleTest, OneShotEmitsABurstOnlyIntoAnEmptyArray)
{
    EllipsoidParticleEmitter& e = PointEmitter();
    e.m_OneShot = true;
    e.m_MinEmission = e.m_MaxEmission = 10.0F;
    e.UpdateParticleSystem(0.02F);
    EXPECT_EQ(e.GetParticleCount(), 10);
    e.UpdateParticleSystem(0.02F);
    EXPECT_EQ(e.GetParticleCount(), 10) << "no burst while particles live";
    e.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(e.GetParticleCount(), 0) << "a one-shot emitter clears on awakening";
    e.UpdateParticleSystem(0.02F);
    EXPECT_EQ(e.GetParticleCount(), 10);
}

TEST_F(LegacyParticleTest, TheArrayNeverHoldsMoreThanTheLimit)
{
    EllipsoidParticleEmitter& e = PointEmitter();
    e.m_MinEmission = e.m_MaxEmission = 100.0F;
    e.m_MinEnergy = e.m_MaxEnergy = 200.0F;
    for (int i = 0; i < 300; ++i)
        e.UpdateParticleSystem(1.0F);
    EXPECT_GE(e.GetParticles().capacity(), 16251u) << "the room is reserved for maxParticles 16251";
    EXPECT_EQ(e.GetParticleCount(), 16250);

    EllipsoidParticleEmitter& f = PointEmitter();
    f.Emit(20000U, 0.0F);
    EXPECT_EQ(f.GetParticleCount(), 16250);
    LogCapture log;
    f.Emit(Vector3f(1, 2, 3), Vector3f(0, 0, 0), 1.0F, 1.0F, ColorRGBA32(1, 2, 3, 4), 0.0F, 0.0F);
    EXPECT_EQ(f.GetParticleCount(), 16250);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(LegacyParticleTest, NegativeEmissionSettingsReserveNothing)
{
    const struct
    {
        bool oneShot;
        float maxEmission;
        float maxEnergy;
    } cases[] = {{false, -1.0F, 3.0F}, {false, 50.0F, -3.0F}, {true, -40.0F, 3.0F}};
    for (const auto& c : cases)
    {
        EllipsoidParticleEmitter& e = PointEmitter();
        e.m_OneShot = c.oneShot;
        e.m_MaxEmission = c.maxEmission;
        e.m_MinEmission = -1.0F;
        e.m_MaxEnergy = c.maxEnergy;
        e.UpdateParticleSystem(0.5F);
        EXPECT_EQ(e.GetParticles().capacity(), 0u) << c.maxEmission << " " << c.maxEnergy;
        EXPECT_EQ(e.GetParticleCount(), 0);
    }
}

TEST_F(LegacyParticleTest, WorldSpaceParticlesInheritTheEmittersMotion)
{
    for (bool worldSpace : {true, false})
    {
        EllipsoidParticleEmitter& e = PointEmitter();
        e.m_UseWorldSpace = worldSpace;
        e.m_MinEmission = e.m_MaxEmission = 50.0F;
        e.m_MinEnergy = e.m_MaxEnergy = 10.0F;
        e.UpdateParticleSystem(0.02F);
        ASSERT_EQ(e.GetParticleCount(), 1);
        e.QueryComponent<Transform>()->SetPosition(Vector3f(1.0F, 0.0F, 0.0F));
        e.UpdateParticleSystem(0.02F);
        ASSERT_EQ(e.GetParticleCount(), 2);
        EXPECT_NEAR(e.GetParticles()[1].velocity.x, worldSpace ? 2.5F : 0.0F, 1e-4F);
    }
}

TEST_F(LegacyParticleTest, ScriptsReadAndWriteParticlesWithTheirChecks)
{
    EllipsoidParticleEmitter& e = PointEmitter();
    SimpleParticle in[3] = {};
    const float energies[3] = {1.0F, 0.0F, 2.0F};
    for (int i = 0; i < 3; ++i)
    {
        in[i].position = Vector3f(float(i), -float(i), 0.0F);
        in[i].energy = energies[i];
        in[i].startEnergy = 1.0F;
        in[i].rotation = 90.0F;
        in[i].color = ColorRGBAf(2.0F, -1.0F, 0.5F, 1.0F);
    }
    e.WriteParticles(in, 3);
    ASSERT_EQ(e.GetParticleCount(), 2);
    EXPECT_EQ(e.GetParticles()[1].position.x, 2.0F) << "the lifeless record is overwritten by the next";
    EXPECT_EQ(e.GetParticles()[1].startEnergy, 2.0F);
    EXPECT_EQ(e.GetParticles()[0].color, ColorRGBA32(255, 0, 128, 255));
    EXPECT_EQ(e.GetPrivateInfo().aabb.m_Max.x, 2.0F);
    EXPECT_EQ(e.GetPrivateInfo().aabb.m_Min.y, -2.0F);
    EXPECT_EQ(e.GetPrivateInfo().aabb.m_Max.y, 0.0F);

    SimpleParticle out[2];
    e.ReadParticles(out, 0, 2);
    EXPECT_NEAR(out[0].rotation, 90.0F, 1e-4F);
    EXPECT_FLOAT_EQ(out[0].color.b, 128.0F / 255.0F);
    {
        LogCapture log;
        e.ReadParticles(out, 0, 3);
        e.ReadParticles(out, -1, 1);
        EXPECT_EQ(log.Count("Reading out of bounds particles"), 2);
    }
    std::vector<SimpleParticle> many(20000, in[0]);
    LogCapture log;
    e.WriteParticles(many.data(), int(many.size()));
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    EXPECT_EQ(e.GetParticleCount(), 16250);
}

TEST_F(LegacyParticleTest, ADisabledEmitterStaysListedAndFrozen)
{
    EllipsoidParticleEmitter& e = PointEmitter();
    e.Emit(5U, 0.0F);
    const size_t listed = ParticleEmitter::GetActiveEmitterCount();
    e.SetEnabled(false);
    e.UpdateParticleSystem(0.5F);
    EXPECT_EQ(e.GetParticleCount(), 5);
    EXPECT_TRUE(e.IsInActiveList());
    EXPECT_EQ(ParticleEmitter::GetActiveEmitterCount(), listed);
    e.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_FALSE(e.IsInActiveList());
}

// ---- Ellipsoid and mesh placement ----

TEST_F(LegacyParticleTest, EllipsoidShellsAndVolumesAreUniform)
{
    const float ranges[] = {0.0F, 0.5F, 1.0F};
    for (float range : ranges)
    {
        EllipsoidParticleEmitter& e = PointEmitter();
        e.m_Ellipsoid = Vector3f(1.0F, 2.0F, 3.0F);
        e.m_MinEmitterRange = range;
        e.Emit(4000U, 0.0F);
        std::ostringstream points;
        for (const Particle& p : e.GetParticles())
            points << p.position.x << ' ' << p.position.y << ' ' << p.position.z << '\n';
        PythonScriptRun run;
        run.Write("points.txt", points.str());
        EXPECT_TRUE(run.Run(std::string(NERIN_LEGACY_PARTICLE_TEST_SCRIPTS) + "/ellipsoid_shell.py", run.Argument("points.txt") + " 1 2 3 " + std::to_string(range)))
            << "range " << range;
    }
}

namespace
{
Mesh& MakeMesh(std::vector<int>& objects, const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices, int topology)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    objects.push_back(mesh->GetInstanceID());
    mesh->SetVertices(vertices.data(), int(vertices.size()));
    mesh->SetIndices(indices.data(), int(indices.size()), 0, topology);
    return *mesh;
}
} // namespace

TEST_F(LegacyParticleTest, SystematicEmissionWalksTheVerticesAcrossFrames)
{
    std::vector<int> meshes;
    Mesh& mesh = MakeMesh(meshes, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {0, 1, 2, 1, 2, 3}, 0);
    Nerin::GameObject& go = Make("mesh emitter", "MeshParticleEmitter", "MeshFilter");
    MeshParticleEmitter& e = *go.QueryComponent<MeshParticleEmitter>();
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    ASSERT_EQ(e.GetMesh().GetInstanceID(), mesh.GetInstanceID()) << "the mesh filter hands its mesh on";
    e.m_Systematic = true;
    e.m_InterpolateTriangles = true;
    e.Emit(6U, 0.0F);
    std::vector<float> xs;
    for (const Particle& p : e.GetParticles())
        xs.push_back(p.position.x);
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 1, 2}));
    e.Emit(1U, 0.0F);
    EXPECT_EQ(e.GetParticles()[6].position.x, 3.0F) << "the next frame starts at vertex 2";
    DestroySingleObject(&mesh);
}

TEST_F(LegacyParticleTest, InterpolatedPointsStayInsideTheirTriangle)
{
    std::vector<int> meshes;
    Mesh& mesh = MakeMesh(meshes, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, {0, 1, 2, 3, 4, 5}, 0);
    MeshParticleEmitter& e = *Make("mesh emitter", "MeshParticleEmitter").QueryComponent<MeshParticleEmitter>();
    e.SetMesh(PPtr<Mesh>(&mesh));
    e.m_InterpolateTriangles = true;
    e.Emit(2000U, 0.0F);
    int inFirst = 0;
    for (const Particle& p : e.GetParticles())
    {
        const Vector3f q = p.position.x >= 5.0F - 1e-5F ? p.position - Vector3f(5, 5, 0) : p.position;
        inFirst += p.position.x < 2.0F ? 1 : 0;
        EXPECT_GE(q.x, -1e-5F);
        EXPECT_GE(q.y, -1e-5F);
        EXPECT_LE(q.x + q.y, 1.0F + 1e-5F);
    }
    EXPECT_GT(inFirst, 800);
    EXPECT_LT(inFirst, 1200);
    DestroySingleObject(&mesh);
}

TEST_F(LegacyParticleTest, StripsWithoutAUsableTriangleEmitAtTheEmitter)
{
    const struct
    {
        const char* what;
        std::vector<uint16_t> indices;
    } cases[] = {
        {"two indices", {0, 1}},
        {"only degenerate triangles", {0, 0, 1, 1, 2, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<int> meshes;
        Mesh& mesh = MakeMesh(meshes, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, c.indices, 1);
        MeshParticleEmitter& e = *Make("strip emitter", "MeshParticleEmitter").QueryComponent<MeshParticleEmitter>();
        e.QueryComponent<Transform>()->SetPosition(Vector3f(7, 0, 0));
        e.SetMesh(PPtr<Mesh>(&mesh));
        e.m_InterpolateTriangles = true;
        e.ResetEmitterPos();
        e.Emit(3U, 0.0F);
        ASSERT_EQ(e.GetParticleCount(), 3);
        for (const Particle& p : e.GetParticles())
        {
            EXPECT_EQ(p.position, Vector3f(7, 0, 0));
            EXPECT_GT(p.energy, 0.0F);
        }
        DestroySingleObject(&mesh);
    }
}

// ---- Animator ----

TEST_F(LegacyParticleTest, DefaultKeysFadeInAndOut)
{
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleAnimator& animator = *e.QueryComponent<ParticleAnimator>();
    ParticleArray particles;
    for (float energy : {1.0F, 0.5F, 0.0001F})
    {
        Particle p = Alive(Vector3f(0, 0, 0), Vector3f(0, 0, 0), energy);
        p.startEnergy = 1.0F;
        particles.push_back(p);
    }
    PrivateParticleInfo info;
    animator.UpdateParticles(particles, info, 0.0F);
    ASSERT_EQ(particles.size(), 3u);
    EXPECT_EQ(particles[0].color.a, 10) << "birth";
    EXPECT_EQ(particles[1].color.a, 255) << "half life is key 2 exactly";
    EXPECT_EQ(particles[2].color.a, 10) << "death";
}

TEST_F(LegacyParticleTest, DampingIsPerSecondAtAnyFrameRate)
{
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleAnimator& animator = *e.QueryComponent<ParticleAnimator>();
    animator.m_Damping = 0.5F;
    for (int fps : {30, 120})
    {
        ParticleArray particles;
        particles.push_back(Alive(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 100.0F));
        PrivateParticleInfo info;
        for (int i = 0; i < fps; ++i)
            animator.UpdateParticles(particles, info, 1.0F / float(fps));
        EXPECT_NEAR(particles[0].velocity.x, 0.5F, 1e-4F) << fps << " fps";
    }
}

TEST_F(LegacyParticleTest, DeadParticlesAreReplacedByTheLastInTheSamePass)
{
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleArray particles;
    for (float energy : {0.01F, 5.0F, 0.01F})
        particles.push_back(Alive(Vector3f(0, 0, 0), Vector3f(0, 0, 0), energy));
    PrivateParticleInfo info;
    e.QueryComponent<ParticleAnimator>()->UpdateParticles(particles, info, 0.02F);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_FLOAT_EQ(particles[0].energy, 4.98F);
}

TEST_F(LegacyParticleTest, GrowthRaisesTheLargestSize)
{
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleAnimator& animator = *e.QueryComponent<ParticleAnimator>();
    e.m_MaxSize = 0.5F;
    e.m_MinEnergy = e.m_MaxEnergy = 3.0F;
    for (float grow : {1.0F, -0.5F})
    {
        animator.m_SizeGrow = grow;
        e.UpdateParticleSystem(0.1F);
        EXPECT_FLOAT_EQ(e.GetPrivateInfo().maxParticleSize, grow > 0.0F ? 4.0F : 0.5F);
    }
}

namespace
{
// The animator's pass one particle at a time, as written down for the component: what the four-at-a-time
// pass must give bit for bit. The colour blend is a + floor((b - a) * w / 256) per channel.
void ModelAnimate(std::vector<Particle>& particles, MinMaxAABB& aabb, const ParticleAnimator& animator, const Vector3f& axis, float dt, Rand& rand)
{
    const Vector3f forceStep = animator.m_Force * dt;
    const Vector3f axisStep = axis * dt;
    const Vector3f rndStep = animator.m_RndForce * dt;
    const float dampingFactor = std::pow(animator.m_Damping, dt);
    const float growFactor = std::pow(animator.m_SizeGrow + 1.0F, dt);
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        if (!(p.energy > 0.0F))
        {
            p = particles[count - 1];
            --count;
            continue;
        }
        if (animator.m_DoesAnimateColor)
        {
            const float u = std::max(0.0F, std::min(4.0F - 0.00001F, 4.0F * p.energy / p.startEnergy));
            const int k = int(u);
            const int w = int((u - float(k)) * 255.0F + 0.5F);
            const ColorRGBA32 a = animator.m_ColorAnimation[4 - k], b = animator.m_ColorAnimation[3 - k];
            auto blend = [w](uint8_t x, uint8_t y) { return uint8_t(int(x) + int(std::floor(double(int(y) - int(x)) * double(w) / 256.0))); };
            p.color = ColorRGBA32(blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b), blend(a.a, b.a));
        }
        p.velocity = p.velocity * dampingFactor + forceStep;
        Vector3f random;
        random.z = RangedRandom(rand, -rndStep.z, rndStep.z);
        random.y = RangedRandom(rand, -rndStep.y, rndStep.y);
        random.x = RangedRandom(rand, -rndStep.x, rndStep.x);
        p.velocity += random;
        p.velocity += Cross(axisStep, p.velocity);
        p.position += p.velocity * dt;
        p.size *= growFactor;
        aabb.m_Min = Vector3f(p.position.x < aabb.m_Min.x ? p.position.x : aabb.m_Min.x, p.position.y < aabb.m_Min.y ? p.position.y : aabb.m_Min.y,
                              p.position.z < aabb.m_Min.z ? p.position.z : aabb.m_Min.z);
        aabb.m_Max = Vector3f(aabb.m_Max.x < p.position.x ? p.position.x : aabb.m_Max.x, aabb.m_Max.y < p.position.y ? p.position.y : aabb.m_Max.y,
                              aabb.m_Max.z < p.position.z ? p.position.z : aabb.m_Max.z);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    particles.resize(count);
}
} // namespace

TEST_F(LegacyParticleTest, TheAnimatorPassMatchesTheParticleByParticleModel)
{
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleAnimator& animator = *e.QueryComponent<ParticleAnimator>();
    const ColorRGBA32 keys[5] = {ColorRGBA32(255, 0, 10, 10), ColorRGBA32(0, 255, 30, 180), ColorRGBA32(17, 99, 255, 255), ColorRGBA32(200, 3, 0, 180),
                                 ColorRGBA32(1, 254, 128, 0)};
    // deathEvery n kills records n, 2n, ... (by a short or a NaN energy); signed zeros run time backwards
    // over particles at rest on the planes x = 0 and y = 0 with both signs of zero.
    const struct
    {
        const char* name;
        size_t count;
        float dt;
        bool randomForce;
        bool animateColor;
        size_t deathEvery;
        bool signedZeros;
    } cases[] = {
        {"one", 1, 0.02F, false, true, 0, false},
        {"three", 3, 0.02F, true, true, 0, false},
        {"one block", 4, 0.02F, true, true, 0, false},
        {"a block and one", 5, 0.02F, false, true, 2, false},
        {"odd, with deaths and draws", 37, 0.02F, true, true, 3, false},
        {"every other dies, no colour", 40, 0.02F, false, false, 2, false},
        {"all die", 9, 0.5F, true, true, 1, false},
        {"many, with draws", 1001, 1.0F / 60.0F, true, true, 5, false},
        {"many, without draws", 1003, 1.0F / 60.0F, false, true, 7, false},
        {"enough for a colour table", 2051, 1.0F / 60.0F, true, true, 13, false},
        {"signed zeros", 23, -0.01F, false, false, 0, true},
        {"signed zeros, colour", 26, -0.01F, false, true, 0, true},
    };
    uint32_t seed = 11;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rand rng(seed++);
        auto signedUnit = [&rng] { return rng.GetFloat() * 2.0F - 1.0F; };
        std::vector<Particle> model;
        for (size_t i = 0; i < c.count; ++i)
        {
            Particle p{};
            p.position = Vector3f(signedUnit() * 10.0F, signedUnit() * 10.0F, signedUnit() * 10.0F);
            p.velocity = Vector3f(signedUnit(), signedUnit(), signedUnit());
            p.size = 0.1F + rng.GetFloat();
            p.rotation = signedUnit() * 3.0F;
            p.angularVelocity = signedUnit();
            p.startEnergy = 0.5F + 2.0F * rng.GetFloat();
            p.energy = p.startEnergy * rng.GetFloat() + 0.05F;
            p.color = ColorRGBA32(uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()));
            if (i % 11 == 10)
                p.startEnergy = 0.0F;
            if (c.deathEvery != 0 && (i + 1) % c.deathEvery == 0)
                p.energy = (i / c.deathEvery) % 2 == 0 ? c.dt * 0.5F : std::nanf("");
            if (c.signedZeros)
            {
                p.velocity = Vector3f(0.0F, 0.0F, 0.0F);
                const float zeros[3] = {0.0F, -0.0F, 3.0F};
                p.position.x = zeros[rng.Get() % 3];
                p.position.y = zeros[rng.Get() % 2];
            }
            model.push_back(p);
        }
        animator.m_Force = c.signedZeros ? Vector3f(0.0F, 0.0F, 0.0F) : Vector3f(0.5F, -9.8F, 0.25F);
        animator.m_Damping = c.signedZeros ? 1.0F : 0.7F;
        animator.m_SizeGrow = c.signedZeros ? 0.0F : 0.3F;
        animator.m_WorldRotationAxis = c.signedZeros ? Vector3f(0.0F, 0.0F, 0.0F) : Vector3f(0.3F, 0.5F, -0.2F);
        animator.m_LocalRotationAxis = Vector3f(0.0F, 0.0F, 0.0F);
        animator.m_RndForce = c.randomForce ? Vector3f(1.0F, 2.0F, 3.0F) : Vector3f(0.0F, 0.0F, 0.0F);
        animator.m_DoesAnimateColor = c.animateColor;
        for (int k = 0; k < 5; ++k)
            animator.m_ColorAnimation[k] = keys[k];

        ParticleArray particles;
        particles.assign(model.data(), model.data() + model.size());
        PrivateParticleInfo info;
        info.useWorldSpace = true;
        MinMaxAABB modelBounds = info.aabb;
        Rand modelRand = gParticleAnimRand;
        animator.UpdateParticles(particles, info, c.dt);
        ModelAnimate(model, modelBounds, animator, animator.m_WorldRotationAxis, c.dt, modelRand);

        ASSERT_EQ(particles.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(std::memcmp(&particles[i], &model[i], sizeof(Particle)), 0) << "particle " << i;
        EXPECT_EQ(std::memcmp(&info.aabb, &modelBounds, sizeof(MinMaxAABB)), 0) << "bounds";
        EXPECT_EQ(gParticleAnimRand.x, modelRand.x);
        EXPECT_EQ(gParticleAnimRand.y, modelRand.y);
        EXPECT_EQ(gParticleAnimRand.z, modelRand.z);
        EXPECT_EQ(gParticleAnimRand.w, modelRand.w);
    }
}

// Where the processor has AVX2 the pass runs eight particles at a time before the four-particle blocks;
// both widths must leave the same records, bounds and generator. Counts around the block sizes, deaths
// in both kinds of block, a death that empties the array inside a block, with and without draws, blends
// and the colour table.
TEST_F(LegacyParticleTest, TheAnimatorPassIsTheSameAtBothBlockWidths)
{
    struct RestoreEightLanes
    {
        ~RestoreEightLanes() { ParticleSimdAllowEightLanes(true); }
    } restore;
    EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
    ParticleAnimator& animator = *e.QueryComponent<ParticleAnimator>();
    animator.m_Force = Vector3f(0.5F, -9.8F, 0.25F);
    animator.m_Damping = 0.7F;
    animator.m_SizeGrow = 0.3F;
    animator.m_WorldRotationAxis = Vector3f(0.3F, 0.5F, -0.2F);
    const struct
    {
        const char* name;
        size_t count;
        bool randomForce;
        bool animateColor;
        size_t deathEvery;
    } cases[] = {
        {"seven", 7, true, true, 0},         {"eight", 8, false, true, 0},        {"eight and four and one", 13, true, true, 0},
        {"deaths", 61, true, true, 3},       {"all die", 16, false, true, 1},     {"every other dies", 40, false, false, 2},
        {"table, draws", 2063, true, true, 9}, {"table", 2056, false, true, 0},
    };
    uint32_t seed = 41;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rand rng(seed++);
        std::vector<Particle> start;
        for (size_t i = 0; i < c.count; ++i)
        {
            Particle p{};
            p.position = Vector3f(rng.GetFloat() * 20.0F - 10.0F, rng.GetFloat() * 20.0F - 10.0F, rng.GetFloat() * 20.0F - 10.0F);
            p.velocity = Vector3f(rng.GetFloat() * 2.0F - 1.0F, rng.GetFloat() * 2.0F - 1.0F, rng.GetFloat() * 2.0F - 1.0F);
            p.size = 0.1F + rng.GetFloat();
            p.rotation = rng.GetFloat() * 6.0F - 3.0F;
            p.angularVelocity = rng.GetFloat() * 2.0F - 1.0F;
            p.startEnergy = i % 11 == 10 ? 0.0F : 0.5F + 2.0F * rng.GetFloat();
            p.energy = 0.05F + 2.0F * rng.GetFloat();
            p.color = ColorRGBA32(uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()), uint8_t(rng.Get()));
            if (c.deathEvery != 0 && (i + 1) % c.deathEvery == 0)
                p.energy = (i / c.deathEvery) % 2 == 0 ? 0.001F : std::nanf("");
            start.push_back(p);
        }
        animator.m_RndForce = c.randomForce ? Vector3f(1.0F, 2.0F, 3.0F) : Vector3f(0.0F, 0.0F, 0.0F);
        animator.m_DoesAnimateColor = c.animateColor;

        ParticleArray results[2];
        PrivateParticleInfo infos[2];
        Rand generators[2];
        const Rand initial = gParticleAnimRand;
        for (int width = 0; width < 2; ++width)
        {
            ParticleSimdAllowEightLanes(width == 1);
            gParticleAnimRand = initial;
            results[width].assign(start.data(), start.data() + start.size());
            infos[width].useWorldSpace = true;
            animator.UpdateParticles(results[width], infos[width], 1.0F / 60.0F);
            generators[width] = gParticleAnimRand;
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        for (size_t i = 0; i < results[0].size(); ++i)
            ASSERT_EQ(std::memcmp(&results[0][i], &results[1][i], sizeof(Particle)), 0) << "particle " << i;
        EXPECT_EQ(std::memcmp(&infos[0].aabb, &infos[1].aabb, sizeof(MinMaxAABB)), 0) << "bounds";
        EXPECT_EQ(std::memcmp(&generators[0], &generators[1], sizeof(Rand)), 0) << "generator";
    }
}

TEST_F(LegacyParticleTest, AJumpOfTheGeneratorEqualsItsSteps)
{
    const struct
    {
        uint32_t seed;
        uint64_t steps;
    } cases[] = {{2, 0}, {2, 1}, {5, 1023}, {5, 1024}, {3, 1025}, {4, 48750}, {7, 65536}, {9, 1000003}};
    for (const auto& c : cases)
    {
        Rand stepped(c.seed), jumped(c.seed);
        for (uint64_t i = 0; i < c.steps; ++i)
            stepped.Get();
        AdvanceRand(jumped, c.steps);
        EXPECT_TRUE(stepped.x == jumped.x && stepped.y == jumped.y && stepped.z == jumped.z && stepped.w == jumped.w) << c.steps << " steps";
        EXPECT_EQ(stepped.Get(), jumped.Get()) << c.steps << " steps";
    }
}

TEST_F(LegacyParticleTest, AutodestructWaitsForParticlesOrAStoppedEmitter)
{
    SetIsWorldPlaying(true);
    DelayedCallManager& calls = DelayedCalls();
    {
        SCOPED_TRACE("one-shot");
        EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
        e.m_OneShot = true;
        e.m_MinEmission = e.m_MaxEmission = 3.0F;
        e.m_MinEnergy = e.m_MaxEnergy = 0.05F;
        e.QueryComponent<ParticleAnimator>()->SetAutodestruct(true);
        e.UpdateParticleSystem(0.02F);
        EXPECT_EQ(e.GetParticleCount(), 3);
        e.UpdateParticleSystem(0.1F);
        EXPECT_EQ(e.GetParticleCount(), 0);
        EXPECT_EQ(calls.GetQueuedCount(), 0);
        e.UpdateParticleSystem(0.02F);
        EXPECT_EQ(e.GetParticleCount(), 0) << "no new burst into the empty array";
        EXPECT_EQ(calls.GetQueuedCount(), 1);
        calls.ClearAll();
    }
    {
        SCOPED_TRACE("never emitted, then stopped");
        EllipsoidParticleEmitter& e = PointEmitter("ParticleAnimator");
        e.SetEmit(false);
        e.QueryComponent<ParticleAnimator>()->SetAutodestruct(true);
        e.UpdateParticleSystem(0.02F);
        EXPECT_EQ(calls.GetQueuedCount(), 0) << "an emitter that never emitted stays";
        e.SetEmit(true);
        e.m_MinEmission = e.m_MaxEmission = 0.0F;
        e.UpdateParticleSystem(0.02F);
        e.SetEmit(false);
        EXPECT_EQ(calls.GetQueuedCount(), 0);
        e.UpdateParticleSystem(0.02F);
        EXPECT_EQ(calls.GetQueuedCount(), 1);
        calls.ClearAll();
    }
}

// ---- World collider ----

TEST_F(LegacyParticleTest, TheWorldColliderBouncesOffTheRaycastHit)
{
    PlaneRaycast raycast;
    SetIPhysics(&raycast);
    Nerin::GameObject& wall = Make("wall", "MeshFilter");
    raycast.collider = wall.QueryComponent<MeshFilter>();
    EllipsoidParticleEmitter& e = PointEmitter("WorldParticleCollider");
    WorldParticleCollider& collider = *e.QueryComponent<WorldParticleCollider>();
    EXPECT_EQ(collider.m_BounceFactor, 0.5F) << "defaults";
    EXPECT_EQ(collider.m_CollidesWith, 0xFFFFFFFFU);
    collider.m_BounceFactor = 0.0F;
    collider.m_SendCollisionMessage = true;
    collider.m_CollidesWith = 0x5U;

    ParticleArray particles;
    particles.push_back(Alive(Vector3f(3, 1, 0), Vector3f(0, 0, 0), 5.0F));
    particles.push_back(Alive(Vector3f(0, 0.04F, 0), Vector3f(0, -10, 0), 5.0F));
    PrivateParticleInfo info;
    info.useWorldSpace = true;
    collider.UpdateParticleCollider(particles, info, 0.02F);
    ASSERT_EQ(raycast.rays.size(), 1u) << "a particle at rest casts nothing";
    EXPECT_NEAR(raycast.distances[0], 0.2F + 0.05F, 1e-6F) << "the ray reaches half a size beyond";
    EXPECT_NEAR(raycast.rays[0].GetOrigin().y, 0.24F, 1e-6F);
    EXPECT_EQ(raycast.masks[0], 0x5U);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_NEAR(particles[1].position.y, 0.051F, 1e-6F) << "0.51 size in front of the surface";
    EXPECT_EQ(particles[1].velocity, Vector3f(0, 0, 0));
    EXPECT_EQ(info.aabb.m_Max.y, particles[1].position.y);
    EXPECT_EQ(s_Messages, (std::vector<std::string>{"emitter<-wall", "wall<-emitter"}));

    particles[1].position = Vector3f(0, 0.04F, 0);
    particles[1].velocity = Vector3f(0, -10, 0);
    collider.UpdateParticleCollider(particles, info, 0.02F);
    EXPECT_EQ(s_Messages.size(), 4u) << "every collision sends its own pair";

    collider.m_MinKillVelocity = 0.1F;
    particles[1].position = Vector3f(0, 0.04F, 0);
    particles[1].velocity = Vector3f(0, -10, 0);
    collider.UpdateParticleCollider(particles, info, 0.02F);
    ASSERT_EQ(particles.size(), 1u) << "stopped below the minimum speed";
    EXPECT_EQ(particles[0].position, Vector3f(3, 1, 0));
}

TEST_F(LegacyParticleTest, TheWorldColliderTakesEnergyAndWorksWithoutPhysics)
{
    EllipsoidParticleEmitter& e = PointEmitter("WorldParticleCollider");
    WorldParticleCollider& collider = *e.QueryComponent<WorldParticleCollider>();
    ParticleArray particles;
    particles.push_back(Alive(Vector3f(0, 0.04F, 0), Vector3f(0, -10, 0), 5.0F));
    PrivateParticleInfo info;
    info.useWorldSpace = true;
    collider.UpdateParticleCollider(particles, info, 0.02F);
    EXPECT_EQ(particles[0].position, Vector3f(0, 0.04F, 0)) << "nothing is hit without physics";

    PlaneRaycast raycast;
    SetIPhysics(&raycast);
    collider.m_CollisionEnergyLoss = 6.0F;
    collider.UpdateParticleCollider(particles, info, 0.02F);
    EXPECT_TRUE(particles.empty()) << "more energy lost than left";
}

// ---- Stored layouts ----

namespace
{
std::vector<uint8_t> LayoutBytes(const std::string& arguments)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_LEGACY_PARTICLE_TEST_SCRIPTS) + "/legacy_particle_layout.py", arguments));
    return run.Output();
}

bool HasAt(const std::vector<uint8_t>& bytes, size_t offset, const std::vector<uint8_t>& part)
{
    return offset + part.size() <= bytes.size() && std::equal(part.begin(), part.end(), bytes.begin() + std::ptrdiff_t(offset));
}
} // namespace

TEST_F(LegacyParticleTest, StoredLayoutsMatchTheScriptInBothByteOrders)
{
    WorldParticleCollider* collider = CreateObjectFromCode<WorldParticleCollider>();
    ParticleAnimator* animator = CreateObjectFromCode<ParticleAnimator>();
    EllipsoidParticleEmitter* ellipsoid = CreateObjectFromCode<EllipsoidParticleEmitter>();
    MeshParticleEmitter* mesh = CreateObjectFromCode<MeshParticleEmitter>();
    for (Object* o : std::initializer_list<Object*>{collider, animator, ellipsoid, mesh})
        m_Objects.push_back(o->GetInstanceID());
    collider->m_BounceFactor = 0.75F;
    collider->m_CollisionEnergyLoss = 1.5F;
    collider->m_CollidesWith = 0x80000005U;
    collider->m_SendCollisionMessage = true;
    collider->m_MinKillVelocity = -2.0F;
    const std::string colliderArgs = "collider 0.75 1.5 2147483653 1 -2";
    const std::vector<uint8_t> colliderBytes = WriteObjectBytes(*collider);
    const std::vector<uint8_t> colliderTail = LayoutBytes("le " + colliderArgs);
    ASSERT_GE(colliderBytes.size(), colliderTail.size());
    const size_t base = colliderBytes.size() - colliderTail.size();
    EXPECT_TRUE(HasAt(colliderBytes, base, colliderTail));

    const ColorRGBA32 keys[5] = {{1, 2, 3, 4}, {250, 0, 10, 255}, {9, 8, 7, 6}, {0, 0, 0, 0}, {255, 128, 64, 32}};
    for (int i = 0; i < 5; ++i)
        animator->m_ColorAnimation[i] = keys[i];
    animator->m_DoesAnimateColor = false;
    animator->m_WorldRotationAxis = Vector3f(1, 2, 3);
    animator->m_LocalRotationAxis = Vector3f(-1, 0, 0.5F);
    animator->m_SizeGrow = 0.25F;
    animator->m_RndForce = Vector3f(4, 5, 6);
    animator->m_Force = Vector3f(0, -9.5F, 0);
    animator->m_Damping = 0.5F;
    animator->m_StopSimulation = true;
    animator->SetAutodestruct(true);
    const std::string animatorArgs = "animator 0 1,2,3,4 250,0,10,255 9,8,7,6 0,0,0,0 255,128,64,32 1,2,3 -1,0,0.5 0.25 4,5,6 0,-9.5,0 0.5 1 1";
    EXPECT_TRUE(HasAt(WriteObjectBytes(*animator), base, LayoutBytes("le " + animatorArgs)));

    ellipsoid->m_MinSize = 0.5F;
    ellipsoid->m_MaxEmission = 7.0F;
    ellipsoid->m_WorldVelocity = Vector3f(1, 0, -1);
    ellipsoid->m_TangentVelocity = Vector3f(0, 2, 0);
    ellipsoid->m_RndAngularVelocity = 30.0F;
    ellipsoid->m_OneShot = true;
    ellipsoid->m_Ellipsoid = Vector3f(2, 3, 4);
    ellipsoid->m_MinEmitterRange = 0.125F;
    const std::string emitterArgs = "emitter 1 1 0.5 0.1 3 3 50 7 1,0,-1 0,0,0 0,0,0 0.05 0,2,0 0 30 0 1 1";
    EXPECT_TRUE(HasAt(WriteObjectBytes(*ellipsoid), base, LayoutBytes("le " + emitterArgs + " ellipsoid 2,3,4 0.125")));
    mesh->m_Systematic = true;
    mesh->m_MaxNormalVelocity = 2.5F;
    EXPECT_TRUE(HasAt(WriteObjectBytes(*mesh), base, LayoutBytes("le emitter 1 1 0.1 0.1 3 3 50 50 0,0,0 0,0,0 0,0,0 0.05 0,0,0 0 0 0 1 0 mesh 0 1 0 2.5")));

    // Big-endian files: the base's bytes are zeros in both orders for objects on no game object.
    const std::vector<uint8_t> zeros(base, 0);
    ASSERT_TRUE(std::all_of(colliderBytes.begin(), colliderBytes.begin() + std::ptrdiff_t(base), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> swapped = zeros;
    const std::vector<uint8_t> bigAnimator = LayoutBytes("be " + animatorArgs);
    swapped.insert(swapped.end(), bigAnimator.begin(), bigAnimator.end());
    ParticleAnimator* read = CreateObjectFromCode<ParticleAnimator>();
    m_Objects.push_back(read->GetInstanceID());
    ASSERT_TRUE(ReadAllObjectBytes(*read, swapped, true));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read->m_ColorAnimation[i], keys[i]) << "key " << i;
    EXPECT_EQ(read->m_Force, Vector3f(0, -9.5F, 0));
    EXPECT_EQ(read->GetAutodestructMode(), 1);
    EXPECT_TRUE(read->m_StopSimulation);

    swapped = zeros;
    const std::vector<uint8_t> bigEmitter = LayoutBytes("be " + emitterArgs + " ellipsoid 2,3,4 0.125");
    swapped.insert(swapped.end(), bigEmitter.begin(), bigEmitter.end());
    EllipsoidParticleEmitter* readEmitter = CreateObjectFromCode<EllipsoidParticleEmitter>();
    m_Objects.push_back(readEmitter->GetInstanceID());
    ASSERT_TRUE(ReadAllObjectBytes(*readEmitter, swapped, true));
    EXPECT_EQ(readEmitter->m_MaxEmission, 7.0F);
    EXPECT_EQ(readEmitter->m_Ellipsoid, Vector3f(2, 3, 4));
    EXPECT_EQ(readEmitter->m_RndAngularVelocity, 30.0F);
    EXPECT_TRUE(readEmitter->m_OneShot);
    EXPECT_EQ(readEmitter->m_EmitterVelocityScale, 0.05F) << "the plain reader converts nothing";

    ParticleRenderer* renderer = CreateObjectFromCode<ParticleRenderer>();
    m_Objects.push_back(renderer->GetInstanceID());
    renderer->m_CameraVelocityScale = 0.5F;
    renderer->m_StretchParticles = kStretch3D;
    renderer->m_LengthScale = 3.0F;
    renderer->m_VelocityScale = -1.0F;
    renderer->m_MaxParticleSize = 0.75F;
    renderer->SetUVAnimationXTile(4);
    renderer->SetUVAnimationYTile(2);
    renderer->SetUVAnimationCycles(1.5F);
    const std::vector<uint8_t> rendererBytes = WriteObjectBytes(*renderer);
    const std::vector<uint8_t> rendererTail = LayoutBytes("le renderer 0.5 3 3 -1 0.75 4 2 1.5");
    ASSERT_GE(rendererBytes.size(), rendererTail.size());
    EXPECT_TRUE(HasAt(rendererBytes, rendererBytes.size() - rendererTail.size(), rendererTail)) << "after the renderer's fields";

    // Damping is clamped by every transfer.
    animator->m_Damping = 3.0F;
    WriteObjectBytes(*animator);
    EXPECT_EQ(animator->m_Damping, 1.0F);
}

TEST_F(LegacyParticleTest, VersionOneEmittersReadTheirVelocityScaleFortyTimesSmaller)
{
    EllipsoidParticleEmitter* stored = CreateObjectFromCode<EllipsoidParticleEmitter>();
    m_Objects.push_back(stored->GetInstanceID());
    stored->m_EmitterVelocityScale = 2.0F;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, kNoTransferInstructionFlags);
    ASSERT_EQ(tree.m_Version, 2);
    EllipsoidParticleEmitter* read = CreateObjectFromCode<EllipsoidParticleEmitter>();
    m_Objects.push_back(read->GetInstanceID());
    ASSERT_TRUE(SafeReadObjectBytes(*read, tree, bytes));
    EXPECT_EQ(read->m_EmitterVelocityScale, 2.0F);
    tree.m_Version = 1;
    ASSERT_TRUE(SafeReadObjectBytes(*read, tree, bytes));
    EXPECT_EQ(read->m_EmitterVelocityScale, 0.05F);
}
