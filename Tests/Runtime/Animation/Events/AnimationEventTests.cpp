// Animation events against the real script runtime: the sweeps of every wrap mode with C# receivers,
// handlers that pause, reverse, move, remove or grow what fires them, every parameter kind, and the
// animation manager's pass when a handler takes another component out of it or puts one in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventFiring.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationWrapTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Scripts/ScriptTestEnvironment.h"

namespace
{
using testscript::AddScript;
using testscript::Calls;
using testscript::Script;
using testscript::Take;

TimeManager* s_Time = nullptr;
AnimationManager* s_Animations = nullptr;

// What the handlers act on.
Animation* s_Animation = nullptr;
AnimationState* s_State = nullptr;
Animation* s_Second = nullptr;

void TestSetSpeed(float speed) { s_State->SetSpeed(speed); }
void TestSetTime(float time) { s_State->SetTime(time); }
void TestRemoveFiringClip() { s_Animation->RemoveClip(*s_State->GetClip()); }
void TestAddEventToClip(float time)
{
    AnimationEvent added;
    added.time = time;
    added.functionName = "Mark";
    added.floatParameter = time;
    s_State->GetClip()->AddRuntimeEvent(added);
}
// An event calling "Echo" at that time: its handler adds another one beside itself.
void TestAddEchoToClip(float time)
{
    AnimationEvent added;
    added.time = time;
    added.functionName = "Echo";
    added.floatParameter = time;
    s_State->GetClip()->AddRuntimeEvent(added);
}
void TestSetSecondEnabled(MonoBoolean enabled) { s_Second->SetEnabled(enabled != 0); }
AnimationEvent* EventOf(MonoObject* wrapper)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr");
    AnimationEvent* event = nullptr;
    mono_field_get_value(wrapper, field, &event);
    return event;
}
MonoBoolean TestSentByFiringState(MonoObject* wrapper)
{
    AnimationEvent* event = EventOf(wrapper);
    return event != nullptr && event->stateSender == s_State;
}
MonoBoolean TestRefersToAnEvent(MonoObject* wrapper) { return EventOf(wrapper) != nullptr; }

// The delayed calls' clock: the time manager's game time, frames stepped by the test.
class GameTimeClock : public IDelayedCallClock
{
public:
    double GetCurTime() override { return s_Time != nullptr ? s_Time->GetCurTime() : 0.0; }
    int GetFrameCount() override { return frame; }
    int frame = 0;
};
GameTimeClock s_Clock;

// The managers the events' pass reads.
class EventEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_Time = CreateObjectFromCode<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, s_Time);
        s_Animations = CreateObjectFromCode<AnimationManager>();
        SetManagerPtrInContext(ManagerContext::kAnimationManager, s_Animations);
    }
};
const ::testing::Environment* const s_Engine = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kScriptingModule, &kAnimationModule}, EngineTestEnvironment::kWithMessageHandlers));
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EventEnvironment);
const ::testing::Environment* const s_Scripts = ::testing::AddGlobalTestEnvironment(new ScriptTestEnvironment({
    .dataFolder = NERIN_ANIMATION_EVENT_TEST_DATA,
    .internalCalls = {{"TestAnimation::SetSpeed", (const void*)&TestSetSpeed},
                      {"TestAnimation::SetTime", (const void*)&TestSetTime},
                      {"TestAnimation::RemoveFiringClip", (const void*)&TestRemoveFiringClip},
                      {"TestAnimation::AddEventToClip", (const void*)&TestAddEventToClip},
                      {"TestAnimation::AddEchoToClip", (const void*)&TestAddEchoToClip},
                      {"TestAnimation::SetSecondEnabled", (const void*)&TestSetSecondEnabled},
                      {"TestAnimation::SentByFiringState", (const void*)&TestSentByFiringState},
                      {"TestAnimation::RefersToAnEvent", (const void*)&TestRefersToAnEvent}},
    .clock = &s_Clock,
}));

