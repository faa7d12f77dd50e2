#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Scripts/ScriptTestEnvironment.h"

namespace
{
using testscript::AddScript;
using testscript::Calls;
using testscript::Manager;
using testscript::Script;
using testscript::Take;

// Game time for the delayed calls: 20 ms per frame, one fixed step per frame.
StepClock s_Clock;

void TestSetEnabled(MonoObject* behaviour, MonoBoolean enabled)
{
    if (Behaviour* native = static_cast<Behaviour*>(GetCachedPtrFromScriptingWrapper(behaviour)))
        native->SetEnabled(enabled != 0);
}

void TestDestroyImmediate(MonoObject* behaviour)
{
    DestroyObjectHighLevel(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(behaviour)), true);
}

// The operation handles made here keep their operation; the test releases it.
void NoOpOperationDestroy(MonoObject*) {}

const ::testing::Environment* const s_Engine =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kScriptingModule}, EngineTestEnvironment::kWithMessageHandlers));
const ::testing::Environment* const s_Scripts = ::testing::AddGlobalTestEnvironment(new ScriptTestEnvironment({
    .dataFolder = NERIN_BEHAVIOUR_TEST_DATA,
    .internalCalls = {{"TestEngine::SetEnabled", (const void*)&TestSetEnabled},
                      {"TestEngine::DestroyImmediate", (const void*)&TestDestroyImmediate},
                      {"NerinEngine.AsyncOperation::InternalDestroy", (const void*)&NoOpOperationDestroy}},
    .clock = &s_Clock,
}));

// One frame in the player loop's order of the passes that concern scripts.
void Frame()
{
    s_Clock.Step();
    Calls().Update(DelayedCallManager::kRunStartupFrame);
    GetFixedBehaviourManager().Update();
    Calls().Update(DelayedCallManager::kRunFixedFrameRate);
    GetBehaviourManager().Update();
    Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    Calls().Update(DelayedCallManager::kEndOfFrame);
}

// An active game object with one script behaviour (a missing script for a null class name).
RiduRerereviz* AddScriptedObject(const char* className, bool active = true, Transform* parent = nullptr)
{
    Nerin::GameObject* go = parent ? CreateGameObjectWithHideFlags("Scripted", active, 0, "Transform", nullptr)
                                   : CreateGameObjectWithHideFlags("Scripted", active, 0, nullptr);
    if (parent)
        go->QueryTransform()->SetParent(parent);
    return AddScript(*go, className);
}

void DestroyAll(RiduRerereviz* behaviour)
{
    Nerin::GameObject* go = behaviour->GetGameObjectPtr();
    DestroyObjectHighLevel(go, true);
    Calls().ClearAll();
    Take();
}

MonoObject* BoxInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
MonoObject* BoxFloat(float value) { return mono_value_box(mono_domain_get(), mono_get_single_class(), &value); }
}

// One life-cycle scenario: steps applied in order, each with the trace it must produce.
enum Step { kFrame, kDisable, kEnable, kDeactivate, kActivate, kDestroy };
struct LifeCycleCase
{
    const char* name;
    const char* script;
    bool activeAtStart;
    const char* traceAtAdd;
    std::vector<std::pair<Step, const char*>> steps;
};

