// State machines: the condition modes and exit times against tables worked by hand, step tables of a
// transition (times, blend factor, current and next state), interruption priorities, zero durations,
// forced state times, reversed and tree-less states, synchronized motion sets, motion indices through
// the leaf offsets, and the records made and released in pairs, also after failed allocations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::statemachine;
using gaitrix::animation::BlendTreeConstant;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Controller parameters: bools "b0".."b7", the int "i", the floats "f" and "speed".
struct Parameters
{
    gaitrixtest::TrackingAllocator& allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    std::vector<std::string> names;

    explicit Parameters(gaitrixtest::TrackingAllocator& a) : allocator(a)
    {
        std::vector<uint32_t> types;
        for (int k = 0; k < 8; ++k)
        {
            names.push_back("b" + std::to_string(k));
            types.push_back(kBoolType);
        }
        names.push_back("i");
        types.push_back(kInt32Type);
        names.push_back("f");
        types.push_back(kFloatType);
        names.push_back("speed");
        types.push_back(kFloatType);
        constant = CreateValueArrayConstant(types.data(), uint32_t(types.size()), allocator);
        for (uint32_t k = 0; k < constant->m_Count; ++k)
            constant->m_ValueArray[k].m_ID = processCRC32(names[k].c_str());
        values = CreateValueArray(constant, allocator);
    }
    ~Parameters()
    {
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
    const ValueConstant& Entry(const char* name) const { return constant->m_ValueArray[FindValueIndex(constant, processCRC32(name))]; }
    void SetBool(const char* name, bool v) { values->m_BoolValues[Entry(name).m_Index] = v; }
    void SetInt(int32_t v) { values->m_IntValues[Entry("i").m_Index] = v; }
    void SetFloat(const char* name, float v) { values->m_FloatValues[Entry(name).m_Index] = v; }
};

uint32_t ID(const char* name) { return processCRC32(name); }

// Builds constants and instance data and releases everything, checking nothing is left.
struct Machine
{
    gaitrixtest::TrackingAllocator allocator;
    Parameters parameters{ allocator };
    std::vector<ConditionConstant*> conditions;
    std::vector<TransitionConstant*> transitions;
    std::vector<BlendTreeConstant*> trees;
    std::vector<StateConstant*> states;
    StateMachineConstant* constant = nullptr;
    StateMachineInput* input = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    std::vector<float> timing{ 1.0F, 1.0F, 1.0F };

