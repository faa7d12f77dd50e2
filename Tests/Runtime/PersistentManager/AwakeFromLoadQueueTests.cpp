// Awakening order of the six queues, script execution order, and resolution by instance ID.

#include <map>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    std::vector<int> s_AwakeOrder;
    std::map<int, int> s_ExecutionOrders;  // instance ID -> order; absent: no script

    // An object that claims whatever class it is given and records its awakening.
    class Probe : public EditorExtension
    {
    public:
        Probe(int classID, int instanceID) : EditorExtension(kMemBaseObject, kObjectCreateFromLoadingThread), m_FakeClassID(classID)
        {
            SetInstanceID(instanceID);
            Object::RegisterInstanceID(this);
        }
        int GetClassIDVirtualInternal() const override { return m_FakeClassID; }
        void AwakeFromLoad(AwakeFromLoadMode mode) override
        {
            s_AwakeOrder.push_back(GetInstanceID());
            m_Mode = mode;
        }
        void CheckConsistency() override { ++m_ConsistencyChecks; }
        int m_FakeClassID;
        int m_Mode = -1;
        int m_ConsistencyChecks = 0;
    };

    bool TestExecutionOrder(Object& behaviour, int& order)
    {
        auto it = s_ExecutionOrders.find(behaviour.GetInstanceID());
        if (it == s_ExecutionOrders.end())
            return false;
        order = it->second;
        return true;
    }

    struct TestScripting : IScriptingRuntime
    {
        void AttachCurrentThread() override {}
        void DetachCurrentThread() override {}
        void CollectGarbage() override {}
        bool GetScriptExecutionOrder(Object& behaviour, int& order) override { return TestExecutionOrder(behaviour, order); }
        void SendMouseEvents(bool) override {}
    } s_Scripting;

    class AwakeQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_AwakeOrder.clear();
            s_ExecutionOrders.clear();
            SetIScriptingRuntime(&s_Scripting);
        }
        void TearDown() override
        {
            SetIScriptingRuntime(nullptr);
            DestroyObjects(m_IDs);
        }
        Probe* Make(int classID, int instanceID)
        {
            Probe* probe = NERIN_NEW(Probe, kMemBaseObject)(classID, instanceID);
            m_Probes.push_back(probe);
            m_IDs.push_back(instanceID);
            return probe;
        }
        std::vector<Probe*> m_Probes;
        std::vector<int> m_IDs;
    };
}

TEST_F(AwakeQueueTest, QueuesAwakeInDependencyOrder)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    // Added in reverse of the order they must wake in.
    const struct
    {
        int classID;
        int instanceID;
        int queue;
    } items[] = {
        { 114, 100014, 5 },  // script behaviour
        { 156, 100012, 4 },  // terrain data
        { 4, 100010, 3 },    // a component (Transform)
        { 1, 100008, 3 },    // game object
        { 54, 100006, 2 },   // rigid body
        { 49, 100004, 1 },   // an asset
        { 5, 100002, 0 },    // a game manager
    };
    for (const auto& item : items)
        queue.Add(*Make(item.classID, item.instanceID));
    for (const auto& item : items)
        EXPECT_EQ(1u + (item.queue == 3 ? 1u : 0u), queue.GetItemCount(item.queue)) << item.classID;

    queue.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<int>{ 100002, 100004, 100006, 100010, 100008, 100012, 100014 }), s_AwakeOrder);
    EXPECT_EQ(int(kDidLoadFromDisk), m_Probes[0]->m_Mode);

    std::vector<int> ids;
    queue.ExtractAllObjects(ids);
    EXPECT_EQ((std::vector<int>{ 100002, 100004, 100006, 100010, 100008, 100012, 100014 }), ids);
}

TEST_F(AwakeQueueTest, ScriptsFollowExecutionOrderThenDescendingID)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    s_ExecutionOrders = { { 200002, 100 }, { 200004, -100 }, { 200006, 0 }, { 200010, 0 } };
    // 200008 has no script and sorts with order 0.
    for (int id : { 200002, 200004, 200006, 200008, 200010 })
        queue.Add(*Make(114, id));
    queue.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<int>{ 200004, 200010, 200008, 200006, 200002 }), s_AwakeOrder);
}

TEST_F(AwakeQueueTest, PersistentManagerFormSortsEveryQueueByAscendingID)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    s_ExecutionOrders = { { 300002, 100 }, { 300008, -100 } };
    for (int id : { 300008, 300002 })
        queue.Add(*Make(114, id));
    for (int id : { 300010, 300006, 300004 })
        queue.Add(*Make(49, id));
    queue.PersistentManagerAwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<int>{ 300004, 300006, 300010, 300002, 300008 }), s_AwakeOrder);

    s_AwakeOrder.clear();
    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kAssetsQueue, kDidLoadFromDisk);
    EXPECT_EQ((std::vector<int>{ 300004, 300006, 300010 }), s_AwakeOrder);
}

TEST_F(AwakeQueueTest, DestroyedObjectsAreSkippedSilently)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    Probe* gone = Make(49, 400002);
    queue.Add(*gone);
    queue.Add(*Make(49, 400004));
    DestroySingleObject(gone);
    LogCapture log;
    queue.AwakeFromLoad(kDidLoadFromDisk);
    queue.CheckConsistency();
    EXPECT_EQ((std::vector<int>{ 400004 }), s_AwakeOrder);
    EXPECT_EQ(1, m_Probes[1]->m_ConsistencyChecks);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AwakeQueueTest, RegistersObjectsMadeOffTheMainThread)
{
    // An object produced for the loading thread is not in the ID map until the queue registers it.
    Object* object = Object::Produce(TestAsset::kClassID, 500002, kMemBaseObject, kObjectCreateFromLoadingThread);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(500002));
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    queue.Add(*object);
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(object, Object::IDToPointerNoThreadCheck(500002));
    queue.Clear();
    EXPECT_EQ(0u, queue.GetItemCount(AwakeFromLoadQueue::kAssetsQueue));
    DestroySingleObject(object);
}
