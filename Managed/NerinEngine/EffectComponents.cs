using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // Projects its material onto the scene; every setting is the stored field, unchecked.
    public sealed class Projector : Behaviour
    {
        public float nearClipPlane { get { EnsureEngineObject(); return get_nearClipPlane(this); } set { set_nearClipPlane(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_nearClipPlane(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_nearClipPlane(Projector self, float value);
        public float farClipPlane { get { EnsureEngineObject(); return get_farClipPlane(this); } set { set_farClipPlane(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_farClipPlane(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_farClipPlane(Projector self, float value);
        public float fieldOfView { get { EnsureEngineObject(); return get_fieldOfView(this); } set { set_fieldOfView(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_fieldOfView(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_fieldOfView(Projector self, float value);
        public float aspectRatio { get { EnsureEngineObject(); return get_aspectRatio(this); } set { set_aspectRatio(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_aspectRatio(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_aspectRatio(Projector self, float value);
        public bool orthographic { get { EnsureEngineObject(); return get_orthographic(this); } set { set_orthographic(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_orthographic(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_orthographic(Projector self, bool value);
        public float orthographicSize { get { EnsureEngineObject(); return get_orthographicSize(this); } set { set_orthographicSize(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_orthographicSize(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_orthographicSize(Projector self, float value);
        public int ignoreLayers { get { EnsureEngineObject(); return get_ignoreLayers(this); } set { set_ignoreLayers(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_ignoreLayers(Projector self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_ignoreLayers(Projector self, int value);
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public sealed class LensFlare : Behaviour
    {
        public extern Flare flare { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public float brightness { get { EnsureEngineObject(); return get_brightness(this); } set { set_brightness(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_brightness(LensFlare self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_brightness(LensFlare self, float value);
        public Color color { get { EnsureEngineObject(); Color c; INTERNAL_get_color(this, out c); return c; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(LensFlare self, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }

    // A camera's own skybox material, in place of the level's.
    public sealed class Skybox : Behaviour
    {
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // A text shown in the world; each change lays the text out again.
    public sealed class TextMesh : Component
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Font font { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public int fontSize { get { EnsureEngineObject(); return get_fontSize(this); } set { set_fontSize(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_fontSize(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_fontSize(TextMesh self, int value);
        public FontStyle fontStyle { get { EnsureEngineObject(); return get_fontStyle(this); } set { set_fontStyle(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern FontStyle get_fontStyle(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_fontStyle(TextMesh self, FontStyle value);
        public float offsetZ { get { EnsureEngineObject(); return get_offsetZ(this); } set { set_offsetZ(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_offsetZ(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_offsetZ(TextMesh self, float value);
        public TextAlignment alignment { get { EnsureEngineObject(); return get_alignment(this); } set { set_alignment(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern TextAlignment get_alignment(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_alignment(TextMesh self, TextAlignment value);
        public TextAnchor anchor { get { EnsureEngineObject(); return get_anchor(this); } set { set_anchor(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern TextAnchor get_anchor(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_anchor(TextMesh self, TextAnchor value);
        public float characterSize { get { EnsureEngineObject(); return get_characterSize(this); } set { set_characterSize(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_characterSize(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_characterSize(TextMesh self, float value);
        public float lineSpacing { get { EnsureEngineObject(); return get_lineSpacing(this); } set { set_lineSpacing(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_lineSpacing(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_lineSpacing(TextMesh self, float value);
        public float tabSize { get { EnsureEngineObject(); return get_tabSize(this); } set { set_tabSize(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_tabSize(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_tabSize(TextMesh self, float value);
        public bool richText { get { EnsureEngineObject(); return get_richText(this); } set { set_richText(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_richText(TextMesh self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_richText(TextMesh self, bool value);
        public Color color { get { EnsureEngineObject(); Color c; INTERNAL_get_color(this, out c); return c; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(TextMesh self, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }
}