    ConditionConstant* Condition(uint32_t mode, const char* parameter, float threshold = 0.0F, float exitTime = 0.0F)
    {
        conditions.push_back(CreateConditionConstant(mode, parameter ? ID(parameter) : 0, threshold, exitTime, allocator));
        return conditions.back();
    }
    TransitionConstant* Transition(std::vector<ConditionConstant*> c, uint32_t destination, float duration, float offset = 0.0F, bool atomic = false)
    {
        transitions.push_back(CreateTransitionConstant(c.data(), uint32_t(c.size()), destination, duration, offset, atomic, 0, 0, allocator));
        return transitions.back();
    }
    BlendTreeConstant* Leaf(uint32_t clip, float duration)
    {
        trees.push_back(animation::CreateBlendTreeConstant(clip, duration, allocator));
        return trees.back();
    }
    // A 1D tree over "speed" with leaves clips[k] at thresholds 0, 1, 2 ...
    BlendTreeConstant* Blend(std::vector<uint32_t> clips, std::vector<float> durations)
    {
        std::vector<animation::BlendTreeNodeConstant*> nodes(1);
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
        for (size_t k = 0; k < clips.size(); ++k)
        {
            children.push_back(uint32_t(k + 1));
            thresholds.push_back(float(k));
            nodes.push_back(animation::CreateBlendTreeNodeConstant(clips[k], durations[k], false, 0.0F, allocator));
        }
        nodes[0] = animation::CreateBlendTreeNodeConstant(ID("speed"), uint32_t(children.size()), children.data(), thresholds.data(), allocator);
        trees.push_back(animation::CreateBlendTreeConstant(nodes.data(), uint32_t(nodes.size()), allocator));
        return trees.back();
    }
    StateConstant* State(std::vector<TransitionConstant*> t, std::vector<BlendTreeConstant*> motionSets, float speed = 1.0F, bool mirror = false,
        float cycleOffset = 0.0F)
    {
        states.push_back(CreateStateConstant(t.data(), uint32_t(t.size()), speed, true, mirror, cycleOffset, motionSets.data(), uint32_t(motionSets.size()),
            uint32_t(states.size()), 0, false, allocator));
        return states.back();
    }
    void Finish(std::vector<TransitionConstant*> anyState = {}, uint32_t motionSets = 1, uint32_t maxBlend = 4)
    {
        constant = CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, anyState.data(), uint32_t(anyState.size()), motionSets, allocator);
        ASSERT_NE(nullptr, constant);
        input = CreateStateMachineInput(*constant, allocator);
        memory = CreateStateMachineMemory(*constant, allocator);
        workspace = CreateStateMachineWorkspace(*constant, maxBlend, allocator);
        output = CreateStateMachineOutput(*constant, maxBlend, allocator);
        ASSERT_TRUE(input && memory && workspace && output);
        input->m_Values = parameters.values;
        input->m_MotionSetTimingWeightArray = timing.data();
        workspace->m_ValuesConstant = parameters.constant;
    }
    void Step(float deltaTime)
    {
        input->m_DeltaTime = deltaTime;
        EvaluateStateMachine(*constant, *input, *output, *memory, *workspace);
    }
    ~Machine()
    {
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
        DestroyStateMachineMemory(memory, allocator);
        DestroyStateMachineInput(input, allocator);
        DestroyStateMachineConstant(constant, allocator);
        for (StateConstant* s : states)
            DestroyStateConstant(s, allocator);
        for (BlendTreeConstant* t : trees)
            animation::DestroyBlendTreeConstant(t, allocator);
        for (TransitionConstant* t : transitions)
            DestroyTransitionConstant(t, allocator);
        for (ConditionConstant* c : conditions)
            DestroyConditionConstant(c, allocator);
    }
};

bool Fires(Machine& m, TransitionConstant& transition, float previousTime = 0.0F, float currentTime = 0.0F)
{
    TransitionInput input;
    input.m_Values = m.parameters.values;
    input.m_PreviousTime = previousTime;
    input.m_CurrentTime = currentTime;
    TransitionOutput output;
    TransitionMemory memory;
    memory.m_ValuesConstant = m.parameters.constant;
    TransitionWorkspace workspace;
    EvaluateTransition(transition, input, output, memory, workspace);
    return output.m_DoTransition;
}
}

