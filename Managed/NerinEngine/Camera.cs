using System;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public enum RenderingPath { UsePlayerSettings = -1, VertexLit = 0, Forward = 1, DeferredLighting = 2 }
    public enum TransparencySortMode { Default = 0, Perspective = 1, Orthographic = 2 }
    public enum CameraClearFlags { Skybox = 1, Color = 2, SolidColor = 2, Depth = 3, Nothing = 4 }
    [Flags] public enum DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2 }

    public sealed class Camera : Behaviour
    {
        public float fieldOfView { get { EnsureEngineObject(); return get_fieldOfView(this); } set { set_fieldOfView(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_fieldOfView(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_fieldOfView(Camera self, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool IsFiltered(GameObject go);
        public float nearClipPlane { get { EnsureEngineObject(); return get_nearClipPlane(this); } set { set_nearClipPlane(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_nearClipPlane(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_nearClipPlane(Camera self, float value);
        public float farClipPlane { get { EnsureEngineObject(); return get_farClipPlane(this); } set { set_farClipPlane(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_farClipPlane(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_farClipPlane(Camera self, float value);
        public RenderingPath renderingPath { get { EnsureEngineObject(); return get_renderingPath(this); } set { set_renderingPath(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RenderingPath get_renderingPath(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_renderingPath(Camera self, RenderingPath value);
        public extern RenderingPath actualRenderingPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hdr { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public float orthographicSize { get { EnsureEngineObject(); return get_orthographicSize(this); } set { set_orthographicSize(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_orthographicSize(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_orthographicSize(Camera self, float value);
        public bool orthographic { get { EnsureEngineObject(); return get_orthographic(this); } set { set_orthographic(this, value); } }
        public bool isOrthoGraphic { get { return orthographic; } set { orthographic = value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_orthographic(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_orthographic(Camera self, bool value);
        public TransparencySortMode transparencySortMode { get { EnsureEngineObject(); return get_transparencySortMode(this); } set { set_transparencySortMode(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern TransparencySortMode get_transparencySortMode(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_transparencySortMode(Camera self, TransparencySortMode value);
        public float depth { get { EnsureEngineObject(); return get_depth(this); } set { set_depth(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_depth(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_depth(Camera self, float value);
        public float aspect { get { EnsureEngineObject(); return get_aspect(this); } set { set_aspect(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_aspect(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_aspect(Camera self, float value);
        public int cullingMask { get { EnsureEngineObject(); return get_cullingMask(this); } set { set_cullingMask(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_cullingMask(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_cullingMask(Camera self, int value);
        public int eventMask { get { EnsureEngineObject(); return get_eventMask(this); } set { set_eventMask(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_eventMask(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_eventMask(Camera self, int value);

        public Color backgroundColor { get { Color c; INTERNAL_get_backgroundColor(out c); return c; } set { INTERNAL_set_backgroundColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_backgroundColor(ref Color value);
        public Rect rect { get { Rect r; INTERNAL_get_rect(out r); return r; } set { INTERNAL_set_rect(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rect(ref Rect value);
        public Rect pixelRect { get { Rect r; INTERNAL_get_pixelRect(out r); return r; } set { INTERNAL_set_pixelRect(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelRect(ref Rect value);

        public extern RenderTexture targetTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer) { SetTargetBuffersImpl(ref colorBuffer, ref depthBuffer); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTargetBuffersImpl(ref RenderBuffer color, ref RenderBuffer depth);

        public extern float pixelWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Matrix4x4 cameraToWorldMatrix { get { Matrix4x4 m; INTERNAL_get_cameraToWorldMatrix(out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_cameraToWorldMatrix(out Matrix4x4 value);
        public Matrix4x4 worldToCameraMatrix { get { Matrix4x4 m; INTERNAL_get_worldToCameraMatrix(out m); return m; } set { INTERNAL_set_worldToCameraMatrix(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);
        public Matrix4x4 projectionMatrix { get { Matrix4x4 m; INTERNAL_get_projectionMatrix(out m); return m; } set { INTERNAL_set_projectionMatrix(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetAspect(Camera self);
        public Vector3 velocity { get { Vector3 v; INTERNAL_get_velocity(out v); return v; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        public CameraClearFlags clearFlags { get { EnsureEngineObject(); return get_clearFlags(this); } set { set_clearFlags(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern CameraClearFlags get_clearFlags(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_clearFlags(Camera self, CameraClearFlags value);

        public Vector3 WorldToScreenPoint(Vector3 position) { return INTERNAL_CALL_WorldToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);
        public Vector3 WorldToViewportPoint(Vector3 position) { return INTERNAL_CALL_WorldToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToScreenPoint(Vector3 position) { return INTERNAL_CALL_ViewportToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);
        public Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);
        public Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

        public static extern Camera main { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Camera[] allCameras { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float GetScreenWidth();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float GetScreenHeight();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DoClear();

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderWithShader(Shader shader, string replacementTag);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderDontRestore();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupCurrent(Camera cur);
        public bool RenderToCubemap(Cubemap cubemap) { return Internal_RenderToCubemapTexture(cubemap, 63); }
        public bool RenderToCubemap(Cubemap cubemap, int faceMask) { return Internal_RenderToCubemapTexture(cubemap, faceMask); }
        public bool RenderToCubemap(RenderTexture cubemap) { return Internal_RenderToCubemapRT(cubemap, 63); }
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask) { return Internal_RenderToCubemapRT(cubemap, faceMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetReplacementShader(Shader shader, string replacementTag);
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);
        public bool useOcclusionCulling { get { EnsureEngineObject(); return get_useOcclusionCulling(this); } set { set_useOcclusionCulling(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_useOcclusionCulling(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_useOcclusionCulling(Camera self, bool value);
        public extern float[] layerCullDistances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public bool layerCullSpherical { get { EnsureEngineObject(); return get_layerCullSpherical(this); } set { set_layerCullSpherical(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_layerCullSpherical(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_layerCullSpherical(Camera self, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyFrom(Camera other);
        public DepthTextureMode depthTextureMode { get { EnsureEngineObject(); return get_depthTextureMode(this); } set { set_depthTextureMode(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern DepthTextureMode get_depthTextureMode(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_depthTextureMode(Camera self, DepthTextureMode value);
        public bool clearStencilAfterLightingPass { get { EnsureEngineObject(); return get_clearStencilAfterLightingPass(this); } set { set_clearStencilAfterLightingPass(this, value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool get_clearStencilAfterLightingPass(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_clearStencilAfterLightingPass(Camera self, bool value);
    }
}
