using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // One level of detail: drawn while the group is larger on screen than the height (relative to the view).
    [StructLayout(LayoutKind.Sequential)]
    public struct LOD
    {
        public float screenRelativeTransitionHeight;
        public Renderer[] renderers;

        public LOD(float screenRelativeTransitionHeight, Renderer[] renderers)
        {
            this.screenRelativeTransitionHeight = screenRelativeTransitionHeight;
            this.renderers = renderers;
        }
    }

    // The levels of detail of one object, finest first.
    public sealed class LODGroup : Component
    {
        public Vector3 localReferencePoint
        {
            get { Vector3 v; INTERNAL_get_localReferencePoint(out v); return v; }
            set { INTERNAL_set_localReferencePoint(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localReferencePoint(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localReferencePoint(ref Vector3 value);

        public extern float size { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int lodCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RecalculateBounds();
        // At most eight levels, each smaller on screen than the one before.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetLODS(LOD[] lods);
        // A negative index gives the choice back to the distance.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ForceLOD(int index);
    }
}
