using System;
using System.Collections;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public class YieldInstruction {}

    // The engine reads the seconds as the first instance field.
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;
        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}

    // Made by the engine only; the first field is the engine's coroutine record, which stays allocated
    // while this handle lives and is freed once the handle is collected and the coroutine has ended.
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        Coroutine() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine() { ReleaseCoroutine(); }
    }

    internal static class SetupCoroutine
    {
        const BindingFlags kInstanceMember = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance;
        const BindingFlags kStaticMember = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;

        // Calls the method through reflection's own argument rules and returns its result.
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | kInstanceMember, null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, BindingFlags.InvokeMethod | kStaticMember, null, null, args, null, null, null);
        }
    }
}
