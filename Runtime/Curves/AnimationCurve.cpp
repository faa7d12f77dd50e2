#include "Runtime/Curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/TransferFunctions/NaNRepairTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

template<class T>
bool KeyTimeLess(const KeyframeTpl<T>& key, float t)
{
    return key.time < t;
}
template<class T>
bool TimeLessKey(float t, const KeyframeTpl<T>& key)
{
    return t < key.time;
}
}

int ToInternalInfinity(int wrapMode)
{
    if (wrapMode == 2)
        return kInternalRepeat;
    if (wrapMode == 4)
        return kInternalPingPong;
    return kInternalClamp;
}

int FromInternalInfinity(int code)
{
    if (code == kInternalRepeat)
        return 2;
    if (code == kInternalPingPong)
        return 4;
    return 8;
}

template<class T>
void AnimationCurveTpl<T>::SetConstant(Cache& cache, float start, float end, const T& value)
{
    cache.startTime = start;
    cache.endTime = end;
    cache.coefficients[0] = TToArray<T>::Zero();
    cache.coefficients[1] = TToArray<T>::Zero();
    cache.coefficients[2] = TToArray<T>::Zero();
    cache.coefficients[3] = value;
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const
{
    const Keyframe& l = m_Curve[size_t(left)];
    const Keyframe& r = m_Curve[size_t(right)];
    cache.segmentIndex = left;
    cache.startTime = l.time + timeOffset;
    cache.endTime = r.time + timeOffset;

    const float dx = std::max(0.0001F, r.time - l.time);
    const float length = 1.0F / (dx * dx);
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const float lv = TToArray<T>::Index(l.value, c);
        const float lo = TToArray<T>::Index(l.outSlope, c);
        float cubic = 0.0F, square = 0.0F, linear = 0.0F;
        if (!IsStepped(l, r, c))
        {
            const float m1 = lo * dx;
            const float m2 = TToArray<T>::Index(r.inSlope, c) * dx;
            const float dy = TToArray<T>::Index(r.value, c) - lv;
            cubic = (m1 + m2 - dy - dy) * length / dx;
            square = (3.0F * dy - m1 - m1 - m2) * length;
            linear = lo;
        }
        TToArray<T>::Index(cache.coefficients[0], c) = cubic;
        TToArray<T>::Index(cache.coefficients[1], c) = square;
        TToArray<T>::Index(cache.coefficients[2], c) = linear;
        TToArray<T>::Index(cache.coefficients[3], c) = lv;
    }
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const
{
    const int count = int(m_Curve.size());
    const int hint = cache.segmentIndex;
    if (hint >= 0 && hint < count)
    {
        if (t > m_Curve[size_t(hint)].time)
        {
            for (int i = hint + 1; i <= hint + 3 && i < count; ++i)
            {
                if (m_Curve[size_t(i)].time > t)
                {
                    left = i - 1;
                    right = std::min(left + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = hint; i >= hint - 2 && i >= 0; --i)
            {
                if (m_Curve[size_t(i)].time <= t)
                {
                    left = i;
                    right = std::min(left + 1, count - 1);
                    return;
                }
            }
        }
    }
    const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), t, TimeLessKey<T>);
    const int position = int(found - m_Curve.begin());
    left = position - 1;
    right = std::min(position, count - 1);
}

template<class T>
void AnimationCurveTpl<T>::FindSegmentClamped(const Cache& hint, float t, int& left, int& right) const
{
    FindIndexForSampling(hint, t, left, right);
    // A time before the first key (unsorted or NaN stored data, rounding of a wrapped time) samples the
    // first key's segment rather than leaving the array.
    const int last = int(m_Curve.size()) - 1;
    left = std::clamp(left, 0, last);
    right = std::clamp(right, left, last);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateMiss(float t)
{
    Cache& cache = m_SegmentCache;
    const size_t count = m_Curve.size();
    if (count < 2)
        return count == 1 ? m_Curve[0].value : TToArray<T>::Zero();

    const float first = m_Curve[0].time;
    const float last = m_Curve[count - 1].time;
    const bool after = t >= last;
    if (after || t < first)
    {
        const int32_t mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kInternalRepeat)
        {
            const float range = last - first;
            const float u = t - first;
            const float wrapped = u - range * std::floor(u / range) + first;
            int left, right;
            FindSegmentClamped(cache, wrapped, left, right);
            CalculateCacheData(cache, left, right, t - wrapped);
            return cache.Evaluate(t);
        }
        if (mode == kInternalClamp)
        {
            if (after)
                SetConstant(cache, last, kInfinity, m_Curve[count - 1].value);
            else
                SetConstant(cache, t - 1000.0F, first, m_Curve[0].value);
            return cache.coefficients[3];
        }
        T out;
        EvaluateWithoutCache(t, out);
        return out;
    }
    int left, right;
    FindSegmentClamped(cache, t, left, right);
    CalculateCacheData(cache, left, right, 0.0F);
    return cache.Evaluate(t);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClampMiss(float t)
{
    Cache& cache = m_ClampSegmentCache;
    const size_t count = m_Curve.size();
    if (count == 0)
        return TToArray<T>::Zero();
    const float first = m_Curve[0].time;
    const float last = m_Curve[count - 1].time;
    if (t > last)
        SetConstant(cache, last, kInfinity, m_Curve[count - 1].value);
    else if (t < first)
        SetConstant(cache, t - 1000.0F, first, m_Curve[0].value);
    else
    {
        int left, right;
        FindSegmentClamped(cache, t, left, right);
        CalculateCacheData(cache, left, right, 0.0F);
    }
    return cache.Evaluate(t);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float first = m_Curve[0].time;
    const float last = m_Curve[m_Curve.size() - 1].time;
    int32_t mode;
    float bound;
    if (t < first)
    {
        mode = m_PreInfinity;
        bound = first;
    }
    else if (t > last)
    {
        mode = m_PostInfinity;
        bound = last;
    }
    else
        return t;
    if (mode == kInternalClamp)
        return bound;
    const float range = last - first;
    const float u = t - first;
    if (mode == kInternalPingPong)
    {
        const float period = 2.0F * range;
        const float v = u - period * std::floor(u / period) - range;
        return range - std::fabs(v) + first;
    }
    return (u - range * std::floor(u / range)) + first;
}

template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, T& out) const
{
    if (m_Curve.size() < 2)
    {
        out = m_Curve.empty() ? TToArray<T>::Zero() : m_Curve[0].value;
        return;
    }
    const float w = WrapTime(t);
    int left, right;
    FindSegmentClamped(m_SegmentCache, w, left, right);
    const Keyframe& l = m_Curve[size_t(left)];
    const Keyframe& r = m_Curve[size_t(right)];
    const float dx = r.time - l.time;
    float s = 0.0F;
    if (dx != 0.0F)
        s = (w - l.time) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0F * s3 - 3.0F * s2 + 1.0F;
    const float h10 = s3 - 2.0F * s2 + s;
    const float h11 = s3 - s2;
    const float h01 = -2.0F * s3 + 3.0F * s2;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const float lv = TToArray<T>::Index(l.value, c);
        if (IsStepped(l, r, c))
        {
            TToArray<T>::Index(out, c) = lv;
            continue;
        }
        float m0 = 0.0F, m1 = 0.0F;
        if (dx != 0.0F)
        {
            m0 = TToArray<T>::Index(l.outSlope, c) * dx;
            m1 = TToArray<T>::Index(r.inSlope, c) * dx;
        }
        TToArray<T>::Index(out, c) = h00 * lv + h10 * m0 + h11 * m1 + h01 * TToArray<T>::Index(r.value, c);
    }
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0 || t <= m_Curve[0].time || t >= m_Curve[size_t(count - 1)].time)
        return -1;
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), t, KeyTimeLess<T>);
    return std::clamp(int(found - m_Curve.begin()) - 1, 0, count - 2);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int count = int(m_Curve.size());
    const int hint = cache.segmentIndex;
    if (hint >= 0 && hint < count)
    {
        if (t > m_Curve[size_t(hint)].time)
        {
            if (hint + 3 < count)
            {
                for (int i = hint + 1; i <= hint + 3; ++i)
                {
                    if (m_Curve[size_t(i)].time > t)
                        return i - 1;
                }
            }
        }
        else if (hint >= 3)
        {
            for (int i = hint - 1; i >= hint - 3; --i)
            {
                if (m_Curve[size_t(i)].time < t)
                    return i;
            }
        }
    }
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), t, KeyTimeLess<T>);
    return std::max(0, std::min(int(found - m_Curve.begin()) - 1, count - 2));
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, KeyTimeLess<T>);
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    const int index = int(found - m_Curve.begin());
    m_Curve.insert(found, key);
    return index;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(iterator first, iterator last)
{
    m_Curve.erase(first, last);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    m_Curve.assign(first, last);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Swap(AnimationCurveTpl& other)
{
    std::swap(m_SegmentCache, other.m_SegmentCache);
    std::swap(m_ClampSegmentCache, other.m_ClampSegmentCache);
    m_Curve.swap(other.m_Curve);
    std::swap(m_PreInfinity, other.m_PreInfinity);
    std::swap(m_PostInfinity, other.m_PostInfinity);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve[m_Curve.size() - 1].time);
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = ToInternalInfinity(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = ToInternalInfinity(wrapMode);
    InvalidateCache();
}

template<class T>
template<class TransferFunction>
void KeyframeTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
    transfer.Transfer(inSlope, "inSlope");
    transfer.Transfer(outSlope, "outSlope");
}

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        InvalidateCache();
}

// The stored layouts, for every visitor the engine transfers curves with.
#define NERIN_INSTANTIATE_CURVE_TRANSFER(T, TransferFunction)                                          \
    template void KeyframeTpl<T>::Transfer(TransferFunction& transfer);                               \
    template void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer);
#define NERIN_INSTANTIATE_CURVE_TRANSFERS(T)                                                          \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, StreamedBinaryWrite<false>)                                   \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, StreamedBinaryWrite<true>)                                    \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, StreamedBinaryRead<false>)                                    \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, StreamedBinaryRead<true>)                                     \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, SafeBinaryRead)                                               \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, ProxyTransfer)                                                \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, RemapPPtrTransfer)                                            \
    NERIN_INSTANTIATE_CURVE_TRANSFER(T, NaNRepairTransfer)
NERIN_INSTANTIATE_CURVE_TRANSFERS(float)
NERIN_INSTANTIATE_CURVE_TRANSFERS(Vector3f)
NERIN_INSTANTIATE_CURVE_TRANSFERS(Quaternionf)

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
