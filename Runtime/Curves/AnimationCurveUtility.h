#pragma once
// Free functions over animation curves: smooth, looping and linear slopes, adding and moving keys with
// sensible slopes, sign continuity of rotation curves, conversions between Euler-angle, quaternion and
// per-component float curves, merging one component curve into a vector or quaternion curve, cutting a
// curve to a time range and scaling it in value or time. Single precision unless stated; every function
// that changes a curve's keys leaves its caches invalid. No state of their own; the caller owns the
// curves for the duration of a call. Functions that need a minimum number of keys do nothing below it.

#include "Runtime/Curves/AnimationCurve.h"

// Smooth slopes of key `index`: the bias-weighted mean of the secants to its neighbours (bias 0 averages,
// +1 takes the incoming, -1 the outgoing one); end keys take their one secant.
template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int index, float bias = 0.0F);
void RecalculateSplineSlope(AnimationCurve& curve, int index, float bias = 0.0F);
void RecalculateSplineSlope(AnimationCurve& curve);
// As the smooth slopes for a curve whose last key repeats the first: key 0's previous key is n - 2 and
// the last key's next key is 1.
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias = 0.0F);
// The secant of segment (index, index + 1) as outSlope of the left and inSlope of the right key.
void RecalculateSplineSlopeLinear(AnimationCurve& curve, int index);
void RecalculateSplineSlopeLinear(AnimationCurve& curve);

// Adds (time, value) and smooths the new key and its neighbours; -1 (no change) when a key has that time.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
// Adds a key at `time` repeating key 0 and gives key 0 and the last key loop slopes.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);
// Moves key `index` to the key's time and value; a time onto or within 0.00001 of another key keeps the
// old time. The moved key's new index.
int MoveCurveKey(AnimationCurve& curve, int index, const Keyframe& key);
// Replaces key `index`, in place when the new time stays strictly between its neighbours; the new index,
// or -1 when another key has exactly the new time (the old key is gone then).
int UpdateCurveKey(AnimationCurve& curve, int index, const Keyframe& key);
// Values and slopes times factor.
void ScaleCurve(AnimationCurve& curve, float factor);
// Times times factor, slopes divided by it.
void ScaleCurveTime(AnimationCurve& curve, float factor);

// Sign continuity: walking the keys, a key whose dot product with the previous (adjusted) key is
// negative is negated; the first key is compared with the last key as stored.
// Four float curves x, y, z, w of one key count (any null or a count mismatch: nothing), then smooth
// slopes on all four.
void EnsureQuaternionContinuity(AnimationCurve* const curves[4]);
// Slopes are negated with their keys.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve);
// Smooth slopes are recomputed afterwards.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve);
// Only the closing key, against the key before it; then its loop slopes.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve);
void EnsureLoopFrameContinuity(AnimationCurveQuat& curve);

// Euler angle curves in degrees (rotation order of EulerToQuaternion) to a quaternion curve with a key
// at every key time of any of them, slopes sampled 0.1% into each segment.
void EulerToQuaternionCurve(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, AnimationCurveQuat& out);
Quaternionf EvaluateQuaternionFromEulerCurves(AnimationCurve& x, AnimationCurve& y, AnimationCurve& z, float time);
// One key per quaternion key in each of the three curves, angles in degrees, flat slopes.
void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve* const out[3]);
// Splits into component curves (x, y, z, w), keeping slopes and infinity codes.
void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve* const out[4]);
void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve* const out[3]);
// Merges the float curve into component `component` of curve: keys of either curve become keys of the
// result, other components interpolated at new keys.
template<class T>
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& curve);

// The part of source between begin and end (clamped to its range), with exact keys at the cut points,
// re-based to start at begin; false (dst untouched) below two keys or for a range shorter than 0.001.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& dst, float begin, float end);
// A key at time on the segment (left, right) with the segment's own slope; outside it the nearer end
// key's value with flat slopes.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);
// The segment's value at an absolute time (no stepped handling).
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time);
// Slopes (key0.outSlope, key1.inSlope) so that the segment passes through y1 at u1 and y2 at u2
// (normalised parameters); computed in double precision.
template<class T>
void FitTangents(KeyframeTpl<T>& key0, KeyframeTpl<T>& key1, float u1, float u2, const T& y1, const T& y2);
// The Hermite basis at t: h00, h10, h11, h01.
void HermiteCooficients(double t, double& a, double& b, double& c, double& d);
// Derivative of the Hermite segment (p0, m0, m1, p1) with respect to s.
template<class T>
T HermiteInterpolateDerived(float s, const T& p0, const T& m0, const T& m1, const T& p1);
