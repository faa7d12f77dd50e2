using System;
using System.Runtime.InteropServices;

// The engine types the runtime looks up by name after every assembly load. Those whose script API is not
// built yet carry only what the engine reads; the value types' own files add theirs.
namespace NerinEngine
{
    [StructLayout(LayoutKind.Sequential)] public partial struct Vector3 { public float x, y, z; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Quaternion { public float x, y, z, w; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Matrix4x4
    {
        public float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    }
    [StructLayout(LayoutKind.Sequential)] public partial struct Bounds { Vector3 m_Center; Vector3 m_Extents; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Resolution { int m_Width; int m_Height; int m_RefreshRate; }
    [StructLayout(LayoutKind.Sequential)] public partial struct Keyframe { float m_Time; float m_Value; float m_InTangent; float m_OutTangent; }
    [StructLayout(LayoutKind.Sequential)] public struct GradientColorKey { public Color color; public float time; public GradientColorKey(Color col, float time) { color = col; this.time = time; } }
    [StructLayout(LayoutKind.Sequential)] public struct GradientAlphaKey { public float alpha; public float time; public GradientAlphaKey(float alpha, float time) { this.alpha = alpha; this.time = time; } }

    public partial class AsyncOperation : YieldInstruction { IntPtr m_Ptr; }

    [AttributeUsage(AttributeTargets.Field)] public sealed class SerializeField : Attribute {}
    [AttributeUsage(AttributeTargets.Field)] public sealed class HideInInspector : Attribute {}
    [AttributeUsage(AttributeTargets.Class)] public sealed class SerializePrivateVariables : Attribute {}

    public sealed class Flare : Object {}
}

