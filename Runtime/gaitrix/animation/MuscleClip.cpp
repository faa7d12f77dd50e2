#include "Runtime/gaitrix/animation/MuscleClip.h"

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
        if (constant.m_ValueArrayDeltaCount != 0 && (constant.m_ValueArrayDelta.IsNull() || constant.m_ValueArrayDeltaCount != valueCount))
            return "the value deltas do not match the clip's values";
        return nullptr;
    }
}
}
