// Sampling of an Animation component: binding its states' curves once, the layered blend weights, the
// blend of every bound target (optimized through the per-curve masks of at most 32 active states, or
// generic over all states), the additive pass and the change notice to the animated transforms.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CurveIDMap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestructionCount.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Math/Vector3.h"

namespace
{
const float kActiveWeight = 0.0001F;

// Scratch of one value per state: on the stack for small counts, else on the heap.
template<class T>
class StateScratch
{
public:
    explicit StateScratch(size_t count)
    {
        if (count * sizeof(T) + 15 <= 1999 && count <= kStackCount)
            m_Data = m_Stack;
        else
        {
            m_Heap.resize(count);
            m_Data = m_Heap.data();
        }
    }
    T& operator[](size_t i) { return m_Data[i]; }
    T* data() { return m_Data; }

private:
    static const size_t kStackCount = 240;
    T m_Stack[kStackCount];
    std::vector<T, stl_allocator<T, kMemAnimationTempId>> m_Heap;
    T* m_Data;
};

// Layer order: greater layer first, then greater name.
bool GreaterLayer(const AnimationState* a, const AnimationState* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    const std::string& na = a->GetName();
    const std::string& nb = b->GetName();
    const size_t common = std::min(na.size(), nb.size());
    const int c = std::memcmp(na.data(), nb.data(), common);
    if (c != 0)
        return c > 0;
    return na.size() > nb.size();
}

// Layered weights over `count` states in layer order; `drives(i)` tells whether state i drives the
// target. Returns false when nothing is left (every weight 0).
template<class Drives>
bool CalculateLayeredWeights(AnimationState* const* states, size_t count, float* weights, Drives drives)
{
    StateScratch<int> slots(count);
    StateScratch<float> sums(count);
    int slotCount = 0;
    int previousLayer = 0;
    bool any = false;
    for (size_t i = 0; i < count; ++i)
    {
        weights[i] = 0.0F;
        if (!drives(i))
        {
            slots[i] = -1;
            continue;
        }
        const int layer = states[i]->GetLayer();
        if (!any || layer != previousLayer)
        {
            sums[size_t(slotCount)] = 0.0F;
            ++slotCount;
        }
        any = true;
        previousLayer = layer;
        slots[i] = slotCount - 1;
        sums[size_t(slotCount - 1)] += states[i]->GetWeight();
        weights[i] = states[i]->GetWeight();
    }
    StateScratch<float> factors(size_t(slotCount) + 1);
    float remaining = 1.0F;
    for (int s = 0; s < slotCount; ++s)
    {
        const float sum = sums[size_t(s)];
        factors[size_t(s)] = remaining / std::max(sum, 1.0F);
        remaining = std::max(remaining - sum * remaining, 0.0F);
    }
    float total = 0.0F;
    for (size_t i = 0; i < count; ++i)
    {
        if (slots[i] < 0)
            continue;
        weights[i] *= factors[size_t(slots[i])];
        total += weights[i];
    }
    if (total > kActiveWeight)
    {
        for (size_t i = 0; i < count; ++i)
            weights[i] /= total;
        return true;
    }
    for (size_t i = 0; i < count; ++i)
        weights[i] = 0.0F;
    return false;
}

// Tells a field's owner of its new values once per run of curves on the same owner.
class OwnerNotice
{
public:
    void Wrote(Object* owner)
    {
        if (owner == m_Owner)
            return;
        Flush();
        m_Owner = owner;
    }
    void Flush()
    {
        if (m_Owner != nullptr)
            m_Owner->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Owner = nullptr;
    }

private:
    Object* m_Owner = nullptr;
};

bool IsTransformKind(int kind) { return kind == kTargetLocalRotation || kind == kTargetLocalPosition || kind == kTargetLocalScale; }

// Blends one bound curve over the states with a non-zero weight and writes the result.
void BlendAndWrite(const BoundCurve& bound, size_t index, AnimationState* const* states, const float* weights, size_t count,
                   const BoundMaterials& materials, OwnerNotice& notice)
{
    const int kind = bound.GetKind();
    if (kind == kTargetLocalRotation)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] == 0.0F)
                continue;
            auto* curve = static_cast<AnimationCurveQuat*>(states[i]->GetCurves()[index]);
            const Quaternionf q = curve->EvaluateClamp(states[i]->GetWrappedTime());
            const float w = Dot(sum, q) < 0.0F ? -weights[i] : weights[i];
            sum = Quaternionf(sum.x + q.x * w, sum.y + q.y * w, sum.z + q.z * w, sum.w + q.w * w);
        }
        const float length = Magnitude(sum);
        *static_cast<Quaternionf*>(bound.destination) = length < 0.00001F ? Quaternionf(0, 0, 0, 1) : sum * (1.0F / length);
        return;
    }
    if (kind == kTargetLocalPosition || kind == kTargetLocalScale)
    {
        Vector3f sum(0, 0, 0);
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] == 0.0F)
                continue;
            auto* curve = static_cast<AnimationCurveVec3*>(states[i]->GetCurves()[index]);
            sum += curve->EvaluateClamp(states[i]->GetWrappedTime()) * weights[i];
        }
        *static_cast<Vector3f*>(bound.destination) = sum;
        if (kind == kTargetLocalScale)
            static_cast<Transform*>(bound.owner)->RecalculateTransformType();
        return;
    }
    float value = 0.0F;
    for (size_t i = 0; i < count; ++i)
    {
        if (weights[i] == 0.0F)
            continue;
        auto* curve = static_cast<AnimationCurve*>(states[i]->GetCurves()[index]);
        value += curve->EvaluateClamp(states[i]->GetWrappedTime()) * weights[i];
    }
    switch (kind)
    {
    case kTargetFloat:
        *static_cast<float*>(bound.destination) = value;
        notice.Wrote(bound.owner);
        break;
    case kTargetBool:
        *static_cast<uint8_t*>(bound.destination) = (value > 0.001F || value < -0.001F) ? 1 : 0;
        notice.Wrote(bound.owner);
        break;
    case kTargetBlendShapeWeight:
        static_cast<SkinnedMeshRenderer*>(bound.destination)->SetBlendShapeWeight(bound.bindCode >> 4, value);
        notice.Wrote(bound.owner);
        break;
    case kTargetMaterialFloat:
    case kTargetMaterialColorComponent:
    case kTargetMaterialTextureScaleOffset:
        SetBoundCurveFloatValue(bound, value, materials);
        break;
    default:
        break;
    }
}
}  // namespace