TEST(ScriptBehaviourLifeCycle, MessagesArriveInOrder)
{
    const LifeCycleCase cases[] = {
        { "added at run time", "LifeCycle", true, "Awake,OnEnable",
          { { kFrame, "Start,FixedUpdate,Update,LateUpdate" }, { kFrame, "FixedUpdate,Update,LateUpdate" },
            { kDestroy, "OnDisable,OnDestroy" } } },
        { "disabled before start: start waits for the next enable", "LifeCycle", true, "Awake,OnEnable",
          { { kDisable, "OnDisable" }, { kFrame, "" }, { kEnable, "OnEnable" },
            { kFrame, "Start,FixedUpdate,Update,LateUpdate" }, { kDisable, "OnDisable" }, { kEnable, "OnEnable" },
            { kFrame, "FixedUpdate,Update,LateUpdate" } } },
        { "inactive game object gets nothing until activated", "LifeCycle", false, "",
          { { kFrame, "" }, { kActivate, "Awake,OnEnable" }, { kFrame, "Start,FixedUpdate,Update,LateUpdate" },
            { kDeactivate, "OnDisable" }, { kFrame, "" }, { kActivate, "OnEnable" } } },
        { "exception in Awake disables the behaviour", "ThrowInAwake", true, "Awake",
          { { kFrame, "" }, { kEnable, "OnEnable" }, { kFrame, "Update" } } },
        { "disabled inside Awake: no OnEnable, no Start", "DisableInAwake", true, "Awake,OnDisable",
          { { kFrame, "" }, { kEnable, "OnEnable" }, { kFrame, "Start,Update" } } },
        { "disabled inside Update: LateUpdate of that frame is skipped", "DisableInUpdate", true, "Awake,OnEnable",
          { { kFrame, "Start,Update,OnDisable" }, { kFrame, "" }, { kEnable, "OnEnable" }, { kFrame, "Update,OnDisable" } } },
        { "exception in Update changes nothing", "ThrowInUpdate", true, "",
          { { kFrame, "Update,LateUpdate" }, { kFrame, "Update,LateUpdate" } } },
        { "missing script receives nothing", nullptr, true, "", { { kFrame, "" }, { kDisable, "" }, { kEnable, "" } } },
    };
    for (const LifeCycleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Take();
        LogCapture log;
        RiduRerereviz* behaviour = AddScriptedObject(c.script, c.activeAtStart);
        EXPECT_EQ(c.traceAtAdd, Take());
        bool destroyed = false;
        for (const auto& [step, trace] : c.steps)
        {
            switch (step)
            {
                case kFrame: Frame(); break;
                case kDisable: behaviour->SetEnabled(false); break;
                case kEnable: behaviour->SetEnabled(true); break;
                case kDeactivate: behaviour->GetGameObject().Deactivate(); break;
                case kActivate: behaviour->GetGameObject().Activate(); break;
                case kDestroy: DestroyObjectHighLevel(behaviour, true); destroyed = true; break;
            }
            EXPECT_EQ(trace, Take()) << "step " << (int)step;
        }
        if (c.script == nullptr)
        {
            EXPECT_EQ(1, log.Count("The referenced script on this Behaviour is missing!"));
        }
        if (std::string(c.script ? c.script : "") == "ThrowInUpdate")
        {
            EXPECT_EQ(2, log.Count("update failed"));
        }
        if (!destroyed)
            DestroyAll(behaviour);
    }
}

// A behaviour that destroys itself in its Awake, its Start or its Update (and throws after that) is gone once
// the method returns: nothing of it is touched after, the exception is logged, and it gets nothing more;
// its game object stays.
TEST(ScriptBehaviourLifeCycle, ABehaviourThatDestroysItselfGetsNothingMore)
{
    const struct
    {
        const char* script;
        const char* traceAtAdd;
        const char* firstFrame;
        bool throws;
    } cases[] = {
        {"DestroyInAwake", "Awake,OnDestroy", "", false},
        {"DestroyAndThrowInAwake", "Awake,OnDestroy", "", true},
        {"DestroyInStart", "Awake,OnEnable", "Start,OnDisable,OnDestroy", false},
        {"DestroyAndThrowInUpdate", "Awake,OnEnable", "Update,OnDisable,OnDestroy", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        Take();
        LogCapture log;
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Scripted", true, 0, nullptr);
        const int goID = go->GetInstanceID();
        AddScript(*go, c.script);
        EXPECT_EQ(c.traceAtAdd, Take());
        Frame();
        EXPECT_EQ(c.firstFrame, Take());
        Frame();
        EXPECT_EQ("", Take());
        EXPECT_EQ(c.throws ? 1 : 0, log.Count("InvalidOperationException: gone"));
        ASSERT_EQ(go, Object::IDToPointerNoThreadCheck(goID));
        EXPECT_EQ(nullptr, go->QueryComponent<RiduRerereviz>());
        DestroyObjectHighLevel(go, true);
        Calls().ClearAll();
    }
}

TEST(ScriptBehaviourCoroutines, EveryYieldResumesInItsPass)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Yields");
    EXPECT_EQ("", Take());
    const char* frames[] = {
        "s0,F,U",      // Start runs in the first pass and yields null
        "F,U,s1",      // next frame after Update; WaitForSeconds(0) never resumes in its own frame
        "F,U,s2",      // after Update of the next frame; then waits for a fixed step
        "F,s3,U,s4",   // after the fixed step; WaitForEndOfFrame resumes after rendering
        "F,U",
    };
    for (const char* expected : frames)
    {
        Frame();
        EXPECT_EQ(expected, Take());
    }
    EXPECT_EQ(0, behaviour->GetCoroutineCount());
    DestroyAll(behaviour);
}

