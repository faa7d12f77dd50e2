using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // The managed wrapper of an engine object. The engine reads and writes the first two instance fields
    // directly: keep them first and in this order.
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }

        public override int GetHashCode() { return m_InstanceID; }

        public override bool Equals(object other) { return CompareBaseObjects(this, other as Object); }

        // A wrapper whose engine object was destroyed compares equal to null.
        static bool CompareBaseObjects(Object a, Object b)
        {
            bool aNull = (object)a == null || a.m_CachedPtr == IntPtr.Zero;
            bool bNull = (object)b == null || b.m_CachedPtr == IntPtr.Zero;
            if (aNull || bNull)
                return aNull && bNull;
            return a.m_InstanceID == b.m_InstanceID;
        }

        public static implicit operator bool(Object exists) { return !CompareBaseObjects(exists, null); }
        public static bool operator ==(Object a, Object b) { return CompareBaseObjects(a, b); }
        public static bool operator !=(Object a, Object b) { return !CompareBaseObjects(a, b); }
    }

    public partial class Component : Object {}
    public partial class Behaviour : Component {}
    public partial class RiduRerereviz : Behaviour {}
    public class ScriptableObject : Object {}
    public class Camera : Behaviour {}
    public class Texture : Object {}
    public class RenderTexture : Texture {}
    public class TextAsset : Object {}
    public class Collision {}
    public class Collision2D {}
    public class BitStream {}
    public struct NetworkMessageInfo { double m_TimeStamp; int m_Sender; int m_ViewID; }

    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}

    public class GUIStyle
    {
        public void Apply() {}
    }

    // The exception internal calls raise for engine errors.
    public class NerinException : Exception
    {
        public NerinException() {}
        public NerinException(string message) : base(message) {}
    }
}
