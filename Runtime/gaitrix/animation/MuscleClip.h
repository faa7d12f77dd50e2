#pragma once
// The muscle clip constant: a clip (Clip.h) whose values are addressed by the 134 muscle-clip curves
// (root motion, body root, four goals, 52 body and 40 finger muscles; m_IndexArray maps each to its
// value of the clip's binding, -1 where the clip lacks it), the pose difference and start and stop
// transforms of the clip, the further curves no muscle uses, and the values at the start and stop time.
// A position-independent blob: m_Clip and both arrays are OffsetPtr links into the owner's allocator.
//
// Constants read from files are checked once with ValidateClipMuscleConstant before anything samples
// them.

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/StaticArrayTransfer.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace animation
{
    enum { kClipMuscleCurveCount = 134 };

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

    // Null when the constant is sound; otherwise what is wrong with it, e.g. "a muscle curve index is
    // outside the clip's values". Checks the clip data (ValidateClip), every index of m_IndexArray and
    // m_AdditionalCurveIndexArray against the binding, and one value delta per binding value (or none).
    const char* ValidateClipMuscleConstant(const ClipMuscleConstant& constant);
}
}