TEST(ScriptBehaviourCoroutines, StartStopAndFailures)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Routines");
    Take();
    LogCapture log;
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Finishes")) << "finishing in the first step leaves no record";
    EXPECT_EQ("once", Take());
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Plain"));
    EXPECT_EQ("plain", Take());
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Missing"));
    EXPECT_EQ(1, log.Count("Coroutine 'Missing' couldn't be started!"));

    EXPECT_NE(nullptr, behaviour->StartCoroutine("Tick"));
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Tock"));
    EXPECT_EQ("t0,k0", Take());
    Frame();
    EXPECT_EQ("t1,k1", Take());
    // The enumerator came from Ticker, not from Tick: only the creating method's name counts.
    behaviour->StopCoroutine("Tick");
    Frame();
    EXPECT_EQ("k2", Take());
    // Disabling does not stop coroutines; deactivating the game object does.
    behaviour->SetEnabled(false);
    Frame();
    EXPECT_EQ("k3", Take());
    behaviour->GetGameObject().Deactivate();
    Frame();
    EXPECT_EQ("", Take());
    EXPECT_EQ(0, behaviour->GetCoroutineCount());
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Tick"));
    EXPECT_EQ(1, log.Count("couldn't be started because the the game object 'Scripted' is inactive!"));

    behaviour->GetGameObject().Activate();
    behaviour->SetEnabled(true);
    Take();
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Throws"));
    Frame();
    EXPECT_EQ("before", Take());
    EXPECT_EQ(1, log.Count("step failed"));
    EXPECT_EQ(0, behaviour->GetCoroutineCount()) << "an exception ends the coroutine";

    // A float argument reaches the coroutine method; the wait is in game time.
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Waits", BoxFloat(0.05F)));
    EXPECT_EQ("wait", Take());
    Frame();
    Frame();
    EXPECT_EQ("", Take());
    Frame();
    EXPECT_EQ("waited", Take());

    behaviour->StartCoroutine("Tick");
    behaviour->StopAllCoroutines();
    Frame();
    EXPECT_EQ("t0", Take());
    DestroyAll(behaviour);
}

TEST(ScriptBehaviourCoroutines, WaitingForAnotherCoroutine)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Routines");
    LogCapture log;
    const int records = Coroutine::GetRecordCount();
    MonoObject* inner = behaviour->StartCoroutineManaged("Inner");
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ("i0", Take());
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Outer", inner));
    EXPECT_EQ("o0", Take());
    // Only one coroutine may wait for another: the second one ends.
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Outer", inner));
    EXPECT_EQ("o0", Take());
    EXPECT_EQ(1, log.Count("Another coroutine is already waiting for this coroutine!"));
    Frame();
    EXPECT_EQ("i1", Take());
    Frame();
    EXPECT_EQ("i2,o1", Take()) << "the waiter continues in the pass in which the inner one finishes";
    // A finished coroutine's handle continues its waiter at once.
    EXPECT_EQ(nullptr, behaviour->StartCoroutine("Outer", inner));
    EXPECT_EQ("o0,o1", Take());
    EXPECT_EQ(0, behaviour->GetCoroutineCount());
    // The finished record stays while its managed handle lives, and is freed once the handle's finalizer
    // has queued it and the main thread next looks.
    EXPECT_EQ(records + 1, Coroutine::GetRecordCount());
    Coroutine::ReleaseCoroutineHandle(inner);
    EXPECT_EQ(records + 1, Coroutine::GetRecordCount());
    Coroutine::FreeCollectedRecords();
    EXPECT_EQ(records, Coroutine::GetRecordCount());
    // A released handle no longer names a record: a second release does nothing.
    Coroutine::ReleaseCoroutineHandle(inner);
    Coroutine::FreeCollectedRecords();
    EXPECT_EQ(records, Coroutine::GetRecordCount());
    DestroyAll(behaviour);
}