struct EventSpec
{
    float time;
    const char* function;
};

class AnimationEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Time->SetTime(0.0);
        Take();
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        objects.clear();
        clips.clear();
        Calls().ClearAll();
        s_Animation = s_Second = nullptr;
        s_State = nullptr;
        Take();
    }

    // A game object with an Animation playing one clip over [0, 1] with these events (float parameter:
    // the event's time), and the receiver scripts.
    Animation& Animated(int wrapMode, const std::vector<EventSpec>& events, std::vector<const char*> scripts = {"Receiver"})
    {
        Nerin::GameObject* go = CreateGameObject("Animated", "Transform", "Animation", nullptr);
        objects.push_back(go);
        for (const char* script : scripts)
            AddScript(*go, script);
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clips.push_back(clip);
        clip->SetName("clip");
        clip->SetAnimationType(AnimationClip::kLegacyAnimationType);
        clip->SetWrapMode(wrapMode);
        AnimationCurve curve;
        curve.AddKey(KeyframeTpl<float>(0.0F, 0.0F));
        curve.AddKey(KeyframeTpl<float>(1.0F, 1.0F));
        clip->AddFloatCurve(curve, "", ClassID(Transform), "m_LocalPosition.x");
        for (const EventSpec& spec : events)
        {
            AnimationEvent event;
            event.time = spec.time;
            event.functionName = spec.function;
            event.floatParameter = spec.time;
            clip->AddRuntimeEvent(event);
        }
        Animation& animation = *go->QueryComponent<Animation>();
        animation.AddClip(*clip);
        animation.Play("clip", 0);
        if (s_Animation == nullptr)
        {
            s_Animation = &animation;
            s_State = animation.GetState("clip");
        }
        return animation;
    }

    std::string Advance(double t)
    {
        s_Time->SetTime(t);
        s_Animations->Update(false);
        return Take();
    }

    std::vector<Nerin::GameObject*> objects;
    std::vector<AnimationClip*> clips;
};
}  // namespace

