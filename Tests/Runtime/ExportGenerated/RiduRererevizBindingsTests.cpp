// RiduRerereviz bindings from script: coroutines started and stopped by name and from an enumerator,
// delayed and repeated invocation, the GUI-layout switch, and messages to script components.

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

namespace
{
// Game time for the delayed calls: 20 ms per frame.
class StepClock : public IDelayedCallClock
{
public:
    double GetCurTime() override { return time; }
    int GetFrameCount() override { return frame; }
    double time = 0;
    int frame = 0;
};

class RiduRererevizBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        m_PreviousClock = GetDelayedCallClock();
        SetDelayedCallClock(&m_Clock);
        m_Calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(m_Calls);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(m_Calls);
        SetDelayedCallClock(m_PreviousClock);
        SetIsWorldPlaying(m_WasPlaying);
    }

    // The delayed-call passes of one frame in the player loop's order.
    void Frame()
    {
        m_Clock.frame++;
        m_Clock.time += 0.02;
        m_Calls->Update(DelayedCallManager::kRunStartupFrame);
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
    }

    static std::string Take() { return CallScriptString("RiduRererevizScripts", "Take"); }
    static void Make(bool active)
    {
        MonoBoolean value = active;
        CallScript("RiduRererevizScripts", "Make", { &value });
    }

    StepClock m_Clock;
    IDelayedCallClock* m_PreviousClock = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    bool m_WasPlaying = false;
};
}

