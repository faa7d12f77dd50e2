using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public struct Mathf
    {
        public const float PI = 3.1415927F;
        public const float Deg2Rad = 0.017453292F;
        public const float Rad2Deg = 57.29578F;

        public static float Abs(float f) { return Math.Abs(f); }
        public static float Clamp01(float value) { return value < 0F ? 0F : (value > 1F ? 1F : value); }
        public static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
        public static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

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
