using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// Camera and light bindings: settings written here are checked on the engine objects by the tests.
public static class CameraScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
    static string R(Rect r) { return F(r.x) + " " + F(r.y) + " " + F(r.width) + " " + F(r.height); }
    static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }

    // The camera's transform through the component shortcut (made on first use, the same wrapper after),
    // moved: the camera, which listens for changes of its transform, sees its new view.
    public static string MoveThroughComponent(Camera c)
    {
        Transform first = c.transform;
        Transform second = c.transform;
        float before = c.worldToCameraMatrix.m03;
        first.position = new Vector3(5F, 0F, 0F);
        return new Checks().Add("same wrapper", object.ReferenceEquals(first, second))
            .Add("game object's", object.ReferenceEquals(first, c.gameObject.transform))
            .Add("view before", F(before)).Add("view after", F(c.worldToCameraMatrix.m03)).ToString();
    }

    // A bare transform moved (nothing listens yet), then given a camera and moved again through the
    // camera's shortcut and directly: the camera sees each move after it arrived.
    public static string CameraAddedAfterAMove(Transform t)
    {
        t.position = new Vector3(1F, 0F, 0F);
        Camera c = t.gameObject.AddComponent<Camera>();
        float before = c.worldToCameraMatrix.m03;
        c.transform.position = new Vector3(5F, 0F, 0F);
        float moved = c.worldToCameraMatrix.m03;
        Vector3 p = t.position;
        p.x += 2F;
        t.position = p;
        return new Checks().Add("view before", F(before)).Add("view after the shortcut's move", F(moved))
            .Add("view after the mover's step", F(c.worldToCameraMatrix.m03)).ToString();
    }

    static object CallHidden(Type type, string name, object self, params object[] arguments)
    {
        MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance);
        try { return method.Invoke(self, arguments); }
        catch (TargetInvocationException e) { throw e.InnerException; }
    }

    public static string SetAndRead(Camera c)
    {
        c.fieldOfView = 42F;
        c.nearClipPlane = 0.5F;
        c.farClipPlane = 500F;
        c.renderingPath = RenderingPath.VertexLit;
        c.hdr = true;
        c.orthographicSize = 7F;
        c.orthographic = true;
        c.transparencySortMode = TransparencySortMode.Orthographic;
        c.depth = 3F;
        c.aspect = 2F;
        c.cullingMask = 0x55;
        c.eventMask = 0x33;
        c.backgroundColor = new Color(0.1F, 0.2F, 0.3F, 0.4F);
        c.rect = new Rect(0.1F, 0.2F, 0.5F, 0.6F);
        c.clearFlags = CameraClearFlags.Depth;
        c.useOcclusionCulling = false;
        c.layerCullSpherical = true;
        c.depthTextureMode = DepthTextureMode.Depth;
        c.clearStencilAfterLightingPass = true;
        float[] distances = new float[32];
        distances[5] = 9F;
        c.layerCullDistances = distances;
        float[] back = c.layerCullDistances;
        return new Checks().Add("fieldOfView", F(c.fieldOfView)).Add("nearClipPlane", F(c.nearClipPlane)).Add("farClipPlane", F(c.farClipPlane))
            .Add("renderingPath", c.renderingPath).Add("orthographicSize", F(c.orthographicSize)).Add("orthographic", c.orthographic)
            .Add("transparencySortMode", c.transparencySortMode).Add("depth", F(c.depth)).Add("aspect", F(c.aspect))
            .Add("cullingMask", c.cullingMask).Add("eventMask", c.eventMask).Add("backgroundColor", C(c.backgroundColor)).Add("rect", R(c.rect))
            .Add("clearFlags", c.clearFlags).Add("useOcclusionCulling", c.useOcclusionCulling).Add("layerCullSpherical", c.layerCullSpherical)
            .Add("depthTextureMode", c.depthTextureMode).Add("clearStencilAfterLightingPass", c.clearStencilAfterLightingPass)
            .Add("layerCullDistances", back.Length + " " + F(back[5])).Add("velocity", V(c.velocity)).ToString();
    }

    // The pixel rectangle over a 640 x 480 window, the matrices and their resets.
    public static string PixelsAndMatrices(Camera c)
    {
        c.pixelRect = new Rect(64F, 48F, 320F, 240F);
        Checks checks = new Checks().Add("rect", R(c.rect)).Add("pixelRect", R(c.pixelRect)).Add("pixelWidth", F(c.pixelWidth))
            .Add("pixelHeight", F(c.pixelHeight));
        Matrix4x4 view = Matrix4x4.identity;
        view.m03 = 5F;
        c.worldToCameraMatrix = view;
        checks.Add("worldToCameraMatrix", F(c.worldToCameraMatrix.m03)).Add("cameraToWorldMatrix", F(c.cameraToWorldMatrix.m03));
        c.ResetWorldToCameraMatrix();
        checks.Add("after ResetWorldToCameraMatrix", F(c.worldToCameraMatrix.m03));
        Matrix4x4 projection = Matrix4x4.identity;
        projection.m00 = 3F;
        c.projectionMatrix = projection;
        checks.Add("projectionMatrix", F(c.projectionMatrix.m00));
        c.ResetProjectionMatrix();
        c.aspect = 4F;
        c.ResetAspect();
        return checks.Add("aspect after ResetAspect", F(c.aspect)).ToString();
    }

    public static string Statics(Camera c, Camera other, Shader shader)
    {
        Checks checks = new Checks().Add("main", Camera.main == c).Add("current", Camera.current == null)
            .Add("allCameras", Camera.allCameras.Length).Add("first camera", Camera.allCameras[0] == c)
            .Add("GetScreenWidth", F((float)CallHidden(typeof(Camera), "GetScreenWidth", null)))
            .Add("GetScreenHeight", F((float)CallHidden(typeof(Camera), "GetScreenHeight", null)))
            .Add("IsFiltered", CallHidden(typeof(Camera), "IsFiltered", c, new object[] { null }))
            .Add("actualRenderingPath", c.actualRenderingPath).Add("hdr", c.hdr).Add("targetTexture", c.targetTexture == null);
        c.targetTexture = null;
        c.DoClear();
        other.fieldOfView = 77F;
        c.CopyFrom(other);
        checks.Add("fieldOfView after CopyFrom", F(c.fieldOfView));
        c.CopyFrom(null);
        c.SetReplacementShader(shader, "RenderType");
        return checks.ToString();
    }

    public static void ResetReplacement(Camera c) { c.ResetReplacementShader(); }

    public static void SetTargetBuffers(Camera c, RenderBuffer color, RenderBuffer depth) { c.SetTargetBuffers(color, depth); }

    public static string CullDistances(Camera c, int length)
    {
        try { c.layerCullDistances = length < 0 ? null : new float[length]; return "no exception"; }
        catch (Exception e) { return e.GetType().Name + ": '" + e.Message + "'"; }
    }

    // The conversions in a fixed order, every component at full precision.
    public static string Convert(Camera c, Vector3 world, Vector3 viewport, Vector3 screen)
    {
        List<float> values = new List<float>();
        Action<Vector3> add = v => { values.Add(v.x); values.Add(v.y); values.Add(v.z); };
        add(c.WorldToScreenPoint(world));
        add(c.WorldToViewportPoint(world));
        add(c.ViewportToWorldPoint(viewport));
        add(c.ViewportToScreenPoint(viewport));
        Ray viewportRay = c.ViewportPointToRay(viewport);
        add(viewportRay.origin);
        add(viewportRay.direction);
        add(c.ScreenToWorldPoint(screen));
        add(c.ScreenToViewportPoint(screen));
        Ray screenRay = c.ScreenPointToRay(screen);
        add(screenRay.origin);
        add(screenRay.direction);
        string[] text = new string[values.Count];
        for (int i = 0; i < values.Count; ++i)
            text[i] = values[i].ToString("R", CultureInfo.InvariantCulture);
        return string.Join(" ", text);
    }

    // Each member on a destroyed camera or light: the names of those that did not raise the empty
    // null-reference exception.
    static void Expect(List<string> wrong, string name, Action call)
    {
        try { call(); wrong.Add(name + ": no exception"); }
        catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
        catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
    }

    public static string DestroyedCamera(Camera c, Camera live)
    {
        List<string> wrong = new List<string>();
        Expect(wrong, "fieldOfView", () => { float x = c.fieldOfView; });
        Expect(wrong, "set_fieldOfView", () => { c.fieldOfView = 1F; });
        Expect(wrong, "nearClipPlane", () => { float x = c.nearClipPlane; });
        Expect(wrong, "set_nearClipPlane", () => { c.nearClipPlane = 1F; });
        Expect(wrong, "farClipPlane", () => { float x = c.farClipPlane; });
        Expect(wrong, "set_farClipPlane", () => { c.farClipPlane = 1F; });
        Expect(wrong, "renderingPath", () => { var x = c.renderingPath; });
        Expect(wrong, "set_renderingPath", () => { c.renderingPath = RenderingPath.Forward; });
        Expect(wrong, "actualRenderingPath", () => { var x = c.actualRenderingPath; });
        Expect(wrong, "hdr", () => { bool x = c.hdr; });
        Expect(wrong, "set_hdr", () => { c.hdr = true; });
        Expect(wrong, "orthographicSize", () => { float x = c.orthographicSize; });
        Expect(wrong, "set_orthographicSize", () => { c.orthographicSize = 1F; });
        Expect(wrong, "orthographic", () => { bool x = c.orthographic; });
        Expect(wrong, "set_orthographic", () => { c.orthographic = true; });
        Expect(wrong, "transparencySortMode", () => { var x = c.transparencySortMode; });
        Expect(wrong, "set_transparencySortMode", () => { c.transparencySortMode = TransparencySortMode.Default; });
        Expect(wrong, "depth", () => { float x = c.depth; });
        Expect(wrong, "set_depth", () => { c.depth = 1F; });
        Expect(wrong, "aspect", () => { float x = c.aspect; });
        Expect(wrong, "set_aspect", () => { c.aspect = 1F; });
        Expect(wrong, "cullingMask", () => { int x = c.cullingMask; });
        Expect(wrong, "set_cullingMask", () => { c.cullingMask = 1; });
        Expect(wrong, "eventMask", () => { int x = c.eventMask; });
        Expect(wrong, "set_eventMask", () => { c.eventMask = 1; });
        Expect(wrong, "backgroundColor", () => { Color x = c.backgroundColor; });
        Expect(wrong, "set_backgroundColor", () => { c.backgroundColor = Color.red; });
        Expect(wrong, "rect", () => { Rect x = c.rect; });
        Expect(wrong, "set_rect", () => { c.rect = new Rect(0F, 0F, 1F, 1F); });
        Expect(wrong, "pixelRect", () => { Rect x = c.pixelRect; });
        Expect(wrong, "set_pixelRect", () => { c.pixelRect = new Rect(0F, 0F, 1F, 1F); });
        Expect(wrong, "targetTexture", () => { var x = c.targetTexture; });
        Expect(wrong, "set_targetTexture", () => { c.targetTexture = null; });
        Expect(wrong, "SetTargetBuffers", () => { c.SetTargetBuffers(new RenderBuffer(), new RenderBuffer()); });
        Expect(wrong, "pixelWidth", () => { float x = c.pixelWidth; });
        Expect(wrong, "pixelHeight", () => { float x = c.pixelHeight; });
        Expect(wrong, "cameraToWorldMatrix", () => { var x = c.cameraToWorldMatrix; });
        Expect(wrong, "worldToCameraMatrix", () => { var x = c.worldToCameraMatrix; });
        Expect(wrong, "set_worldToCameraMatrix", () => { c.worldToCameraMatrix = Matrix4x4.identity; });
        Expect(wrong, "ResetWorldToCameraMatrix", () => { c.ResetWorldToCameraMatrix(); });
        Expect(wrong, "projectionMatrix", () => { var x = c.projectionMatrix; });
        Expect(wrong, "set_projectionMatrix", () => { c.projectionMatrix = Matrix4x4.identity; });
        Expect(wrong, "ResetProjectionMatrix", () => { c.ResetProjectionMatrix(); });
        Expect(wrong, "ResetAspect", () => { c.ResetAspect(); });
        Expect(wrong, "velocity", () => { var x = c.velocity; });
        Expect(wrong, "clearFlags", () => { var x = c.clearFlags; });
        Expect(wrong, "set_clearFlags", () => { c.clearFlags = CameraClearFlags.Skybox; });
        Expect(wrong, "WorldToScreenPoint", () => { c.WorldToScreenPoint(Vector3.zero); });
        Expect(wrong, "WorldToViewportPoint", () => { c.WorldToViewportPoint(Vector3.zero); });
        Expect(wrong, "ViewportToWorldPoint", () => { c.ViewportToWorldPoint(Vector3.zero); });
        Expect(wrong, "ScreenToWorldPoint", () => { c.ScreenToWorldPoint(Vector3.zero); });
        Expect(wrong, "ScreenToViewportPoint", () => { c.ScreenToViewportPoint(Vector3.zero); });
        Expect(wrong, "ViewportToScreenPoint", () => { c.ViewportToScreenPoint(Vector3.zero); });
        Expect(wrong, "ViewportPointToRay", () => { c.ViewportPointToRay(Vector3.zero); });
        Expect(wrong, "ScreenPointToRay", () => { c.ScreenPointToRay(Vector3.zero); });
        Expect(wrong, "DoClear", () => { c.DoClear(); });
        Expect(wrong, "Render", () => { c.Render(); });
        Expect(wrong, "RenderWithShader", () => { c.RenderWithShader(null, ""); });
        Expect(wrong, "RenderDontRestore", () => { c.RenderDontRestore(); });
        Expect(wrong, "SetReplacementShader", () => { c.SetReplacementShader(null, ""); });
        Expect(wrong, "ResetReplacementShader", () => { c.ResetReplacementShader(); });
        Expect(wrong, "useOcclusionCulling", () => { bool x = c.useOcclusionCulling; });
        Expect(wrong, "set_useOcclusionCulling", () => { c.useOcclusionCulling = true; });
        Expect(wrong, "layerCullDistances", () => { var x = c.layerCullDistances; });
        Expect(wrong, "set_layerCullDistances", () => { c.layerCullDistances = new float[32]; });
        Expect(wrong, "layerCullSpherical", () => { bool x = c.layerCullSpherical; });
        Expect(wrong, "set_layerCullSpherical", () => { c.layerCullSpherical = true; });
        Expect(wrong, "CopyFrom", () => { c.CopyFrom(live); });
        Expect(wrong, "depthTextureMode", () => { var x = c.depthTextureMode; });
        Expect(wrong, "set_depthTextureMode", () => { c.depthTextureMode = DepthTextureMode.None; });
        Expect(wrong, "clearStencilAfterLightingPass", () => { bool x = c.clearStencilAfterLightingPass; });
        Expect(wrong, "set_clearStencilAfterLightingPass", () => { c.clearStencilAfterLightingPass = true; });
        return string.Join("\n", wrong.ToArray());
    }

    // Renders on request: Render and RenderWithShader put the current camera back, RenderDontRestore
    // leaves the rendered camera current; SetupCurrent makes a camera (or none) current.
    public static string RenderOnRequest(Camera c, Shader shader)
    {
        Checks checks = new Checks();
        c.Render();
        checks.Add("current after Render", Camera.current == null);
        c.RenderWithShader(shader, "RenderType");
        c.RenderWithShader(null, "");
        checks.Add("current after RenderWithShader", Camera.current == null);
        c.RenderDontRestore();
        checks.Add("current after RenderDontRestore", Camera.current == c);
        Camera.SetupCurrent(null);
        checks.Add("current after SetupCurrent(null)", Camera.current == null);
        Camera.SetupCurrent(c);
        return checks.Add("current after SetupCurrent", Camera.current == c).ToString();
    }

    // The cube-map renders with each kind of target: the result, or the exception's type and message.
    public static string RenderToCubemap(Camera c, int kind, Cubemap cubemap, RenderTexture texture)
    {
        try
        {
            switch (kind)
            {
                case 0: return c.RenderToCubemap(cubemap).ToString();
                case 1: return c.RenderToCubemap(cubemap, 5).ToString();
                case 2: return c.RenderToCubemap(texture).ToString();
                default: return c.RenderToCubemap(texture, 5).ToString();
            }
        }
        catch (Exception e) { return e.GetType().Name + ": '" + e.Message + "'"; }
    }

    public static float ReadFieldOfView(Camera c, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += c.fieldOfView;
        return sum;
    }
}

