#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

#include "Runtime/Animation/QuaternionCurve.h"

void CompressedAnimationCurve::CompressTimeKeys(const QuaternionCurve& curve)
{
    const int count = curve.curve.GetKeyCount();
    float base = 0.0F;
    for (int i = 0; i < count; ++i)
        base = std::min(base, curve.curve.GetKey(i).time);
    std::vector<uint32_t> deltas(static_cast<size_t>(count));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const float scaled = (curve.curve.GetKey(i).time - base) * 100.0F;
        const uint32_t ticks = scaled > 0.0F && scaled < 4294967040.0F ? uint32_t(scaled) : 0;
        deltas[size_t(i)] = ticks - previous;
        previous = ticks;
    }
    m_Times.PackInts(deltas.data(), count);
}

void CompressedAnimationCurve::DecompressTimeKeys(QuaternionCurve& curve) const
{
    std::vector<uint32_t> deltas(m_Times.m_NumItems);
    m_Times.UnpackInts(deltas.data());
    AnimationCurveQuat::KeyframeContainer& keys = curve.curve.GetKeys();
    keys.resize_initialized(deltas.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
    {
        sum += deltas[i];
        keys[i].time = float(double(sum) * 0.01);
    }
}

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& curve)
{
    const int n = curve.curve.GetKeyCount();
    CompressTimeKeys(curve);
    std::vector<Quaternionf> values(static_cast<size_t>(n));
    std::vector<float> slopes(static_cast<size_t>(n) * 8);
    bool sameSlopes = true;
    for (int i = 0; i < n; ++i)
    {
        const AnimationCurveQuat::Keyframe& key = curve.curve.GetKey(i);
        values[size_t(i)] = key.value;
        const float in[4] = {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w};
        const float out[4] = {key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w};
        for (int k = 0; k < 4; ++k)
        {
            slopes[size_t(i) * 4 + k] = in[k];
            slopes[size_t(n + i) * 4 + k] = out[k];
            sameSlopes = sameSlopes && in[k] == out[k];
        }
    }
    m_Values.PackQuats(values.data(), n);
    m_Slopes.PackFloats(slopes.data(), 1, 4, sameSlopes ? 4 * n : 8 * n, 6, false);
    m_PreInfinity = curve.curve.GetPreInfinityInternal();
    m_PostInfinity = curve.curve.GetPostInfinityInternal();
    m_Path = curve.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& curve, std::string* reason) const
{
    const uint64_t n = m_Values.m_NumItems;
    const char* why = nullptr;
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
        why = "a packed vector has a bit size or data length that does not fit its item count";
    else if (m_Times.m_NumItems != n)
        why = "its times and rotations differ in number";
    else if (m_Slopes.m_NumItems != 4 * n && m_Slopes.m_NumItems != 8 * n)
        why = "its slopes are neither 4 nor 8 per key";
    if (why != nullptr)
    {
        if (reason != nullptr)
            *reason = why;
        return false;
    }
    DecompressTimeKeys(curve);
    AnimationCurveQuat::KeyframeContainer& keys = curve.curve.GetKeys();
    std::vector<Quaternionf> values(static_cast<size_t>(n));
    m_Values.UnpackQuats(values.data());
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Slopes.UnpackFloats(slopes.data(), 1, 4, 0, int(slopes.size()));
    const bool separateOut = m_Slopes.m_NumItems == 8 * n;
    for (size_t i = 0; i < n; ++i)
    {
        keys[i].value = values[i];
        const float* in = &slopes[i * 4];
        const float* out = separateOut ? &slopes[(n + i) * 4] : in;
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.curve.SetPreInfinityInternal(m_PreInfinity);
    curve.curve.SetPostInfinityInternal(m_PostInfinity);
    curve.path = m_Path;
    curve.curve.InvalidateCache();
    return true;
}
