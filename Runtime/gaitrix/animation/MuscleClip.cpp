#include "Runtime/gaitrix/animation/MuscleClip.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace animation
{
    const char* ValidateClipMuscleConstant(const ClipMuscleConstant& constant)
    {
        const Clip* clip = constant.m_Clip.IsNull() ? nullptr : constant.m_Clip.Get();
        uint32_t valueCount = 0;
        if (clip != nullptr)
        {
            const ClipValidation validation = ValidateClip(*clip);
            if (validation.fault != ClipFault::None)
                return GetClipFaultDescription(validation.fault);
            valueCount = clip->m_Binding.IsNull() ? 0 : clip->m_Binding->m_Count;
        }
        for (int32_t index : constant.m_IndexArray)
        {
            if (index < -1 || (index >= 0 && uint32_t(index) >= valueCount))
                return "a muscle curve index is outside the clip's values";
        }
        if (constant.m_AdditionalCurveIndexCount != 0 && constant.m_AdditionalCurveIndexArray.IsNull())
            return "the additional curve indices are missing";
        for (uint32_t i = 0; i < constant.m_AdditionalCurveIndexCount; ++i)
        {
            const int32_t index = constant.m_AdditionalCurveIndexArray[i];
            if (index < 0 || uint32_t(index) >= valueCount)
                return "an additional curve index is outside the clip's values";
        }
        if (constant.m_ValueArrayDeltaCount != valueCount || (valueCount != 0 && constant.m_ValueArrayDelta.IsNull()))
            return "the value deltas do not match the clip's values";
        // Times that are no finite numbers would make the animator's normalized time and length none.
        if (!std::isfinite(constant.m_StartTime) || !std::isfinite(constant.m_StopTime) || !std::isfinite(constant.m_CycleOffset)
            || !std::isfinite(constant.m_Level) || !std::isfinite(constant.m_OrientationOffsetY))
            return "the clip's start, stop, cycle offset, level or orientation offset is not a finite number";
        return nullptr;
    }

    namespace
    {
        char s_ClipMuscleNameArray[kClipMuscleCurveCount][kClipMuscleCurveNameLength];
        std::once_flag s_ClipMuscleNameOnce;

        const char* const kTQNames[7] = { "T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w" };
        const int32_t kTQCount = 7;

        bool IsQuaternionW(int32_t index) { return index < kMuscleCurveStart && index % kTQCount == 6; }

        // The sampled value of curve index, or its default when the clip lacks it.
        float CurveValue(const ClipMuscleConstant& constant, const float* values, int32_t index)
        {
            const int32_t at = constant.m_IndexArray[index];
            if (at < 0)
                return IsQuaternionW(index) ? 1.0F : 0.0F;
            return values[at];
        }

        // A quaternion divided by its length.
        math::float4 NormalizeExact(const math::float4& q) { return q / math::float4(std::sqrt(math::dot(q, q))); }

        math::xform XformFromCurves(const ClipMuscleConstant& constant, const float* values, int32_t start)
        {
            auto v = [&](int32_t k) { return CurveValue(constant, values, start + k); };
            return math::xform(math::float4(v(0), v(1), v(2), 0.0F), NormalizeExact(math::float4(v(3), v(4), v(5), v(6))), math::float4(1.0F, 1.0F, 1.0F, 1.0F));
        }

        math::xform EvaluateXformCurves(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int32_t start)
        {
            float values[kTQCount];
            const ClipInput input{ clipTime };
            for (int32_t k = 0; k < kTQCount; ++k)
            {
                const int32_t at = constant.m_IndexArray[start + k];
                values[k] = at < 0 ? (k == 6 ? 1.0F : 0.0F) : EvaluateClipAtIndex(constant.m_Clip.Get(), &input, memory.m_ClipMemory, at);
            }
            return math::xform(math::float4(values[0], values[1], values[2], 0.0F), NormalizeExact(math::float4(values[3], values[4], values[5], values[6])),
                math::float4(1.0F, 1.0F, 1.0F, 1.0F));
        }

        const float* OutputValues(const ClipMuscleOutput& output) { return output.m_Output->m_Values->m_FloatValues.Get(); }

        void SampleAt(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, ClipMuscleOutput& output, float clipTime)
        {
            const ClipInput input{ clipTime };
            EvaluateClip(constant.m_Clip.Get(), &input, memory.m_ClipMemory, output.m_Output);
        }

        // Two outputs and a memory for a start/stop measurement, released together.
        struct Measurement
        {
            const ClipMuscleConstant& constant;
            memory::Allocator& allocator;
            ClipMuscleOutput* a;
            ClipMuscleOutput* b;
            ClipMuscleMemory* memory;
            Measurement(const ClipMuscleConstant& c, memory::Allocator& alloc, float t0, float t1)
                : constant(c), allocator(alloc), a(CreateClipMuscleOutput(c, alloc)), b(CreateClipMuscleOutput(c, alloc)), memory(CreateClipMuscleMemory(c, false, nullptr, alloc))
            {
                if (!IsReady())
                    return;
                SampleAt(c, *memory, *a, t0);
                GetHumanPose(c, *a);
                SampleAt(c, *memory, *b, t1);
                GetHumanPose(c, *b);
            }
            ~Measurement()
            {
                DestroyClipMuscleMemory(memory, allocator);
                DestroyClipMuscleOutput(b, allocator);
                DestroyClipMuscleOutput(a, allocator);
            }
            bool IsReady() const { return a != nullptr && b != nullptr && memory != nullptr; }
        };

        uint32_t BindingCount(const Clip* clip) { return clip == nullptr || clip->m_Binding.IsNull() ? 0 : clip->m_Binding->m_Count; }
    }

    const char (*ClipMuscleNameArrayInit())[kClipMuscleCurveNameLength]
    {
        auto put = [](int32_t index, const char* text) { std::snprintf(s_ClipMuscleNameArray[index], kClipMuscleCurveNameLength, "%s", text); };
        char name[kClipMuscleCurveNameLength];
        for (int32_t k = 0; k < kTQCount; ++k)
        {
            std::snprintf(name, sizeof(name), "Motion%s", kTQNames[k]);
            put(kMotionCurveStart + k, name);
            std::snprintf(name, sizeof(name), "Root%s", kTQNames[k]);
            put(kRootCurveStart + k, name);
        }
        for (int32_t g = 0; g < human::kLastGoal; ++g)
            for (int32_t k = 0; k < kTQCount; ++k)
            {
                std::snprintf(name, sizeof(name), "%s%s", human::BoneName(uint32_t(human::GetGoalInfo(human::Goal(g)).m_Index)), kTQNames[k]);
                put(kGoalCurveStart + g * kTQCount + k, name);
            }
        for (int32_t m = 0; m < human::kLastDoF; ++m)
            put(kMuscleCurveStart + m, human::MuscleName(uint32_t(m)));
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t finger = 0; finger < hand::kLastFinger; ++finger)
                for (int32_t k = 0; k < hand::kLastFingerDoF; ++k)
                {
                    std::snprintf(name, sizeof(name), "%s.%s.%s", side == 0 ? "LeftHand" : "RightHand", hand::FingerName(uint32_t(finger)), hand::FingerDoFName(uint32_t(k)));
                    put((side == 0 ? kLeftFingerCurveStart : kRightFingerCurveStart) + finger * hand::kLastFingerDoF + k, name);
                }
        return s_ClipMuscleNameArray;
    }

    const char* GetMuscleCurveName(int32_t index)
    {
        std::call_once(s_ClipMuscleNameOnce, [] { ClipMuscleNameArrayInit(); });
        return s_ClipMuscleNameArray[index];
    }

    int32_t GetMuscleCurveTQIndex(int32_t index) { return index >= kMuscleCurveStart ? -1 : index % kTQCount; }

    bool GetMuscleCurveInMask(const human::HumanPoseMask& mask, int32_t index)
    {
        if (index < kRootCurveStart)
            return true;
        if (index < kGoalCurveStart)
            return mask.test(human::kMaskRootIndex);
        if (index < kMuscleCurveStart)
            return mask.test(uint32_t(human::kMaskGoalStartIndex + (index - kGoalCurveStart) / kTQCount));
        if (index < kLeftFingerCurveStart)
            return mask.test(uint32_t(human::kMaskDoFStartIndex + index - kMuscleCurveStart));
        if (index < kRightFingerCurveStart)
            return mask.test(human::kMaskLeftHand);
        if (index < kClipMuscleCurveCount)
            return mask.test(human::kMaskRightHand);
        return false;
    }

    float GetXformCurveValue(const math::xform& x, int32_t component)
    {
        switch (component)
        {
            case 0: return x.t.x;
            case 1: return x.t.y;
            case 2: return x.t.z;
            case 3: return x.q.x;
            case 4: return x.q.y;
            case 5: return x.q.z;
            case 6: return x.q.w;
            default: return 0.0F;
        }
    }

    float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int32_t index)
    {
        if (index < 0 || index >= kClipMuscleCurveCount)
            return 0.0F;
        if (index < kRootCurveStart)
            return GetXformCurveValue(motionX, index);
        if (index < kGoalCurveStart)
            return GetXformCurveValue(pose.m_RootX, index - kRootCurveStart);
        if (index < kMuscleCurveStart)
            return GetXformCurveValue(pose.m_GoalArray[(index - kGoalCurveStart) / kTQCount].m_X, (index - kGoalCurveStart) % kTQCount);
        if (index < kLeftFingerCurveStart)
            return pose.m_DoFArray[index - kMuscleCurveStart];
        if (index < kRightFingerCurveStart)
            return pose.m_LeftHandPose.m_DoFArray[index - kLeftFingerCurveStart];
        return pose.m_RightHandPose.m_DoFArray[index - kRightFingerCurveStart];
    }

    void GetHumanPose(const ClipMuscleConstant& constant, ClipMuscleOutput& output)
    {
        const float* values = OutputValues(output);
        human::HumanPose& pose = output.m_HumanPose;
        pose.m_RootX = XformFromCurves(constant, values, kRootCurveStart);
        for (int32_t g = 0; g < human::kLastGoal; ++g)
        {
            const math::xform x = XformFromCurves(constant, values, kGoalCurveStart + g * kTQCount);
            pose.m_GoalArray[g].m_X.t = x.t;
            pose.m_GoalArray[g].m_X.q = x.q;
        }
        for (int32_t m = 0; m < human::kLastDoF; ++m)
            pose.m_DoFArray[m] = CurveValue(constant, values, kMuscleCurveStart + m);
        for (int32_t k = 0; k < hand::kLastDoF; ++k)
        {
            pose.m_LeftHandPose.m_DoFArray[k] = CurveValue(constant, values, kLeftFingerCurveStart + k);
            pose.m_RightHandPose.m_DoFArray[k] = CurveValue(constant, values, kRightFingerCurveStart + k);
        }
    }

    math::xform GetMotionX(const ClipMuscleConstant& constant, const ClipMuscleOutput& output)
    {
        return XformFromCurves(constant, OutputValues(output), kMotionCurveStart);
    }

    math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime)
    {
        return EvaluateXformCurves(constant, memory, clipTime, kMotionCurveStart);
    }

    math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime)
    {
        return EvaluateXformCurves(constant, memory, clipTime, kRootCurveStart);
    }

    math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int32_t goal)
    {
        return EvaluateXformCurves(constant, memory, clipTime, kGoalCurveStart + goal * kTQCount);
    }

    float ComputeNormalizedTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float x, float* cycle)
    {
        float n;
        float whole = 0.0F;
        if (constant.m_LoopBlend)
            n = std::modf(x + (constant.m_CycleOffset + input.m_CycleOffset), &whole);
        else
            n = x < 0.0F ? 0.0F : (x > 1.0F ? 1.0F : x);
        if (input.m_Reverse)
            n = 1.0F - n;
        if (cycle != nullptr)
            *cycle = whole;
        return n;
    }

    float ComputeClipTime(const ClipMuscleConstant& constant, float normalizedTime)
    {
        return constant.m_StartTime + (constant.m_StopTime - constant.m_StartTime) * normalizedTime;
    }

    void EvaluateClipGeneric(const ClipMuscleConstant& constant, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory)
    {
        const float n = ComputeNormalizedTime(constant, input, input.m_Time);
        output.m_NormalizedTime = n;
        SampleAt(constant, memory, output, ComputeClipTime(constant, n));
    }

    bool IsTransformType(uint32_t typeID)
    {
        for (uint32_t k = ePositionX; k <= eScaleZ; ++k)
            if (typeID == CRCKey(eString(k)))
                return true;
        return false;
    }

    bool InitMuscleClipIndexArray(ClipMuscleConstant& constant, memory::Allocator& allocator)
    {
        const Clip* clip = constant.m_Clip.IsNull() ? nullptr : constant.m_Clip.Get();
        const ValueArrayConstant* binding = clip == nullptr || clip->m_Binding.IsNull() ? nullptr : clip->m_Binding.Get();
        for (int32_t i = 0; i < kClipMuscleCurveCount; ++i)
            constant.m_IndexArray[i] = FindValueIndex(binding, processCRC32(GetMuscleCurveName(i)));
        memory::DeallocateArray(allocator, constant.m_AdditionalCurveIndexArray);
        constant.m_AdditionalCurveIndexCount = 0;
        const uint32_t count = BindingCount(clip);
        if (count == 0)
            return true;

        bool* used = static_cast<bool*>(allocator.Allocate(count, 1));
        if (used == nullptr)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            used[i] = false;
        for (int32_t index : constant.m_IndexArray)
            if (index >= 0)
                used[index] = true;
        uint32_t additional = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (!used[i] && !IsTransformType(binding->m_ValueArray[i].m_TypeID))
                ++additional;
        bool ok = true;
        if (additional != 0)
        {
            ok = memory::AllocateArray(allocator, constant.m_AdditionalCurveIndexArray, additional, 4);
            if (ok)
            {
                uint32_t k = 0;
                for (uint32_t i = 0; i < count; ++i)
                    if (!used[i] && !IsTransformType(binding->m_ValueArray[i].m_TypeID))
                        constant.m_AdditionalCurveIndexArray[k++] = int32_t(i);
                constant.m_AdditionalCurveIndexCount = additional;
            }
        }
        allocator.Deallocate(used);
        return ok;
    }

    ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator)
    {
        ClipMuscleConstant* constant = allocator.Construct<ClipMuscleConstant>(16);
        if (constant == nullptr)
            return nullptr;
        constant->m_Clip = clip;
        const uint32_t count = BindingCount(clip);
        constant->m_ValueArrayDeltaCount = count;
        if (!InitMuscleClipIndexArray(*constant, allocator) || !memory::AllocateArray(allocator, constant->m_ValueArrayDelta, count, 4))
        {
            DestroyClipMuscleConstant(constant, allocator);
            return nullptr;
        }
        return constant;
    }

    void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator)
    {
        if (constant == nullptr)
            return;
        memory::DeallocateArray(allocator, constant->m_ValueArrayDelta);
        memory::DeallocateArray(allocator, constant->m_AdditionalCurveIndexArray);
        allocator.Deallocate(constant);
    }

    bool ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float t0, float t1, human::HumanPose& pose, math::xform& startX, math::xform& leftFootX,
        math::xform& rightFootX, memory::Allocator& allocator)
    {
        Measurement m(constant, allocator, t0, t1);
        if (!m.IsReady())
            return false;
        human::HumanPoseSub(pose, m.a->m_HumanPose, m.b->m_HumanPose);
        startX = m.a->m_HumanPose.m_RootX;
        leftFootX = m.a->m_HumanPose.m_GoalArray[human::kLeftFootGoal].m_X;
        rightFootX = m.a->m_HumanPose.m_GoalArray[human::kRightFootGoal].m_X;
        return true;
    }

    bool InitClipMuscleDeltaPose(ClipMuscleConstant& constant, memory::Allocator& allocator)
    {
        Measurement m(constant, allocator, constant.m_StartTime, constant.m_StopTime);
        if (!m.IsReady())
            return false;
        constant.m_MotionStartX = GetMotionX(constant, *m.a);
        constant.m_MotionStopX = GetMotionX(constant, *m.b);
        const float* a = OutputValues(*m.a);
        const float* b = OutputValues(*m.b);
        const uint32_t count = BindingCount(constant.m_Clip.IsNull() ? nullptr : constant.m_Clip.Get());
        for (uint32_t i = 0; i < count && i < constant.m_ValueArrayDeltaCount; ++i)
        {
            constant.m_ValueArrayDelta[i].m_Start = a[i];
            constant.m_ValueArrayDelta[i].m_Stop = b[i];
        }
        human::HumanPoseSub(constant.m_DeltaPose, m.a->m_HumanPose, m.b->m_HumanPose);
        constant.m_StartX = m.a->m_HumanPose.m_RootX;
        constant.m_LeftFootStartX = m.a->m_HumanPose.m_GoalArray[human::kLeftFootGoal].m_X;
        constant.m_RightFootStartX = m.a->m_HumanPose.m_GoalArray[human::kRightFootGoal].m_X;
        return true;
    }

    ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant&, memory::Allocator& allocator) { return allocator.Construct<ClipMuscleInput>(4); }

    void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator)
    {
        if (input != nullptr)
            allocator.Deallocate(input);
    }

    ClipMuscleMemory* CreateClipMuscleMemory(const ClipMuscleConstant& constant, bool createHumanPose, const skeleton::Skeleton* skeleton, memory::Allocator& allocator)
    {
        ClipMuscleMemory* memory = allocator.Construct<ClipMuscleMemory>(8);
        if (memory == nullptr)
            return nullptr;
        memory->m_ClipMemory = CreateClipMemory(constant.m_Clip.Get(), allocator);
        bool ok = memory->m_ClipMemory != nullptr;
        if (ok && createHumanPose)
            ok = (memory->m_HumanPose = allocator.Construct<human::HumanPose>(16)) != nullptr;
        if (ok && skeleton != nullptr)
            ok = (memory->m_SkeletonPose = skeleton::CreateSkeletonPose(skeleton, allocator)) != nullptr;
        if (!ok)
        {
            DestroyClipMuscleMemory(memory, allocator);
            return nullptr;
        }
        return memory;
    }

    void DestroyClipMuscleMemory(ClipMuscleMemory* memory, memory::Allocator& allocator)
    {
        if (memory == nullptr)
            return;
        skeleton::DestroySkeletonPose(memory->m_SkeletonPose, allocator);
        if (memory->m_HumanPose != nullptr)
            allocator.Deallocate(memory->m_HumanPose);
        DestroyClipMemory(memory->m_ClipMemory, allocator);
        allocator.Deallocate(memory);
    }

    ClipMuscleOutput* CreateClipMuscleOutput(const ClipMuscleConstant& constant, memory::Allocator& allocator)
    {
        ClipMuscleOutput* output = allocator.Construct<ClipMuscleOutput>(16);
        if (output == nullptr)
            return nullptr;
        output->m_Output = CreateClipOutput(constant.m_Clip.Get(), allocator);
        if (output->m_Output == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        return output;
    }

    void DestroyClipMuscleOutput(ClipMuscleOutput* output, memory::Allocator& allocator)
    {
        if (output == nullptr)
            return;
        DestroyClipOutput(output->m_Output, allocator);
        allocator.Deallocate(output);
    }
}
}
