#pragma once
// Keyframed curves over float, Vector3f and Quaternionf values. A curve is a list of keys sorted by
// time, each with a value and incoming and outgoing slopes, plus the behaviour before the first and
// after the last key (internal codes 0 ping-pong, 1 repeat, 2 clamp). Between two keys a curve is the
// cubic Hermite segment of their values and slopes; a slope of +infinity makes a segment stepped (it
// holds the left key's value; per component for vectors, all four components for quaternions).
//
// Two evaluation caches remember the last evaluated segment (Evaluate and EvaluateClamp each own one),
// so evaluating the same segment again costs one cubic. Evaluation therefore writes to the curve: one
// curve is evaluated by one thread at a time, except through EvaluateClampWithoutCache. Every change of
// keys or infinity codes leaves both caches invalid (InvalidateCache); a caller that writes keys in place
// calls it itself and keeps the keys in time order. Reading a curve from a file keeps its keys as stored
// (no sorting) and invalidates the caches; evaluation stays in bounds on any stored keys. Nothing here
// allocates while evaluating.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

// Component access of the three curve value types, for code written once over all of them.
template<class T>
struct TToArray;
template<>
struct TToArray<float>
{
    enum { CoordinateCount = 1 };
    static float& Index(float& v, int) { return v; }
    static float Index(const float& v, int) { return v; }
    static float Zero() { return 0.0F; }
};
template<>
struct TToArray<Vector3f>
{
    enum { CoordinateCount = 3 };
    static float& Index(Vector3f& v, int i) { return v[i]; }
    static float Index(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Zero() { return Vector3f(0.0F, 0.0F, 0.0F); }
};
template<>
struct TToArray<Quaternionf>
{
    enum { CoordinateCount = 4 };
    static float& Index(Quaternionf& v, int i) { return v[i]; }
    static float Index(const Quaternionf& v, int i) { return v[i]; }
    // All four components 0 (not the identity).
    static Quaternionf Zero() { return Quaternionf(0.0F, 0.0F, 0.0F, 0.0F); }
};

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0F), value(TToArray<T>::Zero()), inSlope(TToArray<T>::Zero()), outSlope(TToArray<T>::Zero()) {}
    // Both slopes zero.
    KeyframeTpl(float t, const T& v) : time(t), value(v), inSlope(TToArray<T>::Zero()), outSlope(TToArray<T>::Zero()) {}
    bool operator<(const KeyframeTpl& other) const { return time < other.time; }

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Keyframe)
};

enum AnimationCurveInfinity
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};

// Script wrap modes (2 loop, 4 ping-pong, others clamp) to internal codes, and back (clamp gives 8).
int ToInternalInfinity(int wrapMode);
int FromInternalInfinity(int code);

template<class T>
class AnimationCurveTpl
{
public:
    typedef T value_type;
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe, 4> KeyframeContainer;
    typedef typename KeyframeContainer::iterator iterator;
    typedef typename KeyframeContainer::const_iterator const_iterator;

    // One evaluated segment: a cubic in (t - startTime) valid on [startTime, endTime); coefficients are
    // cubic, square, linear, constant. startTime +infinity marks an invalid cache.
    struct Cache
    {
        int32_t segmentIndex = 0;
        float startTime = std::numeric_limits<float>::infinity();
        float endTime = 0.0F;
        T coefficients[4] = {TToArray<T>::Zero(), TToArray<T>::Zero(), TToArray<T>::Zero(), TToArray<T>::Zero()};

        T Evaluate(float t) const
        {
            const float u = t - startTime;
            T out = coefficients[3];
            for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
            {
                TToArray<T>::Index(out, c) = ((TToArray<T>::Index(coefficients[0], c) * u + TToArray<T>::Index(coefficients[1], c)) * u
                                                 + TToArray<T>::Index(coefficients[2], c)) * u
                                             + TToArray<T>::Index(coefficients[3], c);
            }
            return out;
        }
    };

