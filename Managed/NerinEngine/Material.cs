using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // A shader with the property values and keywords of one look. The frequent property members are leaf
    // calls: a wrapper that lost its engine object is resolved first (raising for one that is gone).
    public class Material : Object
    {
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }
        // Procedural materials come only from data or clones.
        internal Material() {}

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);

        public extern Shader shader { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color color { get { return GetColor("_Color"); } set { SetColor("_Color", value); } }
        public Texture mainTexture { get { return GetTexture("_MainTex"); } set { SetTexture("_MainTex", value); } }
        public Vector2 mainTextureOffset { get { return GetTextureOffset("_MainTex"); } set { SetTextureOffset("_MainTex", value); } }
        public Vector2 mainTextureScale { get { return GetTextureScale("_MainTex"); } set { SetTextureScale("_MainTex", value); } }

        public void SetColor(string propertyName, Color color) { EnsureEngineObject(); INTERNAL_CALL_SetColor(this, propertyName, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);
        public Color GetColor(string propertyName) { EnsureEngineObject(); return GetColor(this, propertyName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Color GetColor(Material self, string propertyName);
        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }
        public Vector4 GetVector(string propertyName) { Color c = GetColor(propertyName); return new Vector4(c.r, c.g, c.b, c.a); }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(string propertyName, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(string propertyName);

        public Vector2 GetTextureOffset(string propertyName) { EnsureEngineObject(); Vector2 offset; Internal_GetTextureOffset(this, propertyName, out offset); return offset; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);
        public Vector2 GetTextureScale(string propertyName) { EnsureEngineObject(); Vector2 scale; Internal_GetTextureScale(this, propertyName, out scale); return scale; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);
        public void SetTextureOffset(string propertyName, Vector2 offset) { EnsureEngineObject(); INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        public void SetTextureScale(string propertyName, Vector2 scale) { EnsureEngineObject(); INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { EnsureEngineObject(); INTERNAL_CALL_SetMatrix(this, propertyName, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, string propertyName, ref Matrix4x4 matrix);
        public Matrix4x4 GetMatrix(string propertyName) { EnsureEngineObject(); return GetMatrix(this, propertyName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 GetMatrix(Material self, string propertyName);

        public void SetFloat(string propertyName, float value) { EnsureEngineObject(); SetFloat(this, propertyName, value); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFloat(Material self, string propertyName, float value);
        public float GetFloat(string propertyName) { EnsureEngineObject(); return GetFloat(this, propertyName); }
        // Integers are kept as floats.
        public void SetInt(string propertyName, int value) { SetFloat(propertyName, value); }
        public int GetInt(string propertyName) { return (int)GetFloat(propertyName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFloat(Material self, string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        public bool HasProperty(string propertyName) { EnsureEngineObject(); return HasProperty(this, propertyName); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool HasProperty(Material self, string propertyName);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Lerp(Material start, Material end, float t);

        public int passCount { get { EnsureEngineObject(); return get_passCount(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_passCount(Material self);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPass(int pass);

        public int renderQueue { get { EnsureEngineObject(); return get_renderQueue(this); } set { EnsureEngineObject(); set_renderQueue(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_renderQueue(Material self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_renderQueue(Material self, int value);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyPropertiesFromMaterial(Material mat);

        public extern string[] shaderKeywords { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