TEST(StateMachine, ConditionModesOnEachParameterType)
{
    struct Case
    {
        uint32_t mode;
        const char* parameter;
        bool b;
        int32_t i;
        float f;
        float threshold;
        bool holds;
        const char* what;
    };
    const Case cases[] = {
        { kConditionModeIf, "b0", true, 0, 0, 0, true, "If true" },
        { kConditionModeIf, "b0", false, 0, 0, 0, false, "If false" },
        { kConditionModeIfNot, "b0", false, 0, 0, 0, true, "IfNot false" },
        { kConditionModeIfNot, "b0", true, 0, 0, 0, false, "IfNot true" },
        { kConditionModeGreater, "i", false, 3, 0, 2.5F, true, "Greater int" },
        { kConditionModeGreater, "f", false, 0, 0.5F, 1.0F, false, "Greater float below" },
        { kConditionModeGreater, "f", false, 0, 1.0F, 1.0F, false, "Greater float equal" },
        { kConditionModeLess, "f", false, 0, 0.5F, 1.0F, true, "Less float" },
        { kConditionModeLess, "i", false, -2, 0, -2.0F, false, "Less int equal" },
        { kConditionModeGreater, "b0", true, 0, 0, -1.0F, false, "Greater on a bool" },
        { kConditionModeLess, "b0", false, 0, 0, 1.0F, false, "Less on a bool" },
        { kConditionModeEquals, "i", false, 3, 0, 3.0F, true, "Equals 3 and 3.0" },
        { kConditionModeNotEqual, "i", false, 3, 0, 3.0F, false, "NotEqual 3 and 3.0" },
        { kConditionModeNotEqual, "i", false, 2, 0, 3.0F, true, "NotEqual 2 and 3.0" },
        { kConditionModeGreater, "f", false, 0, kNaN, 0.0F, false, "Greater NaN value" },
        { kConditionModeLess, "f", false, 0, kNaN, 0.0F, false, "Less NaN value" },
        { kConditionModeGreater, "f", false, 0, 1.0F, kNaN, false, "Greater NaN threshold" },
        { kConditionModeEquals, "i", false, 0, 0, kNaN, false, "Equals NaN threshold" },
        { 9, "b0", true, 0, 0, 0, false, "unknown mode 9" },
        { 0, "b0", true, 0, 0, 0, false, "unknown mode 0" },
        { kConditionModeIf, "missing", true, 0, 0, 0, false, "missing parameter" },
        // A mode reads only its own type's array.
        { kConditionModeIf, "i", true, 1, 0, 0, false, "If on an int" },
        { kConditionModeEquals, "f", false, 0, 3.0F, 3.0F, false, "Equals on a float" },
    };
    for (const Case& c : cases)
    {
        Machine m;
        m.parameters.SetBool("b0", c.b);
        m.parameters.SetInt(c.i);
        m.parameters.SetFloat("f", c.f);
        TransitionConstant* t = m.Transition({ m.Condition(c.mode, c.parameter, c.threshold) }, 0, 0.5F);
        EXPECT_EQ(c.holds, Fires(m, *t)) << c.what;
    }
}

TEST(StateMachine, ConditionsAreAndedAndATransitionWithoutConditionsNeverFires)
{
    Machine m;
    m.parameters.SetBool("b0", true);
    m.parameters.SetBool("b1", false);
    EXPECT_FALSE(Fires(m, *m.Transition({}, 0, 0.5F), 0.0F, 5.0F));
    EXPECT_FALSE(Fires(m, *m.Transition({ m.Condition(kConditionModeIf, "b0"), m.Condition(kConditionModeIf, "b1") }, 0, 0.5F)));
    EXPECT_TRUE(Fires(m, *m.Transition({ m.Condition(kConditionModeIf, "b0"), m.Condition(kConditionModeIfNot, "b1") }, 0, 0.5F)));
    // The builder keeps only the fields the mode uses.
    ConditionConstant* exit = m.Condition(kConditionModeExitTime, "b0", 7.0F, 0.5F);
    EXPECT_EQ(0u, exit->m_EventID);
    EXPECT_EQ(0.0F, exit->m_EventThreshold);
    EXPECT_EQ(0.5F, exit->m_ExitTime);
    ConditionConstant* flag = m.Condition(kConditionModeIf, "b0", 7.0F, 0.5F);
    EXPECT_EQ(ID("b0"), flag->m_EventID);
    EXPECT_EQ(0.0F, flag->m_EventThreshold);
    EXPECT_EQ(0.0F, flag->m_ExitTime);
}

TEST(StateMachine, ExitTimesHoldWhenTheNormalizedTimeCrossesThem)
{
    struct Case
    {
        float exitTime, previous, current;
        bool holds;
    };
    const Case cases[] = {
        { 0.8F, 0.7F, 0.9F, true }, { 0.8F, 1.7F, 1.9F, true }, { 0.05F, 0.9F, 1.1F, true }, { 0.8F, 0.8F, 0.9F, false }, { 0.9F, 0.8F, 0.9F, true },
        { 0.8F, 0.1F, 0.7F, false }, { 1.0F, 0.9F, 1.1F, true }, { 2.5F, 2.4F, 2.6F, true }, { 2.5F, 1.4F, 1.6F, false }, { 2.5F, 3.4F, 3.6F, false },
        { 2.5F, 2.5F, 2.6F, false },
    };
    for (const Case& c : cases)
    {
        Machine m;
        TransitionConstant* t = m.Transition({ m.Condition(kConditionModeExitTime, nullptr, 0.0F, c.exitTime) }, 0, 0.5F);
        EXPECT_EQ(c.holds, Fires(m, *t, c.previous, c.current)) << c.exitTime << " over " << c.previous << " to " << c.current;
    }
}