public static class LightScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }

    public static string SetAndRead(Light l, Texture cookie)
    {
        l.type = LightType.Spot;
        l.color = new Color(0.5F, 0.25F, 1F, 1F);
        l.intensity = 2F;
        l.shadows = LightShadows.Soft;
        l.shadowStrength = 0.75F;
        l.shadowBias = 0.125F;
        l.shadowSoftness = 3F;
        l.shadowSoftnessFade = 1.5F;
        l.range = 12F;
        l.spotAngle = 45F;
        l.cookie = cookie;
        l.flare = null;
        l.renderMode = LightRenderMode.ForcePixel;
        l.alreadyLightmapped = true;
        l.cullingMask = 0x6;
        Light.pixelLightCount = 3;
        return new Checks().Add("type", l.type).Add("color", C(l.color)).Add("intensity", F(l.intensity)).Add("shadows", l.shadows)
            .Add("shadowStrength", F(l.shadowStrength)).Add("shadowBias", F(l.shadowBias)).Add("shadowSoftness", F(l.shadowSoftness))
            .Add("shadowSoftnessFade", F(l.shadowSoftnessFade)).Add("range", F(l.range)).Add("spotAngle", F(l.spotAngle))
            .Add("cookie", l.cookie == cookie).Add("flare", l.flare == null).Add("renderMode", l.renderMode)
            .Add("alreadyLightmapped", l.alreadyLightmapped).Add("cullingMask", l.cullingMask).Add("pixelLightCount", Light.pixelLightCount).ToString();
    }

    public static string Range(Light l, float value) { l.range = value; return F(l.range); }

    public static int CountLights(int type, int layer) { return Light.GetLights((LightType)type, layer).Length; }

    public static string Destroyed(Light l)
    {
        List<string> wrong = new List<string>();
        Action<string, Action> expect = (name, call) => {
            try { call(); wrong.Add(name + ": no exception"); }
            catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        expect("type", () => { var x = l.type; });
        expect("set_type", () => { l.type = LightType.Point; });
        expect("color", () => { var x = l.color; });
        expect("set_color", () => { l.color = Color.red; });
        expect("intensity", () => { var x = l.intensity; });
        expect("set_intensity", () => { l.intensity = 1F; });
        expect("shadows", () => { var x = l.shadows; });
        expect("set_shadows", () => { l.shadows = LightShadows.None; });
        expect("shadowStrength", () => { var x = l.shadowStrength; });
        expect("set_shadowStrength", () => { l.shadowStrength = 1F; });
        expect("shadowBias", () => { var x = l.shadowBias; });
        expect("set_shadowBias", () => { l.shadowBias = 1F; });
        expect("shadowSoftness", () => { var x = l.shadowSoftness; });
        expect("set_shadowSoftness", () => { l.shadowSoftness = 1F; });
        expect("shadowSoftnessFade", () => { var x = l.shadowSoftnessFade; });
        expect("set_shadowSoftnessFade", () => { l.shadowSoftnessFade = 1F; });
        expect("range", () => { var x = l.range; });
        expect("set_range", () => { l.range = 1F; });
        expect("spotAngle", () => { var x = l.spotAngle; });
        expect("set_spotAngle", () => { l.spotAngle = 1F; });
        expect("cookie", () => { var x = l.cookie; });
        expect("set_cookie", () => { l.cookie = null; });
        expect("flare", () => { var x = l.flare; });
        expect("set_flare", () => { l.flare = null; });
        expect("renderMode", () => { var x = l.renderMode; });
        expect("set_renderMode", () => { l.renderMode = LightRenderMode.Auto; });
        expect("alreadyLightmapped", () => { var x = l.alreadyLightmapped; });
        expect("set_alreadyLightmapped", () => { l.alreadyLightmapped = true; });
        expect("cullingMask", () => { var x = l.cullingMask; });
        expect("set_cullingMask", () => { l.cullingMask = 1; });
        return string.Join("\n", wrong.ToArray());
    }
}