namespace
{
class TestOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0F : 0.5F; }
    bool done = false;
};

// A managed operation handle whose first field is the native operation (or null).
MonoObject* OperationHandle(AsyncOperation* operation)
{
    MonoObject* handle = mono_object_new(mono_domain_get(), GetScriptingManager().GetCommonClasses().asyncOperation);
    *(AsyncOperation**)((char*)handle + sizeof(void*) * 2) = operation;
    return handle;
}
}

TEST(ScriptBehaviourCoroutines, WaitingForAnAsyncOperation)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Routines");
    LogCapture log;
    TestOperation* operation = new TestOperation();
    MonoObject* handle = OperationHandle(operation);
    uint32_t pin = mono_gchandle_new(handle, false);

    // A pending operation holds the coroutine: frames pass without it.
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Loads", handle));
    EXPECT_EQ("l0", Take());
    EXPECT_TRUE(operation->HasCoroutineCallback());
    EXPECT_EQ(2, operation->GetRetainCount());
    Frame();
    Frame();
    EXPECT_EQ("", Take());

    // A second coroutine yielding it is refused and resumes next frame.
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Loads", handle));
    EXPECT_EQ("l0", Take());
    EXPECT_EQ(1, log.Count("This asynchronous operation is already being yielded from another coroutine."));
    Frame();
    EXPECT_EQ("l1", Take());

    // Completion continues the first one at once and gives back its reference.
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ("l1", Take());
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(1, operation->GetRetainCount());
    EXPECT_EQ(0, behaviour->GetCoroutineCount());

    // Yielding a finished operation, or a handle without one, waits one frame.
    for (AsyncOperation* native : { static_cast<AsyncOperation*>(operation), static_cast<AsyncOperation*>(nullptr) })
    {
        MonoObject* other = native ? handle : OperationHandle(nullptr);
        EXPECT_NE(nullptr, behaviour->StartCoroutine("Loads", other));
        EXPECT_EQ("l0", Take());
        Frame();
        EXPECT_EQ("l1", Take());
    }
    EXPECT_EQ(1, operation->GetRetainCount());

    // Stopping every coroutine while one waits: the registration goes with it.
    operation->done = false;
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Loads", handle));
    behaviour->StopCoroutine("Loads");
    EXPECT_TRUE(operation->HasCoroutineCallback()) << "a wait for an operation is not stopped by name";
    behaviour->StopAllCoroutines();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(1, operation->GetRetainCount());
    EXPECT_EQ(0, behaviour->GetCoroutineCount());
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ("l0", Take());

    // The owner destroyed while its coroutine waits: completion finds no owner and only cleans up.
    operation->done = false;
    EXPECT_NE(nullptr, behaviour->StartCoroutine("Loads", handle));
    EXPECT_EQ("l0", Take());
    DestroyAll(behaviour);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(1, operation->GetRetainCount());
    operation->InvokeCoroutine();
    EXPECT_EQ("", Take());

    mono_gchandle_free(pin);
    operation->Release();
}

namespace
{
// Queued background work that a reload must see finished.
class QueuedWork : public PreloadManagerOperation
{
public:
    void Perform() override
    {
        Thread::Sleep(0.05);
        performedOnLoadingThread = !CurrentThreadIsMainThread();
        MarkDone();
    }
    std::atomic<bool> performedOnLoadingThread{ false };
};
}

