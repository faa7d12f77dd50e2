#include "Runtime/Curves/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kSteppedSlope = std::numeric_limits<float>::infinity();
const float kDegToRad = 0.017453294F;
const float kRadToDeg = 57.295776F;

template<class T>
float& Component(T& v, int c)
{
    return TToArray<T>::Index(v, c);
}
template<class T>
float Component(const T& v, int c)
{
    return TToArray<T>::Index(v, c);
}

float Secant(float p0, float p1, float t0, float t1)
{
    const float d = t1 - t0;
    return std::fabs(d) > 0.00001F ? (p1 - p0) / d : 0.0F;
}

template<class T>
bool AnySlopeStepped(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right)
{
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        if (Component(left.outSlope, c) == kSteppedSlope || Component(right.inSlope, c) == kSteppedSlope)
            return true;
    }
    return false;
}

// Walks the keys negating those on the far side of their (adjusted) predecessor; the first key is
// compared with the last as stored. negateSlopes also flips both slopes.
void WalkQuaternionSigns(AnimationCurveQuat& curve, bool negateSlopes)
{
    const int count = curve.GetKeyCount();
    Quaternionf previous = curve.GetKey(count - 1).value;
    for (int i = 0; i < count; ++i)
    {
        AnimationCurveQuat::Keyframe& key = curve.GetKey(i);
        if (Dot(key.value, previous) < 0.0F)
        {
            key.value = -key.value;
            if (negateSlopes)
            {
                key.inSlope = -key.inSlope;
                key.outSlope = -key.outSlope;
            }
        }
        previous = key.value;
    }
    curve.InvalidateCache();
}
}

template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    KeyframeTpl<T>& key = curve.GetKey(index);
    T slope = TToArray<T>::Zero();
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        float s;
        if (index == 0)
        {
            const KeyframeTpl<T>& next = curve.GetKey(1);
            s = (Component(next.value, c) - Component(key.value, c)) / (next.time - key.time);
        }
        else if (index == count - 1)
        {
            const KeyframeTpl<T>& previous = curve.GetKey(index - 1);
            s = (Component(key.value, c) - Component(previous.value, c)) / (key.time - previous.time);
        }
        else
        {
            const KeyframeTpl<T>& previous = curve.GetKey(index - 1);
            const KeyframeTpl<T>& next = curve.GetKey(index + 1);
            const float s1 = Secant(Component(previous.value, c), Component(key.value, c), previous.time, key.time);
            const float s2 = Secant(Component(key.value, c), Component(next.value, c), key.time, next.time);
            s = 0.5F * (1.0F + bias) * s1 + 0.5F * (1.0F - bias) * s2;
        }
        Component(slope, c) = s;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    curve.InvalidateCache();
}

void RecalculateSplineSlope(AnimationCurve& curve, int index, float bias)
{
    RecalculateSplineSlopeT(curve, index, bias);
}

void RecalculateSplineSlope(AnimationCurve& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0F);
}

template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    const KeyframeTpl<T>& previous = curve.GetKey(index == 0 ? count - 2 : index - 1);
    const KeyframeTpl<T>& next = curve.GetKey(index == count - 1 ? 1 : index + 1);
    KeyframeTpl<T>& key = curve.GetKey(index);
    T slope = TToArray<T>::Zero();
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const float s1 = Secant(Component(previous.value, c), Component(key.value, c), previous.time, key.time);
        const float s2 = Secant(Component(key.value, c), Component(next.value, c), key.time, next.time);
        Component(slope, c) = 0.5F * (1.0F + bias) * s1 + 0.5F * (1.0F - bias) * s2;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    curve.InvalidateCache();
}

void RecalculateSplineSlopeLinear(AnimationCurve& curve, int index)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index + 1 >= count)
        return;
    Keyframe& left = curve.GetKey(index);
    Keyframe& right = curve.GetKey(index + 1);
    const float s = (left.value - right.value) / (left.time - right.time);
    left.outSlope = s;
    right.inSlope = s;
    curve.InvalidateCache();
}

void RecalculateSplineSlopeLinear(AnimationCurve& curve)
{
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeLinear(curve, i);
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    const int index = curve.AddKey(Keyframe(time, value));
    if (index == -1)
        return -1;
    if (index > 0)
        RecalculateSplineSlopeT(curve, index - 1, 0.0F);
    RecalculateSplineSlopeT(curve, index, 0.0F);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT(curve, index + 1, 0.0F);
    return index;
}

