#pragma once
// The muscle clip constant: a clip (Clip.h) whose values are addressed by the 134 muscle-clip curves
// (root motion, body root, four goals, 52 body and 40 finger muscles; m_IndexArray maps each to its
// value of the clip's binding, -1 where the clip lacks it), the pose difference and start and stop
// transforms of the clip, the further curves no muscle uses, and the values at the start and stop time.
// A position-independent blob: m_Clip and both arrays are OffsetPtr links into the owner's allocator.
//
// Constants read from files are checked once with ValidateClipMuscleConstant before anything samples
// them.
//
// The 134 muscle-clip curves, by index: 0..6 root motion ("MotionT.x" .. "MotionQ.w"), 7..13 the body
// root ("RootT.x" ..), 14..41 the goals (seven each: "LeftFootT.x" .. "RightHandQ.w"), 42..93 the body
// muscles, 94..113 and 114..133 the left and right fingers ("LeftHand.Thumb.1 Stretched" ..). A curve's
// ID in a clip's binding is the CRC-32 of its name; a curve the clip lacks reads 0 (1 for a quaternion's
// w). Per playing instance a ClipMuscleMemory and a ClipMuscleOutput, made and destroyed in pairs through
// one allocator; creators return null when it has no room, leaving nothing allocated. Evaluation touches
// only the instance's records; the constant is shared read-only.

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/StaticArrayTransfer.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
}
namespace memory { class Allocator; }

namespace animation
{
    enum { kClipMuscleCurveCount = 134, kClipMuscleCurveNameLength = 128 };
    // The first curve of each group of the curve table.
    enum
    {
        kMotionCurveStart = 0,
        kRootCurveStart = 7,
        kGoalCurveStart = 14,
        kMuscleCurveStart = 42,
        kLeftFingerCurveStart = 94,
        kRightFingerCurveStart = 114
    };

    struct ValueDelta
    {
        float m_Start = 0.0F;
        float m_Stop = 0.0F;

