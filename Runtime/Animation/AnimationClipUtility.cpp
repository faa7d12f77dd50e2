#include "Runtime/Animation/AnimationClipUtility.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationWrapTime.h"
#include "Runtime/Curves/AnimationCurveUtility.h"

namespace
{
void CopyIdentity(const AnimationClip::FloatCurve& from, AnimationClip::FloatCurve& to)
{
    to.path = from.path;
    to.attribute = from.attribute;
    to.classID = from.classID;
    to.script = from.script;
}

template<class Record>
void CopyIdentity(const Record& from, Record& to)
{
    to.path = from.path;
}
}  // namespace

void CopyAnimation(AnimationClip& source, AnimationClip& destination)
{
    destination.GetRotationCurves() = source.GetRotationCurves();
    destination.GetPositionCurves() = source.GetPositionCurves();
    destination.GetScaleCurves() = source.GetScaleCurves();
    destination.GetFloatCurves() = source.GetFloatCurves();
}

template<class Record>
void ClipAnimations(const std::vector<Record>& source, float begin, float end, float sampleRate, bool loop, std::vector<Record>& destination)
{
    for (const Record& record : source)
    {
        Record cut;
        cut.curve.SetPreInfinityInternal(kInternalClamp);
        cut.curve.SetPostInfinityInternal(kInternalClamp);
        if (!ClipAnimationCurve(record.curve, cut.curve, begin, end))
            continue;
        CopyIdentity(record, cut);
        cut.curve.SetPreInfinity(kWrapModeOnce);
        cut.curve.SetPostInfinity(kWrapModeOnce);
        if (loop && sampleRate > 0.0F)
        {
            AddLoopingFrame(cut.curve, end - begin + 1.0F / sampleRate);
            if constexpr (std::is_same_v<Record, AnimationClip::QuaternionCurve>)
                EnsureQuaternionContinuityLoopFrame(cut.curve);
        }
        destination.push_back(std::move(cut));
    }
}

template void ClipAnimations(const std::vector<AnimationClip::QuaternionCurve>&, float, float, float, bool, std::vector<AnimationClip::QuaternionCurve>&);
template void ClipAnimations(const std::vector<AnimationClip::Vector3Curve>&, float, float, float, bool, std::vector<AnimationClip::Vector3Curve>&);
template void ClipAnimations(const std::vector<AnimationClip::FloatCurve>&, float, float, float, bool, std::vector<AnimationClip::FloatCurve>&);

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float start, float stop, bool addLoopFrame)
{
    const float begin = std::min(start, stop);
    const float end = std::max(start, stop);
    const float rate = source.GetSampleRate();
    ClipAnimations(source.GetRotationCurves(), begin, end, rate, addLoopFrame, destination.GetRotationCurves());
    ClipAnimations(source.GetPositionCurves(), begin, end, rate, addLoopFrame, destination.GetPositionCurves());
    ClipAnimations(source.GetScaleCurves(), begin, end, rate, addLoopFrame, destination.GetScaleCurves());
    ClipAnimations(source.GetFloatCurves(), begin, end, rate, addLoopFrame, destination.GetFloatCurves());
}