void Animation::Sample()
{
    bool anyActive = false;
    for (AnimationState* state : m_States)
    {
        anyActive = anyActive || state->IsActive();
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }
    if (anyActive)
        SampleInternal();
}

void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if ((m_DirtyMask & kRebindDirtyMask) != 0)
        RebuildStateForEverything();
    if ((m_DirtyMask & kLayersDirtyMask) != 0)
        SortAnimationStates();
    if (m_BoundCurves.empty())
        return;
    if (!RebuildBoundStateMask())
        BlendGeneric();
    else if (m_ActiveStateCount > 0)
        BlendOptimized();
    BlendAdditive();
    SendTransformChangedToCachedTransform();
}

void Animation::SendTransformChangedToCachedTransform()
{
    // One recorded walk over the animated subtrees: the same marks and messages as telling each root.
    m_TransformChanges.Send(m_ChannelMask | (m_AnimatePhysics ? 16 : 0));
}

void Animation::CleanupBoundCurves()
{
    if (m_BoundCurves.empty())
        return;
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::ValidateBoundCurves()
{
    // Only a destruction can leave a bound owner behind: while none happened since the last look, every
    // owner is still the object bound.
    const uint64_t destructions = GetObjectDestructionCount();
    if (destructions == m_DestructionsValidated)
        return;
    m_DestructionsValidated = destructions;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        if (Object::IDToPointerNoThreadCheck(bound.ownerInstanceID) != bound.owner)
        {
            CleanupBoundCurves();
            return;
        }
    }
}

void Animation::SortAnimationStates()
{
    std::sort(m_States.begin(), m_States.end(), &GreaterLayer);
    m_DirtyMask &= ~uint32_t(kLayersDirtyMask);
    m_ActiveStateCount = 0;
}

