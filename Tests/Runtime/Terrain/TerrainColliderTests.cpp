// The terrain collider on the real kit: rays and resting spheres against numpy's two triangles per cell
// (terrain_reference.py "interp"), the 4-byte height-field samples against a hand-made table, block
// updates in place, tree capsules and their messages, play-only trees, the equal-reference rule, the pose
// that follows the transform's position only, and the clean-up on the will-be-destroyed notice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule, &kTerrainModule}, EngineTestEnvironment::kWithMessageHandlers));

class TerrainColliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, Keep(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault)));
        manager = static_cast<PhysicsManager*>(Keep(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault)));
        manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            {
                if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        m_Objects.clear();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    }
    Object* Keep(Object* object)
    {
        m_Objects.insert(m_Objects.begin() + std::ptrdiff_t(m_Kept++), object->GetInstanceID());
        return object;
    }
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }
    Nerin::GameObject& Node(const char* name, const Vector3f& position)
    {
        Nerin::GameObject& go = MakeGameObject({.name = name, .position = position});
        m_Objects.push_back(go.GetInstanceID());
        return go;
    }
    // 65 x 65 samples over 64 x 20 x 64: random heights, a saddle around sample (40, 40) and a flat
    // plateau of height 0.5 over samples 8..16.
    TerrainData& MakeTerrain()
    {
        TerrainData& data = *CreateObjectFromCode<TerrainData>();
        m_Objects.push_back(data.GetInstanceID());
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(65);
        heightmap.SetSize(Vector3f(64.0F, 20.0F, 64.0F));
        std::mt19937 random(97);
        std::uniform_real_distribution<float> height(0.1F, 0.6F);
        std::vector<float> values(65 * 65);
        for (int z = 0; z < 65; ++z)
            for (int x = 0; x < 65; ++x)
            {
                float h = height(random);
                if (x >= 36 && x <= 44 && z >= 36 && z <= 44)
                    h = 0.4F + 0.01F * float((x - 40) * (x - 40) - (z - 40) * (z - 40));
                if (x >= 8 && x <= 16 && z >= 8 && z <= 16)
                    h = 0.5F;
                values[size_t(z) * 65 + size_t(x)] = h;
            }
        heightmap.SetHeights(0, 0, 65, 65, values.data(), false);
        return data;
    }
    TerrainCollider& MakeCollider(TerrainData& data, const Vector3f& position)
    {
        Nerin::GameObject& go = Node("Terrain", position);
        TerrainCollider& collider = Add<TerrainCollider>(go);
        collider.SetTerrainData(PPtr<TerrainData>(&data));
        data.AddUser(&go);
        return collider;
    }
    // Numpy's interpolated world heights at the normalised points.
    std::vector<float> ReferenceHeights(const Heightmap& heightmap, const std::vector<float>& points)
    {
        std::string samples;
        for (int16_t s : heightmap.GetRawHeights())
            samples.append(reinterpret_cast<const char*>(&s), 2);
        PythonScriptRun run;
        run.Write("points.bin", std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float)));
        EXPECT_TRUE(run.Run(NERIN_TERRAIN_REFERENCE, "interp 65 20 " + run.Argument("points.bin"),
                            std::vector<uint8_t>(samples.begin(), samples.end())));
        std::vector<float> heights;
        std::istringstream in(run.OutputText());
        float h;
        while (in >> h)
            heights.push_back(h);
        return heights;
    }
    physkit::PhysicsKit& Kit() { return *GetDynamicsSDK(); }

    PhysicsManager* manager = nullptr;

private:
    std::vector<int> m_Objects;
    size_t m_Kept = 0;
};
} // namespace

TEST_F(TerrainColliderTest, RaysHitTheInterpolatedHeightAndTheTerrainsTextureCoordinatesOnRandomAndSaddleCells)
{
    TerrainData& data = MakeTerrain();
    const Vector3f corner(10.0F, 2.0F, -5.0F);
    TerrainCollider& collider = MakeCollider(data, corner);
    ASSERT_TRUE(collider.GetShape());
    std::vector<float> points;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> where(0.01F, 0.99F);
    for (int i = 0; i < 60; ++i)
        points.push_back(where(random));
    // Saddle cells, both triangles of each.
    for (float c : {38.3F, 39.7F, 40.2F, 41.6F})
        for (float d : {38.8F, 40.1F, 41.3F})
        {
            points.push_back(c / 64.0F);
            points.push_back(d / 64.0F);
        }
    const std::vector<float> expected = ReferenceHeights(data.GetHeightmap(), points);
    ASSERT_EQ(expected.size(), points.size() / 2);
    for (size_t k = 0; k < expected.size(); ++k)
    {
        const float x = corner.x + points[2 * k] * 64.0F;
        const float z = corner.z + points[2 * k + 1] * 64.0F;
        RaycastHit hit;
        ASSERT_TRUE(manager->Raycast(Ray(Vector3f(x, 100.0F, z), Vector3f(0.0F, -1.0F, 0.0F)), 200.0F, hit, 0xFFFFFFFFu)) << k;
        EXPECT_NEAR(hit.point.y, expected[k] + corner.y, 2e-3) << "point " << points[2 * k] << ", " << points[2 * k + 1];
        EXPECT_EQ(hit.collider, &collider);
        // A hit's texture coordinates are its place across the terrain, from the collider's corner.
        const Vector2f uv = CalculateRaycastTexcoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 0);
        EXPECT_NEAR(uv.x, points[2 * k], 1e-5) << k;
        EXPECT_NEAR(uv.y, points[2 * k + 1], 1e-5) << k;
    }
    EXPECT_FLOAT_EQ(collider.GetCachedInvSize().x, 1.0F / 64.0F);
    EXPECT_FLOAT_EQ(collider.GetCachedInvSize().y, 1.0F / 20.0F);
}

