#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Curves/AnimationCurveUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"

namespace
{
const float kRangeInfinity = std::numeric_limits<float>::infinity();
// The largest blob reservation a stored size may ask for; larger sizes are served block by block.
const uint32_t kMaxMuscleClipReservation = 16u << 20;

enum class TransformCurveKind
{
    Rotation,
    Position,
    Scale,
    None
};

struct TransformProperty
{
    const char* serializedName;
    const char* scriptName;
    const char* removalMessage;
    int componentCount;
};

const TransformProperty kTransformProperties[] = {
    {"m_LocalRotation", "localRotation", "Can't remove individual animation rotation curve %s you must remove the entire animation curve with m_LocalRotation.", 4},
    {"m_LocalPosition", "localPosition", "Can't remove individual position animation curve %s you must remove the entire animation curve with m_LocalPosition.", 3},
    {"m_LocalScale", "localScale", "Can't remove individual scale animation curve %s you must remove the entire animation curve with m_LocalScale.", 3},
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

TransformCurveKind FindTransformProperty(const std::string& name)
{
    for (int i = 0; i < 3; ++i)
    {
        if (StartsWith(name, kTransformProperties[i].serializedName) || StartsWith(name, kTransformProperties[i].scriptName))
            return TransformCurveKind(i);
    }
    return TransformCurveKind::None;
}

// x 0, y 1, z 2, w 3 (w only for rotations); -1 for any other last letter.
int ComponentOfProperty(const std::string& name, int componentCount)
{
    if (name.empty())
        return -1;
    static const char kLetters[] = {'x', 'y', 'z', 'w'};
    for (int i = 0; i < componentCount; ++i)
    {
        if (name.back() == kLetters[i])
            return i;
    }
    return -1;
}

std::string FormatMessage(const char* format, const std::string& name)
{
    std::string message(format);
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, name);
    return message;
}

template<class Records>
typename Records::iterator FindByPath(Records& records, const std::string& path)
{
    return std::find_if(records.begin(), records.end(), [&](const typename Records::value_type& r) { return r.path.size() == path.size() && r.path == path; });
}

template<class Records>
typename Records::const_iterator FindByPath(const Records& records, const std::string& path)
{
    return std::find_if(records.begin(), records.end(), [&](const typename Records::value_type& r) { return r.path.size() == path.size() && r.path == path; });
}

// Keys whose time or value is not a finite number, or whose slope is not a number, would spread NaN
// into every pose sampled near them; infinite slopes are the stepped keys and stay.
template<class T>
bool IsDamagedKey(const KeyframeTpl<T>& key)
{
    if (!std::isfinite(key.time))
        return true;
    for (int i = 0; i < TToArray<T>::CoordinateCount; ++i)
    {
        if (!std::isfinite(TToArray<T>::Index(key.value, i)) || std::isnan(TToArray<T>::Index(key.inSlope, i))
            || std::isnan(TToArray<T>::Index(key.outSlope, i)))
            return true;
    }
    return false;
}

// Leaves the damaged keys out of every curve of the records; the count left out, and the path of the
// first curve that had one.
template<class Records>
size_t DropDamagedKeys(Records& records, std::string& firstPath)
{
    size_t dropped = 0;
    for (typename Records::value_type& record : records)
    {
        auto& keys = record.curve.GetKeys();
        size_t kept = 0;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            if (IsDamagedKey(keys[i]))
                continue;
            if (kept != i)
                keys[kept] = keys[i];
            ++kept;
        }
        if (kept == keys.size())
            continue;
        if (dropped == 0)
            firstPath = record.path;
        dropped += keys.size() - kept;
        keys.resize_uninitialized(kept);
        record.curve.InvalidateCache();
    }
    return dropped;
}

template<class Curve>
void ExpandInto(const Curve& curve, int component, AnimationCurve* outCurve)
{
    AnimationCurve scratch[4];
    AnimationCurve* outputs[4] = {&scratch[0], &scratch[1], &scratch[2], &scratch[3]};
    outputs[component] = outCurve;
    if constexpr (std::is_same<Curve, AnimationCurveQuat>::value)
        ExpandQuaternionCurve(curve, outputs);
    else
        ExpandVector3Curve(curve, outputs);
}
}

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_UserList(this) {}

