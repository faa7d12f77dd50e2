// The physics manager's scene queries and layers on the real kit: rays, sphere overlaps and capsule sweeps
// against numpy's geometry (query_reference.py) with layer masks, infinite distances and the hit cap, the
// reused result lists, and the layer and collider pairs that stop colliding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsQueriesTest : public PhysicsTest
{
public:
    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* go = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        PhysicsTest::TearDown();
    }
    Nerin::GameObject& Node(const std::string& name, int layer, const Vector3f& position)
    {
        Nerin::GameObject& go = MakeGameObject({.name = name.c_str(), .position = position, .layer = layer});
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
    // A static box or sphere, also described to the reference script.
    BoxCollider& Box(const std::string& name, int layer, const Vector3f& center, const Vector3f& half)
    {
        BoxCollider& box = Add<BoxCollider>(Node(name, layer, center));
        box.SetSize(half * 2.0F);
        m_Scene << "box " << name << " " << layer << " " << Words(center) << " " << Words(half) << "\n";
        return box;
    }
    SphereCollider& Sphere(const std::string& name, int layer, const Vector3f& center, float radius)
    {
        SphereCollider& sphere = Add<SphereCollider>(Node(name, layer, center));
        sphere.SetRadius(radius);
        m_Scene << "sphere " << name << " " << layer << " " << Words(center) << " " << radius << "\n";
        return sphere;
    }
    static std::string Words(const Vector3f& v)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "%.9g %.9g %.9g", double(v.x), double(v.y), double(v.z));
        return text;
    }
    // The reference's answers to the query lines, one line each.
    std::vector<std::string> Reference(const std::vector<std::string>& queries)
    {
        std::string input = m_Scene.str();
        for (const std::string& query : queries)
            input += query + "\n";
        const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/query_reference.py", "",
                                                            std::vector<uint8_t>(input.begin(), input.end()));
        std::vector<std::string> lines;
        std::istringstream stream(std::string(output.begin(), output.end()));
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        EXPECT_EQ(lines.size(), queries.size());
        lines.resize(queries.size());
        return lines;
    }
    static std::string Name(const RaycastHit& hit) { return hit.collider ? hit.collider->GetGameObject().GetName() : "?"; }

    std::vector<int> m_GameObjects;
    std::ostringstream m_Scene;
};

// "NAME:distance:px:py:pz:nx:ny:nz" words.
struct ReferenceHit
{
    std::string name;
    float distance;
    Vector3f point, normal;
};
std::vector<ReferenceHit> ParseHits(const std::string& line)
{
    std::vector<ReferenceHit> hits;
    std::istringstream words(line);
    for (std::string word; words >> word;)
    {
        if (word == "none")
            break;
        for (char& c : word)
            if (c == ':')
                c = ' ';
        std::istringstream fields(word);
        ReferenceHit hit;
        fields >> hit.name >> hit.distance >> hit.point.x >> hit.point.y >> hit.point.z >> hit.normal.x >> hit.normal.y >> hit.normal.z;
        hits.push_back(hit);
    }
    return hits;
}

void ExpectHit(const RaycastHit& hit, const std::string& name, const ReferenceHit& expected)
{
    EXPECT_EQ(name, expected.name);
    EXPECT_NEAR(hit.distance, expected.distance, 1e-3F);
    EXPECT_NEAR(hit.point.x, expected.point.x, 1e-3F);
    EXPECT_NEAR(hit.point.y, expected.point.y, 1e-3F);
    EXPECT_NEAR(hit.point.z, expected.point.z, 1e-3F);
    EXPECT_NEAR(hit.normal.x, expected.normal.x, 1e-4F);
    EXPECT_NEAR(hit.normal.y, expected.normal.y, 1e-4F);
    EXPECT_NEAR(hit.normal.z, expected.normal.z, 1e-4F);
}
} // namespace

