// Delayed calls: due times, pass masks, the scheduling pass, repeats, cancelling and dropped targets.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"
#include "Tests/Support/Engine/StepClock.h"

using Nerin::GameObject;

namespace
{
std::vector<std::string> s_Calls;
int s_Cleanups = 0;
DelayedCallManager* s_Manager = nullptr;

void Record(Object*, void* userData) { s_Calls.push_back(static_cast<const char*>(userData)); }
void Other(Object*, void* userData) { s_Calls.push_back(std::string("other:") + static_cast<const char*>(userData)); }
void CountCleanup(void*) { ++s_Cleanups; }
void ScheduleAnother(Object* o, void*)
{
    s_Calls.push_back("outer");
    s_Manager->CallDelayed(&Record, PPtr<Object>(o), 0.0F, (void*)"inner", 0.0F, nullptr, DelayedCallManager::kRunDynamicFrameRate);
}
void CancelOwnRepeat(Object* o, void* userData)
{
    Record(o, userData);
    if (s_Calls.size() == 2)
        s_Manager->CancelCallDelayed(PPtr<Object>(o), &CancelOwnRepeat, nullptr, nullptr);
}
void CancelTheOther(Object* o, void* userData)
{
    Record(o, userData);
    s_Manager->CancelCallDelayed(PPtr<Object>(o), &Other, nullptr, nullptr);
}
bool MatchText(void* userData, void* matchData) { return std::string((const char*)userData) == (const char*)matchData; }
}

class CallDelayedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_Cleanups = 0;
        SetDelayedCallClock(&m_Clock);
        s_Manager = CreateObjectFromCode<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, s_Manager);
        m_Target = MakeGameObject("target");
    }
    void TearDown() override
    {
        DestroySingleObject(s_Manager);
        SetDelayedCallClock(nullptr);
        DestroyAllGameObjects();
    }
    void Schedule(const char* text, float delay, int mode, float repeat = 0.0F, DelayedCallManager::DelayedCall* call = &Record)
    {
        s_Manager->CallDelayed(call, PPtr<Object>(m_Target), delay, (void*)text, repeat, &CountCleanup, mode);
    }
    StepClock m_Clock{10.0, 100};
    GameObject* m_Target = nullptr;
};

TEST_F(CallDelayedTest, PassMasksAndTheSchedulingPass)
{
    Schedule("fixed", 0.0F, DelayedCallManager::kRunFixedFrameRate);
    s_Manager->CallDelayed(&ScheduleAnother, PPtr<Object>(m_Target), 0.0F, nullptr, 0.0F, nullptr, DelayedCallManager::kRunDynamicFrameRate);
    s_Manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_TRUE(s_Calls.empty());
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate); // after Update
    EXPECT_EQ((std::vector<std::string>{"outer"}), s_Calls);
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate); // after LateUpdate: the inner call
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), s_Calls);
    s_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ("fixed", s_Calls.back());
    EXPECT_EQ(0, s_Manager->GetQueuedCount());
    EXPECT_EQ(1, s_Cleanups); // only the call that had a cleanup
}

TEST_F(CallDelayedTest, WaitForNextFrameSkipsTheCurrentFrame)
{
    Schedule("next", 0.0F, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_Calls.empty());
    m_Clock.frame++;
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"next"}), s_Calls);
}

TEST_F(CallDelayedTest, RepeatingCallRunsAtEachRateAndCanCancelItself)
{
    Schedule("tick", 1.0F, DelayedCallManager::kRunDynamicFrameRate, 0.5F, &CancelOwnRepeat);
    struct Step { double time; size_t calls; };
    for (Step step : {Step{10.9, 0}, Step{11.0, 1}, Step{11.2, 1}, Step{11.5, 2}, Step{12.0, 2}, Step{13.0, 2}})
    {
        m_Clock.time = step.time;
        s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(step.calls, s_Calls.size()) << step.time;
    }
    EXPECT_EQ(1, s_Cleanups); // the cancelled repeat releases its data once
}

// A repeating call due at once runs at once and then at each rate from then, not at each rate from the
// second before it was made (which would run it about 1 / rate extra times in the first passes).
TEST_F(CallDelayedTest, ARepeatingCallDueAtOnceCountsItsRepeatsFromWhenItWasMade)
{
    Schedule("tick", 0.0F, DelayedCallManager::kRunDynamicFrameRate, 0.1F);
    struct Step { double time; size_t calls; };
    for (Step step : {Step{10.0, 1}, Step{10.01, 1}, Step{10.05, 1}, Step{10.11, 2}, Step{10.15, 2}, Step{10.21, 3}, Step{10.25, 3}, Step{10.5, 4}})
    {
        m_Clock.time = step.time;
        s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(step.calls, s_Calls.size()) << step.time;
    }
}

TEST_F(CallDelayedTest, DestroyedTargetDropsTheCallAndReleasesItsData)
{
    Schedule("never", 0.5F, DelayedCallManager::kRunDynamicFrameRate);
    DestroyObjectHighLevel(m_Target, true);
    m_Clock.time = 11.0;
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(1, s_Cleanups);
    EXPECT_EQ(0, s_Manager->GetQueuedCount());
}

