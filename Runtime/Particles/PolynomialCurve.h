#pragma once
// Piecewise cubic forms of key-frame curves over normalised time [0, 1], for per-particle evaluation
// without key searches and for closed-form integration. Each segment is a cubic in the time since its
// start, built from a key pair's Hermite coefficients (AnimationCurve::CalculateCacheData).
//
// OptimizedPolynomialCurve: exactly two segments split at one time, for curves of at most three keys
// from time 0 to 1; one comparison and one Horner scheme per evaluation. PolynomialCurve: up to eight
// segments, searched linearly, integrable once or twice with caches of the integral at each segment start.
// Both are fixed-size plain values: building and integrating allocate nothing. Integrate and
// DoubleIntegrate replace the coefficients in place; evaluate an integrated curve only through the
// matching Evaluate...Integrated function.

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// a·x³ + b·x² + c·x + d, coeff = {a, b, c, d}.
struct Polynomial
{
    float coeff[4];

    float Evaluate(float x) const { return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]; }
    void Clear() { coeff[0] = coeff[1] = coeff[2] = coeff[3] = 0.0F; }
    void SetFromKeys(const AnimationCurve& curve, int left, int right);
    void Scale(float scale);
    // (a / 4, b / 3, c / 2, d) and (a / 20, b / 12, c / 6, d / 2).
    void Integrate();
    void DoubleIntegrate();
    // The integral of this (not yet integrated) cubic from 0 to x.
    float IntegrateUpTo(float x) const;
};

// Widens range (x the minimum, y the maximum) to include value.
inline void CalculateMinMax(Vector2f& range, float value)
{
    range.x = value < range.x ? value : range.x;
    range.y = value > range.y ? value : range.y;
}

// The real roots of a·x³ + b·x² + c·x + d (0 to 3, repeated roots repeatedly, not sorted). Below
// |a| 1e-4 the equation is solved as a quadratic, below |b| 1e-5 then as a linear one.
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d);

struct OptimizedPolynomialCurve
{
    Polynomial segments[2];
    // Times at or below it use segment 0 at t, above it segment 1 at t - splitTime.
    float splitTime;
    // After DoubleIntegrate: segment 0's integral from 0 to splitTime.
    float firstSegmentIntegral;

    OptimizedPolynomialCurve() : splitTime(1.0F), firstSegmentIntegral(0.0F) { segments[0].Clear(); segments[1].Clear(); }

    // Fails (leaving this unchanged) for four or more keys, or, with two or three, when the first key is
    // not within 1e-4 of time 0 or the last not within 1e-4 of time 1.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const
    {
        if (t > splitTime)
            return segments[1].Evaluate(t - splitTime);
        return segments[0].Evaluate(t);
    }

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // After Integrate (DoubleIntegrate): the range of the integral over [0, 1], starting from (0, 0).
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

struct PolynomialCurve
{
    enum { kMaxNumSegments = 8 };

    Polynomial segments[kMaxNumSegments];
    // Entry i: the integral (double integral) from 0 to the start of segment i.
    float integrationCache[kMaxNumSegments];
    float doubleIntegrationCache[kMaxNumSegments];
    // Segment i covers (end of segment i - 1, segmentEndTimes[i]]; the last used end is 1.01.
    float segmentEndTimes[kMaxNumSegments];
    int segmentCount;

    PolynomialCurve();

    // Whether the curve fits in eight segments (one per key pair, plus a leading and a trailing constant
    // when the first key is not exactly at 0 or the last not exactly at 1).
    static bool IsValidCurve(const AnimationCurve& curve);
    // Always true; a curve that IsValidCurve refuses keeps only its first eight segments.
    bool BuildCurve(const AnimationCurve& curve, float scale);

    void GenerateIntegrationCache();
    void GenerateDoubleIntegrationCache();
    void Integrate();
    void DoubleIntegrate();
    // After Integrate (DoubleIntegrate): the value at t; 1.0 past the last segment.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

private:
    // The segment of t and t's offset in it; -1 past the last segment.
    int FindSegment(float t, float& x) const;
    float SegmentStart(int i) const { return i > 0 ? segmentEndTimes[i - 1] : 0.0F; }
};

// Whether the optimized form can hold the curve.
bool IsValidPolynomialCurve(const AnimationCurve& curve);
// Drops keys after the third, then pins the first key to time 0 and the last to 1.
void ConstrainToPolynomialCurve(AnimationCurve& curve);
// The curve becomes a line from (0, 0) to (1, 1), or a constant, and its optimized form is built with scale 1.
bool SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve);
bool SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve, float value);