TEST(ScriptBehaviourReload, ReleasesBehavioursWrappersAndCoroutinesAfterQueuedLoading)
{
    Take();
    Coroutine::FreeCollectedRecords();
    const int records = Coroutine::GetRecordCount();
    RiduRerereviz* routines = AddScriptedObject("Routines");
    ASSERT_NE(nullptr, routines->StartCoroutine("Tick"));
    ASSERT_NE(nullptr, routines->StartCoroutine("Waits", BoxFloat(10.0F)));
    RiduRerereviz* lifeCycle = AddScriptedObject("LifeCycle");
    Frame();
    ASSERT_EQ("t0,wait,Awake,OnEnable,Start,FixedUpdate,Update,t1,LateUpdate", Take());
    MonoObject* oldInstance = lifeCycle->GetInstance();
    Nerin::GameObject* go = &lifeCycle->GetGameObject();
    MonoObject* oldWrapper = ObjectToScriptingObjectImpl(go);
    ASSERT_NE(nullptr, oldWrapper);
    const uint32_t pins[] = { mono_gchandle_new(oldInstance, false), mono_gchandle_new(oldWrapper, false) };
    EXPECT_EQ(records + 2, Coroutine::GetRecordCount());

    QueuedWork* work = new QueuedWork();
    GetPreloadManager().AddToQueue(work);
    LogCapture log;
    EXPECT_EQ(0, int(Manager().ReloadAssembly(Manager().GetAvailableDllAssemblyMask())));

    // The queued operation was performed, on the loading thread, before anything changed; the thread is
    // stopped afterwards.
    EXPECT_TRUE(work->IsDone());
    EXPECT_TRUE(work->performedOnLoadingThread.load());
    EXPECT_FALSE(GetPreloadManager().IsThreadRunning());
    work->Release();
    // The behaviours hold no instance and no coroutine; the records and the wrappers are let go.
    for (RiduRerereviz* behaviour : { routines, lifeCycle })
    {
        EXPECT_EQ(nullptr, behaviour->GetInstance());
        EXPECT_EQ(nullptr, behaviour->GetMethod(0));
        EXPECT_EQ(0, behaviour->GetCoroutineCount());
    }
    EXPECT_EQ(records, Coroutine::GetRecordCount());
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(oldInstance));
    EXPECT_EQ(0, GetInstanceIDFromScriptingWrapper(oldInstance));
    EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(oldWrapper));
    EXPECT_EQ(nullptr, go->GetCachedScriptingObject());
    // Behaviours and script assets in memory during a reload are reported.
    EXPECT_EQ(1, log.Count("Object::FindAllDerivedObjects (ClassID(RiduRerereviz), NULL) != 0"));
    EXPECT_EQ(1, log.Count("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0"));

    // Frames go by without calls into the released behaviours.
    Frame();
    Frame();
    EXPECT_EQ("", Take());

    // Instances built again come from the reloaded classes and are called every frame.
    lifeCycle->RebuildMonoInstance(nullptr);
    ASSERT_NE(nullptr, lifeCycle->GetInstance());
    MonoClass* reloadedClass = Manager().GetMonoClassWithAssemblyName("LifeCycle", "", "GameScripts.dll");
    EXPECT_EQ(reloadedClass, mono_object_get_class(lifeCycle->GetInstance()));
    Frame();
    EXPECT_EQ("FixedUpdate,Update,LateUpdate", Take());
    MonoObject* newWrapper = ObjectToScriptingObjectImpl(go);
    EXPECT_NE(oldWrapper, newWrapper);
    EXPECT_EQ(Manager().ClassIDToScriptingClass(ClassID(GameObject)), mono_object_get_class(newWrapper));
    // A behaviour made after the reload from the same script asset runs its whole life cycle.
    RiduRerereviz* added = AddScriptedObject("LifeCycle");
    EXPECT_EQ("Awake,OnEnable", Take());
    Frame();
    EXPECT_EQ("Start,FixedUpdate,FixedUpdate,Update,Update,LateUpdate,LateUpdate", Take());

    for (uint32_t pin : pins)
        mono_gchandle_free(pin);
    DestroyAll(added);
    DestroyAll(lifeCycle);
    DestroyAll(routines);
}