namespace
{
template<class Record, class Visit>
void ForEachTransformRecord(std::vector<Record>& records, const char* attribute, Visit visit)
{
    for (Record& record : records)
        visit(CurveID(record.path.c_str(), 4, attribute, nullptr), static_cast<void*>(&record.curve), record.curve.GetKeyCount(), true);
}

// Every curve record of the clip, in binding order: rotations, positions, scales, floats.
template<class Visit>
void ForEachCurveRecord(AnimationClip& clip, Visit visit)
{
    ForEachTransformRecord(clip.GetRotationCurves(), "m_LocalRotation", visit);
    ForEachTransformRecord(clip.GetPositionCurves(), "m_LocalPosition", visit);
    ForEachTransformRecord(clip.GetScaleCurves(), "m_LocalScale", visit);
    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
    {
        MonoScript* script = record.script.GetInstanceID() != 0 ? static_cast<MonoScript*>(record.script) : nullptr;
        visit(CurveID(record.path.c_str(), record.classID, record.attribute.c_str(), script), static_cast<void*>(&record.curve),
              record.curve.GetKeyCount(), false);
    }
}
}  // namespace

void Animation::RebuildStateForEverything()
{
    CurveIDMap map;
    map.resize(1024);
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (root != nullptr)
    {
        uint32_t next = 0;
        for (AnimationState* state : m_States)
        {
            if (state->GetClip() == nullptr)
                continue;
            ForEachCurveRecord(*state->GetClip(), [&](const CurveID& id, void*, int, bool) {
                if (map.find(id) == map.end())
                    map.insert(std::make_pair(id, next++));
            });
        }
        GetAnimationBinder().BindCurves(map, *root, m_BoundCurves, m_BoundMaterials, m_TransformRoots, m_ChannelMask);
    }
    else
    {
        m_BoundCurves.clear();
        m_BoundMaterials.clear();
        m_TransformRoots.clear();
    }
    m_TransformChanges.SetRoots(m_TransformRoots);

    for (AnimationState* state : m_States)
    {
        state->CleanupCurves();
        state->AllocateCurves(map.size());
        if (state->GetClip() == nullptr || root == nullptr)
            continue;
        ForEachCurveRecord(*state->GetClip(), [&](const CurveID& id, void* curve, int keyCount, bool transformRecord) {
            if (keyCount < 2)
                return;
            auto found = map.find(id);
            if (found == map.end() || found->second >= m_BoundCurves.size())
                return;
            const BoundCurve& bound = m_BoundCurves[found->second];
            const int kind = bound.GetKind();
            // A float record naming a transform channel exactly would be read as a vector or rotation
            // curve: only records of the target's own shape drive it.
            if (IsTransformKind(kind) != transformRecord)
                return;
            if (IsTransformKind(kind) && !state->ShouldMixTransform(*static_cast<Transform*>(bound.owner)))
                return;
            state->GetCurves()[found->second] = curve;
        });
    }
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~uint32_t(kRebindDirtyMask);
}

bool Animation::RebuildBoundStateMask()
{
    int count = 0;
    bool changed = false;
    size_t i = 0;
    for (; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        if (!state->IsActive() || state->GetBlendMode() != AnimationState::kBlend)
            continue;
        if (count == kActiveStateCapacity)
            return false;
        if (m_ActiveStates[count] != state)
            changed = true;
        m_ActiveStates[count++] = state;
    }
    if (count == m_ActiveStateCount && !changed)
        return true;
    m_ActiveStateCount = count;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        uint32_t mask = 0;
        for (int j = 0; j < count; ++j)
            if (c < m_ActiveStates[j]->GetCurveCount() && m_ActiveStates[j]->GetCurves()[c] != nullptr)
                mask |= 1u << j;
        m_BoundCurves[c].activeStateMask = mask;
    }
    return true;
}

