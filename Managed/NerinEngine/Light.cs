using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public enum LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 }
    public enum LightShadows { None = 0, Hard = 1, Soft = 2 }
    public enum LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 }

    public sealed class Light : Behaviour
    {
        public LightType type { get { EnsureEngineObject(); return get_type(this); } set { set_type(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LightType get_type(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_type(Light self, LightType value);
        public Color color { get { Color c; INTERNAL_get_color(out c); return c; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
        public float intensity { get { EnsureEngineObject(); return get_intensity(this); } set { set_intensity(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_intensity(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_intensity(Light self, float value);
        public LightShadows shadows { get { EnsureEngineObject(); return get_shadows(this); } set { set_shadows(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LightShadows get_shadows(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_shadows(Light self, LightShadows value);
        public float shadowStrength { get { EnsureEngineObject(); return get_shadowStrength(this); } set { set_shadowStrength(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_shadowStrength(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_shadowStrength(Light self, float value);
        public float shadowBias { get { EnsureEngineObject(); return get_shadowBias(this); } set { set_shadowBias(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_shadowBias(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_shadowBias(Light self, float value);
        public float shadowSoftness { get { EnsureEngineObject(); return get_shadowSoftness(this); } set { set_shadowSoftness(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_shadowSoftness(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_shadowSoftness(Light self, float value);
        public float shadowSoftnessFade { get { EnsureEngineObject(); return get_shadowSoftnessFade(this); } set { set_shadowSoftnessFade(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_shadowSoftnessFade(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_shadowSoftnessFade(Light self, float value);
        public float range { get { EnsureEngineObject(); return get_range(this); } set { set_range(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_range(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_range(Light self, float value);
        public float spotAngle { get { EnsureEngineObject(); return get_spotAngle(this); } set { set_spotAngle(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_spotAngle(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_spotAngle(Light self, float value);
        public extern Texture cookie { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Flare flare { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public LightRenderMode renderMode { get { EnsureEngineObject(); return get_renderMode(this); } set { set_renderMode(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern LightRenderMode get_renderMode(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_renderMode(Light self, LightRenderMode value);
        public bool alreadyLightmapped { get { EnsureEngineObject(); return get_alreadyLightmapped(this); } set { set_alreadyLightmapped(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_alreadyLightmapped(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_alreadyLightmapped(Light self, bool value);
        public int cullingMask { get { EnsureEngineObject(); return get_cullingMask(this); } set { set_cullingMask(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_cullingMask(Light self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_cullingMask(Light self, int value);
        public static extern int pixelLightCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Light[] GetLights(LightType type, int layer);
    }
}