TEST_F(AnimationEventTest, SweepsFireWhatTheTimePasses)
{
    struct Step
    {
        double time;
        const char* trace;
    };
    struct Case
    {
        const char* name;
        int wrapMode;
        std::vector<EventSpec> events;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a loop crossing its end fires up to the end, then from the start", kWrapModeLoop,
         {{0.0F, "Mark"}, {0.5F, "Mark"}, {0.9F, "Mark"}},
         {{0.6, "Mark 0,Mark 0.5"}, {1.2, "Mark 0.9,Mark 0"}, {1.3, ""}}},
        {"several cycles in one step fire the old rest and the new start only", kWrapModeLoop,
         {{0.0F, "Mark"}, {0.5F, "Mark"}, {0.9F, "Mark"}},
         {{0.2, "Mark 0"}, {3.7, "Mark 0.5,Mark 0.9,Mark 0,Mark 0.5"}}},
        {"a ping-pong bounce fires an event at the end once", kWrapModePingPong,
         {{0.5F, "Mark"}, {1.0F, "Mark"}},
         {{0.8, "Mark 0.5"}, {1.3, "Mark 1"}, {1.6, "Mark 0.5"}, {2.2, ""}, {2.6, "Mark 0.5"}}},
        {"default wrap fires past the end nothing more", kWrapModeDefault,
         {{0.25F, "Mark"}, {0.75F, "Mark"}},
         {{0.5, "Mark 0.25"}, {2.0, "Mark 0.75"}, {3.0, ""}}},
        {"a once state runs its events once", kWrapModeOnce,
         {{0.25F, "Mark"}, {1.0F, "Mark"}},
         {{0.5, "Mark 0.25"}, {1.5, "Mark 1"}, {2.5, ""}}},
        {"setting the time in a handler ends the sweep and stays", kWrapModeLoop,
         {{0.2F, "Jump"}, {0.5F, "Mark"}, {0.9F, "Mark"}},
         {{0.3, "Jump 0.2"}, {0.4, ""}, {0.65, "Mark 0.9"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Animated(c.wrapMode, c.events);
        for (const Step& step : c.steps)
            EXPECT_EQ(step.trace, Advance(step.time)) << "at " << step.time;
        TearDown();
    }
}

TEST_F(AnimationEventTest, AZeroSpeedInAHandlerPausesOnTheEventAndResumesPastIt)
{
    Animated(kWrapModeLoop, {{0.25F, "Pause"}, {0.5F, "Mark"}});
    EXPECT_EQ("Pause 0.25", Advance(0.3));
    EXPECT_DOUBLE_EQ(0.25, s_State->GetTime());
    EXPECT_EQ(0.25F, s_State->GetWrappedTime());
    EXPECT_EQ(AnimationState::kEventPausedOnEvent, s_State->GetEventPosition());
    EXPECT_EQ("", Advance(0.6));
    EXPECT_DOUBLE_EQ(0.25, s_State->GetTime());
    s_State->SetSpeed(1.0F);
    EXPECT_EQ("", Advance(0.7));
    EXPECT_EQ("Mark 0.5", Advance(0.9));
    EXPECT_EQ("", Advance(1.1));
}

TEST_F(AnimationEventTest, AReversalInAHandlerTurnsBackAtTheEvent)
{
    Animated(kWrapModeClampForever, {{0.2F, "Mark"}, {0.5F, "Reverse"}, {0.8F, "Mark"}});
    EXPECT_EQ("Mark 0.2,Reverse 0.5", Advance(0.6));
    EXPECT_DOUBLE_EQ(0.5, s_State->GetTime());
    EXPECT_EQ("", Advance(0.8));
    EXPECT_NEAR(0.3, s_State->GetTime(), 1e-6);
    EXPECT_EQ("Mark 0.2", Advance(1.0));
}

TEST_F(AnimationEventTest, AOnceStateSetPastItsEventsFiresNoneOfThem)
{
    Animated(kWrapModeOnce, {{0.2F, "Mark"}, {0.5F, "Mark"}});
    s_State->SetTime(0.7F);
    EXPECT_EQ("", Advance(0.1));
    EXPECT_EQ("", Advance(0.2));
    EXPECT_EQ("", Advance(0.5));
}

TEST_F(AnimationEventTest, HandlersMayRemoveOrGrowWhatFiresThem)
{
    // The clip of the firing state goes: its state is deleted only once the update is done with it.
    Animation& removing = Animated(kWrapModeLoop, {{0.1F, "Remove"}, {0.2F, "Mark"}});
    EXPECT_EQ("Remove", Advance(0.5));
    EXPECT_TRUE(removing.GetStates().empty());
    EXPECT_EQ(0, removing.GetClipCount());
    EXPECT_EQ("", Advance(1.0));
    TearDown();

    // Events added by a handler move the clip's event list; the firing event is the handler's own copy.
    SetUp();
    Animated(kWrapModeLoop, {{0.1F, "Grow"}, {0.5F, "Mark"}});
    EXPECT_EQ("Grow 0.1,Mark 0.5", Advance(0.6));
    EXPECT_EQ(10u, s_State->GetClip()->GetEvents().size());
    EXPECT_EQ("Mark 0.95,Mark 0.95,Mark 0.95,Mark 0.95,Mark 0.95,Mark 0.95,Mark 0.95,Mark 0.95", Advance(0.97));
}

TEST_F(AnimationEventTest, EventsAHandlerAddsWaitForTheNextSweep)
{
    // A handler that adds an event before the one firing, or at its own time (placed before it), moves
    // the firing event along the list; it still fires once per sweep and the added ones from the next.
    struct Step
    {
        double time;
        const char* trace;
    };
    struct Case
    {
        const char* name;
        EventSpec event;
        std::vector<Step> steps;
        size_t eventsAtEnd;
    };
    const Case cases[] = {
        {"an earlier event", {0.5F, "Before"},
         {{0.6, "Before 0.5"}, {1.3, "Mark 0.25"}, {1.7, "Before 0.5"}, {2.3, "Mark 0.25,Mark 0.25"}}, 3},
        {"an event at the same time that adds itself again", {0.5F, "Echo"},
         {{0.6, "Echo 0.5"}, {0.9, ""}, {1.6, "Echo 0.5,Echo 0.5"}, {2.6, "Echo 0.5,Echo 0.5,Echo 0.5,Echo 0.5"}}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Animated(kWrapModeLoop, {c.event});
        for (const Step& step : c.steps)
            EXPECT_EQ(step.trace, Advance(step.time)) << "at " << step.time;
        EXPECT_EQ(c.eventsAtEnd, s_State->GetClip()->GetEvents().size());
        TearDown();
    }

    // Backwards, the event added at 0.25 lies in what the sweep still passes over: the sweep passes it
    // over, and it fires when the time next comes down to it.
    SetUp();
    Animated(kWrapModeLoop, {{0.5F, "Before"}, {0.8F, "Mark"}});
    s_State->SetTime(0.9F);
    s_State->SetSpeed(-1.0F);
    const Step backwards[] = {{0.9, "Mark 0.8,Before 0.5"}, {1.2, "Mark 0.8"}, {1.6, "Before 0.5"}, {2.0, "Mark 0.25,Mark 0.25"}};
    for (const Step& step : backwards)
        EXPECT_EQ(step.trace, Advance(step.time)) << "at " << step.time;
}

TEST_F(AnimationEventTest, EveryParameterKindArrives)
{
    Animation& animation = Animated(kWrapModeLoop, {}, {"Receiver", "Bystander"});
    AnimationState& state = *animation.GetState("clip");
    struct Case
    {
        const char* function;
        const char* trace;
        const char* error;
    };
    const Case cases[] = {
        {"Mark", "Mark 1.5,Bystander 1.5", nullptr},
        {"Count", "Count 7", nullptr},
        {"Say", "Say hi", nullptr},
        {"Feel", "Feel 7", nullptr},
        {"Take", "Take null", nullptr},
        {"Plain", "Plain", nullptr},
        {"Later", "Later started", nullptr},
        {"Missing", "", nullptr},
        {"Throw", "Throw", "handler failed"},
        {"Bad", "Bystander Bad",
         "Failed to call AnimationEvent Bad of class Receiver.\nThe function must have either 0 or 1 parameters and the parameter can "
         "only be: string, float, int, enum, Object and AnimationEvent."},
        {"Two", "", "Failed to call AnimationEvent Two of class Receiver."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.function);
        AnimationEvent event;
        event.functionName = c.function;
        event.floatParameter = 1.5F;
        event.intParameter = 7;
        event.data = "hi";
        LogCapture log;
        EXPECT_TRUE(FireEvent(event, state, animation));
        EXPECT_EQ(c.trace, Take());
        if (c.error != nullptr)
            EXPECT_TRUE(log.Contains(c.error));
        else
            EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(nullptr, event.stateSender);
    }
    // The method written as a coroutine runs on.
    s_Clock.frame++;
    Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ("Later resumed", Take());

    // The object parameter arrives as its script object.
    AnimationEvent take;
    take.functionName = "Take";
    take.objectReferenceParameter = PPtr<Object>(&animation.GetGameObject());
    FireEvent(take, state, animation);
    EXPECT_EQ("Take object", Take());
}

TEST_F(AnimationEventTest, TheEventParameterRefersToTheEventOnlyWhileTheHandlerRuns)
{
    Animated(kWrapModeLoop, {{0.25F, "Receive"}});
    EXPECT_EQ("Receive True", Advance(0.5));
    MonoClass* receiver = testscript::GameClass("Receiver");
    MonoClassField* kept = mono_class_get_field_from_name(receiver, "s_Kept");
    MonoObject* wrapper = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), receiver), kept, &wrapper);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_FALSE(TestRefersToAnEvent(wrapper));
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), receiver), kept, nullptr);
}

