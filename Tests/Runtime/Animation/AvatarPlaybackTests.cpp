// The animator recorder against recorder_model.py (a model of its frame store written from the
// description), its warnings, and the deep copies of an animator's memory it keeps.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/gaitrix/animation/AvatarScene.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
using gaitrix::animation::AvatarMemory;

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment());

const char* const kFramesWarning = "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.";
const char* const kRecordWarning = "Could not record Animator. Frame allocation has failed.";

std::string Format6(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(value));
    return text;
}

// A frame's tag is the letter stored in its pivot weight.
std::string TagOf(const AvatarMemory& memory) { return std::string(1, char('a' + int(memory.m_PivotWeight))); }

std::string State(const AvatarPlayback& r)
{
    std::string tags;
    if (r.GetStartIndex() != -1)
        for (int i = r.GetStartIndex();; i = r.NextIndex(i))
        {
            tags += (tags.empty() ? "" : ",") + TagOf(*r.GetFrames()[size_t(i)].m_Memory);
            if (i == r.GetStopIndex())
                break;
        }
    return "start " + Format6(r.StartTime()) + " stop " + Format6(r.StopTime()) + " cursor " + Format6(r.CursorTime()) + " frames " +
           (tags.empty() ? "-" : tags);
}

// Runs the commands on a recorder, printing what the model prints.
std::string RunRecorder(const std::string& commands)
{
    AvatarPlayback recorder(kMemAnimation);
    AvatarMemory memory;
    std::istringstream in(commands);
    std::string line, out;
    LogCapture log;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        log.Clear();
        std::string head;
        if (command == "init")
        {
            int n = 0;
            words >> n;
            recorder.Init(n);
            head = "init " + std::to_string(n);
        }
        else if (command == "record")
        {
            float step = 0.0F;
            std::string tag;
            words >> step >> tag;
            memory.m_PivotWeight = float(tag[0] - 'a');
            recorder.RecordFrame(step, memory);
            head = "record " + tag;
        }
        else if (command == "play")
        {
            std::string text;
            words >> text;
            float time = -7.0F;
            const AvatarMemory* got = recorder.PlayFrame(std::stof(text), time);
            head = "play " + text + ": " + (got == nullptr ? std::string("none") : "got " + TagOf(*got) + " at " + Format6(time));
        }
        else if (command == "clear")
        {
            recorder.Clear();
            head = "clear";
        }
        if (log.Count(kFramesWarning) != 0)
            out += "warn frames\n";
        if (log.Count(kRecordWarning) != 0)
            out += "warn record\n";
        out += head + ": " + State(recorder) + "\n";
    }
    return out;
}

std::string Model(const std::string& commands)
{
    std::vector<uint8_t> bytes = animationtest::RunCurveScript("recorder_model.py", "", commands);
    return std::string(bytes.begin(), bytes.end());
}
}

// Each script against the model: modes, the ring's overwrite, times, playback positions, a rewind then a
// record, the empty recorder and recording after Clear.
TEST(AvatarPlayback, AgreesWithTheModel)
{
    const char* const kScripts[] = {
        // Unbounded for 0 and -5; the first frame at 0 whatever the step.
        "init 0\nrecord 0.5 a\nrecord 0.25 b\nrecord 0.5 c\ninit -5\nrecord 3 a\nrecord 1 b\n",
        // A ring of 3 after 5 frames holds frames 3 to 5.
        "init 3\nrecord 0.5 a\nrecord 0.5 b\nrecord 0.25 c\nrecord 0.5 d\nrecord 0.5 e\n",
        // Playing before, between, at and after the frames, in a ring that wrapped.
        "init 3\nrecord 0.5 a\nrecord 0.5 b\nrecord 0.5 c\nrecord 0.5 d\nplay -1\nplay 0.6\nplay 1\nplay 1.25\nplay 99\n",
        // A rewind to frame 2 of 5, then a record: the new frame follows frame 2, the rest is cut.
        "init 0\nrecord 1 a\nrecord 1 b\nrecord 1 c\nrecord 1 d\nrecord 1 e\nplay 1.5\nrecord 0.25 f\nplay 99\nrecord 0.5 g\n",
        "init 5\nrecord 1 a\nrecord 1 b\nrecord 1 c\nrecord 1 d\nrecord 1 e\nplay 1\nrecord 0.5 f\nrecord 0.5 g\nrecord 0.5 h\n",
        // Nothing recorded: no frame, times -1.
        "init 4\nplay 0\ninit 0\nplay 3\n",
        // Before Init and after Clear recording warns and stores nothing; Init makes it work again.
        "record 1 a\nplay 0\ninit 2\nrecord 1 a\nrecord 1 b\nrecord 1 c\nclear\nrecord 1 d\nplay 0\ninit 2\nrecord 1 e\n",
        // The frame count limit.
        "init 10000\ninit 10001\nrecord 1 a\nrecord 1 b\n",
    };
    for (const char* script : kScripts)
    {
        const std::string expected = Model(script);
        ASSERT_FALSE(expected.empty()) << script;
        EXPECT_EQ(expected, RunRecorder(script)) << script;
    }
}

