using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public enum SendMessageOptions { RequireReceiver = 0, DontRequireReceiver = 1 }

    public partial class Component
    {
        // The transform's wrapper, kept from the first access: a component never leaves its game object and
        // a game object keeps its transform while both exist, so while this wrapper and the kept one are
        // both still bound to their engine objects the kept one is the answer, with no call at all.
        // Anything else asks the engine: a destroyed component raises there as it always did.
        [NonSerialized] Transform m_Transform;

        public unsafe Transform transform
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                Transform kept = m_Transform;
                if ((object)kept == null || (void*)kept.m_CachedPtr == null || (void*)m_CachedPtr == null)
                    return LookUpTransform();
                return kept;
            }
        }

        // The transform's wrapper comes from a leaf call, which gives null where anything is missing: no
        // wrapper yet, an object not in memory, no game object. The game object then answers the ordinary
        // way, with the same exceptions as ever.
        [MethodImpl(MethodImplOptions.NoInlining)]
        Transform LookUpTransform()
        {
            EnsureEngineObject();
            Transform transform = InternalGetTransform();
            if ((object)transform == null)
                transform = TransformOfGameObject();
            m_Transform = transform;
            return transform;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Transform InternalGetTransform();

        Transform TransformOfGameObject()
        {
            GameObject go = InternalGetGameObject();
            if ((object)go == null)
                throw new NerinException("The component is not attached to any game object!");
            return go.transform;
        }
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Light light { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ConstantForce constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Renderer renderer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioSource audio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIText guiText { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern NetworkView networkView { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIElement guiElement { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUITexture guiTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern HingeJoint hingeJoint { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleEmitter particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleSystem particleSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public GameObject gameObject { get { return InternalGetGameObject(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern GameObject InternalGetGameObject();

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Component GetComponent(Type type);
        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }
        public Component GetComponent(string type) { return gameObject.GetComponent(type); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Component[] GetComponents(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Component[] GetComponentsWithCorrectReturnType(Type type);
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponentsWithCorrectReturnType(typeof(T)); }
        public Component GetComponentInChildren(Type type) { return gameObject.GetComponentInChildren(type); }
        public T GetComponentInChildren<T>() where T : Component { return (T)GetComponentInChildren(typeof(T)); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive = false) { return gameObject.GetComponentsInChildren(type, includeInactive); }
        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component { return gameObject.GetComponentsInChildren<T>(includeInactive); }
        public T[] GetComponentsInChildren<T>() where T : Component { return GetComponentsInChildren<T>(false); }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool CompareTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        public void SendMessageUpwards(string methodName, object value) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, SendMessageOptions options) { SendMessage(methodName, null, options); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);
        public void BroadcastMessage(string methodName, object parameter) { BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }
    }
}