template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = time;
    key.inSlope = key.outSlope;
    curve.AddKey(key);
    RecalculateSplineSlopeLoop(curve, 0, 0.0F);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0F);
}

int MoveCurveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    if (index < 0 || index >= curve.GetKeyCount())
        return -1;
    const float oldTime = curve.GetKey(index).time;
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);
    Keyframe moved = key;
    const int count = curve.GetKeyCount();
    const int j = curve.FindIndex(key.time);
    auto near = [&](int k) { return k >= 0 && k < count && std::fabs(curve.GetKey(k).time - key.time) <= 0.00001F; };
    if (j >= 0)
    {
        if ((j > 0 && near(j - 1)) || near(j) || near(j + 1) || near(count - 1))
            moved.time = oldTime;
    }
    else
    {
        for (int k = 0; k < count; ++k)
        {
            if (curve.GetKey(k).time == key.time)
            {
                moved.time = oldTime;
                break;
            }
        }
    }
    return curve.AddKey(moved);
}

int UpdateCurveKey(AnimationCurve& curve, int index, const Keyframe& key)
{
    const int count = curve.GetKeyCount();
    if (index < 0 || index >= count)
        return -1;
    const bool afterPrevious = index == 0 || key.time > curve.GetKey(index - 1).time;
    const bool beforeNext = index == count - 1 || key.time < curve.GetKey(index + 1).time;
    if (afterPrevious && beforeNext)
    {
        curve.GetKey(index) = key;
        curve.InvalidateCache();
        return index;
    }
    curve.RemoveKeys(curve.begin() + index, curve.begin() + index + 1);
    return curve.AddKey(key);
}

void ScaleCurve(AnimationCurve& curve, float factor)
{
    for (Keyframe& key : curve)
    {
        key.value *= factor;
        key.inSlope *= factor;
        key.outSlope *= factor;
    }
    curve.InvalidateCache();
}

void ScaleCurveTime(AnimationCurve& curve, float factor)
{
    for (Keyframe& key : curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    curve.InvalidateCache();
}

void EnsureQuaternionContinuity(AnimationCurve* const curves[4])
{
    for (int c = 0; c < 4; ++c)
    {
        if (curves[c] == nullptr)
            return;
    }
    const int count = curves[0]->GetKeyCount();
    if (count < 1 || curves[1]->GetKeyCount() != count || curves[2]->GetKeyCount() != count || curves[3]->GetKeyCount() != count)
        return;
    auto valueAt = [&](int i) {
        return Quaternionf(curves[0]->GetKey(i).value, curves[1]->GetKey(i).value, curves[2]->GetKey(i).value, curves[3]->GetKey(i).value);
    };
    Quaternionf previous = valueAt(count - 1);
    for (int i = 0; i < count; ++i)
    {
        Quaternionf q = valueAt(i);
        if (Dot(q, previous) < 0.0F)
        {
            q = -q;
            for (int c = 0; c < 4; ++c)
                curves[c]->GetKey(i).value = q[c];
        }
        previous = q;
    }
    for (int c = 0; c < 4; ++c)
    {
        curves[c]->InvalidateCache();
        RecalculateSplineSlope(*curves[c]);
    }
}

void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve)
{
    if (curve.GetKeyCount() >= 2)
        WalkQuaternionSigns(curve, true);
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve)
{
    if (curve.GetKeyCount() < 2)
        return;
    WalkQuaternionSigns(curve, false);
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0F);
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    AnimationCurveQuat::Keyframe& last = curve.GetKey(count - 1);
    if (Dot(last.value, curve.GetKey(count - 2).value) < 0.0F)
        last.value = -last.value;
    curve.InvalidateCache();
    RecalculateSplineSlopeLoop(curve, count - 1, 0.0F);
}

void EnsureLoopFrameContinuity(AnimationCurveQuat& curve)
{
    EnsureQuaternionContinuityLoopFrame(curve);
}

Quaternionf EvaluateQuaternionFromEulerCurves(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, float time)
{
    const Vector3f euler(x.Evaluate(time) * kDegToRad, y.Evaluate(time) * kDegToRad, z.Evaluate(time) * kDegToRad);
    return EulerToQuaternion(euler);
}