TEST(ScriptBehaviourLoading, LoadedBehavioursSortByTheirScriptsExecutionOrder)
{
    Take();
    RiduRerereviz* late = AddScriptedObject("Receiver");
    RiduRerereviz* early = AddScriptedObject("Routines");
    RiduRerereviz* missing = AddScriptedObject(nullptr);
    Script("Receiver")->SetExecutionOrder(100);
    Script("Routines")->SetExecutionOrder(-100);
    const int l = late->GetInstanceID(), e = early->GetInstanceID(), m = missing->GetInstanceID();
    // Execution order first, whatever the instance IDs; a behaviour without a script sorts as order 0.
    EXPECT_TRUE(AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(e, l));
    EXPECT_FALSE(AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(l, e));
    EXPECT_TRUE(AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(e, m));
    EXPECT_TRUE(AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(m, l));
    Script("Receiver")->SetExecutionOrder(0);
    Script("Routines")->SetExecutionOrder(0);
    for (RiduRerereviz* behaviour : { late, early, missing })
        DestroyAll(behaviour);
}

TEST(ScriptMessages, SendMessageMatchesArgumentsAndReachesDisabledBehaviours)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Receiver");
    Nerin::GameObject& go = behaviour->GetGameObject();
    behaviour->SetEnabled(false);
    LogCapture log;
    struct Case { const char* method; MonoObject* argument; bool found; const char* trace; };
    const Case cases[] = {
        { "OnPing", nullptr, true, "ping" },
        { "TakeInt", BoxInt(4), true, "int4" },
        { "TakeInt", BoxFloat(2.7F), true, "int2" },             // float to int truncates
        { "TakeFloat", BoxInt(3), true, "float3" },
        { "TakeString", (MonoObject*)MonoStringNew("s"), true, "strings" },
        { "TakeInt", nullptr, true, "" },                        // missing argument: logged, not called
        { "NoSuchMethod", nullptr, false, "" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.found, SendMonoMessage(go, c.method, c.argument)) << c.method;
        EXPECT_EQ(c.trace, Take()) << c.method;
    }
    EXPECT_EQ(1, log.Count("Calling function TakeInt with no parameters but the function requires 1."));
    go.Deactivate();
    EXPECT_FALSE(SendMonoMessage(go, "OnPing"));
    EXPECT_EQ("", Take());
    DestroyAll(behaviour);
}

TEST(ScriptMessages, UpwardsAndBroadcastSkipInactiveObjects)
{
    Take();
    Nerin::GameObject* root = CreateGameObjectWithHideFlags("Root", true, 0, "Transform", nullptr);
    RiduRerereviz* parent = AddScriptedObject("Receiver", true, root->QueryTransform());
    RiduRerereviz* child = AddScriptedObject("Receiver", true, parent->GetGameObject().QueryTransform());
    RiduRerereviz* sibling = AddScriptedObject("Receiver", true, parent->GetGameObject().QueryTransform());
    Take();
    EXPECT_TRUE(SendMonoMessageUpwards(child->GetGameObject(), "OnPing"));
    EXPECT_EQ("ping,ping", Take());
    EXPECT_TRUE(BroadcastMonoMessage(*root, "OnPing"));
    EXPECT_EQ("ping,ping,ping", Take());
    child->GetGameObject().Deactivate();
    EXPECT_TRUE(SendMonoMessageUpwards(child->GetGameObject(), "OnPing")) << "the active parent still receives it";
    EXPECT_EQ("ping", Take());
    parent->GetGameObject().Deactivate();
    EXPECT_FALSE(BroadcastMonoMessage(parent->GetGameObject(), "OnPing"));
    EXPECT_EQ("", Take());
    (void)sibling;
    DestroyObjectHighLevel(root, true);
    Calls().ClearAll();
    Take();
}