TEST_F(PhysicsQueriesTest, RaysFindTheClosestAnyAndAllHitsOnTheLayersOfTheMask)
{
    Box("Near", 3, Vector3f(4.0F, 0.0F, 0.0F), Vector3f(0.5F, 1.0F, 1.0F));
    Sphere("Middle", 5, Vector3f(8.0F, 0.25F, 0.0F), 1.0F);
    Box("Far", 0, Vector3f(14.0F, 0.0F, 0.0F), Vector3f(1.0F, 2.0F, 2.0F));
    Box("Aside", 0, Vector3f(4.0F, 5.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
    struct Case
    {
        Vector3f origin, direction;
        float distance;
        uint32_t mask;
    };
    const Case cases[] = {
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F, 0xFFFFFFFFu},
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F, ~(1u << 3)},
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F, 1u << 0},
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 6.0F, 0xFFFFFFFFu},
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 2.0F, 0xFFFFFFFFu},
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.6F, 0.2F), 100.0F, 0xFFFFFFFFu},
        {Vector3f(20.0F, 0.5F, 0.3F), Vector3f(-1.0F, 0.0F, 0.0F), kInfinity, 0xFFFFFFFFu},
        {Vector3f(0.0F, 0.1F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 100.0F, 0u},
    };
    std::vector<std::string> queries;
    for (const Case& c : cases)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "ray %s %s %.9g %u", Words(c.origin).c_str(), Words(c.direction).c_str(),
                      std::isinf(c.distance) ? 1e30 : double(c.distance), c.mask);
        queries.push_back(line);
    }
    const std::vector<std::string> answers = Reference(queries);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(queries[i]);
        const Case& c = cases[i];
        const std::vector<ReferenceHit> expected = ParseHits(answers[i]);
        const Ray ray(c.origin, Normalize(c.direction));
        RaycastHit closest;
        const bool hit = manager->Raycast(ray, c.distance, closest, c.mask);
        ASSERT_EQ(hit, !expected.empty());
        EXPECT_EQ(manager->RaycastTest(ray, c.distance, c.mask), hit);
        if (hit)
            ExpectHit(closest, Name(closest), expected.front());
        const std::vector<RaycastHit>& all = manager->RaycastAll(ray, c.distance, c.mask);
        ASSERT_EQ(all.size(), expected.size());
        for (size_t h = 0; h < all.size(); ++h)
            ExpectHit(all[h], Name(all[h]), expected[h]);
    }
}

TEST_F(PhysicsQueriesTest, InfiniteDistancesReachTheLargestFloatForRaysAndAMillionForCapsules)
{
    Box("Distant", 0, Vector3f(500000.0F, 0.0F, 0.0F), Vector3f(500.0F, 2.0F, 2.0F));
    const Ray ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F));
    RaycastHit hit;
    EXPECT_FALSE(manager->Raycast(ray, 1000.0F, hit, 0xFFFFFFFFu));
    ASSERT_TRUE(manager->Raycast(ray, kInfinity, hit, 0xFFFFFFFFu));
    EXPECT_NEAR(hit.distance, 499500.0F, 0.1F);
    EXPECT_TRUE(manager->RaycastTest(ray, 3.4028235e38F, 0xFFFFFFFFu));

    const Vector3f a(0.0F, -0.5F, 0.0F), b(0.0F, 0.5F, 0.0F);
    const std::vector<std::string> answers = Reference({"capsule 0 -0.5 0 0 0.5 0 0.25 1 0 0 1000000 4294967295"});
    ASSERT_TRUE(manager->CapsuleCast(a, b, 0.25F, Vector3f(1.0F, 0.0F, 0.0F), kInfinity, hit, 0xFFFFFFFFu));
    float expected = 0.0F;
    ASSERT_EQ(std::sscanf(answers[0].c_str(), "Distant:%f", &expected), 1) << answers[0];
    EXPECT_NEAR(hit.distance, expected, 0.5F);
    EXPECT_EQ(Name(hit), "Distant");
    // Beyond a million the sweep stops short.
    Box("Beyond", 0, Vector3f(0.0F, 0.0F, 1500000.0F), Vector3f(500.0F, 2.0F, 2.0F));
    EXPECT_FALSE(manager->CapsuleCast(a, b, 0.25F, Vector3f(0.0F, 0.0F, 1.0F), kInfinity, hit, 0xFFFFFFFFu));
    EXPECT_TRUE(manager->RaycastTest(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F)), kInfinity, 0xFFFFFFFFu));
}