        static const char* GetTypeString() { return "ValueDelta"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Start, "m_Start");
            transfer.Transfer(m_Stop, "m_Stop");
        }
    };

    struct ClipMuscleConstant
    {
        human::HumanPose m_DeltaPose;
        math::xform m_StartX;
        math::xform m_LeftFootStartX;
        math::xform m_RightFootStartX;
        math::xform m_MotionStartX;
        math::xform m_MotionStopX;
        math::float4 m_AverageSpeed;
        OffsetPtr<Clip> m_Clip;
        float m_StartTime = 0.0F;
        float m_StopTime = 1.0F;
        float m_OrientationOffsetY = 0.0F;
        float m_Level = 0.0F;
        float m_CycleOffset = 0.0F;
        float m_AverageAngularSpeed = 0.0F;
        int32_t m_IndexArray[kClipMuscleCurveCount];
        uint32_t m_AdditionalCurveIndexCount = 0;
        OffsetPtr<int32_t> m_AdditionalCurveIndexArray;
        uint32_t m_ValueArrayDeltaCount = 0;
        OffsetPtr<ValueDelta> m_ValueArrayDelta;
        bool m_Mirror = false;
        bool m_LoopBlend = false;
        bool m_LoopBlendOrientation = false;
        bool m_LoopBlendPositionY = false;
        bool m_LoopBlendPositionXZ = false;
        bool m_KeepOriginalOrientation = false;
        bool m_KeepOriginalPositionY = true;
        bool m_KeepOriginalPositionXZ = false;
        bool m_HeightFromFeet = false;

        ClipMuscleConstant()
        {
            for (int32_t& index : m_IndexArray)
                index = -1;
        }

        static const char* GetTypeString() { return "ClipMuscleConstant"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_DeltaPose, "m_DeltaPose");
            transfer.Transfer(m_StartX, "m_StartX");
            transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
            transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
            transfer.Transfer(m_MotionStartX, "m_MotionStartX");
            transfer.Transfer(m_MotionStopX, "m_MotionStopX");
            transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
            transfer.Transfer(m_Clip, "m_Clip");
            transfer.Transfer(m_StartTime, "m_StartTime");
            transfer.Transfer(m_StopTime, "m_StopTime");
            transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
            transfer.Transfer(m_Level, "m_Level");
            transfer.Transfer(m_CycleOffset, "m_CycleOffset");
            transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
            auto indices = MakeStaticArrayTransfer(m_IndexArray);
            transfer.Transfer(indices, "m_IndexArray");
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_AdditionalCurveIndexCount, "m_AdditionalCurveIndexCount");
            OffsetPtrArrayTransfer<int32_t> additional(m_AdditionalCurveIndexArray, m_AdditionalCurveIndexCount);
            transfer.Transfer(additional, "m_AdditionalCurveIndexArray");
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_ValueArrayDeltaCount, "m_ValueArrayDeltaCount");
            OffsetPtrArrayTransfer<ValueDelta> deltas(m_ValueArrayDelta, m_ValueArrayDeltaCount);
            transfer.Transfer(deltas, "m_ValueArrayDelta");
            transfer.Transfer(m_Mirror, "m_Mirror");
            transfer.Transfer(m_LoopBlend, "m_LoopBlend");
            transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
            transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
            transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
            transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
            transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
            transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
            transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
            transfer.Align();
        }
    };

    struct ClipMuscleInput
    {
        // Normalized times in cycles (1 = one pass over the clip).
        float m_Time = 0.0F;
        float m_PreviousTime = 0.0F;
        // What target matching measures: 0 the motion frame, 1 the body root, 2..5 the goals.
        int32_t m_TargetIndex = 0;
        float m_TargetTime = 1.0F;
        bool m_Reverse = false;
        bool m_Mirror = false;
        float m_CycleOffset = 0.0F;
    };

    struct ClipMuscleMemory
    {
        ClipMemory* m_ClipMemory = nullptr;
        human::HumanPose* m_HumanPose = nullptr;
        skeleton::SkeletonPose* m_SkeletonPose = nullptr;
    };

    struct alignas(16) ClipMuscleOutput
    {
        ClipOutput* m_Output = nullptr;
        human::HumanPose m_HumanPose;
        math::xform m_MotionX;
        math::xform m_MotionCurrentX;
        math::xform m_MotionStartX;
        math::xform m_MotionStopX;
        math::xform m_PrevLeftFootX;
        math::xform m_PrevRightFootX;
        math::xform m_TargetX;
        float m_NormalizedTime = 0.0F;
    };

    // Fills the 134 names (each bounded to 128 characters) and returns the table; must not race with
    // readers. GetMuscleCurveName builds the table once, thread-safely, and reads slot i.
    const char (*ClipMuscleNameArrayInit())[kClipMuscleCurveNameLength];
    const char* GetMuscleCurveName(int32_t index);
    // For curves 0..41 the component of their transform (0..2 translation x, y, z, 3..6 rotation x, y,
    // z, w); -1 for the others.
    int32_t GetMuscleCurveTQIndex(int32_t index);
    // Whether the human pose mask selects the curve (motion curves always, 134 and above never).
    bool GetMuscleCurveInMask(const human::HumanPoseMask& mask, int32_t index);
    // t.x, t.y, t.z, q.x, q.y, q.z, q.w for components 0..6; 0 otherwise.
    float GetXformCurveValue(const math::xform& x, int32_t component);
    // The pose field (or motion component) that curve index drives; 0 outside 0..133.
    float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int32_t index);

    // The output's pose from its sampled values (root, goal xforms without scale, muscles).
    void GetHumanPose(const ClipMuscleConstant& constant, ClipMuscleOutput& output);
    math::xform GetMotionX(const ClipMuscleConstant& constant, const ClipMuscleOutput& output);
    // The motion, root or goal xform sampled curve by curve at a clip time (seconds).
    math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime);
    math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime);
    math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMuscleMemory& memory, float clipTime, int32_t goal);

    // The normalized time of x (one of the input's times): wrapped by modff with the cycle offsets for
    // a looping clip (a negative sum stays negative), clamped to [0, 1] otherwise, then reversed when the
    // input says so. cycle, when given, receives modff's integer part (0 for a clamped clip).
    float ComputeNormalizedTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float x, float* cycle = nullptr);
    // The clip time (seconds) of a normalized time.
    float ComputeClipTime(const ClipMuscleConstant& constant, float normalizedTime);
    // Samples the clip at the input's normalized time into the output's values; no pose.
    void EvaluateClipGeneric(const ClipMuscleConstant& constant, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory);

    // A constant over clip (which stays the caller's) with the defaults, its index arrays and one value
    // delta per binding value (zeroed); null when the allocator has no room.
    ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator);
    void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator);
    // m_IndexArray by the curves' IDs, and the positions of the values no curve uses that are not
    // transform components. False when the allocator has no room (the additional curves are then empty).
    bool InitMuscleClipIndexArray(ClipMuscleConstant& constant, memory::Allocator& allocator);
    // Whether a value's type ID is one of the transform component keywords ("PositionX" .. "ScaleZ").
    bool IsTransformType(uint32_t typeID);
    // The delta pose, start transforms, motion start and stop and value deltas from the clip sampled at
    // m_StartTime and m_StopTime. False when the allocator has no room (nothing changes then).
    bool InitClipMuscleDeltaPose(ClipMuscleConstant& constant, memory::Allocator& allocator);
    // The same measurement for t0 and t1 into the outputs; the constant does not change.
    bool ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float t0, float t1, human::HumanPose& pose, math::xform& startX, math::xform& leftFootX,
        math::xform& rightFootX, memory::Allocator& allocator);

    ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant& constant, memory::Allocator& allocator);
    void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator);
    // The clip's memory, a scratch human pose when asked, a skeleton pose when a skeleton is given.
    ClipMuscleMemory* CreateClipMuscleMemory(const ClipMuscleConstant& constant, bool createHumanPose, const skeleton::Skeleton* skeleton, memory::Allocator& allocator);
    void DestroyClipMuscleMemory(ClipMuscleMemory* memory, memory::Allocator& allocator);
    ClipMuscleOutput* CreateClipMuscleOutput(const ClipMuscleConstant& constant, memory::Allocator& allocator);
    void DestroyClipMuscleOutput(ClipMuscleOutput* output, memory::Allocator& allocator);

    // Null when the constant is sound; otherwise what is wrong with it, e.g. "a muscle curve index is
    // outside the clip's values". Checks the clip data (ValidateClip), every index of m_IndexArray and
    // m_AdditionalCurveIndexArray against the binding, and one value delta per binding value.
    const char* ValidateClipMuscleConstant(const ClipMuscleConstant& constant);
}
}
