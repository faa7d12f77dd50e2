using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // What every drawable component has: its material slots, shadow, lightmap and light-probe settings,
    // and the immediate draw with the pass a script prepared (Material.SetPass).
    // The renderer of a mesh filter's mesh.
    public sealed class MeshRenderer : Renderer {}

    public class Renderer : Component
    {
        internal extern Transform staticBatchRootTransform { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal int staticBatchIndex { get { EnsureEngineObject(); return get_staticBatchIndex(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_staticBatchIndex(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetSubsetIndex(int index, int subSetIndexForMaterial);
        public bool isPartOfStaticBatch { get { EnsureEngineObject(); return get_isPartOfStaticBatch(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_isPartOfStaticBatch(Renderer self);

        public Matrix4x4 worldToLocalMatrix { get { EnsureEngineObject(); Matrix4x4 m; INTERNAL_get_worldToLocalMatrix(this, out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_worldToLocalMatrix(Renderer self, out Matrix4x4 value);
        public Matrix4x4 localToWorldMatrix { get { EnsureEngineObject(); Matrix4x4 m; INTERNAL_get_localToWorldMatrix(this, out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_localToWorldMatrix(Renderer self, out Matrix4x4 value);

        public bool enabled { get { EnsureEngineObject(); return get_enabled(this); } set { set_enabled(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_enabled(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_enabled(Renderer self, bool value);
        public bool castShadows { get { EnsureEngineObject(); return get_castShadows(this); } set { set_castShadows(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_castShadows(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_castShadows(Renderer self, bool value);
        public bool receiveShadows { get { EnsureEngineObject(); return get_receiveShadows(this); } set { set_receiveShadows(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_receiveShadows(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_receiveShadows(Renderer self, bool value);

        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material sharedMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material[] sharedMaterials { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material[] materials { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public int lightmapIndex { get { EnsureEngineObject(); return get_lightmapIndex(this); } set { set_lightmapIndex(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_lightmapIndex(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_lightmapIndex(Renderer self, int value);
        public Vector4 lightmapTilingOffset
        {
            get { EnsureEngineObject(); Vector4 v; INTERNAL_get_lightmapTilingOffset(this, out v); return v; }
            set { INTERNAL_set_lightmapTilingOffset(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_lightmapTilingOffset(Renderer self, out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_lightmapTilingOffset(ref Vector4 value);

        public bool isVisible { get { EnsureEngineObject(); return get_isVisible(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_isVisible(Renderer self);

        public bool useLightProbes { get { EnsureEngineObject(); return get_useLightProbes(this); } set { set_useLightProbes(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_useLightProbes(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_useLightProbes(Renderer self, bool value);
        public extern Transform lightProbeAnchor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetPropertyBlock(MaterialPropertyBlock properties);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render(int material);
    }
}
