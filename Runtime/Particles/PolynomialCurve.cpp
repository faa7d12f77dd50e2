#include "Runtime/Particles/PolynomialCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kOptimizedTimeTolerance = 1e-4F;
const float kLastSegmentEndTime = 1.01F;

// The 20 samples of the double-integrated range searches: t = 0.05, 0.10, ... summed in float.
template<class Curve>
Vector2f SampleDoubleIntegrated(const Curve& curve)
{
    Vector2f range(0.0F, 0.0F);
    float t = 0.05F;
    for (int i = 0; i < 20; ++i)
    {
        CalculateMinMax(range, curve.EvaluateDoubleIntegrated(t));
        t += 0.05F;
    }
    return range;
}

// The zeros of the (not integrated) cubic, found from the integrated coefficients.
int DerivativeRoots(const Polynomial& integrated, float* roots)
{
    return CubicPolynomialRootsGeneric(roots, 4.0 * integrated.coeff[0], 3.0 * integrated.coeff[1], 2.0 * integrated.coeff[2],
                                       integrated.coeff[3]);
}
}

void Polynomial::SetFromKeys(const AnimationCurve& curve, int left, int right)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, left, right, 0.0F);
    for (int i = 0; i < 4; ++i)
        coeff[i] = cache.coefficients[i];
}

void Polynomial::Scale(float scale)
{
    for (float& c : coeff)
        c *= scale;
}

void Polynomial::Integrate()
{
    coeff[0] *= 0.25F;
    coeff[1] /= 3.0F;
    coeff[2] *= 0.5F;
}

void Polynomial::DoubleIntegrate()
{
    coeff[0] /= 20.0F;
    coeff[1] /= 12.0F;
    coeff[2] /= 6.0F;
    coeff[3] *= 0.5F;
}

float Polynomial::IntegrateUpTo(float x) const
{
    return ((((coeff[0] * 0.25F) * x + coeff[1] / 3.0F) * x + coeff[2] * 0.5F) * x + coeff[3]) * x;
}

int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d)
{
    if (std::fabs(a) >= double(1e-4F))
    {
        const double m = (b / a) / 3.0;
        const double p = (c / a) / 3.0 - m * m;
        const double q = (d / a) * 0.5 + (m * m * m - m * (c / a) * 0.5);
        const double D = q * q + p * p * p;
        double root;
        if (D >= 0.0)
        {
            // Of the two cube roots whose sum solves the depressed cubic, the one taken has no cancellation
            // (q and the square root of the same sign); it is 0 only for a triple root.
            const double s = -q - std::copysign(std::sqrt(D), q);
            const double f = std::cbrt(s);
            root = (f != 0.0 ? f - p / f : 0.0) - m;
        }
        else
        {
            const double r = std::sqrt(-p * p * p);
            const double theta = std::acos(std::clamp(-q / r, -1.0, 1.0));
            const double R = std::cbrt(r);
            root = (R - p / R) * std::cos(theta / 3.0) - m;
        }
        roots[0] = float(root);

        // Deflated by the root: a·x² + u·x + B remains.
        const float fa = float(a);
        const float u = float(root * a + b);
        const float B = float(root * b + c + root * a * root);
        if (std::fabs(fa) < 1e-5F)
        {
            if (std::fabs(u) > 1e-5F)
            {
                roots[1] = -B / u;
                return 2;
            }
            return 1;
        }
        const float E = u * u - 4.0F * fa * B;
        if (E < 0.0F)
            return 1;
        const float sqrtE = std::sqrt(E);
        roots[1] = (sqrtE - u) * (0.5F / fa);
        roots[2] = (-sqrtE - u) * (0.5F / fa);
        return 3;
    }

    const float fb = float(b), fc = float(c), fd = float(d);
    if (std::fabs(fb) < 1e-5F)
    {
        if (std::fabs(fc) > 1e-5F)
        {
            roots[0] = -fd / fc;
            return 1;
        }
        return 0;
    }
    const float E = fc * fc - 4.0F * fb * fd;
    if (E < 0.0F)
        return 0;
    const float sqrtE = std::sqrt(E);
    roots[0] = (sqrtE - fc) * (0.5F / fb);
    roots[1] = (-sqrtE - fc) * (0.5F / fb);
    return 2;
}

bool IsValidPolynomialCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n >= 4)
        return false;
    if (n <= 1)
        return true;
    return std::fabs(curve.GetKey(0).time) < kOptimizedTimeTolerance && std::fabs(curve.GetKey(n - 1).time - 1.0F) < kOptimizedTimeTolerance;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (!IsValidPolynomialCurve(curve))
        return false;
    segments[0].Clear();
    segments[1].Clear();
    splitTime = 1.0F;
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].coeff[3] = segments[1].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }
    // Two keys or more: the first segment runs from key 0 to key 1; the second from key 1 to key 2, or
    // repeats the first from time 1 when there is no third key.
    segments[0].SetFromKeys(curve, 0, 1);
    if (n > 2)
    {
        segments[1].SetFromKeys(curve, 1, 2);
        splitTime = curve.GetKey(1).time;
    }
    else
        segments[1] = segments[0];
    segments[0].Scale(scale);
    segments[1].Scale(scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    segments[0].Integrate();
    segments[1].Integrate();
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    firstSegmentIntegral = segments[0].IntegrateUpTo(splitTime);
    segments[0].DoubleIntegrate();
    segments[1].DoubleIntegrate();
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const float s0 = std::min(t, splitTime);
    const float s1 = std::max(t - splitTime, 0.0F);
    return segments[0].Evaluate(s0) * s0 + segments[1].Evaluate(s1) * s1;
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float s0 = std::min(t, splitTime);
    const float s1 = std::max(t - splitTime, 0.0F);
    return segments[0].Evaluate(s0) * s0 * s0 + s1 * firstSegmentIntegral + segments[1].Evaluate(s1) * s1 * s1;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0F, 0.0F);
    const float starts[2] = {0.0F, splitTime};
    const float ends[2] = {splitTime, 1.0F};
    for (int k = 0; k < 2; ++k)
    {
        float roots[3];
        const int count = DerivativeRoots(segments[k], roots);
        for (int i = 0; i < count; ++i)
        {
            const float t = roots[i] + starts[k];
            if (t >= starts[k] && t < ends[k])
                CalculateMinMax(range, EvaluateIntegrated(t));
        }
        CalculateMinMax(range, EvaluateIntegrated(ends[k]));
    }
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