Motion::~Motion()
{
    m_UserList.Clear();
}

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode),
      m_SampleRate(60.0F),
      m_Compressed(false),
      m_WrapMode(0),
      m_AnimationType(kLegacyAnimationType),
      m_ClipAllocator(4096),
      m_MuscleClip(nullptr),
      m_MuscleClipSize(0),
      m_CachedRange(0.0F, 0.0F)
{
}

AnimationClip::~AnimationClip()
{
    AnimationState::DidModifyAnimationClip(nullptr, m_AnimationStates);
    m_MuscleClip = nullptr;
    NotifyObjectUsers(kDidModifyMotion);
    // The blob allocator releases every block of the muscle clip with the clip's other members.
    m_AnimationStates.clear();
}

void AnimationClip::InitializeClass()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClipWasModified();
}

void AnimationClip::CallModificationHook()
{
    AnimationState::DidModifyAnimationClip(this, m_AnimationStates);
}

void AnimationClip::ClipWasModified()
{
    NotifyObjectUsers(kDidModifyMotion);
    m_CachedRange = std::make_pair(kRangeInfinity, -kRangeInfinity);
    CallModificationHook();
}

void AnimationClip::SetCurve(const std::string& relativePath, int classID, PPtr<MonoScript> script, const std::string& propertyName, const AnimationCurve* curve)
{
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    const TransformCurveKind kind = classID == 4 ? FindTransformProperty(propertyName) : TransformCurveKind::None;
    if (kind != TransformCurveKind::None)
    {
        const TransformProperty& property = kTransformProperties[int(kind)];
        auto apply = [&](auto& records) {
            auto found = FindByPath(records, relativePath);
            if (curve != nullptr)
            {
                if (found == records.end())
                {
                    records.emplace_back();
                    records.back().path = relativePath;
                    found = records.end() - 1;
                }
                const int component = ComponentOfProperty(propertyName, property.componentCount);
                if (component < 0)
                    ErrorString("Can't assign curve because " + propertyName + " is not a valid Transform property.");
                else
                    CombineCurve(*curve, component, found->curve);
                return true;
            }
            if (propertyName != property.serializedName && propertyName != property.scriptName)
            {
                ErrorString(FormatMessage(property.removalMessage, propertyName));
                return false;
            }
            if (found == records.end())
                return false;
            records.erase(found);
            return true;
        };
        bool changed;
        if (kind == TransformCurveKind::Rotation)
            changed = apply(m_RotationCurves);
        else if (kind == TransformCurveKind::Position)
            changed = apply(m_PositionCurves);
        else
            changed = apply(m_ScaleCurves);
        if (changed)
            ClipWasModified();
        return;
    }

    auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& r) {
        return r.classID == classID && r.path == relativePath && r.attribute == propertyName && r.script.GetInstanceID() == script.GetInstanceID();
    });
    if (curve != nullptr)
    {
        if (found == m_FloatCurves.end())
        {
            m_FloatCurves.emplace_back();
            found = m_FloatCurves.end() - 1;
            found->path = relativePath;
            found->attribute = propertyName;
            found->classID = classID;
            found->script = script;
        }
        found->curve.Assign(curve->GetKeys().begin(), curve->GetKeys().end());
        found->curve.SetPreInfinityInternal(curve->GetPreInfinityInternal());
        found->curve.SetPostInfinityInternal(curve->GetPostInfinityInternal());
    }
    else
    {
        if (found == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(found);
    }
    ClipWasModified();
}