void EulerToQuaternionCurve(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, AnimationCurveQuat& out)
{
    AnimationCurve* const sources[3] = {&x, &y, &z};
    for (AnimationCurve* source : sources)
    {
        for (const Keyframe& key : *source)
            out.AddKey(AnimationCurveQuat::Keyframe(key.time, TToArray<Quaternionf>::Zero()));
    }
    const int count = out.GetKeyCount();
    for (int i = 0; i < count; ++i)
    {
        AnimationCurveQuat::Keyframe& key = out.GetKey(i);
        key.value = EvaluateQuaternionFromEulerCurves(x, y, z, key.time);
    }
    for (int j = 0; j + 1 < count; ++j)
    {
        AnimationCurveQuat::Keyframe& left = out.GetKey(j);
        AnimationCurveQuat::Keyframe& right = out.GetKey(j + 1);
        const float t0 = left.time, t1 = right.time;
        const float d = t1 - t0;
        const Quaternionf qa = EvaluateQuaternionFromEulerCurves(x, y, z, 0.999F * t0 + 0.001F * t1);
        left.outSlope = (qa - left.value) * 1000.0F / d;
        const Quaternionf qb = EvaluateQuaternionFromEulerCurves(x, y, z, 0.999F * t1 + 0.001F * t0);
        right.inSlope = (right.value - qb) * 1000.0F / d;
    }
    out.SetPreInfinity(x.GetPreInfinity());
    out.SetPostInfinity(x.GetPostInfinity());
    out.InvalidateCache();
    EnsureQuaternionContinuityPreserveSlope(out);
}

void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve* const out[3])
{
    const int count = curve.GetKeyCount();
    for (int c = 0; c < 3; ++c)
        out[c]->GetKeys().resize_initialized(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const AnimationCurveQuat::Keyframe& key = curve.GetKey(i);
        const float length = Magnitude(key.value);
        const Quaternionf q = length < 0.00001F ? Quaternionf::identity : key.value / length;
        const Vector3f euler = QuaternionToEuler(q) * kRadToDeg;
        for (int c = 0; c < 3; ++c)
            out[c]->GetKey(i) = Keyframe(key.time, euler[c]);
    }
    for (int c = 0; c < 3; ++c)
    {
        out[c]->SetPreInfinityInternal(curve.GetPreInfinityInternal());
        out[c]->SetPostInfinityInternal(curve.GetPostInfinityInternal());
        out[c]->InvalidateCache();
    }
}

namespace
{
template<class T>
void ExpandCurve(const AnimationCurveTpl<T>& curve, AnimationCurve* const* out)
{
    const int count = curve.GetKeyCount();
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        AnimationCurve& component = *out[c];
        component.GetKeys().resize_initialized(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            const KeyframeTpl<T>& key = curve.GetKey(i);
            Keyframe& k = component.GetKey(i);
            k.time = key.time;
            k.value = Component(key.value, c);
            k.inSlope = Component(key.inSlope, c);
            k.outSlope = Component(key.outSlope, c);
        }
        component.SetPreInfinityInternal(curve.GetPreInfinityInternal());
        component.SetPostInfinityInternal(curve.GetPostInfinityInternal());
        component.InvalidateCache();
    }
}
}

void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve* const out[4])
{
    ExpandCurve(curve, out);
}

void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve* const out[3])
{
    ExpandCurve(curve, out);
}