TEST_F(AnimationEventTest, AnInactiveObjectGetsNothing)
{
    Animation& animation = Animated(kWrapModeLoop, {});
    animation.GetGameObject().Deactivate();
    AnimationEvent event;
    event.functionName = "Plain";
    EXPECT_FALSE(FireEvent(event, *animation.GetState("clip"), animation));
    EXPECT_EQ("", Take());
}

TEST_F(AnimationEventTest, TheManagersPassSkipsWhatAHandlerTookOutAndWaitsWithWhatItPutIn)
{
    Animated(kWrapModeLoop, {{0.1F, "StopSecond"}});
    s_Second = &Animated(kWrapModeLoop, {{0.1F, "Second"}});
    EXPECT_EQ("StopSecond", Advance(0.5));
    EXPECT_FALSE(s_Second->GetManagerNode().IsInList());
    TearDown();

    SetUp();
    Animated(kWrapModeLoop, {{0.1F, "StartSecond"}});
    s_Second = &Animated(kWrapModeLoop, {{0.2F, "Second"}});
    s_Second->SetEnabled(false);
    EXPECT_EQ("StartSecond", Advance(0.5));
    EXPECT_TRUE(s_Second->GetManagerNode().IsInList());
    EXPECT_EQ("Second", Advance(0.6));
}