TEST_F(CallDelayedTest, EqualDueTimesRunInSchedulingOrderAndEarlierTimesFirst)
{
    Schedule("b1", 2.0F, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("b2", 2.0F, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("a", 1.0F, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("late", 5.0F, DelayedCallManager::kRunDynamicFrameRate);
    m_Clock.time = 12.0;
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"a", "b1", "b2"}), s_Calls);
    EXPECT_EQ(1, s_Manager->GetQueuedCount());
}

TEST_F(CallDelayedTest, ACallThatCancelsTheNextPendingCallLetsThePassGoOn)
{
    // The pass holds an iterator to the call after the running one; cancelling exactly that call must
    // move it on, not leave it on a freed node.
    Schedule("first", 1.0F, DelayedCallManager::kRunDynamicFrameRate, 0.0F, &CancelTheOther);
    Schedule("cancelled", 1.0F, DelayedCallManager::kRunDynamicFrameRate, 0.0F, &Other);
    Schedule("last", 1.0F, DelayedCallManager::kRunDynamicFrameRate);
    m_Clock.time = 11.0;
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), s_Calls);
    EXPECT_EQ(3, s_Cleanups);
    EXPECT_EQ(0, s_Manager->GetQueuedCount());
}

TEST_F(CallDelayedTest, CancellingAndQuerying)
{
    Schedule("x", 1.0F, 3);
    Schedule("y", 1.0F, 3);
    Schedule("z", 1.0F, 3, 0.0F, &Other);
    EXPECT_TRUE(s_Manager->HasDelayedCall(PPtr<Object>(m_Target), &Record, nullptr, nullptr));
    EXPECT_TRUE(s_Manager->HasDelayedCall(PPtr<Object>(m_Target), &Record, &MatchText, (void*)"y"));
    EXPECT_FALSE(s_Manager->HasDelayedCall(PPtr<Object>(m_Target), &Record, &MatchText, (void*)"z"));

    s_Manager->CancelCallDelayed(PPtr<Object>(m_Target), &Record, &MatchText, (void*)"x");
    EXPECT_EQ(2, s_Manager->GetQueuedCount());
    EXPECT_EQ(1, s_Cleanups);
    s_Manager->CancelCallDelayed2(PPtr<Object>(m_Target), &Record, &Other);
    EXPECT_EQ(0, s_Manager->GetQueuedCount());
    EXPECT_EQ(3, s_Cleanups);

    Schedule("w", 1.0F, 3);
    s_Manager->ClearAll();
    EXPECT_EQ(4, s_Cleanups);
    EXPECT_EQ(0, s_Manager->GetQueuedCount());
}

TEST_F(CallDelayedTest, DestroyObjectDelayedDestroysInTheNextFixedOrDynamicPass)
{
    int id = m_Target->GetInstanceID();
    DestroyObjectDelayed(m_Target, 0.0F);
    s_Manager->Update(DelayedCallManager::kRunStartupFrame);
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));
    s_Manager->Update(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
}

// A call scheduled during a pass waits for the next pass even when it sorts after calls the pass has
// still to run: "outer" (due 9.0) schedules "inner" at once (due 10.0, after "b" at 9.5).
TEST_F(CallDelayedTest, ACallScheduledDuringAPassWaitsForTheNextEvenWhenItSortsAfterPendingCalls)
{
    m_Clock.time = 8.0;
    s_Manager->CallDelayed(&ScheduleAnother, PPtr<Object>(m_Target), 1.0F, nullptr, 0.0F, nullptr, DelayedCallManager::kRunDynamicFrameRate);
    Schedule("b", 1.5F, DelayedCallManager::kRunDynamicFrameRate);
    m_Clock.time = 11.0;
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"outer", "b"}), s_Calls);
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"outer", "b", "inner"}), s_Calls);
}

// A repeating call that waits for the next frame repeats in the next frame, never in a later pass of
// the frame it ran in, however short its rate.
TEST_F(CallDelayedTest, ARepeatingCallThatWaitsForTheNextFrameRepeatsOncePerFrame)
{
    Schedule("tick", 0.0F, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame, 0.001F);
    struct Pass { int frame; double time; size_t calls; };
    const Pass passes[] = {
        {100, 10.0, 0},   // the frame it was made in
        {101, 10.5, 1}, {101, 10.5, 1}, {101, 10.6, 1},  // three passes of one frame
        {102, 10.7, 2}, {102, 10.7, 2},
        {103, 10.8, 3},
    };
    for (const Pass& p : passes)
    {
        m_Clock.frame = p.frame;
        m_Clock.time = p.time;
        s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(p.calls, s_Calls.size()) << "frame " << p.frame << " at " << p.time;
    }
}

// A call due at once is stored a second early: it runs ahead of calls that fell due since the last pass.
TEST_F(CallDelayedTest, ACallDueAtOnceRunsAheadOfCallsThatFellDueSinceTheLastPass)
{
    Schedule("due at 10.5", 0.5F, DelayedCallManager::kRunDynamicFrameRate);
    m_Clock.time = 11.0;
    Schedule("at once", 0.0F, DelayedCallManager::kRunDynamicFrameRate);
    s_Manager->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ((std::vector<std::string>{"at once", "due at 10.5"}), s_Calls);
}