template<class T>
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& curve)
{
    if (component < 0 || component >= TToArray<T>::CoordinateCount)
        return;
    if (component == 0)
    {
        curve.SetPreInfinityInternal(source.GetPreInfinityInternal());
        curve.SetPostInfinityInternal(source.GetPostInfinityInternal());
    }
    if (curve.GetKeyCount() == 0)
    {
        curve.GetKeys().resize_initialized(size_t(source.GetKeyCount()));
        for (int i = 0; i < source.GetKeyCount(); ++i)
        {
            const Keyframe& key = source.GetKey(i);
            KeyframeTpl<T> merged(key.time, TToArray<T>::Zero());
            Component(merged.value, component) = key.value;
            Component(merged.inSlope, component) = key.inSlope;
            Component(merged.outSlope, component) = key.outSlope;
            curve.GetKey(i) = merged;
        }
        curve.InvalidateCache();
        return;
    }

    const float kNear = 0.000002F;
    typename AnimationCurveTpl<T>::Cache curveHint;
    for (const Keyframe& key : source)
    {
        const float t = key.time;
        if (curve.GetKeyCount() < 2)
        {
            KeyframeTpl<T> copy = curve.GetKey(0);
            copy.time = t;
            curve.AddKey(copy);
            continue;
        }
        const int j = curve.FindIndex(curveHint, t);
        curveHint.segmentIndex = j;
        const KeyframeTpl<T>& left = curve.GetKey(j);
        const KeyframeTpl<T>& right = curve.GetKey(j + 1);
        if (std::fabs(t - left.time) >= kNear && std::fabs(t - right.time) >= kNear)
            curve.AddKey(CalculateInbetweenKey(left, right, t));
    }

    AnimationCurve::Cache sourceHint;
    const int sourceCount = source.GetKeyCount();
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        KeyframeTpl<T>& target = curve.GetKey(i);
        Keyframe value(target.time, 0.0F);
        if (sourceCount < 2)
        {
            value.value = sourceCount == 1 ? source.GetKey(0).value : 0.0F;
        }
        else
        {
            const int j = source.FindIndex(sourceHint, target.time);
            sourceHint.segmentIndex = j;
            const Keyframe& left = source.GetKey(j);
            const Keyframe& right = source.GetKey(j + 1);
            if (std::fabs(target.time - left.time) <= kNear)
                value = left;
            else if (std::fabs(target.time - right.time) <= kNear)
                value = right;
            else
                value = CalculateInbetweenKey(left, right, target.time);
        }
        Component(target.value, component) = value.value;
        Component(target.inSlope, component) = value.inSlope;
        Component(target.outSlope, component) = value.outSlope;
    }
    curve.InvalidateCache();
}

template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    const float d = right.time - left.time;
    const float s = d != 0.0F ? (time - left.time) / d : 0.0F;
    if (s < -0.00001F)
        return KeyframeTpl<T>(time, left.value);
    if (s > 1.00001F)
        return KeyframeTpl<T>(time, right.value);

    KeyframeTpl<T> key(time, left.value);
    const float s2 = s * s;
    const float s3 = s2 * s;
    const bool allStepped = TToArray<T>::CoordinateCount == 4 && AnySlopeStepped(left, right);
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const float p0 = Component(left.value, c);
        const float p1 = Component(right.value, c);
        const bool stepped = Component(left.outSlope, c) == kSteppedSlope || Component(right.inSlope, c) == kSteppedSlope;
        const float m0 = Component(left.outSlope, c) * d;
        const float m1 = Component(right.inSlope, c) * d;
        float slope;
        if (stepped)
            slope = kSteppedSlope;
        else
        {
            const float derived = (6.0F * s2 - 6.0F * s) * p0 + (3.0F * s2 - 4.0F * s + 1.0F) * m0 + (3.0F * s2 - 2.0F * s) * m1
                                  + (-6.0F * s2 + 6.0F * s) * p1;
            slope = d > 1.7453293e-7F ? derived / d : 5729578.0F;
        }
        Component(key.inSlope, c) = slope;
        Component(key.outSlope, c) = slope;
        if (!stepped && !allStepped)
        {
            Component(key.value, c) = (2.0F * s3 - 3.0F * s2 + 1.0F) * p0 + (s3 - 2.0F * s2 + s) * m0 + (s3 - s2) * m1
                                      + (-2.0F * s3 + 3.0F * s2) * p1;
        }
    }
    return key;
}

template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time)
{
    const float d = right.time - left.time;
    if (d == 0.0F)
        return left.value;
    const float s = (time - left.time) / d;
    const float s2 = s * s;
    const float s3 = s2 * s;
    T out = left.value;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        Component(out, c) = (2.0F * s3 - 3.0F * s2 + 1.0F) * Component(left.value, c) + (s3 - 2.0F * s2 + s) * Component(left.outSlope, c) * d
                            + (s3 - s2) * Component(right.inSlope, c) * d + (-2.0F * s3 + 3.0F * s2) * Component(right.value, c);
    }
    return out;
}