TEST_F(TerrainColliderTest, ADroppedBallRestsOnTheGroundAndBlockUpdatesAreSeen)
{
    TerrainData& data = MakeTerrain();
    MakeCollider(data, Vector3f(0.0F, 0.0F, 0.0F));
    Nerin::GameObject& ball = Node("Ball", Vector3f(12.0F, 15.0F, 12.0F));
    Add<Rigidbody>(ball);
    Add<SphereCollider>(ball).SetRadius(0.5F);
    for (int i = 0; i < 300; ++i)
        manager->PhysicsFixedUpdate();
    // The plateau is at 0.5 of 20, in sample units 16383 / 32766.
    const float ground = float(int(0.5F * 32766.0F + 0.5F)) * 20.0F / 32766.0F;
    EXPECT_NEAR(ball.GetComponent<Transform>().GetPosition().y, ground + 0.5F, 0.03F);
    EXPECT_NEAR(ball.GetComponent<Transform>().GetPosition().x, 12.0F, 0.05F);

    // A block written into the heightmap reaches the field in place.
    std::vector<float> raised(9 * 9, 0.75F);
    data.GetHeightmap().SetHeights(8, 8, 9, 9, raised.data(), false);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(12.0F, 100.0F, 12.0F), Vector3f(0.0F, -1.0F, 0.0F)), 200.0F, hit, 0xFFFFFFFFu));
    EXPECT_NEAR(hit.point.y, float(int(0.75F * 32766.0F + 0.5F)) * 20.0F / 32766.0F, 1e-3);
}

TEST_F(TerrainColliderTest, SamplesCarryTheHeightAndTheMaterialBytes)
{
    TerrainData& data = *CreateObjectFromCode<TerrainData>();
    Keep(&data);
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    // Materials are numbered by the kit as they are made: make them until one has index 3.
    PhysicMaterial* third = nullptr;
    for (int i = 0; i < 8 && (third == nullptr || third->GetMaterialIndex() < 3); ++i)
        third = static_cast<PhysicMaterial*>(Keep(CreateObjectFromCode<PhysicMaterial>()));
    ASSERT_EQ(third->GetMaterialIndex(), 3);
    heightmap.SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(third));
    const float values[] = {1234.0F / 32766.0F, 32766.0F / 32766.0F, 0.0F, 7.0F / 32766.0F};
    heightmap.SetHeights(4, 6, 2, 2, values, false);
    std::vector<uint32_t> samples;
    heightmap.BuildNxSamples(4, 6, 2, 2, samples);
    ASSERT_EQ(samples.size(), 4U);
    // x then z: (4, 6), (4, 7), (5, 6), (5, 7); material 3 gives 3 x 257 + 128 = 899 = 0x0383.
    const uint8_t expected[16] = {0xD2, 0x04, 0x83, 0x03, 0x00, 0x00, 0x83, 0x03, 0xFE, 0x7F, 0x83, 0x03, 0x07, 0x00, 0x83, 0x03};
    EXPECT_EQ(std::memcmp(samples.data(), expected, 16), 0);

    TerrainCollider& collider = MakeCollider(data, Vector3f(0.0F, 0.0F, 0.0F));
    physkit::ShapeDesc desc;
    ASSERT_TRUE(Kit().GetShapeDesc(collider.GetShape(), desc));
    EXPECT_EQ(desc.type, physkit::ShapeType::HeightField);
    EXPECT_EQ(desc.materialIndexHighBits, 0);
    EXPECT_EQ(desc.holeMaterial, 1);
    EXPECT_FLOAT_EQ(desc.heightScale, 1.0F / 32766.0F);
}