TEST(StateMachine, ATransitionStepByStep)
{
    // A (1 s) goes to B (2 s) on "b0", fading over half of A, B starting at 0.1.
    Machine m;
    TransitionConstant* go = m.Transition({ m.Condition(kConditionModeIf, "b0") }, 1, 0.5F, 0.1F);
    m.State({ go }, { m.Leaf(10, 1.0F) });
    m.State({}, { m.Leaf(20, 2.0F) });
    m.Finish();
    struct Row
    {
        bool go;
        bool inTransition;
        float blendFactor;
        uint32_t current, next;
        float currentTime, nextTime;
        uint32_t currentClip;
    };
    const Row rows[] = {
        { false, false, 0.0F, 0, 0, 0.25F, 0.0F, 0 },
        { true, true, 0.0F, 0, 1, 0.5F, 0.225F, 0 },
        { true, true, 0.5F, 0, 1, 0.75F, 0.35F, 0 },
        { false, false, 0.0F, 1, 1, 0.475F, 0.0F, 1 },
        { true, false, 0.0F, 1, 1, 0.6F, 0.0F, 1 },
    };
    int step = 0;
    for (const Row& r : rows)
    {
        m.parameters.SetBool("b0", r.go);
        m.Step(0.25F);
        EXPECT_EQ(r.inTransition, m.memory->m_InTransition) << "step " << step;
        EXPECT_NEAR(r.blendFactor, m.output->m_BlendFactor, 1e-6F) << "step " << step;
        EXPECT_EQ(r.current, m.memory->m_CurrentStateIndex) << "step " << step;
        EXPECT_NEAR(r.currentTime, m.output->m_CurrentBlendNode.m_CurrentTime, 1e-6F) << "step " << step;
        if (r.inTransition)
        {
            EXPECT_EQ(r.next, m.memory->m_NextStateIndex) << "step " << step;
            EXPECT_NEAR(r.nextTime, m.output->m_NextBlendNode.m_CurrentTime, 1e-6F) << "step " << step;
            EXPECT_EQ(1u, m.output->m_NextBlendNode.m_BlendNodeLayer[0].m_OutputCount) << "step " << step;
            EXPECT_EQ(1u, m.output->m_NextBlendNode.m_BlendNodeLayer[0].m_OutputIndexArray[0]) << "step " << step;
        }
        ASSERT_EQ(1u, m.output->m_CurrentBlendNode.m_BlendNodeLayer[0].m_OutputCount) << "step " << step;
        EXPECT_EQ(r.currentClip, m.output->m_CurrentBlendNode.m_BlendNodeLayer[0].m_OutputIndexArray[0]) << "step " << step;
        ++step;
    }
    EXPECT_EQ(0u, m.memory->m_TransitionId);
}