TEST(AvatarPlayback, InitWarnsOnlyAboveTenThousand)
{
    AvatarPlayback recorder(kMemAnimation);
    EXPECT_EQ(-1, recorder.GetFrameCount());
    LogCapture log;
    recorder.Init(10000);
    EXPECT_EQ(0, log.Count(kFramesWarning));
    EXPECT_EQ(10000, recorder.GetFrameCount());
    recorder.Init(10001);
    EXPECT_EQ(1, log.Count(kFramesWarning));
    EXPECT_EQ(10000, recorder.GetFrameCount());
    EXPECT_EQ(10000u, recorder.GetFrames().size());
    recorder.Init(-5);
    EXPECT_EQ(0, recorder.GetFrameCount());
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(-1.0F, recorder.StartTime());
    EXPECT_EQ(-1.0F, recorder.StopTime());
    EXPECT_EQ(-1.0F, recorder.CursorTime());
}

// A frame is a deep copy of the animator's memory with its controller memory: equal values, its own
// storage (later changes of the animator do not reach it), every link inside one block; overwriting a
// ring slot and destroying the recorder free each copy once (the leak checker sees the rest).
TEST(AvatarPlayback, FramesAreDeepCopiesInOneBlock)
{
    gaitrix::memory::ChainedAllocator allocator(65536);
    avatarscene::EvalScene scene(allocator, false);
    ASSERT_NE(nullptr, scene.memory);
    ASSERT_NE(nullptr, scene.controllerMemory);
    gaitrix::animation::ControllerMemory& source = *scene.controllerMemory;
    ASSERT_GT(source.m_Values->m_FloatCount, 1u);
    source.m_Values->m_FloatValues[0] = 2.5F;
    source.m_LayerWeights[1] = 0.75F;
    source.m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    scene.memory->m_PivotWeight = 0.0F;

    AvatarPlayback recorder(kMemAnimation);
    recorder.Init(2);
    recorder.RecordFrame(0.1F, *scene.memory);
    source.m_Values->m_FloatValues[0] = -4.0F;
    scene.memory->m_PivotWeight = 1.0F;
    recorder.RecordFrame(0.1F, *scene.memory);

    float time = 0.0F;
    const AvatarMemory* first = recorder.PlayFrame(0.0F, time);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0.0F, time);
    EXPECT_NE(scene.memory, first);
    const gaitrix::animation::ControllerMemory& copy = *first->m_ControllerMemory;
    EXPECT_NE(&source, &copy);
    EXPECT_EQ(2.5F, copy.m_Values->m_FloatValues[0]);
    EXPECT_EQ(source.m_Values->m_FloatCount, copy.m_Values->m_FloatCount);
    EXPECT_EQ(0.75F, copy.m_LayerWeights[1]);
    EXPECT_EQ(source.m_HumanLayerCount, copy.m_HumanLayerCount);
    EXPECT_EQ(1u, copy.m_StateMachineMemory[0]->m_CurrentStateIndex);
    EXPECT_EQ(source.m_StateMachineMemory[0]->m_StateMemoryCount, copy.m_StateMachineMemory[0]->m_StateMemoryCount);
    EXPECT_EQ(source.m_InteruptedTransitionsBlendingStateArray[0].m_SkeletonPoseMaskCount,
              copy.m_InteruptedTransitionsBlendingStateArray[0].m_SkeletonPoseMaskCount);
    EXPECT_FALSE(copy.m_InteruptedTransitionsBlendingStateArray[0].m_SkeletonPose.IsNull());

    // Every array the copy links lies after its root, within one block (a copy is far smaller than 64 KB).
    const uint8_t* base = reinterpret_cast<const uint8_t*>(first);
    auto inside = [&](const void* p) { return p > static_cast<const void*>(base) && static_cast<const uint8_t*>(p) < base + 65536; };
    EXPECT_TRUE(inside(&copy));
    EXPECT_TRUE(inside(copy.m_Values.Get()));
    EXPECT_TRUE(inside(copy.m_Values->m_FloatValues.Get()));
    EXPECT_TRUE(inside(copy.m_StateMachineMemory[0].Get()));
    EXPECT_TRUE(inside(copy.m_InteruptedTransitionsBlendingStateArray[0].m_Pose.Get()));

    const AvatarMemory* second = recorder.PlayFrame(1.0F, time);
    EXPECT_FLOAT_EQ(0.1F, time);
    EXPECT_EQ(-4.0F, second->m_ControllerMemory->m_Values->m_FloatValues[0]);
    // A third frame replaces the oldest slot, whose copy is freed.
    recorder.RecordFrame(0.1F, *scene.memory);
    EXPECT_FLOAT_EQ(0.2F, recorder.StopTime());
    EXPECT_FLOAT_EQ(0.1F, recorder.StartTime());
}