PolynomialCurve::PolynomialCurve() : segmentCount(1)
{
    for (int i = 0; i < kMaxNumSegments; ++i)
    {
        segments[i].Clear();
        integrationCache[i] = 0.0F;
        doubleIntegrationCache[i] = 0.0F;
        segmentEndTimes[i] = 0.0F;
    }
    segmentEndTimes[0] = kLastSegmentEndTime;
}

bool PolynomialCurve::IsValidCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    const int count = n - (curve.GetKey(0).time == 0.0F ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0F ? 1 : 0);
    return count <= kMaxNumSegments;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    *this = PolynomialCurve();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].coeff[3] = scale * curve.GetKey(0).value;
        return true;
    }
    int used = 0;
    if (curve.GetKey(0).time != 0.0F)
    {
        segments[0].coeff[3] = curve.GetKey(0).value;
        segmentEndTimes[0] = curve.GetKey(0).time;
        used = 1;
    }
    for (int i = 0; i + 1 < n && used < kMaxNumSegments; ++i, ++used)
    {
        segments[used].SetFromKeys(curve, i, i + 1);
        segmentEndTimes[used] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0F && used < kMaxNumSegments)
    {
        segments[used].coeff[3] = curve.GetKey(n - 1).value;
        ++used;
    }
    segmentCount = used;
    segmentEndTimes[used - 1] = kLastSegmentEndTime;
    for (int i = 0; i < used; ++i)
        segments[i].Scale(scale);
    return true;
}

int PolynomialCurve::FindSegment(float t, float& x) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        if (t <= segmentEndTimes[i])
        {
            x = t - SegmentStart(i);
            return i;
        }
    }
    return -1;
}

void PolynomialCurve::GenerateIntegrationCache()
{
    integrationCache[0] = 0.0F;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float w = segmentEndTimes[i - 1] - SegmentStart(i - 1);
        integrationCache[i] = integrationCache[i - 1] + segments[i - 1].IntegrateUpTo(w);
    }
}

void PolynomialCurve::GenerateDoubleIntegrationCache()
{
    doubleIntegrationCache[0] = 0.0F;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float w = std::max(segmentEndTimes[i - 1] - SegmentStart(i - 1), 0.0F);
        doubleIntegrationCache[i] = doubleIntegrationCache[i - 1] + w * integrationCache[i - 1] + segments[i - 1].Evaluate(w) * w * w;
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        segments[i].Integrate();
}

void PolynomialCurve::DoubleIntegrate()
{
    GenerateIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        segments[i].DoubleIntegrate();
    GenerateDoubleIntegrationCache();
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    float x;
    const int i = FindSegment(t, x);
    if (i < 0)
        return 1.0F;
    return integrationCache[i] + x * segments[i].Evaluate(x);
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    float x;
    const int i = FindSegment(t, x);
    if (i < 0)
        return 1.0F;
    return doubleIntegrationCache[i] + x * integrationCache[i] + x * x * segments[i].Evaluate(x);
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0F, 0.0F);
    float start = 0.0F;
    for (int i = 0; i < segmentCount; ++i)
    {
        float roots[3];
        const int count = DerivativeRoots(segments[i], roots);
        for (int k = 0; k < count; ++k)
        {
            const float t = start + roots[k];
            if (t >= start && t < segmentEndTimes[i])
                CalculateMinMax(range, EvaluateIntegrated(t));
        }
        CalculateMinMax(range, EvaluateIntegrated(segmentEndTimes[i]));
        start = segmentEndTimes[i];
    }
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

void ConstrainToPolynomialCurve(AnimationCurve& curve)
{
    if (curve.GetKeyCount() > 3)
        curve.RemoveKeys(curve.begin() + 3, curve.end());
    const int n = curve.GetKeyCount();
    if (n >= 2)
    {
        curve.GetKey(0).time = 0.0F;
        curve.GetKey(n - 1).time = 1.0F;
        curve.InvalidateCache();
    }
}

bool SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve)
{
    Keyframe keys[2] = {Keyframe(0.0F, 0.0F), Keyframe(1.0F, 1.0F)};
    keys[0].outSlope = 1.0F;
    keys[1].inSlope = 1.0F;
    curve.Assign(keys, keys + 2);
    return polyCurve.BuildOptimizedCurve(curve, 1.0F);
}

bool SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve, float value)
{
    Keyframe keys[2] = {Keyframe(0.0F, value), Keyframe(1.0F, value)};
    curve.Assign(keys, keys + 2);
    return polyCurve.BuildOptimizedCurve(curve, 1.0F);
}
