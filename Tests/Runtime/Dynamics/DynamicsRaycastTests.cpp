// The batched raycasts on the real kit: the published interface, the nearest hit of non-trigger colliders,
// zero-length segments, the 256-candidate cap, the same answers from one and from four threads, and job
// threads casting while the main thread moves colliders and queries the scene.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"

namespace
{
class DynamicsRaycastTest : public PhysicsTest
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
    BoxCollider& Box(const Vector3f& center, const Vector3f& size, int layer = 0)
    {
        Nerin::GameObject* go = CreateGameObject("Box", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        go->SetLayer(layer);
        go->GetComponent<Transform>().SetPosition(center);
        std::string error;
        BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*go, ClassID(BoxCollider), nullptr, &error));
        EXPECT_NE(box, nullptr) << error;
        box->SetSize(size);
        return *box;
    }
    IRaycast& Batch()
    {
        IRaycast* raycast = GetRaycastInterface();
        EXPECT_NE(raycast, nullptr);
        return *raycast;
    }
    std::vector<BatchedRaycastResult> Cast(const std::vector<BatchedRaycast>& segments, uint32_t mask = 0xFFFFFFFFu, bool staticOnly = false)
    {
        std::vector<BatchedRaycastResult> results(segments.size());
        results.resize(Batch().BatchIntersect(segments.data(), segments.size(), results.data(), mask, staticOnly));
        return results;
    }
    static BatchedRaycast Segment(const Vector3f& from, const Vector3f& to) { return BatchedRaycast{0, from, to}; }

    std::vector<int> m_GameObjects;
};
} // namespace

TEST_F(DynamicsRaycastTest, NearestNonTriggerHitOfEachSegmentIsReported)
{
    BoxCollider& nearBox = Box(Vector3f(3.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    BoxCollider& farBox = Box(Vector3f(6.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    Box(Vector3f(0.0F, 0.0F, 3.0F), Vector3f(1.0F, 1.0F, 1.0F)).SetIsTrigger(true);
    // A body's collider reports the body.
    Nerin::GameObject* bodyObject = CreateGameObject("Body", "Transform", nullptr);
    m_GameObjects.push_back(bodyObject->GetInstanceID());
    bodyObject->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, -3.0F));
    std::string error;
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*bodyObject, ClassID(Rigidbody), nullptr, &error));
    BoxCollider* bodyBox = static_cast<BoxCollider*>(AddComponent(*bodyObject, ClassID(BoxCollider), nullptr, &error));
    ASSERT_TRUE(body && bodyBox) << error;
    manager->SetRaycastsHitTriggers(true);

    const std::vector<BatchedRaycast> segments = {
        Segment(Vector3f(0.0F, 0.2F, 0.0F), Vector3f(10.0F, 0.2F, 0.0F)),  // both boxes: the near one
        Segment(Vector3f(10.0F, 0.0F, 0.1F), Vector3f(0.0F, 0.0F, 0.1F)),  // from the other side: the far one
        Segment(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 10.0F)),  // only the trigger
        Segment(Vector3f(2.5F, 0.0F, 0.0F), Vector3f(2.5F, 0.0F, 0.0F)),   // no length, on the near box's face
        Segment(Vector3f(0.0F, 5.0F, 0.0F), Vector3f(10.0F, 5.0F, 0.0F)),  // above everything
        Segment(Vector3f(0.1F, 0.0F, 0.0F), Vector3f(0.1F, 0.0F, -10.0F)), // the body's box
    };
    const std::vector<BatchedRaycastResult> results = Cast(segments);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].index, 0u);
    EXPECT_NEAR(results[0].point.x, 2.5F, 1e-4F);
    EXPECT_NEAR(results[0].normal.x, -1.0F, 1e-5F);
    EXPECT_EQ(results[0].collider, nearBox.GetInstanceID());
    EXPECT_EQ(results[0].body, nearBox.GetInstanceID());
    EXPECT_EQ(results[1].index, 1u);
    EXPECT_NEAR(results[1].point.x, 6.5F, 1e-4F);
    EXPECT_NEAR(results[1].normal.x, 1.0F, 1e-5F);
    EXPECT_EQ(results[1].collider, farBox.GetInstanceID());
    EXPECT_EQ(results[2].index, 5u);
    EXPECT_NEAR(results[2].point.z, -2.5F, 1e-4F);
    EXPECT_EQ(results[2].collider, bodyBox->GetInstanceID());
    EXPECT_EQ(results[2].body, body->GetInstanceID());

    // Static shapes only: the body's box is passed over; a mask without layer 0 finds nothing.
    EXPECT_EQ(Cast(segments, 0xFFFFFFFFu, true).size(), 2u);
    EXPECT_TRUE(Cast(segments, ~1u).empty());
    EXPECT_TRUE(Cast({}).empty());
}

