// Behaviours joining and leaving the update lists, and the order and robustness of a list run.

#include <gtest/gtest.h>

#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::GameObject;

class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEventLog(); }
    void TearDown() override { DestroyAllGameObjects(); }
    std::vector<std::string> Updates()
    {
        std::vector<std::string> out;
        for (const std::string& e : EventLog())
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ":update") == 0)
                out.push_back(e.substr(0, e.size() - 7));
        return out;
    }
    void RunFrame()
    {
        ClearEventLog();
        GetBehaviourManager().Update();
    }
};

TEST_F(BehaviourTest, RunsInExecutionOrderThenInJoiningOrder)
{
    GameObject* go = MakeGameObject("G");
    AddBehaviour(*go, ClassID(Light), "five", 5);
    AddBehaviour(*go, ClassID(Light), "minus", -1);
    AddBehaviour(*go, ClassID(Light), "zeroA", 0);
    AddBehaviour(*go, ClassID(Light), "zeroB", 0);
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"minus", "zeroA", "zeroB", "five"}), Updates());
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"minus", "zeroA", "zeroB", "five"}), Updates());
}

namespace
{
RecordingBehaviour* s_Other = nullptr;
}

TEST_F(BehaviourTest, RemovingTheNextBehaviourDuringTheRunSkipsIt)
{
    GameObject* go = MakeGameObject("G");
    RecordingBehaviour* first = AddBehaviour(*go, ClassID(Light), "first");
    s_Other = AddBehaviour(*go, ClassID(Light), "second");
    AddBehaviour(*go, ClassID(Light), "third");
    first->m_OnUpdate = [](RecordingBehaviour&) { s_Other->SetEnabled(false); };
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), Updates());
    first->m_OnUpdate = nullptr;
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), Updates());
}

TEST_F(BehaviourTest, EnablingDuringTheRunWaitsForTheNextRun)
{
    GameObject* go = MakeGameObject("G");
    RecordingBehaviour* first = AddBehaviour(*go, ClassID(Light), "first", 5);
    s_Other = AddBehaviour(*go, ClassID(Light), "early", -3);
    s_Other->SetEnabled(false);
    first->m_OnUpdate = [](RecordingBehaviour&) { s_Other->SetEnabled(true); };
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"first"}), Updates());
    first->m_OnUpdate = nullptr;
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"early", "first"}), Updates());
}

TEST_F(BehaviourTest, ReAddingItselfMovesToTheEndOfItsBucketNextRun)
{
    GameObject* go = MakeGameObject("G");
    RecordingBehaviour* a = AddBehaviour(*go, ClassID(Light), "a");
    AddBehaviour(*go, ClassID(Light), "b");
    a->m_OnUpdate = [](RecordingBehaviour& self) { GetBehaviourManager().AddBehaviour(self.m_Node, self.m_Order); };
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Updates());
    a->m_OnUpdate = nullptr;
    RunFrame();
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), Updates());
}

TEST_F(BehaviourTest, EnabledStateFollowsTheGameObject)
{
    GameObject* go = MakeGameObject("G", false);
    RecordingBehaviour* b = AddBehaviour(*go, ClassID(Light), "b");
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(0, CountEvents("b:add"));
    go->Activate();
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(1, CountEvents("b:add"));

    ClearEventLog();
    b->SetEnabled(true); // same value: nothing
    EXPECT_TRUE(EventLog().empty());

    go->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(1, CountEvents("b:remove"));
    EXPECT_FALSE(b->m_Node.IsInList());
}

TEST_F(BehaviourTest, DestroyingAManagerLeavesNodesUnlinked)
{
    LateBehaviourManager* manager = new LateBehaviourManager();
    BehaviourListNode live(nullptr), pending(nullptr);
    manager->AddBehaviour(live, 1);
    manager->IntegrateLists();
    manager->AddBehaviour(pending, 1);
    delete manager;
    EXPECT_FALSE(live.IsInList());
    EXPECT_FALSE(pending.IsInList());
}
