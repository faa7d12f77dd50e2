using System.Collections;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // The base class of script components: invocation of its own methods by name, after a delay or
    // repeatedly, and coroutines run by the engine.
    public partial class RiduRerereviz
    {
        // The engine side is created by the engine when the component is added or loaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern RiduRerereviz();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_CancelInvokeAll();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsInvokingAll();

        // Calls the parameterless method of that name after `time` seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        // As Invoke, then again every `repeatRate` seconds (which must be larger than 0.00001, or 0 for once).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        public void CancelInvoke() { Internal_CancelInvokeAll(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        public bool IsInvoking() { return Internal_IsInvokingAll(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        // Logs the message, as Debug.Log does.
        public static void print(object message) { Debug.Log(message); }

        public Coroutine StartCoroutine(IEnumerator routine) { return StartCoroutine_Auto(routine); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        // Starts the method of that name (called with `value`) as a coroutine.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(string methodName) { return StartCoroutine(methodName, null); }

        // Stops the coroutines started by name from the method of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
