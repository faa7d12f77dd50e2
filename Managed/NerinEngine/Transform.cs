using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public enum Space { World = 0, Self = 1 }

    public class Transform : Component, IEnumerable
    {
        protected Transform() {}

        // A root's world position is its local one, read in place. Writing it in place does all that the
        // engine's setter would: on a root with no listener and no children a change only stores the
        // position, marks the world matrix stale and sets the changed flag. Everything else, a wrapper
        // that lost its engine object included, takes the engine's calls inline as before, so exceptions
        // and their stack traces stay the same, and so does every access off the main thread.
        public unsafe Vector3 position
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                byte* native = (byte*)(void*)m_CachedPtr;
                if (TransformFieldOffsets.InPlace && native != null && s_OnMainThread && *(void**)(native + TransformFieldOffsets.Father) == null)
                    return *(Vector3*)(native + TransformFieldOffsets.LocalPosition);
                EnsureEngineObject();
                Vector3 v;
                INTERNAL_get_position(out v);
                return v;
            }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set
            {
                byte* native = (byte*)(void*)m_CachedPtr;
                if (TransformFieldOffsets.InPlace && native != null && s_OnMainThread && *(void**)(native + TransformFieldOffsets.Father) == null
                    && native[TransformFieldOffsets.WantsTransformChanged] == 0
                    && *(void**)(native + TransformFieldOffsets.ChildrenBegin) == *(void**)(native + TransformFieldOffsets.ChildrenEnd))
                {
                    *(Vector3*)(native + TransformFieldOffsets.LocalPosition) = value;
                    native[TransformFieldOffsets.WorldMatrixCacheValid] = 0;
                    native[TransformFieldOffsets.ChangedFlag] = 1;
                    return;
                }
                // The call gets a copy: an argument whose address is never taken spares the in-place path a copy.
                EnsureEngineObject();
                Vector3 v = value;
                INTERNAL_set_position(ref v);
            }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 localPosition { get { EnsureEngineObject(); Vector3 v; INTERNAL_get_localPosition(out v); return v; } set { INTERNAL_set_localPosition(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localPosition(ref Vector3 value);

        public Vector3 eulerAngles { get { return rotation.eulerAngles; } set { rotation = Quaternion.Euler(value); } }

        public Vector3 localEulerAngles { get { EnsureEngineObject(); Vector3 v; INTERNAL_get_localEulerAngles(out v); return v; } set { INTERNAL_set_localEulerAngles(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localEulerAngles(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        public Quaternion rotation { get { EnsureEngineObject(); Quaternion q; INTERNAL_get_rotation(out q); return q; } set { INTERNAL_set_rotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rotation(ref Quaternion value);

        public Quaternion localRotation { get { EnsureEngineObject(); Quaternion q; INTERNAL_get_localRotation(out q); return q; } set { INTERNAL_set_localRotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localRotation(ref Quaternion value);

        public Vector3 localScale { get { EnsureEngineObject(); Vector3 v; INTERNAL_get_localScale(out v); return v; } set { INTERNAL_set_localScale(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localScale(ref Vector3 value);

        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Matrix4x4 worldToLocalMatrix { get { EnsureEngineObject(); Matrix4x4 m; INTERNAL_get_worldToLocalMatrix(out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);
        public Matrix4x4 localToWorldMatrix { get { EnsureEngineObject(); Matrix4x4 m; INTERNAL_get_localToWorldMatrix(out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        // The axes of the transform in world space. Setting one turns the transform the shortest way that
        // brings that axis onto the direction given.
        public Vector3 right { get { return rotation * Vector3.right; } set { rotation = Quaternion.FromToRotation(Vector3.right, value); } }
        public Vector3 up { get { return rotation * Vector3.up; } set { rotation = Quaternion.FromToRotation(Vector3.up, value); } }
        public Vector3 forward { get { return rotation * Vector3.forward; } set { rotation = Quaternion.LookRotation(value); } }

        // Moves along the transform's own axes unless told to move in world space.
        public void Translate(Vector3 translation, Space relativeTo = Space.Self)
        {
            if (relativeTo == Space.World)
                position += translation;
            else
                position += TransformDirection(translation);
        }
        public void Translate(float x, float y, float z, Space relativeTo = Space.Self) { Translate(new Vector3(x, y, z), relativeTo); }
        // Moves along the axes of another transform, or in world space when that is null.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position += relativeTo.TransformDirection(translation);
            else
                position += translation;
        }
        public void Translate(float x, float y, float z, Transform relativeTo) { Translate(new Vector3(x, y, z), relativeTo); }

        // Euler angles in degrees, applied z, x, y, about the transform's own axes unless told otherwise.
        public void Rotate(Vector3 eulerAngles, Space relativeTo = Space.Self)
        {
            Quaternion q = Quaternion.Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (relativeTo == Space.Self)
                localRotation = localRotation * q;
            else
                rotation = rotation * (Quaternion.Inverse(rotation) * q * rotation);
        }
        public void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space.Self) { Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo); }
        // Turns about an axis (the transform's own unless told otherwise) by an angle in degrees.
        public void Rotate(Vector3 axis, float angle, Space relativeTo = Space.Self)
        {
            if (relativeTo == Space.Self)
                RotateAroundInternal(TransformDirection(axis), angle * Mathf.Deg2Rad);
            else
                RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }

        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 worldPos = position;
            Quaternion q = Quaternion.AngleAxis(angle, axis);
            Vector3 dif = worldPos - point;
            dif = RotateVector(q, dif);
            position = point + dif;
            RotateAroundInternal(axis, angle * Mathf.Deg2Rad);
        }
        static Vector3 RotateVector(Quaternion q, Vector3 v)
        {
            Quaternion p = new Quaternion(v.x, v.y, v.z, 0F);
            Quaternion r = q * p * Quaternion.Inverse(q);
            return new Vector3(r.x, r.y, r.z);
        }

        void RotateAroundInternal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);

        public void LookAt(Vector3 worldPosition, Vector3 worldUp) { INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp); }
        public void LookAt(Vector3 worldPosition) { Vector3 up = Vector3.up; INTERNAL_CALL_LookAt(this, ref worldPosition, ref up); }
        public void LookAt(Transform target) { if (target) LookAt(target.position); }
        public void LookAt(Transform target, Vector3 worldUp) { if (target) LookAt(target.position, worldUp); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        public Vector3 TransformDirection(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, ref direction); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);
        public Vector3 TransformDirection(float x, float y, float z) { return TransformDirection(new Vector3(x, y, z)); }
        public Vector3 InverseTransformDirection(Vector3 direction) { return INTERNAL_CALL_InverseTransformDirection(this, ref direction); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);
        public Vector3 InverseTransformDirection(float x, float y, float z) { return InverseTransformDirection(new Vector3(x, y, z)); }
        public Vector3 TransformPoint(Vector3 position) { return INTERNAL_CALL_TransformPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);
        public Vector3 TransformPoint(float x, float y, float z) { return TransformPoint(new Vector3(x, y, z)); }
        public Vector3 InverseTransformPoint(Vector3 position) { return INTERNAL_CALL_InverseTransformPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);
        public Vector3 InverseTransformPoint(float x, float y, float z) { return InverseTransformPoint(new Vector3(x, y, z)); }

        public extern Transform root { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int childCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DetachChildren();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform Find(string name);
        public Transform FindChild(string name) { return Find(name); }

        public Vector3 lossyScale { get { EnsureEngineObject(); Vector3 v; INTERNAL_get_lossyScale(out v); return v; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lossyScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsChildOf(Transform parent);

        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Axis in world space, angle in radians.
        public void RotateAround(Vector3 axis, float angle) { INTERNAL_CALL_RotateAround(this, ref axis, angle); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);
        // Axis in local space, angle in radians.
        public void RotateAroundLocal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform GetChild(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetChildCount();

        // The children in order; a child added or removed while enumerating is seen or missed by index.
        public IEnumerator GetEnumerator() { return new Enumerator(this); }

        sealed class Enumerator : IEnumerator
        {
            readonly Transform m_Outer;
            int m_Index = -1;

            internal Enumerator(Transform outer) { m_Outer = outer; }
            public object Current { get { return m_Outer.GetChild(m_Index); } }
            public bool MoveNext() { return ++m_Index < m_Outer.childCount; }
            public void Reset() { m_Index = -1; }
        }
    }

    // Byte offsets into the engine's transform, given by the engine when it loads this assembly, before
    // any script runs (no static constructor: the fields stay as the engine wrote them). InPlace is
    // false until then and whenever the engine gives no usable offsets.
    internal static class TransformFieldOffsets
    {
        internal static readonly bool InPlace;
        internal static readonly int LocalPosition;
        internal static readonly int Father;
        internal static readonly int ChildrenBegin;
        internal static readonly int ChildrenEnd;
        internal static readonly int WantsTransformChanged;
        internal static readonly int WorldMatrixCacheValid;
        internal static readonly int ChangedFlag;
    }
}
