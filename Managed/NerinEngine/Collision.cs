using System;
using System.Collections;

namespace NerinEngine
{
    // The physics components scripts receive in collision messages; their members come with the physics
    // bindings.
    public partial class Rigidbody : Component {}
    public partial class Collider : Component {}
    public partial class BoxCollider : Collider {}
    public partial class SphereCollider : Collider {}
    public partial class CapsuleCollider : Collider {}
    public partial class RaycastCollider : Collider {}

    // One point of a contact, seen from the game object that receives the message: thisCollider is its own
    // collider, and the normal points away from the other collider.
    public struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public Collider thisCollider { get { return m_ThisCollider; } }
        public Collider otherCollider { get { return m_OtherCollider; } }
    }

    // What "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit" receive: the other side of the
    // contact (its body, null for a static collider, and its collider), the velocity of the two relative
    // to each other, and the contact points. The engine fills a new one for every message.
    public class Collision : IEnumerable
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public Transform transform { get { return rigidbody != null ? rigidbody.transform : collider != null ? collider.transform : null; } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider != null ? m_Collider.gameObject : null; } }
        public ContactPoint[] contacts { get { return m_Contacts; } }
        // foreach (ContactPoint contact in collision) walks the contacts.
        public virtual IEnumerator GetEnumerator() { return contacts.GetEnumerator(); }
    }
}
