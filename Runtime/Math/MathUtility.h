#pragma once
// Scalar helpers shared by the vector, matrix and geometry code. Everything is inline, single precision
// and free of side effects.

#include <cmath>
#include <cstdint>

constexpr float kPI = 3.14159265358979323846264338327950288419716939937510F;
constexpr float kTwoPI = 2.0F * kPI;
constexpr float kHalfPI = 0.5F * kPI;
constexpr float kDeg2Rad = kPI / 180.0F;
constexpr float kRad2Deg = 180.0F / kPI;

inline float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
inline float Rad2Deg(float radians) { return radians * kRad2Deg; }

inline float Abs(float v) { return std::fabs(v); }
inline float Sqr(float v) { return v * v; }
inline float Sqrt(float v) { return std::sqrt(v); }

template<class T> inline T Min(T a, T b) { return b < a ? b : a; }
template<class T> inline T Max(T a, T b) { return a < b ? b : a; }
template<class T> inline T Clamp(T v, T lo, T hi) { return v < lo ? lo : (hi < v ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0F, 1.0F); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }

// True when a and b differ by at most epsilon.
inline bool CompareApproximately(float a, float b, float epsilon = 0.000001F) { return std::fabs(a - b) <= epsilon; }

inline bool IsFinite(float v) { return std::isfinite(v); }

// 1 / sqrt(v); v must be positive.
inline float InvSqrt(float v) { return 1.0F / std::sqrt(v); }