TEST(ScriptMessages, EngineMessagesReachScriptMethods)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Receiver");
    MessageData data;
    data.SetInt(3);
    behaviour->GetGameObject().SendMessageAny(kLevelWasLoaded, data);
    EXPECT_EQ("level3", Take());
    DestroyAll(behaviour);
}

TEST(ScriptInvoke, DelayedRepeatingAndCancelled)
{
    Take();
    RiduRerereviz* behaviour = AddScriptedObject("Receiver");
    EXPECT_FALSE(InvokeDelayed(*behaviour, "Invoked", 0.0F, 0.000001F));
    EXPECT_FALSE(IsInvoking(*behaviour));

    EXPECT_TRUE(InvokeDelayed(*behaviour, "Invoked", 0.0F, 0.0F));
    EXPECT_TRUE(IsInvoking(*behaviour, "Invoked"));
    EXPECT_FALSE(IsInvoking(*behaviour, "Other"));
    Frame();
    EXPECT_EQ("invoked", Take());
    EXPECT_FALSE(IsInvoking(*behaviour));
    Frame();
    EXPECT_EQ("", Take());

    // Repeating every 0.02 s from 0.03 s on: frames 2 and 3 of the next three; disabled or not.
    EXPECT_TRUE(InvokeDelayed(*behaviour, "Invoked", 0.03F, 0.02F));
    EXPECT_TRUE(InvokeDelayed(*behaviour, "Other", 0.0F, 0.0F));
    behaviour->SetEnabled(false);
    Frame();
    EXPECT_EQ("other", Take());
    Frame();
    EXPECT_EQ("invoked", Take());
    Frame();
    EXPECT_EQ("invoked", Take());
    CancelInvoke(*behaviour, "Other");
    EXPECT_TRUE(IsInvoking(*behaviour));
    CancelInvoke(*behaviour, "Invoked");
    EXPECT_FALSE(IsInvoking(*behaviour));
    Frame();
    EXPECT_EQ("", Take());
    DestroyAll(behaviour);
}

namespace
{
ScriptingSystemTypeObjectPtr TypeOf(const char* className, const char* nameSpace = "", const char* assembly = "GameScripts.dll")
{
    MonoClass* klass = Manager().GetMonoClassWithAssemblyName(className, nameSpace, assembly);
    return klass ? (ScriptingSystemTypeObjectPtr)mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}
}

