// RiduRerereviz bindings from script: coroutines started and stopped by name and from an enumerator,
// delayed and repeated invocation, the GUI-layout switch, and messages to script components.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/StepClock.h"

namespace
{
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
        m_Clock.Step();
        m_Calls->Update(DelayedCallManager::kRunStartupFrame);
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
    }

    static std::string Take() { return CallScriptString("RiduRererevizScripts", "Take"); }
    // Whether the behaviour has pending invocations: any, of "Ping", of "Other".
    static void ExpectInvoking(bool any, bool ping, bool other)
    {
        auto text = [](bool value) { return std::string(value ? "True" : "False"); };
        ExpectChecks(CallScriptString("RiduRererevizScripts", "Invoking"), { { "any", text(any) }, { "Ping", text(ping) }, { "Other", text(other) } });
    }
    static void Make(bool active)
    {
        MonoBoolean value = active;
        CallScript("RiduRererevizScripts", "Make", { &value });
    }

    // Game time for the delayed calls: 20 ms per frame.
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
    // The next coroutine the script starts frees what the finalizers queued. The collector scans native
    // stacks conservatively: a stale slot may keep the last handle alive (see below).
    CallScript("RiduRererevizScripts", "StartByName", { &none });
    EXPECT_GE(records + 2, Coroutine::GetRecordCount());

    // Handles collected while the coroutines still run: each record goes when its coroutine ends.
    CallScript("RiduRererevizScripts", "StartShort", { &count });
    CallScript("RiduRererevizScripts", "CollectHandles");
    Frame();
    // The collector scans native stacks conservatively, and a stale slot of the calls that started the
    // coroutines may keep the last handle or two alive for a while (how many depends on the compiler's
    // frames); records that stayed after their coroutines ended would be the whole count.
    EXPECT_GE(records + 2, Coroutine::GetRecordCount());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, NullCoroutineArgumentsRaiseBeforeAnythingStarts)
{
    Make(true);
    ExpectChecks(CallScriptString("RiduRererevizScripts", "NullArguments"), { { "by name", "'(null)'" }, { "from an enumerator", "'(null)'" } });
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, CoroutineOnInactiveObjectIsReportedNotRaised)
{
    Make(false);
    LogCapture log(LogCapture::kConsoleEntries);
    int steps = 3;
    EXPECT_FALSE(CallScriptBool("RiduRererevizScripts", "StartByName", { &steps }));
    EXPECT_NE(-2, log.Find("Coroutine 'Count' couldn't be started because the the game object 'Ticker' is inactive!").line);
    EXPECT_EQ("", Take());
    CallScript("RiduRererevizScripts", "Drop");
}

TEST_F(RiduRererevizBindings, InvokeRunsOnceAndRepeatingRunsUntilCancelled)
{
    Make(true);
    float delay = 0.03F;
    CallScript("RiduRererevizScripts", "Invoke", { MonoStringNew("Ping"), &delay });
    ExpectInvoking(true, true, false);
    Frame();
    EXPECT_EQ("", Take());
    Frame();
    EXPECT_EQ("ping", Take());
    Frame();
    EXPECT_EQ("", Take());
    ExpectInvoking(false, false, false);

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
    ExpectInvoking(true, true, false);
    CallScript("RiduRererevizScripts", "CancelInvoke", { MonoStringNew("Ping") });
    ExpectInvoking(false, false, false);
    Frame();
    EXPECT_EQ("", Take());

    // Cancelling all, and a method the script does not have, which runs nothing and raises nothing.
    CallScript("RiduRererevizScripts", "InvokeRepeating", { MonoStringNew("Ping"), &start, &rate });
    CallScript("RiduRererevizScripts", "Invoke", { MonoStringNew("Missing"), &start });
    CallScript("RiduRererevizScripts", "CancelInvoke", { nullptr });
    ExpectInvoking(false, false, false);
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
        ExpectInvoking(false, false, false);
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

TEST_F(RiduRererevizBindings, DestroyWithoutDelayStopsUpdateInTheSameFrame)
{
    // (destroy the whole game object, delay, updates of the counter in the frame of the call)
    const struct { bool wholeGameObject; float delay; const char* updatesInThatFrame; } cases[] = {
        { false, 0.0F, "0" }, { true, 0.0F, "0" }, { true, -1.0F, "0" }, { false, 0.5F, "1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.wholeGameObject ? "game object" : "behaviour") + " after " + std::to_string(c.delay) + " s");
        MonoBoolean whole = c.wholeGameObject;
        float delay = c.delay;
        CallScript("DestroyScripts", "Make", { &whole, &delay });
        // The destroyer's Update runs first and destroys; the counter's Update in the same pass runs only
        // when the destruction waits. The object itself stays until the delayed-call pass.
        GetBehaviourManager().Update();
        const bool immediate = c.delay <= 0.0F;
        ExpectChecks(CallScriptString("DestroyScripts", "State"),
                     { { "updates", c.updatesInThatFrame }, { "counter exists", "True" }, { "counter enabled", immediate ? "False" : "True" } });
        Frame();
        if (immediate)
            ExpectChecks(CallScriptString("DestroyScripts", "State"),
                         { { "updates", "0" }, { "counter exists", "False" }, { "counter enabled", "False" } });
        CallScript("DestroyScripts", "Drop");
    }
}

TEST_F(RiduRererevizBindings, ScriptComponentsReceiveMessagesUpAndDown)
{
    ExpectChecks(CallScriptString("MessageScripts", "AddScriptAndSendMessages"),
                 { { "added by type", "True" }, { "found by type", "True" }, { "found by generic type", "True" }, { "found by name", "True" },
                   { "received", "Child:1 Child:2 Parent:2 Parent:3 Child:3" } });
}