template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& dst, float begin, float end)
{
    const int count = source.GetKeyCount();
    if (count < 2)
        return false;
    const std::pair<float, float> range = source.GetRange();
    auto clampTime = [&](float t) { return t < range.first ? range.first : std::min(range.second, t); };
    const float b = clampTime(begin);
    const float e = clampTime(end);
    if (!(std::fabs(b - e) >= 0.001F))
        return false;

    auto nearestKey = [&](float t) {
        const KeyframeTpl<T>* found = std::lower_bound(source.begin(), source.end(), t,
                                                       [](const KeyframeTpl<T>& key, float v) { return key.time < v; });
        int index = found == source.end() ? count - 1 : int(found - source.begin());
        if (index > 0 && std::fabs(source.GetKey(index - 1).time - t) <= std::fabs(source.GetKey(index).time - t))
            --index;
        return index;
    };
    auto segmentAt = [&](float t) { return std::max(0, source.FindIndex(t)); };

    int kb = nearestKey(b);
    int ke = nearestKey(e);
    KeyframeTpl<T> startKey, endKey;
    if (std::fabs(b - source.GetKey(kb).time) < 0.001F)
    {
        startKey = source.GetKey(kb);
        ++kb;
    }
    else
    {
        const int j = segmentAt(b);
        startKey = CalculateInbetweenKey(source.GetKey(j), source.GetKey(j + 1), b);
        if (b > source.GetKey(kb).time)
            ++kb;
    }
    if (std::fabs(e - source.GetKey(ke).time) < 0.001F)
        endKey = source.GetKey(ke);
    else
    {
        const int j = segmentAt(e);
        endKey = CalculateInbetweenKey(source.GetKey(j), source.GetKey(j + 1), e);
        if (e > source.GetKey(ke).time)
            ++ke;
    }

    dynamic_array<KeyframeTpl<T>, 4> keys;
    keys.push_back(startKey);
    for (int i = kb; i < ke; ++i)
        keys.push_back(source.GetKey(i));
    keys.push_back(endKey);
    for (KeyframeTpl<T>& key : keys)
        key.time -= begin;
    dst.Assign(keys.begin(), keys.end());
    return true;
}

template<class T>
void FitTangents(KeyframeTpl<T>& key0, KeyframeTpl<T>& key1, float u1, float u2, const T& y1, const T& y2)
{
    const float d = key1.time - key0.time;
    if (std::fabs(d) < 1.1920929e-7F)
    {
        key0.outSlope = TToArray<T>::Zero();
        key1.inSlope = TToArray<T>::Zero();
        return;
    }
    double a1, b1, c1, d1, a2, b2, c2, d2;
    HermiteCooficients(u1, a1, b1, c1, d1);
    HermiteCooficients(u2, a2, b2, c2, d2);
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const double q0 = Component(key0.value, c);
        const double q1 = Component(key1.value, c);
        const double r1 = double(Component(y1, c)) - a1 * q0 - d1 * q1;
        const double r2 = double(Component(y2, c)) - a2 * q0 - d2 * q1;
        const double m0 = (r1 / c1 - r2 / c2) / (b1 / c1 - b2 / c2);
        const double m1 = (r1 - b1 * m0) / c1;
        Component(key0.outSlope, c) = float(m0 / d);
        Component(key1.inSlope, c) = float(m1 / d);
    }
}

void HermiteCooficients(double t, double& a, double& b, double& c, double& d)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    a = 2.0 * t3 - 3.0 * t2 + 1.0;
    b = t3 - 2.0 * t2 + t;
    c = t3 - t2;
    d = -2.0 * t3 + 3.0 * t2;
}

template<class T>
T HermiteInterpolateDerived(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float s2 = s * s;
    T out = p0;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        Component(out, c) = (6.0F * s2 - 6.0F * s) * Component(p0, c) + (3.0F * s2 - 4.0F * s + 1.0F) * Component(m0, c)
                            + (3.0F * s2 - 2.0F * s) * Component(m1, c) + (-6.0F * s2 + 6.0F * s) * Component(p1, c);
    }
    return out;
}

#define INSTANTIATE_CURVE_UTILITY(T) \
    template void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>&, int, float); \
    template void AddLoopingFrame(AnimationCurveTpl<T>&, float); \
    template bool ClipAnimationCurve(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float); \
    template KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float); \
    template T InterpolateKeyframe(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float); \
    template void FitTangents(KeyframeTpl<T>&, KeyframeTpl<T>&, float, float, const T&, const T&);

INSTANTIATE_CURVE_UTILITY(float)
INSTANTIATE_CURVE_UTILITY(Vector3f)
INSTANTIATE_CURVE_UTILITY(Quaternionf)
template void RecalculateSplineSlopeT(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeT(AnimationCurveTpl<Quaternionf>&, int, float);
template void CombineCurve(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void CombineCurve(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
template Vector3f HermiteInterpolateDerived(float, const Vector3f&, const Vector3f&, const Vector3f&, const Vector3f&);
template Quaternionf HermiteInterpolateDerived(float, const Quaternionf&, const Quaternionf&, const Quaternionf&, const Quaternionf&);