TEST_F(DynamicsRaycastTest, OnlyTheFirstTwoHundredFiftySixCandidatesAreTested)
{
    // 300 boxes in a row, one segment through each: the kit answers the candidates in the order the
    // boxes were made.
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 300; ++i)
    {
        Box(Vector3f(float(i), 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F));
        segments.push_back(Segment(Vector3f(float(i), 2.0F, 0.0F), Vector3f(float(i), -2.0F, 0.0F)));
    }
    const std::vector<BatchedRaycastResult> results = Cast(segments);
    ASSERT_EQ(results.size(), 256u);
    for (size_t r = 0; r < results.size(); ++r)
        EXPECT_EQ(results[r].index, uint32_t(r));
}

TEST_F(DynamicsRaycastTest, OneAndFourThreadsGiveTheSameResults)
{
    for (int i = 0; i < 40; ++i)
        Box(Vector3f(float(i % 8) * 2.0F, float(i / 8) * 2.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F + 0.05F * float(i)));
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 400; ++i)
    {
        const float x = float(i % 20) * 0.8F - 1.0F, y = float(i / 20) * 0.5F - 1.0F;
        segments.push_back(Segment(Vector3f(x, y, -5.0F), Vector3f(x + 0.3F, y - 0.2F, 5.0F)));
    }
    const std::vector<BatchedRaycastResult> single = Cast(segments);
    ASSERT_GT(single.size(), 100u);

    // Four quarters cast at once, each on its own thread.
    std::vector<std::vector<BatchedRaycastResult>> parts(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const size_t begin = t * 100;
            parts[t].resize(100);
            parts[t].resize(Batch().BatchIntersect(segments.data() + begin, 100, parts[t].data(), 0xFFFFFFFFu, false));
            for (BatchedRaycastResult& result : parts[t])
                result.index += uint32_t(begin);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<BatchedRaycastResult> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    ASSERT_EQ(joined.size(), single.size());
    for (size_t r = 0; r < single.size(); ++r)
    {
        EXPECT_EQ(joined[r].index, single[r].index);
        EXPECT_EQ(joined[r].collider, single[r].collider);
        EXPECT_EQ(joined[r].point.x, single[r].point.x);
        EXPECT_EQ(joined[r].point.y, single[r].point.y);
        EXPECT_EQ(joined[r].point.z, single[r].point.z);
    }
}

// As particle jobs cast while `LateUpdate` scripts move colliders and ask the scene on the main thread.
TEST_F(DynamicsRaycastTest, JobThreadsCastWhileTheMainThreadMovesCollidersAndQueries)
{
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 16; ++i)
        boxes.push_back(&Box(Vector3f(float(i), 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)));
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 64; ++i)
        segments.push_back(Segment(Vector3f(float(i) * 0.25F + 0.1F, 3.0F, 0.0F), Vector3f(float(i) * 0.25F + 0.1F, -3.0F, 0.0F)));
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::vector<std::thread> jobs;
    for (int t = 0; t < 3; ++t)
        jobs.emplace_back([&] {
            std::vector<BatchedRaycastResult> results(segments.size());
            while (!stop.load())
            {
                const size_t hits = Batch().BatchIntersect(segments.data(), segments.size(), results.data(), 0xFFFFFFFFu, false);
                EXPECT_LE(hits, segments.size());
                ++batches;
            }
        });
    for (int frame = 0; frame < 200; ++frame)
    {
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(float(i), 0.1F * float((frame + int(i)) % 7), 0.0F));
        RaycastHit hit;
        manager->Raycast(Ray(Vector3f(-2.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F)), 100.0F, hit, 0xFFFFFFFFu);
        manager->OverlapSphere(Vector3f(4.0F, 0.0F, 0.0F), 1.0F, 0xFFFFFFFFu);
    }
    while (batches.load() < 30)
        std::this_thread::yield();
    stop = true;
    for (std::thread& job : jobs)
        job.join();
    // Settled again: every segment that reaches a box down its column hits.
    EXPECT_GE(Cast(segments).size(), 60u);
}