TEST(StateMachine, OnlyHigherPriorityTransitionsInterrupt)
{
    // State 0 has own transitions 0..3 on "b0".."b3" to states 1..4 and any-state transitions 0..2 on
    // "b4".."b6" to states 5..7.
    struct Case
    {
        const char* start;
        bool atomic;
        const char* trigger;
        uint32_t startedID;
        bool interrupts;
    };
    const Case cases[] = {
        { "b2", false, "b0", 2, true }, { "b2", false, "b1", 2, true }, { "b2", false, "b2", 2, false }, { "b2", false, "b3", 2, false },
        { "b2", false, "b4", 2, true }, { "b2", false, "b6", 2, true }, { "b6", false, "b4", 20002, true }, { "b6", false, "b5", 20002, true },
        { "b6", false, "b6", 20002, false }, { "b6", false, "b0", 20002, false }, { "b2", true, "b0", 2, false }, { "b2", true, "b4", 2, false },
    };
    for (const Case& c : cases)
    {
        Machine m;
        std::vector<TransitionConstant*> own, any;
        for (int k = 0; k < 4; ++k)
            own.push_back(m.Transition({ m.Condition(kConditionModeIf, m.parameters.names[k].c_str()) }, uint32_t(k + 1), 1.0F, 0.0F, c.atomic));
        for (int k = 0; k < 3; ++k)
            any.push_back(m.Transition({ m.Condition(kConditionModeIf, m.parameters.names[4 + k].c_str()) }, uint32_t(k + 5), 1.0F, 0.0F, c.atomic));
        m.State(own, { m.Leaf(10, 1.0F) });
        for (int k = 0; k < 7; ++k)
            m.State({}, { m.Leaf(uint32_t(20 + k), 1.0F) });
        m.Finish(any);
        m.parameters.SetBool(c.start, true);
        m.Step(0.1F);
        ASSERT_EQ(c.startedID, m.memory->m_TransitionId) << c.start;
        m.parameters.SetBool(c.start, false);
        m.Step(0.1F);
        m.parameters.SetBool(c.trigger, true);
        m.Step(0.1F);
        EXPECT_TRUE(m.memory->m_InTransition);
        EXPECT_EQ(c.interrupts, m.memory->m_InInterruptedTransition) << c.start << " then " << c.trigger;
        const uint32_t triggerIndex = uint32_t(c.trigger[1] - '0');
        const uint32_t triggerID = triggerIndex < 4 ? triggerIndex : kAnyStateTransitionBase + triggerIndex - 4;
        EXPECT_EQ(c.interrupts ? triggerID : c.startedID, m.memory->m_TransitionId) << c.start << " then " << c.trigger;
        // An interruption restarts the progress, which then advances in the same evaluation.
        EXPECT_NEAR(c.interrupts ? 0.1F : 0.2F, m.memory->m_TransitionTime, 1e-6F) << c.start << " then " << c.trigger;
    }
}

TEST(StateMachine, ZeroDurationsAndForcedTimes)
{
    {
        // Duration 0: the source alone in the first frame, done in the next.
        Machine m;
        m.State({ m.Transition({ m.Condition(kConditionModeIf, "b0") }, 1, 0.0F) }, { m.Leaf(10, 1.0F) });
        m.State({}, { m.Leaf(20, 1.0F) });
        m.Finish();
        m.parameters.SetBool("b0", true);
        m.Step(0.1F);
        EXPECT_TRUE(m.memory->m_InTransition);
        EXPECT_EQ(0.0F, m.output->m_BlendFactor);
        EXPECT_EQ(0u, m.memory->m_CurrentStateIndex);
        m.Step(0.1F);
        EXPECT_FALSE(m.memory->m_InTransition);
        EXPECT_EQ(1u, m.memory->m_CurrentStateIndex);
        EXPECT_EQ(1u, m.output->m_CurrentBlendNode.m_BlendNodeLayer[0].m_OutputIndexArray[0]);
    }
    {
        // A source without a tree lasts 0 s: its time advances in seconds and the fade counts it as 1.
        Machine m;
        m.State({ m.Transition({ m.Condition(kConditionModeIf, "b0") }, 1, 0.5F) }, { nullptr });
        m.State({}, { m.Leaf(20, 2.0F) });
        m.Finish();
        m.Step(0.3F);
        EXPECT_NEAR(0.3F, m.output->m_CurrentBlendNode.m_CurrentTime, 1e-6F);
        EXPECT_EQ(0u, m.output->m_CurrentBlendNode.m_BlendNodeLayer[0].m_OutputCount);
        EXPECT_EQ(0.0F, m.memory->m_MotionSetAutoWeightArray[0]);
        m.parameters.SetBool("b0", true);
        m.Step(0.1F);
        m.Step(0.1F);
        EXPECT_NEAR(0.2F, m.memory->m_TransitionTime, 1e-6F);
        EXPECT_NEAR(0.2F, m.output->m_BlendFactor, 1e-6F);
        // Only the destination has motions: the motion set fades in with the transition.
        EXPECT_NEAR(0.2F, m.memory->m_MotionSetAutoWeightArray[0], 1e-6F);

        // Forcing the time sets the source and the destination alike.
        m.input->m_ForceStateTime = true;
        m.input->m_StateTime = 0.3F;
        m.Step(0.1F);
        EXPECT_EQ(0.3F, m.output->m_CurrentBlendNode.m_CurrentTime);
        EXPECT_EQ(0.3F, m.output->m_NextBlendNode.m_CurrentTime);
        EXPECT_NEAR(0.2F, m.output->m_CurrentBlendNode.m_PreviousTime, 1e-6F);
        EXPECT_NEAR(0.25F, m.output->m_NextBlendNode.m_PreviousTime, 1e-6F);
    }
}