void Animation::BlendOptimized()
{
    const size_t count = size_t(m_ActiveStateCount);
    float weights[kActiveStateCapacity];
    OwnerNotice notice;
    uint32_t weightsMask = 0;
    bool haveWeights = false;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        const BoundCurve& bound = m_BoundCurves[c];
        const uint32_t mask = bound.activeStateMask;
        if (mask == 0)
            continue;
        if (!haveWeights || mask != weightsMask)
        {
            CalculateLayeredWeights(m_ActiveStates, count, weights, [mask](size_t i) { return (mask & (1u << i)) != 0; });
            weightsMask = mask;
            haveWeights = true;
        }
        BlendAndWrite(bound, c, m_ActiveStates, weights, count, m_BoundMaterials, notice);
    }
    notice.Flush();
}

void Animation::BlendGeneric()
{
    const size_t count = m_States.size();
    StateScratch<float> weights(count);
    OwnerNotice notice;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        auto drives = [&](size_t i) {
            const AnimationState* state = m_States[i];
            return state->IsActive() && state->GetBlendMode() == AnimationState::kBlend && c < state->GetCurveCount()
                && state->GetCurves()[c] != nullptr;
        };
        CalculateLayeredWeights(m_States.data(), count, weights.data(), drives);
        bool any = false;
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] <= kActiveWeight)
                weights[i] = 0.0F;
            any = any || weights[i] != 0.0F;
        }
        if (any)
            BlendAndWrite(m_BoundCurves[c], c, m_States.data(), weights.data(), count, m_BoundMaterials, notice);
    }
    notice.Flush();
}

void Animation::BlendAdditive()
{
    // Scratch on the stack for the usual counts, so that a steady frame allocates nothing.
    StateScratch<AnimationState*> scratch(m_States.size());
    size_t additiveCount = 0;
    for (AnimationState* state : m_States)
        if (state->IsActive() && state->GetBlendMode() == AnimationState::kAdditive)
            scratch[additiveCount++] = state;
    if (additiveCount == 0)
        return;
    const std::span<AnimationState*> additive(scratch.data(), additiveCount);
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        const BoundCurve& bound = m_BoundCurves[c];
        const int kind = bound.GetKind();
        if (kind == kTargetLocalPosition || kind == kTargetLocalScale)
        {
            Vector3f value = *static_cast<Vector3f*>(bound.destination);
            bool any = false;
            for (AnimationState* state : additive)
            {
                if (c >= state->GetCurveCount() || state->GetCurves()[c] == nullptr)
                    continue;
                auto* curve = static_cast<AnimationCurveVec3*>(state->GetCurves()[c]);
                const float w = std::clamp(state->GetWeight(), 0.0F, 1.0F);
                value += (curve->EvaluateClamp(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                any = true;
            }
            if (any)
            {
                *static_cast<Vector3f*>(bound.destination) = value;
                if (kind == kTargetLocalScale)
                    static_cast<Transform*>(bound.owner)->RecalculateTransformType();
            }
        }
        else if (kind == kTargetLocalRotation)
        {
            Quaternionf rotation = *static_cast<Quaternionf*>(bound.destination);
            bool any = false;
            for (AnimationState* state : additive)
            {
                if (c >= state->GetCurveCount() || state->GetCurves()[c] == nullptr)
                    continue;
                auto* curve = static_cast<AnimationCurveQuat*>(state->GetCurves()[c]);
                const float w = std::clamp(state->GetWeight(), 0.0F, 1.0F);
                Quaternionf d = Conjugate(curve->GetKey(0).value) * curve->EvaluateClamp(state->GetWrappedTime());
                if (d.w < 0.0F)
                    d = d * -1.0F;
                d = Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0F) * w + 1.0F);
                d = NormalizeSafe(d);
                rotation = rotation * d;
                any = true;
            }
            if (any)
            {
                const float length = Magnitude(rotation);
                *static_cast<Quaternionf*>(bound.destination) = length < 0.00001F ? Quaternionf(0, 0, 0, 1) : rotation * (1.0F / length);
            }
        }
    }
}

void Animation::SampleDefaultClip(double time)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr || GetGameObjectPtr() == nullptr)
        return;
    SampleAnimation(*GetGameObjectPtr(), *clip, float(time), clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode);
}
