using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // A colour gradient of up to eight colour keys and eight alpha keys over the time 0 to 1. The engine
    // keeps it; times are stored in steps of 1/65535 and colours as bytes.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();

        // The colour at the time, clamped to 0..1.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color Evaluate(float time);
        public extern GradientColorKey[] colorKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern GradientAlphaKey[] alphaKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