TEST(StateMachine, SpeedMirrorAndCycleOffsetShapeTheMotions)
{
    Machine m;
    // Leaf 1 already plays backwards; the state's negative speed swaps both.
    m.State({}, { m.Blend({ 10, 11 }, { 2.0F, -2.0F }) }, -1.0F, true, 0.25F);
    m.Finish();
    m.parameters.SetFloat("speed", 0.5F);
    m.Step(0.5F);
    const BlendNodeLayer& layer = m.output->m_CurrentBlendNode.m_BlendNodeLayer[0];
    ASSERT_EQ(2u, layer.m_OutputCount);
    EXPECT_TRUE(layer.m_ReverseArray[0]);
    EXPECT_FALSE(layer.m_ReverseArray[1]);
    EXPECT_TRUE(layer.m_MirrorArray[0]);
    EXPECT_EQ(0.25F, layer.m_CycleOffsetArray[1]);
    EXPECT_NEAR(0.5F, layer.m_OutputBlendArray[1], 1e-6F);
    // Duration 2 s at speed |−1|: the time still grows.
    EXPECT_NEAR(0.25F, m.output->m_CurrentBlendNode.m_CurrentTime, 1e-6F);
    EXPECT_NEAR(2.0F, m.memory->m_StateMemoryArray[0]->m_Duration, 1e-6F);
}

TEST(StateMachine, MotionIndicesFollowTheLeafOffsetsOfEachMotionSet)
{
    // Two motion sets: state 0 has two leaves in set 0 and none in set 1; state 1 three and one.
    Machine m;
    m.State({ m.Transition({ m.Condition(kConditionModeIf, "b0") }, 1, 1.0F) }, { m.Blend({ 10, 11 }, { 1, 1 }), nullptr });
    m.State({}, { m.Blend({ 20, 21, 22 }, { 1, 1, 1 }), m.Leaf(30, 1.0F) });
    m.timing = { 1.0F, 0.0F };
    m.Finish({}, 2);
    EXPECT_EQ(2u, m.states[1]->m_LeafInfoArray[0].m_IndexOffset);
    EXPECT_EQ(0u, m.states[1]->m_LeafInfoArray[1].m_IndexOffset);
    EXPECT_EQ(-1, m.states[0]->m_BlendTreeConstantIndexArray[1]);
    m.parameters.SetFloat("speed", 1.5F);
    m.parameters.SetBool("b0", true);
    m.Step(0.1F);
    m.Step(0.25F);
    const BlendNodeLayer& set0 = m.output->m_NextBlendNode.m_BlendNodeLayer[0];
    ASSERT_EQ(2u, set0.m_OutputCount);
    EXPECT_EQ(3u, set0.m_OutputIndexArray[0]);
    EXPECT_EQ(4u, set0.m_OutputIndexArray[1]);
    EXPECT_EQ(0u, m.output->m_NextBlendNode.m_BlendNodeLayer[1].m_OutputIndexArray[0]);
    // The synchronized set has motions only in the destination: it fades in; set 0 stays whole.
    EXPECT_NEAR(0.25F, m.output->m_BlendFactor, 1e-6F);
    EXPECT_NEAR(0.25F, m.memory->m_MotionSetAutoWeightArray[1], 1e-6F);
    EXPECT_EQ(1.0F, m.memory->m_MotionSetAutoWeightArray[0]);
}