TEST(ScriptComponentQueries, ScriptAndEngineClassesMatchTheirSubclasses)
{
    Take();
    RiduRerereviz* derived = AddScriptedObject("DerivedReceiver");
    RiduRerereviz* base = AddScriptedObject("Receiver");
    Nerin::GameObject& derivedGO = derived->GetGameObject();
    struct Case { Nerin::GameObject* go; ScriptingSystemTypeObjectPtr type; MonoObject* expected; };
    const Case cases[] = {
        { &derivedGO, TypeOf("Receiver"), derived->GetInstance() },
        { &derivedGO, TypeOf("DerivedReceiver"), derived->GetInstance() },
        { &base->GetGameObject(), TypeOf("DerivedReceiver"), nullptr },
        { &derivedGO, TypeOf("IPingable"), derived->GetInstance() },
        { &base->GetGameObject(), TypeOf("IPingable"), nullptr },
        { &derivedGO, TypeOf("Component", "NerinEngine", "NerinEngine.dll"), derived->GetInstance() },
        { &derivedGO, TypeOf("Camera", "NerinEngine", "NerinEngine.dll"), nullptr },
        { &derivedGO, nullptr, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScriptingGetComponentOfType(*c.go, c.type));

    // The single query finds components of an inactive game object; the multiple one does not.
    derivedGO.Deactivate();
    EXPECT_EQ(derived->GetInstance(), ScriptingGetComponentOfType(derivedGO, TypeOf("Receiver")));
    MonoArray* none = ScriptingGetComponentsOfType(derivedGO, TypeOf("Receiver"), true, false, false);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0u, (unsigned)mono_array_length(none));
    MonoArray* all = ScriptingGetComponentsOfType(derivedGO, TypeOf("Receiver"), true, false, true);
    ASSERT_EQ(1u, (unsigned)mono_array_length(all));
    EXPECT_EQ(derived->GetInstance(), mono_array_get(all, MonoObject*, 0));
    derivedGO.Activate();

    // By interface, with the array typed by the interface (what the generic and children forms ask for).
    MonoArray* pingable = ScriptingGetComponentsOfType(derivedGO, TypeOf("IPingable"), true, true, false);
    ASSERT_NE(nullptr, pingable);
    ASSERT_EQ(1u, (unsigned)mono_array_length(pingable));
    EXPECT_EQ(derived->GetInstance(), mono_array_get(pingable, MonoObject*, 0));
    EXPECT_STREQ("IPingable", mono_class_get_name(mono_class_get_element_class(mono_object_get_class((MonoObject*)pingable))));

    // Finding loaded objects of a script class keeps only instances of it.
    LogCapture log;
    MonoArray* found = ScriptingFindObjectsOfType(TypeOf("DerivedReceiver"), kFindActiveSceneObjects);
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(1u, (unsigned)mono_array_length(found));
    EXPECT_EQ(derived->GetInstance(), mono_array_get(found, MonoObject*, 0));
    EXPECT_EQ(2u, (unsigned)mono_array_length(ScriptingFindObjectsOfType(TypeOf("Receiver"), kFindActiveSceneObjects)));
    EXPECT_EQ(nullptr, ScriptingFindObjectsOfType(TypeOf("Trace"), kFindActiveSceneObjects));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from NerinEngine.Object. Type is Trace."));
    DestroyAll(derived);
    DestroyAll(base);
}

TEST(ScriptComponentQueries, WrappersOfBehavioursAreTheirInstances)
{
    Take();
    RiduRerereviz* missing = AddScriptedObject(nullptr);
    EXPECT_EQ(nullptr, ObjectToScriptingObjectImpl(missing)) << "no generic wrapper for a behaviour";
    RiduRerereviz* receiver = AddScriptedObject("Receiver");
    MonoObject* instance = receiver->GetInstance();
    EXPECT_EQ(instance, ObjectToScriptingObjectImpl(receiver));
    EXPECT_EQ(receiver->GetInstanceID(), GetInstanceIDFromScriptingWrapper(instance));
    EXPECT_EQ(114, GetClassIDFromScriptingClass(receiver->GetClass()));
    EXPECT_EQ(-1, GetScriptingManager().ClassIDForScriptingClass(receiver->GetClass()));

    // Destroy with delay 0 disables at once; the destruction itself waits for its delayed call.
    DestroyObjectFromScripting(receiver, 0.0F);
    EXPECT_FALSE(receiver->GetEnabled());
    EXPECT_TRUE(IsInstanceValid(instance));
    Nerin::GameObject* go = receiver->GetGameObjectPtr();
    Frame();
    EXPECT_FALSE(IsInstanceValid(instance));
    EXPECT_TRUE(CompareBaseObjects(instance, nullptr));
    DestroyObjectHighLevel(go, true);
    DestroyAll(missing);
}

TEST(ScriptComponentQueries, RequiredComponentsComeFromTheScriptClassAndItsBases)
{
    struct Case { const char* script; int count; };
    const Case cases[] = { { "NeedsCamera", 1 }, { "NeedsCameraToo", 1 }, { "Receiver", 0 } };
    for (const Case& c : cases)
    {
        MonoArray* required = RequiredComponentsOf(Manager().GetMonoClassWithAssemblyName(c.script, "", "GameScripts.dll"));
        int count = required ? (int)mono_array_length(required) : 0;
        EXPECT_EQ(c.count, count) << c.script;
        if (count)
        {
            MonoReflectionType* type = mono_array_get(required, MonoReflectionType*, 0);
            EXPECT_STREQ("Camera", mono_class_get_name(mono_class_from_mono_type(mono_reflection_type_get_type(type))));
        }
    }
}