TEST_F(PhysicsQueriesTest, CapsuleSweepsMatchNumpyAndStopAtOneHundredTwentyEightHits)
{
    Box("Wall", 2, Vector3f(5.0F, 0.0F, 0.0F), Vector3f(0.5F, 3.0F, 3.0F));
    Sphere("Ball", 4, Vector3f(2.0F, 0.0F, 1.2F), 0.75F);
    struct Case
    {
        Vector3f a, b, direction;
        float radius, distance;
        uint32_t mask;
    };
    const Case cases[] = {
        {Vector3f(0.0F, -1.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 0.5F, 20.0F, 0xFFFFFFFFu},
        {Vector3f(0.0F, -1.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), 0.5F, 2.0F, 0xFFFFFFFFu},
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), Vector3f(1.0F, 0.0F, 0.0F), 0.3F, 20.0F, 1u << 4},
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), Vector3f(1.0F, 0.0F, 0.0F), 0.3F, 20.0F, 1u << 2},
    };
    std::vector<std::string> queries;
    for (const Case& c : cases)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "capsule %s %s %.9g %s %.9g %u", Words(c.a).c_str(), Words(c.b).c_str(), double(c.radius),
                      Words(c.direction).c_str(), double(c.distance), c.mask);
        queries.push_back(line);
    }
    const std::vector<std::string> answers = Reference(queries);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(queries[i]);
        const Case& c = cases[i];
        RaycastHit hit;
        const bool found = manager->CapsuleCast(c.a, c.b, c.radius, c.direction, c.distance, hit, c.mask);
        ASSERT_EQ(found, answers[i] != "none") << answers[i];
        if (!found)
            continue;
        char name[32];
        float distance = 0.0F;
        ASSERT_EQ(std::sscanf(answers[i].c_str(), "%31[^:]:%f", name, &distance), 2);
        EXPECT_EQ(Name(hit), name);
        EXPECT_NEAR(hit.distance, distance, 2e-3F);
        EXPECT_EQ(hit.barycentric.x, 0.0F);
        const std::vector<RaycastHit>& all = manager->CapsuleCastAll(c.a, c.b, c.radius, c.direction, c.distance, c.mask);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(Name(all.front()), name);
    }

    // A row of 130 plates across the path: the first 128 are reported.
    for (int i = 0; i < 130; ++i)
    {
        BoxCollider& plate = Add<BoxCollider>(Node("Plate", 7, Vector3f(0.0F, 0.0F, 10.0F + float(i))));
        plate.SetSize(Vector3f(4.0F, 4.0F, 0.1F));
    }
    const std::vector<RaycastHit>& plates =
        manager->CapsuleCastAll(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(0.0F, 0.5F, 0.0F), 0.25F, Vector3f(0.0F, 0.0F, 1.0F), 500.0F, 1u << 7);
    ASSERT_EQ(plates.size(), 128u);
    EXPECT_NEAR(plates.front().distance, 10.0F - 0.05F - 0.25F, 2e-3F);
    EXPECT_NEAR(plates.back().distance, 10.0F + 127.0F - 0.05F - 0.25F, 2e-2F);
}

