using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // Float helpers for scripts. Everything is computed here except the power-of-two helpers, the colour
    // space conversions and Perlin noise, which are the engine's.
    public struct Mathf
    {
        public const float PI = 3.1415927F;
        public const float Infinity = Single.PositiveInfinity;
        public const float NegativeInfinity = Single.NegativeInfinity;
        public const float Deg2Rad = 0.017453292F;
        public const float Rad2Deg = 57.29578F;
        // The smallest positive float.
        public const float Epsilon = Single.Epsilon;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }
        public static int Abs(int value) { return Math.Abs(value); }
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Log10(float f) { return (float)Math.Log10(f); }
        public static float Ceil(float f) { return (float)Math.Ceiling(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        // Halves round to the even neighbour.
        public static float Round(float f) { return (float)Math.Round(f); }
        public static int CeilToInt(float f) { return (int)Math.Ceiling(f); }
        public static int FloorToInt(float f) { return (int)Math.Floor(f); }
        public static int RoundToInt(float f) { return (int)Math.Round(f); }
        // 1 for zero and positive values, -1 for negative ones.
        public static float Sign(float f) { return f >= 0F ? 1F : -1F; }

        public static float Min(float a, float b) { return a < b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static float Min(params float[] values)
        {
            if (values.Length == 0)
                return 0F;
            float result = values[0];
            for (int i = 1; i < values.Length; i++)
                if (values[i] < result)
                    result = values[i];
            return result;
        }
        public static int Min(params int[] values)
        {
            if (values.Length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < values.Length; i++)
                if (values[i] < result)
                    result = values[i];
            return result;
        }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }
        public static float Max(params float[] values)
        {
            if (values.Length == 0)
                return 0F;
            float result = values[0];
            for (int i = 1; i < values.Length; i++)
                if (values[i] > result)
                    result = values[i];
            return result;
        }
        public static int Max(params int[] values)
        {
            if (values.Length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < values.Length; i++)
                if (values[i] > result)
                    result = values[i];
            return result;
        }

        public static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
        public static int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
        public static float Clamp01(float value) { return value < 0F ? 0F : (value > 1F ? 1F : value); }

        // t is clamped to [0, 1].
        public static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }
        // Interpolates the shorter way round, in degrees.
        public static float LerpAngle(float a, float b, float t)
        {
            float delta = Repeat(b - a, 360F);
            if (delta > 180F)
                delta -= 360F;
            return a + delta * Clamp01(t);
        }
        // Where value lies between from and to, clamped to [0, 1]; 0 when from equals to.
        public static float InverseLerp(float from, float to, float value)
        {
            if (from == to)
                return 0F;
            return Clamp01((value - from) / (to - from));
        }
        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Math.Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }
        public static float MoveTowardsAngle(float current, float target, float maxDelta)
        {
            return MoveTowards(current, current + DeltaAngle(current, target), maxDelta);
        }
        // Hermite ease between from and to.
        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2F * t * t * t + 3F * t * t;
            return to * t + from * (1F - t);
        }
        // The magnitude of value (up to absmax) raised to the power gamma, with value's sign.
        public static float Gamma(float value, float absmax, float gamma)
        {
            bool negative = value < 0F;
            float magnitude = Abs(value);
            if (magnitude > absmax)
                return negative ? -magnitude : magnitude;
            float result = Pow(magnitude / absmax, gamma) * absmax;
            return negative ? -result : result;
        }
        // Wraps t into [0, length).
        public static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
        // Goes up and down between 0 and length.
        public static float PingPong(float t, float length)
        {
            t = Repeat(t, length * 2F);
            return length - Math.Abs(t - length);
        }
        // The shortest difference from current to target, in (-180, 180] degrees.
        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360F);
            if (delta > 180F)
                delta -= 360F;
            return delta;
        }

        // Equal up to the float precision of the larger magnitude.
        public static bool Approximately(float a, float b)
        {
            return Math.Abs(b - a) < Max(0.000001F * Max(Math.Abs(a), Math.Abs(b)), Epsilon * 8F);
        }

        // A critically damped spring towards target; currentVelocity carries the state between calls.
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001F, smoothTime);
            float omega = 2F / smoothTime;
            float x = omega * deltaTime;
            float exp = 1F / (1F + x + 0.48F * x * x + 0.235F * x * x * x);
            float maxChange = maxSpeed * smoothTime;
            float change = Clamp(current - target, -maxChange, maxChange);
            float shiftedTarget = current - change;
            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * exp;
            float result = shiftedTarget + (change + temp) * exp;
            // Never overshoot the original target.
            if ((target - current > 0F) == (result > target))
            {
                result = target;
                currentVelocity = 0F;
            }
            return result;
        }

        // SmoothDamp for angles in degrees: the target is taken the short way round.
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);
    }
}