bool AnimationClip::GetCurve(const std::string& relativePath, int classID, PPtr<MonoScript> script, const std::string& propertyName, AnimationCurve* outCurve) const
{
    if (classID == 4 && (StartsWith(propertyName, "m_LocalRotation") || StartsWith(propertyName, "m_LocalPosition") || StartsWith(propertyName, "m_LocalScale")))
    {
        const bool rotation = StartsWith(propertyName, "m_LocalRotation");
        const bool position = StartsWith(propertyName, "m_LocalPosition");
        auto expand = [&](const auto& records, int componentCount) {
            auto found = FindByPath(records, relativePath);
            if (found == records.end())
                return false;
            const int component = ComponentOfProperty(propertyName, componentCount);
            if (component < 0)
            {
                ErrorString("Can't get curve because " + propertyName + " is not a valid Transform property.");
                return false;
            }
            AnimationCurve scratch;
            ExpandInto(found->curve, component, outCurve != nullptr ? outCurve : &scratch);
            return true;
        };
        if (rotation)
            return expand(m_RotationCurves, 4);
        return position ? expand(m_PositionCurves, 3) : expand(m_ScaleCurves, 3);
    }
    for (const FloatCurve& r : m_FloatCurves)
    {
        if (r.classID == classID && r.path == relativePath && r.attribute == propertyName && r.script.GetInstanceID() == script.GetInstanceID())
        {
            if (outCurve != nullptr)
                *outCurve = r.curve;
            return true;
        }
    }
    return false;
}

void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const std::string& path)
{
    m_RotationCurves.emplace_back();
    m_RotationCurves.back().curve = curve;
    m_RotationCurves.back().path = path;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const std::string& path)
{
    m_PositionCurves.emplace_back();
    m_PositionCurves.back().curve = curve;
    m_PositionCurves.back().path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const std::string& path)
{
    m_ScaleCurves.emplace_back();
    m_ScaleCurves.back().curve = curve;
    m_ScaleCurves.back().path = path;
}

void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const std::string& path, int classID, const std::string& attribute)
{
    m_FloatCurves.emplace_back();
    FloatCurve& record = m_FloatCurves.back();
    record.curve = curve;
    record.path = path;
    record.classID = classID;
    record.attribute = attribute;
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    ClipWasModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(record.curve);
    CallModificationHook();
}

void AnimationClip::AddRuntimeEvent(const AnimationEvent& event)
{
    // A time that is not a number has no place in the sorted list.
    if (!std::isfinite(event.time))
    {
        ErrorStringObject(std::string("Animation clip '") + GetName() + "': the event '" + event.functionName
                              + "' is not added, its time is not a finite number.",
                          this);
        return;
    }
    Events::iterator at = std::lower_bound(m_Events.begin(), m_Events.end(), event);
    at = m_Events.insert(at, event);
    at->addedStamp = ++m_AddedEventStamp;
    at->stateSender = nullptr;
    ClipWasModified();
}

void AnimationClip::DropDamagedValues()
{
    std::string paths[4];
    const size_t counts[4] = {DropDamagedKeys(m_RotationCurves, paths[0]), DropDamagedKeys(m_PositionCurves, paths[1]),
                              DropDamagedKeys(m_ScaleCurves, paths[2]), DropDamagedKeys(m_FloatCurves, paths[3])};
    size_t keys = 0;
    const std::string* first = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        if (counts[i] != 0 && first == nullptr)
            first = &paths[i];
        keys += counts[i];
    }
    if (keys != 0)
        ErrorStringObject(std::string("Animation clip '") + GetName() + "': " + std::to_string(keys)
                              + " keys whose time or value is not a finite number are left out (the first in the curve '" + *first + "').",
                          this);
    const size_t eventsBefore = m_Events.size();
    const auto damaged = [](const AnimationEvent& e) { return !std::isfinite(e.time); };
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(), damaged), m_Events.end());
    if (m_Events.size() != eventsBefore)
        ErrorStringObject(std::string("Animation clip '") + GetName() + "': " + std::to_string(eventsBefore - m_Events.size())
                              + " events whose time is not a finite number are left out.",
                          this);
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kRangeInfinity && m_CachedRange.second == -kRangeInfinity))
        return m_CachedRange;
    std::pair<float, float> range(kRangeInfinity, -kRangeInfinity);
    auto extend = [&](const std::pair<float, float>& curveRange) {
        range.first = std::min(range.first, curveRange.first);
        range.second = std::max(range.second, curveRange.second);
    };
    for (const QuaternionCurve& r : m_RotationCurves)
        extend(r.curve.GetRange());
    for (const Vector3Curve& r : m_PositionCurves)
        extend(r.curve.GetRange());
    for (const Vector3Curve& r : m_ScaleCurves)
        extend(r.curve.GetRange());
    for (const FloatCurve& r : m_FloatCurves)
        extend(r.curve.GetRange());
    if (!m_Events.empty())
        extend(std::make_pair(m_Events.front().time, m_Events.back().time));
    if (range.first == kRangeInfinity && range.second == -kRangeInfinity)
        range = std::make_pair(0.0F, 1.0F);
    m_CachedRange = range;
    return range;
}