TEST_F(PhysicsQueriesTest, OverlapSphereListsOnlyShapesThatReallyOverlap)
{
    Sphere("Ball", 0, Vector3f(0.0F, 0.0F, 0.0F), 1.0F);
    Box("Crate", 1, Vector3f(4.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
    Box("Other", 6, Vector3f(4.0F, 1.2F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
    struct Case
    {
        Vector3f center;
        float radius;
        uint32_t mask;
    };
    const Case cases[] = {
        // Inside the ball's bounds, outside the ball.
        {Vector3f(1.2F, 1.2F, 0.0F), 0.4F, 0xFFFFFFFFu},
        {Vector3f(1.2F, 0.0F, 0.0F), 0.4F, 0xFFFFFFFFu},
        // Inside the crate's corner region of its bounds grown by the radius, outside the crate.
        {Vector3f(4.8F, -0.8F, 0.8F), 0.4F, 0xFFFFFFFFu},
        {Vector3f(4.0F, 0.7F, 0.0F), 0.3F, 0xFFFFFFFFu},
        {Vector3f(4.0F, 0.7F, 0.0F), 0.3F, 1u << 6},
        {Vector3f(2.0F, 0.0F, 0.0F), 3.0F, ~1u},
    };
    std::vector<std::string> queries;
    for (const Case& c : cases)
    {
        char line[160];
        std::snprintf(line, sizeof(line), "overlap %s %.9g %u", Words(c.center).c_str(), double(c.radius), c.mask);
        queries.push_back(line);
    }
    const std::vector<std::string> answers = Reference(queries);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(queries[i]);
        std::vector<std::string> names;
        for (Collider* collider : manager->OverlapSphere(cases[i].center, cases[i].radius, cases[i].mask))
            names.push_back(collider->GetGameObject().GetName());
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        EXPECT_EQ(joined.empty() ? "none" : joined, answers[i]);
        EXPECT_EQ(manager->SphereTest(cases[i].center, cases[i].radius, cases[i].mask), !names.empty());
    }
    EXPECT_TRUE(manager->CapsuleTest(Vector3f(2.0F, -3.0F, 0.0F), Vector3f(2.0F, 3.0F, 0.0F), 1.6F, 0xFFFFFFFFu));
    EXPECT_FALSE(manager->CapsuleTest(Vector3f(2.0F, -3.0F, 0.0F), Vector3f(2.0F, 3.0F, 0.0F), 0.9F, 0xFFFFFFFFu));
}

TEST_F(PhysicsQueriesTest, SecondRaycastAllInvalidatesTheFirstList)
{
    Box("Target", 0, Vector3f(3.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
    const std::vector<RaycastHit>& first = manager->RaycastAll(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), 10.0F, 0xFFFFFFFFu);
    ASSERT_EQ(first.size(), 1u);
    const std::vector<RaycastHit>& second = manager->RaycastAll(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(-1.0F, 0.0F, 0.0F)), 10.0F, 0xFFFFFFFFu);
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(first.empty());
}

TEST_F(PhysicsQueriesTest, IgnoredLayersAndColliderPairsStopColliding)
{
    LogCapture log;
    const std::vector<uint32_t> before = manager->GetLayerCollisionMatrix();
    manager->IgnoreCollision(3, 5, true);
    const std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
    EXPECT_EQ(matrix[3], 0xFFFFFFFFu & ~(1u << 5));
    EXPECT_EQ(matrix[5], 0xFFFFFFFFu & ~(1u << 3));
    EXPECT_TRUE(manager->GetIgnoreCollision(5, 3));
    EXPECT_TRUE(manager->GetIgnoreCollision(3, 5));
    EXPECT_FALSE(manager->GetIgnoreCollision(3, 4));
    EXPECT_EQ(manager->GetLayerCollisionMask(3), matrix[3]);
    for (size_t row = 0; row < 32; ++row)
        if (row != 3 && row != 5)
        {
            EXPECT_EQ(matrix[row], before[row]) << row;
        }

    const std::vector<uint32_t> kept = matrix;
    for (const auto& [a, b] : {std::pair(32, 0), std::pair(-1, 0), std::pair(0, 40)})
    {
        log.Clear();
        manager->IgnoreCollision(a, b, true);
        EXPECT_EQ(log.Count("layer numbers must be between 0 and 32"), 1) << a << " " << b;
        EXPECT_FALSE(manager->GetIgnoreCollision(a, b));
    }
    EXPECT_EQ(manager->GetLayerCollisionMatrix(), kept);

    // A body on layer 3 falls through a floor on layer 5, and one on layer 4 lands on it.
    GetTimeManager().SetFixedDeltaTime(0.02F);
    Box("Floor", 5, Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F));
    Nerin::GameObject& ghost = Node("Ghost", 3, Vector3f(-2.0F, 1.0F, 0.0F));
    Add<Rigidbody>(ghost);
    Add<BoxCollider>(ghost);
    Nerin::GameObject& lander = Node("Lander", 4, Vector3f(2.0F, 1.0F, 0.0F));
    Add<Rigidbody>(lander);
    BoxCollider& landerBox = Add<BoxCollider>(lander);
    for (int i = 0; i < 60; ++i)
        manager->PhysicsFixedUpdate();
    EXPECT_LT(ghost.GetComponent<Transform>().GetPosition().y, -1.0F);
    EXPECT_NEAR(lander.GetComponent<Transform>().GetPosition().y, 0.5F, 0.03F);

    // Two colliders: the lander's pair with the floor is ignored and it drops through.
    BoxCollider& floor = *static_cast<BoxCollider*>(manager->OverlapSphere(Vector3f(0.0F, -0.5F, 0.0F), 0.1F, 1u << 5).front());
    manager->IgnoreCollision(landerBox, floor, true);
    lander.GetComponent<Rigidbody>().WakeUp();
    for (int i = 0; i < 60; ++i)
        manager->PhysicsFixedUpdate();
    EXPECT_LT(lander.GetComponent<Transform>().GetPosition().y, -1.0F);

    // A collider without a shape is refused.
    log.Clear();
    landerBox.SetEnabled(false);
    manager->IgnoreCollision(landerBox, floor, false);
    EXPECT_EQ(log.Count("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision"), 1);
}

TEST_F(PhysicsQueriesTest, BoxHitHasNoTextureCoordinateAndLensFlaresAskTheManager)
{
    BoxCollider& box = Box("Target", 2, Vector3f(3.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0.0F, 0.2F, 0.1F), Vector3f(1.0F, 0.0F, 0.0F)), 10.0F, hit, 0xFFFFFFFFu));
    const Vector2f uv = CalculateRaycastTexcoord(&box, hit.barycentric, hit.point, hit.faceID, 0);
    EXPECT_EQ(uv.x, 0.0F);
    EXPECT_EQ(uv.y, 0.0F);

    IPhysics* flares = GetIPhysics();
    ASSERT_NE(flares, nullptr);
    EXPECT_TRUE(flares->PhysicsRaycastTest(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), kInfinity, 1u << 2));
    EXPECT_FALSE(flares->PhysicsRaycastTest(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), kInfinity, ~(1u << 2)));
    EXPECT_FALSE(flares->PhysicsRaycastTest(Ray(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), 2.0F, 0xFFFFFFFFu));
}
