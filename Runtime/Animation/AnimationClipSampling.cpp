#include "Runtime/Animation/AnimationClipSampling.h"

#include <cmath>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationWrapTime.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001F)
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

template<class Record>
void SampleVector3Records(Record& records, const char* attribute, Transform& root, float t)
{
    for (auto& record : records)
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BoundCurve bound;
        if (!GetAnimationBinder().BindCurve(CurveID(record.path.c_str(), ClassID(Transform), attribute, nullptr), bound, root))
            continue;
        *static_cast<Vector3f*>(bound.destination) = record.curve.EvaluateClamp(t);
        bound.owner->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}
}  // namespace

void SampleAnimation(Nerin::GameObject& go, AnimationClip& clip, float time, int wrapMode)
{
    const float t = WrapTime(time, clip.GetRange(), wrapMode);
    Transform* root = go.QueryTransform();
    if (root == nullptr)
        return;

    for (auto& record : clip.GetRotationCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BoundCurve bound;
        if (!GetAnimationBinder().BindCurve(CurveID(record.path.c_str(), ClassID(Transform), "m_LocalRotation", nullptr), bound, *root))
            continue;
        *static_cast<Quaternionf*>(bound.destination) = NormalizedOrIdentity(record.curve.EvaluateClamp(t));
        bound.owner->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    SampleVector3Records(clip.GetPositionCurves(), "m_LocalPosition", *root, t);
    SampleVector3Records(clip.GetScaleCurves(), "m_LocalScale", *root, t);

    for (auto& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        // Script fields do not bind through the binder yet, so the script reference is not resolved here.
        BoundCurve bound;
        if (!GetAnimationBinder().BindCurve(CurveID(record.path.c_str(), record.classID, record.attribute.c_str(), nullptr), bound, *root))
            continue;
        const float value = record.curve.EvaluateClamp(t);
        if (bound.GetKind() >= kFirstMaterialTarget)
        {
            BoundMaterials materials;
            materials.push_back(BoundMaterial{int32_t(bound.GetIndex()), static_cast<Renderer*>(bound.owner)});
            BoundCurve shared = bound;
            shared.destination = nullptr;
            SetBoundCurveFloatValue(shared, value, materials);
        }
        else
            SetBoundCurveFloatValue(bound, value, BoundMaterials());
    }
}