TEST_F(TerrainColliderTest, TreeCapsulesFollowTheirPrefabsOnlyWhilePlaying)
{
    TerrainData& data = MakeTerrain();
    Nerin::GameObject& prefab = Node("Fir", Vector3f(0.0F, 0.0F, 0.0F));
    CapsuleCollider& capsule = Add<CapsuleCollider>(prefab);
    capsule.SetRadius(0.5F);
    capsule.SetHeight(4.0F);
    capsule.SetCenter(Vector3f(0.0F, 2.0F, 0.5F));
    TreePrototype prototype;
    prototype.prefab = PPtr<Nerin::GameObject>(&prefab);
    data.GetTreeDatabase().SetTreePrototypes({prototype});
    TreeInstance tree{};
    tree.position = Vector3f(0.25F, 0.5F, 0.75F);
    tree.widthScale = -2.0F;
    tree.heightScale = 1.0F;
    tree.index = 0;
    TreeInstance stray = tree;
    stray.index = 1;
    data.GetTreeDatabase().GetInstances() = {stray, tree};

    TerrainCollider& outside = MakeCollider(data, Vector3f(100.0F, 0.0F, 0.0F));
    EXPECT_TRUE(outside.GetTreeShapes().empty()) << "no tree colliders outside play";

    SetIsWorldPlaying(true);
    LogCapture log;
    TerrainCollider& collider = MakeCollider(data, Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_EQ(log.Count("Prototype for tree missing."), 1);
    ASSERT_EQ(collider.GetTreeShapes().size(), 1U);
    physkit::ShapeDesc desc;
    ASSERT_TRUE(Kit().GetShapeDesc(collider.GetTreeShapes()[0], desc));
    EXPECT_EQ(desc.type, physkit::ShapeType::Capsule);
    EXPECT_FLOAT_EQ(desc.radius, 1.0F);
    EXPECT_FLOAT_EQ(desc.height, 2.0F);
    const physkit::ShapeHandle treeShape = collider.GetTreeShapes()[0];
    const physkit::ActorHandle actor = Kit().GetShapeActor(treeShape);
    // Signed scales place the centre: (0.25 x 64 + 1 + 0 x -2, 0.5 x 20 + 2 + 2, 0.75 x 64 + 3 + 0.5 x -2).
    const Vector3f p = Kit().GetGlobalPosition(actor);
    EXPECT_NEAR(p.x, 17.0F, 1e-4);
    EXPECT_NEAR(p.y, 14.0F, 1e-4);
    EXPECT_NEAR(p.z, 50.0F, 1e-4);
    EXPECT_FALSE(Kit().IsDynamic(actor));

    // Off: the next creation builds none.
    collider.SetCreateTreeColliders(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    EXPECT_FALSE(Kit().GetShapeActor(treeShape)) << "the old tree actor is released";
}

TEST_F(TerrainColliderTest, EqualDataRebuildsNothingAndThePoseFollowsThePositionOnly)
{
    TerrainData& data = MakeTerrain();
    TerrainCollider& collider = MakeCollider(data, Vector3f(5.0F, 1.0F, 5.0F));
    const physkit::ShapeHandle shape = collider.GetShape();
    ASSERT_TRUE(shape);
    collider.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(collider.GetShape(), shape);
    EXPECT_EQ(data.GetHeightmap().GetTerrainColliders().front(), &collider.GetColliderNode());

    Transform& transform = collider.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(Vector3f(-20.0F, 4.0F, 8.0F));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.0F));
    const physkit::ActorHandle actor = Kit().GetShapeActor(collider.GetShape());
    const Vector3f p = Kit().GetGlobalPosition(actor);
    EXPECT_NEAR(p.x, -20.0F, 1e-5);
    EXPECT_NEAR(p.y, 4.0F, 1e-5);
    EXPECT_NEAR(p.z, 8.0F, 1e-5);
    const Quaternionf q = Kit().GetGlobalRotation(actor);
    EXPECT_NEAR(q.w, 1.0F, 1e-6);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(-8.0F, 100.0F, 20.0F), Vector3f(0.0F, -1.0F, 0.0F)), 200.0F, hit, 0xFFFFFFFFu));
    EXPECT_NEAR(hit.point.y, data.GetHeightmap().GetInterpolatedHeight(12.0F / 64.0F, 12.0F / 64.0F) + 4.0F, 2e-3);

    // A null reference: no shape; the will-be-destroyed notice cleans up a live one.
    TerrainCollider& other = MakeCollider(data, Vector3f(0.0F, 0.0F, 0.0F));
    ASSERT_TRUE(other.GetShape());
    EXPECT_EQ(data.GetHeightmap().GetTerrainColliders().front(), &other.GetColliderNode());
    other.SetTerrainData(PPtr<TerrainData>());
    EXPECT_FALSE(other.GetShape());
    data.UpdateUsers(TerrainData::kChangedWillBeDestroyed);
    EXPECT_FALSE(collider.GetShape());
    EXPECT_FALSE(collider.GetColliderNode().IsInList());
}
