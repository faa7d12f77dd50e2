#pragma once
// Keyframed curves over float, Vector3f and Quaternionf values. A curve is a list of keys sorted by
// time, each with a value and incoming and outgoing slopes, plus the behaviour before the first and
// after the last key (internal codes 0 ping-pong, 1 repeat, 2 clamp). Two evaluation caches remember the
// last evaluated segment; every change of keys or infinity codes must leave them invalid
// (InvalidateCache), and a caller that writes keys in place calls it itself.

#include <cstdint>
#include <limits>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0F), value(), inSlope(), outSlope() {}
};

enum AnimationCurveInfinity
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe, 4> KeyframeContainer;

    // One evaluated segment: a cubic in (t - startTime) valid on [startTime, endTime).
    struct Cache
    {
        int32_t segmentIndex = 0;
        float startTime = std::numeric_limits<float>::infinity();
        float endTime = 0.0F;
        T coefficients[4] = {};
    };

    AnimationCurveTpl() : m_Curve(MemLabelId(kMemDynamicArrayId)), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp) {}

    int GetKeyCount() const { return int(m_Curve.size()); }
    Keyframe& GetKey(int index) { return m_Curve[size_t(index)]; }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // The key array, for callers that resize it and write every key in place (then InvalidateCache).
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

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

private:
    Cache m_SegmentCache;
    Cache m_ClampSegmentCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;
