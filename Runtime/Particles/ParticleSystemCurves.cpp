#include "Runtime/Particles/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
Vector2f Combine(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(std::min(a.x, b.x), std::max(a.y, b.y));
}

// The cubic at x, as the key-frame cache holds it.
float EvaluateCache(const AnimationCurve::Cache& cache, float x)
{
    return ((cache.coefficients[0] * x + cache.coefficients[1]) * x + cache.coefficients[2]) * x + cache.coefficients[3];
}

template<class Integrate>
Vector2f FindMinMaxOfGeneralForms(const MinMaxCurve& curve, Integrate integrate)
{
    PolynomialCurve maxCurve, secondCurve;
    maxCurve.BuildCurve(curve.GetMaxCurve(), curve.scalar);
    secondCurve.BuildCurve(curve.GetSecondCurve(), curve.scalar);
    return Combine(integrate(maxCurve), integrate(secondCurve));
}
}

void MinMaxOptimizedPolyCurves::Integrate()
{
    maxCurve.Integrate();
    minCurve.Integrate();
}

void MinMaxOptimizedPolyCurves::DoubleIntegrate()
{
    maxCurve.DoubleIntegrate();
    minCurve.DoubleIntegrate();
}

float MinMaxOptimizedPolyCurves::EvaluateIntegrated(float t, float r) const
{
    return r * maxCurve.EvaluateIntegrated(t) + (1.0F - r) * minCurve.EvaluateIntegrated(t);
}

float MinMaxOptimizedPolyCurves::EvaluateDoubleIntegrated(float t, float r) const
{
    return r * maxCurve.EvaluateDoubleIntegrated(t) + (1.0F - r) * minCurve.EvaluateDoubleIntegrated(t);
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxIntegrated() const
{
    return Combine(maxCurve.FindMinMaxIntegrated(), minCurve.FindMinMaxIntegrated());
}

Vector2f MinMaxOptimizedPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Combine(maxCurve.FindMinMaxDoubleIntegrated(), minCurve.FindMinMaxDoubleIntegrated());
}

void MinMaxPolyCurves::Integrate()
{
    maxCurve.Integrate();
    minCurve.Integrate();
}

void MinMaxPolyCurves::DoubleIntegrate()
{
    maxCurve.DoubleIntegrate();
    minCurve.DoubleIntegrate();
}

float MinMaxPolyCurves::EvaluateIntegrated(float t, float r) const
{
    return r * maxCurve.EvaluateIntegrated(t) + (1.0F - r) * minCurve.EvaluateIntegrated(t);
}

float MinMaxPolyCurves::EvaluateDoubleIntegrated(float t, float r) const
{
    return r * maxCurve.EvaluateDoubleIntegrated(t) + (1.0F - r) * minCurve.EvaluateDoubleIntegrated(t);
}

Vector2f MinMaxPolyCurves::FindMinMaxIntegrated() const
{
    return Combine(maxCurve.FindMinMaxIntegrated(), minCurve.FindMinMaxIntegrated());
}

Vector2f MinMaxPolyCurves::FindMinMaxDoubleIntegrated() const
{
    return Combine(maxCurve.FindMinMaxDoubleIntegrated(), minCurve.FindMinMaxDoubleIntegrated());
}

MinMaxCurve::MinMaxCurve() : scalar(1.0F), minMaxState(kMMCScalar), hasOptimizedCurves(false)
{
    SetPolynomialCurveToValue(animationCurves.maxCurve, polyCurves.maxCurve, 1.0F);
    SetPolynomialCurveToValue(animationCurves.minCurve, polyCurves.minCurve, 0.0F);
}

bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& curves, float scalar, int state)
{
    if (!polyCurves.maxCurve.BuildOptimizedCurve(curves.maxCurve, scalar))
        return false;
    const AnimationCurve& second = MinMaxCurve::UsesMinCurve(state) ? curves.minCurve : curves.maxCurve;
    return polyCurves.minCurve.BuildOptimizedCurve(second, scalar);
}

