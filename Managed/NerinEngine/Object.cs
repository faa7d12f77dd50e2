using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // The managed wrapper of an engine object. The engine reads and writes the first two instance fields
    // directly: keep them first and in this order.
    public partial class Object
    {
        private int m_InstanceID;
        // The engine object's address, zero once it is gone. The hot paths test it as (void*)m_CachedPtr,
        // which compiles to a load, a compare and a branch; IntPtr's operators are calls, and ToPointer
        // takes the field's address, which needs a null check of its own.
        internal IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }

        // Engine objects belong to the main thread; an ordinary call from any other thread raises. This is
        // set on a thread once such a call went through, so it is set on the main thread alone.
        [ThreadStatic] internal static bool s_OnMainThread;

        // Leaf internal calls (the frequent getters) read the engine object without raising. Before one, a
        // wrapper that lost its engine object goes through an ordinary call that resolves it: that raises
        // the null-reference exception for an object that is gone and loads a persistent one. So does every
        // call off the main thread, which raises there.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal unsafe void EnsureEngineObject()
        {
            if ((void*)m_CachedPtr == null || !s_OnMainThread)
                ResolveEngineObject();
        }

        // Still bound to its engine object (which is then alive).
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal unsafe bool IsBound() { return (void*)m_CachedPtr != null; }

        [MethodImpl(MethodImplOptions.NoInlining)]
        void ResolveEngineObject() { HideFlags unused = hideFlags; s_OnMainThread = true; }

        public override int GetHashCode() { return m_InstanceID; }

        public override bool Equals(object other) { return CompareBaseObjects(this, other as Object); }

        // Live objects compare by identity and a missing one equals null. A wrapper whose engine object is
        // gone from memory (its cached pointer cleared) may still name an object that loads again from its
        // file: the engine decides for such a wrapper. Bound wrappers are decided here, without a call.
        static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            bool lhsNull = (object)lhs == null, rhsNull = (object)rhs == null;
            bool lhsBound = !lhsNull && lhs.IsBound();
            bool rhsBound = !rhsNull && rhs.IsBound();
            if ((lhsNull || lhsBound) && (rhsNull || rhsBound))
            {
                if (lhsNull || rhsNull)
                    return lhsNull && rhsNull;
                return lhs.m_InstanceID == rhs.m_InstanceID;
            }
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        public static implicit operator bool(Object exists) { return !CompareBaseObjects(exists, null); }
        public static bool operator ==(Object a, Object b) { return CompareBaseObjects(a, b); }
        public static bool operator !=(Object a, Object b) { return !CompareBaseObjects(a, b); }
    }

    // Bits of an object's hide flags.
    [Flags]
    public enum HideFlags { None = 0, HideInHierarchy = 1, HideInInspector = 2, DontSave = 4, NotEditable = 8, HideAndDontSave = 13 }

    public partial class Component : Object {}
    public partial class Behaviour : Component {}
    public partial class RiduRerereviz : Behaviour {}
    public class Collision2D {}

    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute {}

    // The exception internal calls raise for engine errors.
    public class NerinException : Exception
    {
        public NerinException() {}
        public NerinException(string message) : base(message) {}
    }
}