TEST(StateMachine, RecordsAreReleasedInPairsAndFailedCreationsLeaveNothing)
{
    Machine m;
    m.State({ m.Transition({ m.Condition(kConditionModeIf, "b0") }, 1, 1.0F) }, { m.Blend({ 10, 11 }, { 1, 1 }), nullptr });
    m.State({ m.Transition({}, 0, 1.0F) }, { m.Leaf(20, 1.0F), m.Leaf(30, 1.0F) });
    m.Finish({ m.Transition({ m.Condition(kConditionModeIf, "b1") }, 0, 1.0F) }, 2);
    for (int budget = 0; budget < 60; ++budget)
    {
        gaitrixtest::TrackingAllocator allocator(budget);
        StateMachineMemory* memory = CreateStateMachineMemory(*m.constant, allocator);
        DestroyStateMachineMemory(memory, allocator);
        EXPECT_EQ(0u, allocator.LiveCount()) << "memory, budget " << budget;
    }
    for (int budget = 0; budget < 60; ++budget)
    {
        gaitrixtest::TrackingAllocator allocator(budget);
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(*m.constant, 4, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
        StateMachineOutput* output = CreateStateMachineOutput(*m.constant, 4, allocator);
        DestroyStateMachineOutput(output, allocator);
        EXPECT_EQ(0u, allocator.LiveCount()) << "workspace, budget " << budget;
    }
    DestroyStateOutput(nullptr, m.allocator);
    DestroyStateMachineWorkspace(nullptr, m.allocator);
    DestroyStateMachineMemory(nullptr, m.allocator);
}

TEST(StateMachine, LaterMotionSetsOverrideTheTimingByTheirWeight)
{
    // Sets 0 and 2 have trees of 1 s and 3 s, set 1 none: D = 1 × 1 × (1 − 0.5) + 3 × 0.5 = 2 s.
    Machine m;
    m.State({}, { m.Leaf(10, 1.0F), nullptr, m.Leaf(30, 3.0F) });
    m.timing = { 1.0F, 0.75F, 0.5F };
    m.Finish({}, 3);
    EXPECT_EQ(0, m.states[0]->m_BlendTreeConstantIndexArray[0]);
    EXPECT_EQ(-1, m.states[0]->m_BlendTreeConstantIndexArray[1]);
    EXPECT_EQ(1, m.states[0]->m_BlendTreeConstantIndexArray[2]);
    m.Step(0.5F);
    EXPECT_NEAR(2.0F, m.memory->m_StateMemoryArray[0]->m_Duration, 1e-6F);
    EXPECT_NEAR(0.25F, m.output->m_CurrentBlendNode.m_CurrentTime, 1e-6F);
    EXPECT_EQ(1.0F, m.memory->m_MotionSetAutoWeightArray[0]);
    EXPECT_EQ(0.0F, m.memory->m_MotionSetAutoWeightArray[1]);
    EXPECT_EQ(1.0F, m.memory->m_MotionSetAutoWeightArray[2]);
}

TEST(StateMachine, SpeedZeroFreezesTheTimeWithoutNaN)
{
    Machine m;
    m.State({}, { m.Leaf(10, 2.0F) }, 0.0F);
    m.State({}, { nullptr }, 0.0F);
    m.Finish();
    m.Step(0.5F);
    EXPECT_EQ(0.0F, m.output->m_CurrentBlendNode.m_CurrentTime);
    EXPECT_TRUE(std::isinf(m.memory->m_StateMemoryArray[0]->m_Duration));

    // A tree-less state at speed 0 lasts 0 s, its time frozen as well.
    m.memory->m_CurrentStateIndex = 1;
    m.Step(0.5F);
    EXPECT_EQ(0.0F, m.output->m_CurrentBlendNode.m_CurrentTime);
    EXPECT_EQ(0.0F, m.memory->m_StateMemoryArray[1]->m_Duration);
}