void AnimationClip::CompressCurves(std::vector<CompressedAnimationCurve>& out)
{
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        out[i] = CompressedAnimationCurve();
        out[i].CompressQuatCurve(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001F)
        {
            warned = true;
            const std::string message = std::string("Animation Clip ") + GetName()
                                        + " contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!";
            NERIN_LOG_AT(message.c_str(), kLog, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        std::string reason;
        QuaternionCurve& record = m_RotationCurves[i];
        if (!compressed[i].DecompressQuatCurve(record, &reason))
        {
            record.curve.GetKeys().clear();
            record.curve.InvalidateCache();
            record.path = compressed[i].m_Path;
            ErrorStringObject(std::string("Animation clip '") + GetName() + "': the compressed rotation curve '" + compressed[i].m_Path + "' is damaged (" + reason
                                  + "); it loads without keys.",
                              this);
        }
    }
}

gaitrix::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull())
        return nullptr;
    const gaitrix::animation::Clip& clip = *m_MuscleClip->m_Clip;
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount != 0 ? m_MuscleClip : nullptr;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsProxyTransfer())
    {
        QuaternionCurves plain;
        std::vector<CompressedAnimationCurve> packed;
        transfer.Transfer(plain, "m_RotationCurves", kHideInEditorMask);
        transfer.Transfer(packed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        std::vector<CompressedAnimationCurve> packed;
        if (m_Compressed)
        {
            QuaternionCurves none;
            transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
            CompressCurves(packed);
            transfer.Transfer(packed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(packed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
    }
    else
    {
        std::vector<CompressedAnimationCurve> packed;
        if (m_Compressed)
        {
            QuaternionCurves ignored;
            transfer.Transfer(ignored, "m_RotationCurves", kHideInEditorMask);
            // The by-name reader keeps the current curves when the stored data has no packed list.
            if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
                CompressCurves(packed);
            transfer.Transfer(packed, "m_CompressedRotationCurves", kHideInEditorMask);
            DecompressCurves(packed);
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(packed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
    }
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    using gaitrix::animation::ClipMuscleConstant;
    if constexpr (TransferFunction::IsRemapPPtrTransfer() || TransferFunction::IsProxyTransfer())
    {
        ClipMuscleConstant layout;
        transfer.Transfer(layout, "m_MuscleClip");
    }
    else
    {
        if (m_MuscleClip == nullptr)
        {
            if (m_MuscleClipSize != 0 && m_MuscleClipSize <= kMaxMuscleClipReservation)
                m_ClipAllocator.Reserve(m_MuscleClipSize);
            m_MuscleClip = m_ClipAllocator.Construct<ClipMuscleConstant>(16);
        }
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_ClipAllocator));
        if (m_MuscleClip != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        else
        {
            ErrorStringObject(std::string("Animation clip '") + GetName() + "': no memory for its muscle clip.", this);
            ClipMuscleConstant scratch;
            transfer.Transfer(scratch, "m_MuscleClip");
        }
        transfer.SetUserData(previous);
        if constexpr (TransferFunction::IsReading())
        {
            if (m_MuscleClip != nullptr)
            {
                const char* fault = gaitrix::animation::ValidateClipMuscleConstant(*m_MuscleClip);
                if (fault != nullptr)
                {
                    ErrorStringObject(std::string("Animation clip '") + GetName() + "' has a damaged muscle clip: " + fault + "; it plays without one.", this);
                    m_MuscleClip = nullptr;
                }
            }
        }
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableMask);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferMuscleClip(transfer);
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        DropDamagedValues();
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
NERIN_IMPLEMENT_ABSTRACT_CLASS(Motion, nullptr, nullptr, nullptr)
NERIN_IMPLEMENT_CLASS(AnimationClip, &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass)