TEST_F(AnimationEventTest, ComingIntoViewCatchesUpFiringThePassedEvents)
{
    Animation& animation = Animated(kWrapModeLoop, {{0.2F, "Mark"}, {0.4F, "Mark"}});
    animation.SetCullingType(Animation::kCulling_BasedOnUserBounds);
    EXPECT_FALSE(animation.GetManagerNode().IsInList());
    EXPECT_EQ("", Advance(0.3));
    s_Time->SetTime(0.5);
    animation.SetVisibleBounds(true);
    EXPECT_EQ("Mark 0.2,Mark 0.4", Take());
    EXPECT_TRUE(animation.GetManagerNode().IsInList());
}

TEST_F(AnimationEventTest, CurvesDriveTheFloatFieldsOfAScript)
{
    Nerin::GameObject* go = CreateGameObject("Scripted", "Transform", "Animation", nullptr);
    objects.push_back(go);
    RiduRerereviz* receiver = AddScript(*go, "Receiver");
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clips.push_back(clip);
    clip->SetName("lift");
    AnimationCurve curve;
    KeyframeTpl<float> first(0.0F, 0.0F), last(1.0F, 2.0F);
    first.inSlope = first.outSlope = last.inSlope = last.outSlope = 2.0F;
    curve.AddKey(first);
    curve.AddKey(last);
    for (const char* field : {"height", "count", "missing"})
        clip->SetCurve("", ClassID(RiduRerereviz), PPtr<MonoScript>(Script("Receiver")), field, &curve);
    Animation& animation = *go->QueryComponent<Animation>();
    animation.AddClip(*clip);
    animation.Play("lift", 0);
    Advance(0.25);
    // Only the float field binds; the int field and the missing one animate nothing.
    EXPECT_EQ(1u, animation.GetBoundCurves().size());
    MonoClassField* height = mono_class_get_field_from_name(mono_object_get_class(receiver->GetInstance()), "height");
    float value = 0.0F;
    mono_field_get_value(receiver->GetInstance(), height, &value);
    EXPECT_NEAR(0.5F, value, 1e-5F);
    Advance(0.75);
    mono_field_get_value(receiver->GetInstance(), height, &value);
    EXPECT_NEAR(1.5F, value, 1e-5F);
}