TEST_F(RiduRererevizBindings, CoroutineStartedByNameRunsUntilStopped)
{
    Make(true);
    int steps = 10;
    EXPECT_TRUE(CallScriptBool("RiduRererevizScripts", "StartByName", { &steps }));
    EXPECT_EQ("c0", Take());
    Frame();
    Frame();
    EXPECT_EQ("c1 c2", Take());
    CallScript("RiduRererevizScripts", "StopByName");
    Frame();
    Frame();
    EXPECT_EQ("", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, EnumeratorCoroutineStopsWithAllOthers)
{
    Make(true);
    int steps = 10;
    EXPECT_TRUE(CallScriptBool("RiduRererevizScripts", "StartEnumerator"));
    EXPECT_TRUE(CallScriptBool("RiduRererevizScripts", "StartByName", { &steps }));
    Frame();
    EXPECT_EQ("t0 c0 t1 c1", Take());
    // Stopping by name leaves the coroutine started from an enumerator running.
    CallScript("RiduRererevizScripts", "StopByName");
    Frame();
    EXPECT_EQ("t2", Take());
    CallScript("RiduRererevizScripts", "StopAll");
    Frame();
    EXPECT_EQ("", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, ShortCoroutinesLeaveNoRecordsOnceTheirHandlesAreCollected)
{
    Make(true);
    // Handles that earlier tests dropped go first, so that the count starts settled.
    CallScript("RiduRererevizScripts", "CollectHandles");
    Coroutine::FreeCollectedRecords();
    const int records = Coroutine::GetRecordCount();
    int count = 100000, none = 0;

    // Handles collected after the coroutines ended: the finished records go with the handles.
    CallScript("RiduRererevizScripts", "StartShort", { &count });
    EXPECT_EQ(records + count, Coroutine::GetRecordCount());
    Frame();
    CallScript("RiduRererevizScripts", "CollectHandles");
    // The next coroutine the script starts frees what the finalizers queued.
    CallScript("RiduRererevizScripts", "StartByName", { &none });
    EXPECT_EQ(records, Coroutine::GetRecordCount());

    // Handles collected while the coroutines still run: each record goes when its coroutine ends.
    CallScript("RiduRererevizScripts", "StartShort", { &count });
    CallScript("RiduRererevizScripts", "CollectHandles");
    Frame();
    EXPECT_EQ(records, Coroutine::GetRecordCount());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, NullCoroutineArgumentsRaiseBeforeAnythingStarts)
{
    Make(true);
    EXPECT_EQ("'(null)' '(null)'", CallScriptString("RiduRererevizScripts", "NullArguments"));
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, CoroutineOnInactiveObjectIsReportedNotRaised)
{
    Make(false);
    BindingLogCapture log;
    int steps = 3;
    EXPECT_FALSE(CallScriptBool("RiduRererevizScripts", "StartByName", { &steps }));
    EXPECT_NE(-1, log.Find("Coroutine 'Count' couldn't be started because the the game object 'Ticker' is inactive!").mode);
    EXPECT_EQ("", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, InvokeRunsOnceAndRepeatingRunsUntilCancelled)
{
    Make(true);
    float delay = 0.03F;
    CallScript("RiduRererevizScripts", "Invoke", { MonoStringNew("Ping"), &delay });
    EXPECT_EQ("True True False", CallScriptString("RiduRererevizScripts", "Invoking"));
    Frame();
    EXPECT_EQ("", Take());
    Frame();
    EXPECT_EQ("ping", Take());
    Frame();
    EXPECT_EQ("", Take());
    EXPECT_EQ("False False False", CallScriptString("RiduRererevizScripts", "Invoking"));

    // Due after 5 ms, then every 50 ms: of the next three frames (20 ms each) the first and third run it.
    float start = 0.005F, rate = 0.05F;
    CallScript("RiduRererevizScripts", "InvokeRepeating", { MonoStringNew("Ping"), &start, &rate });
    Frame();
    EXPECT_EQ("ping", Take());
    Frame();
    EXPECT_EQ("", Take());
    Frame();
    EXPECT_EQ("ping", Take());
    CallScript("RiduRererevizScripts", "CancelInvoke", { MonoStringNew("Other") });
    EXPECT_EQ("True True False", CallScriptString("RiduRererevizScripts", "Invoking"));
    CallScript("RiduRererevizScripts", "CancelInvoke", { MonoStringNew("Ping") });
    EXPECT_EQ("False False False", CallScriptString("RiduRererevizScripts", "Invoking"));
    Frame();
    EXPECT_EQ("", Take());

    // Cancelling all, and a method the script does not have, which runs nothing and raises nothing.
    CallScript("RiduRererevizScripts", "InvokeRepeating", { MonoStringNew("Ping"), &start, &rate });
    CallScript("RiduRererevizScripts", "Invoke", { MonoStringNew("Missing"), &start });
    CallScript("RiduRererevizScripts", "CancelInvoke", { nullptr });
    EXPECT_EQ("False False False", CallScriptString("RiduRererevizScripts", "Invoking"));
    Frame();
    EXPECT_EQ("", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, RepeatRateMustBeZeroOrAboveTheLimit)
{
    Make(true);
    for (float rate : { 0.000005F, -1.0F, std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_EQ("Invoke repeat rate has to be larger than 0.00001F)",
                  CallScriptString("RiduRererevizScripts", "BadRepeatRate", { &rate }))
            << rate;
        EXPECT_EQ("False False False", CallScriptString("RiduRererevizScripts", "Invoking"));
    }
    float once = 0.0F;
    EXPECT_EQ("no exception", CallScriptString("RiduRererevizScripts", "BadRepeatRate", { &once }));
    Frame();
    Frame();
    EXPECT_EQ("ping", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, GUILayoutSwitchAndDestroyedBehaviour)
{
    Make(true);
    EXPECT_EQ("True False", CallScriptString("RiduRererevizScripts", "GUILayoutSwitch"));
    CallScript("RiduRererevizScripts", "Drop");
    EXPECT_EQ("null reference ''", CallScriptString("RiduRererevizScripts", "UseDestroyed"));
}

TEST_F(RiduRererevizBindings, ScriptComponentsReceiveMessagesUpAndDown)
{
    EXPECT_EQ("True True True True | Child:1 Child:2 Parent:2 Parent:3 Child:3",
              CallScriptString("MessageScripts", "AddScriptAndSendMessages"));
}