bool BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& curves, float scalar, int state)
{
    polyCurves.maxCurve.BuildCurve(curves.maxCurve, scalar);
    const AnimationCurve& second = MinMaxCurve::UsesMinCurve(state) ? curves.minCurve : curves.maxCurve;
    return polyCurves.minCurve.BuildCurve(second, scalar);
}

bool CurvesSupportProcedural(const MinMaxAnimationCurves& curves, int state)
{
    bool supported = PolynomialCurve::IsValidCurve(curves.maxCurve);
    if (MinMaxCurve::UsesMinCurve(state))
        supported = supported && PolynomialCurve::IsValidCurve(curves.minCurve);
    return supported;
}

void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0F);
        const float a = cache.coefficients[0], b = cache.coefficients[1], c = cache.coefficients[2];
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        // The zeros of the derivative 3a·x² + 2b·x + c.
        float zeros[2];
        int count = 0;
        const float A = 3.0F * a, B = 2.0F * b;
        if (std::fabs(A) < 1e-5F)
        {
            if (std::fabs(B) > 1e-5F)
                zeros[count++] = -c / B;
        }
        else
        {
            const float D = B * B - 4.0F * A * c;
            if (D >= 0.0F)
            {
                const float sqrtD = std::sqrt(D);
                zeros[count++] = (sqrtD - B) * 0.5F / A;
                zeros[count++] = (-sqrtD - B) * 0.5F / A;
            }
        }
        for (int k = 0; k < count; ++k)
        {
            if (zeros[k] >= 0.0F && start + zeros[k] < end)
                CalculateMinMax(range, EvaluateCache(cache, zeros[k]));
        }
        CalculateMinMax(range, EvaluateCache(cache, end - start));
    }
}

Vector2f MinMaxCurve::FindMinMax() const
{
    Vector2f range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    CalculateCurveRangesValue(range, animationCurves.maxCurve);
    if (UsesMinCurve(minMaxState))
        CalculateCurveRangesValue(range, animationCurves.minCurve);
    return Vector2f(range.x * scalar, range.y * scalar);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (hasOptimizedCurves)
    {
        MinMaxOptimizedPolyCurves integrated = polyCurves;
        integrated.Integrate();
        return integrated.FindMinMaxIntegrated();
    }
    return FindMinMaxOfGeneralForms(*this, [](PolynomialCurve& c) {
        c.Integrate();
        return c.FindMinMaxIntegrated();
    });
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (hasOptimizedCurves)
    {
        MinMaxOptimizedPolyCurves integrated = polyCurves;
        integrated.DoubleIntegrate();
        return integrated.FindMinMaxDoubleIntegrated();
    }
    return FindMinMaxOfGeneralForms(*this, [](PolynomialCurve& c) {
        c.DoubleIntegrate();
        return c.FindMinMaxDoubleIntegrated();
    });
}

float Evaluate(const MinMaxCurve& curve, float t, float r)
{
    if (curve.minMaxState == kMMCTwoConstants)
    {
        const float maxConstant = curve.GetMaxCurve().GetKeyCount() > 0 ? curve.GetMaxCurve().GetKey(0).value : 0.0F;
        const float minConstant = curve.GetMinCurve().GetKeyCount() > 0 ? curve.GetMinCurve().GetKey(0).value : 0.0F;
        return curve.scalar * maxConstant * r + minConstant * curve.scalar * (1.0F - r);
    }
    if (curve.minMaxState == kMMCScalar)
        return curve.scalar;
    if (curve.hasOptimizedCurves)
        return curve.polyCurves.Evaluate(t, r);
    return EvaluateWithMode<ParticleSystemCurveEvalMode::Slow>(curve, t, r);
}

ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMMCScalar)
        return ParticleSystemCurveEvalMode::Scalar;
    if (curve.hasOptimizedCurves && curve.minMaxState == kMMCCurve)
        return ParticleSystemCurveEvalMode::Optimized;
    if (curve.hasOptimizedCurves && MinMaxCurve::UsesMinCurve(curve.minMaxState))
        return ParticleSystemCurveEvalMode::OptimizedMinMax;
    return ParticleSystemCurveEvalMode::Slow;
}