    // No keys, both caches invalid, clamp before and after.
    AnimationCurveTpl() : m_Curve(MemLabelId(kMemDynamicArrayId)), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp) {}
    // A copy takes the source's memory label for its keys; an assigned curve keeps its own.
    AnimationCurveTpl(const AnimationCurveTpl& other) = default;
    AnimationCurveTpl& operator=(const AnimationCurveTpl& other) = default;

    // The value at time t with the infinity modes applied; fills the segment cache. Zero without keys.
    // A cache hit is inline: one comparison pair and a cubic.
    T Evaluate(float t)
    {
        if (m_SegmentCache.startTime <= t && t < m_SegmentCache.endTime)
            return m_SegmentCache.Evaluate(t);
        return EvaluateMiss(t);
    }
    // The value at time t clamped to the end keys, ignoring the infinity modes; fills the clamp cache.
    T EvaluateClamp(float t)
    {
        if (m_ClampSegmentCache.startTime <= t && t < m_ClampSegmentCache.endTime)
            return m_ClampSegmentCache.Evaluate(t);
        return EvaluateClampMiss(t);
    }
    // EvaluateClamp's value without reading or writing either cache, so that a curve nobody changes may
    // be evaluated from several threads at once; a NaN time gives the last key's value. Inline, and the
    // segment's two coefficients are divided out independently, for the audio mixer's gain a channel: a
    // value may differ from EvaluateClamp's in the last bit.
    T EvaluateClampWithoutCache(float t) const;
    // The value at t through WrapTime; reads the caches only as a search hint.
    void EvaluateWithoutCache(float t, T& out) const;
    // t mapped into the key range by the infinity codes (t itself without keys).
    float WrapTime(float t) const;

    // -1 without keys or outside (first, last); else the left key of t's segment in [0, count - 2].
    int FindIndex(float t) const;
    // The same search starting at the cache's segmentIndex.
    int FindIndex(const Cache& cache, float t) const;
    // The last key at or before t and the next (or the same at the end); left is -1 before the first.
    void FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const;
    // Fills cache with the segment (left, right), shifted in time by timeOffset.
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;

    // Inserts in time order; the new index, or -1 (nothing changed) when a key has exactly that time.
    int AddKey(const Keyframe& key);
    // Erases [first, last).
    void RemoveKeys(iterator first, iterator last);
    // All keys replaced by a copy of [first, last), in that order.
    void Assign(const Keyframe* first, const Keyframe* last);
    void Swap(AnimationCurveTpl& other);

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;
    bool IsValid() const { return m_Curve.size() > 0; }

    int GetKeyCount() const { return int(m_Curve.size()); }
    Keyframe& GetKey(int index) { return m_Curve[size_t(index)]; }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    iterator begin() { return m_Curve.begin(); }
    iterator end() { return m_Curve.end(); }
    const_iterator begin() const { return m_Curve.begin(); }
    const_iterator end() const { return m_Curve.end(); }
    // The key array, for callers that resize it and write every key in place (then InvalidateCache).
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    // Script wrap modes.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const { return FromInternalInfinity(m_PreInfinity); }
    int GetPostInfinity() const { return FromInternalInfinity(m_PostInfinity); }
    // Internal infinity codes, as stored.
    int32_t GetPreInfinityInternal() const { return m_PreInfinity; }
    int32_t GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int32_t code)
    {
        m_PreInfinity = code;
        InvalidateCache();
    }
    void SetPostInfinityInternal(int32_t code)
    {
        m_PostInfinity = code;
        InvalidateCache();
    }

    void InvalidateCache()
    {
        m_SegmentCache.segmentIndex = 0;
        m_SegmentCache.startTime = std::numeric_limits<float>::infinity();
        m_ClampSegmentCache.segmentIndex = 0;
        m_ClampSegmentCache.startTime = std::numeric_limits<float>::infinity();
    }
    const Cache& GetSegmentCache() const { return m_SegmentCache; }
    const Cache& GetClampSegmentCache() const { return m_ClampSegmentCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    T EvaluateMiss(float t);
    T EvaluateClampMiss(float t);
    // A segment of stored keys found for evaluation, kept inside the key array whatever the keys hold.
    void FindSegmentClamped(const Cache& hint, float t, int& left, int& right) const;
    static void SetConstant(Cache& cache, float start, float end, const T& value);
    // Whether the segment from l to r holds l's value in component c (for quaternions: in any component).
    static bool IsStepped(const Keyframe& l, const Keyframe& r, int c);

    Cache m_SegmentCache;
    Cache m_ClampSegmentCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
};

template<class T>
inline bool AnimationCurveTpl<T>::IsStepped(const Keyframe& l, const Keyframe& r, int c)
{
    const float infinity = std::numeric_limits<float>::infinity();
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        for (c = 0; c < 4; ++c)
        {
            if (l.outSlope[c] == infinity || r.inSlope[c] == infinity)
                return true;
        }
        return false;
    }
    else
        return TToArray<T>::Index(l.outSlope, c) == infinity || TToArray<T>::Index(r.inSlope, c) == infinity;
}

template<class T>
inline T AnimationCurveTpl<T>::EvaluateClampWithoutCache(float t) const
{
    const size_t count = m_Curve.size();
    if (count == 0)
        return TToArray<T>::Zero();
    // At or after the last key, and for a NaN time, the last value.
    if (!(t < m_Curve[count - 1].time))
        return m_Curve[count - 1].value;
    if (t < m_Curve[0].time)
        return m_Curve[0].value;
    // Here there are two keys at least; the right key is searched among the inner keys and the last, so
    // that both keys are in the array whatever the stored keys hold.
    const Keyframe* right = std::upper_bound(m_Curve.begin() + 1, m_Curve.end() - 1, t,
                                             [](float time, const Keyframe& key) { return time < key.time; });
    const Keyframe& l = right[-1];
    const Keyframe& r = *right;
    const float dx = std::max(r.time - l.time, 0.0001F);
    const float x = t - l.time;
    T out = l.value;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        if (IsStepped(l, r, c))
            continue;
        const float value = TToArray<T>::Index(l.value, c);
        const float outSlope = TToArray<T>::Index(l.outSlope, c);
        const float inSlope = TToArray<T>::Index(r.inSlope, c);
        const float dv = TToArray<T>::Index(r.value, c) - value;
        const float c3 = (outSlope * dx + inSlope * dx - 2.0F * dv) / (dx * dx * dx);
        const float c2 = (3.0F * dv - 2.0F * outSlope * dx - inSlope * dx) / (dx * dx);
        TToArray<T>::Index(out, c) = ((c3 * x + c2) * x + outSlope) * x + value;
    }
    return out;
}

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;
typedef KeyframeTpl<float> Keyframe;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
