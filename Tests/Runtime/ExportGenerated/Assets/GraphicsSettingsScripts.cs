using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// Render settings, quality settings and the global shader state, as scripts set them.
public static class GraphicsSettingsScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }

    public static string RenderSettingsRoundTrip(Material skybox)
    {
        RenderSettings.fog = true;
        RenderSettings.fogMode = FogMode.Exponential;
        RenderSettings.fogColor = new Color(0.25F, 0.5F, 0.75F, 1F);
        RenderSettings.fogDensity = 0.125F;
        RenderSettings.fogStartDistance = 3F;
        RenderSettings.fogEndDistance = 30F;
        RenderSettings.ambientLight = new Color(0.1F, 0.2F, 0.3F, 1F);
        RenderSettings.haloStrength = 0.5F;
        RenderSettings.flareStrength = 0.25F;
        RenderSettings.skybox = skybox;
        return new Checks().Add("fog", RenderSettings.fog).Add("fogMode", RenderSettings.fogMode).Add("fogColor", C(RenderSettings.fogColor))
            .Add("fogDensity", F(RenderSettings.fogDensity)).Add("fogStartDistance", F(RenderSettings.fogStartDistance))
            .Add("fogEndDistance", F(RenderSettings.fogEndDistance)).Add("ambientLight", C(RenderSettings.ambientLight))
            .Add("haloStrength", F(RenderSettings.haloStrength)).Add("flareStrength", F(RenderSettings.flareStrength))
            .Add("skybox", RenderSettings.skybox == skybox).ToString();
    }

    public static void ClearSkybox() { RenderSettings.skybox = null; }

    public static string QualityRoundTrip()
    {
        QualitySettings.SetQualityLevel(2, false);
        Checks checks = new Checks().Add("names", string.Join(",", QualitySettings.names)).Add("GetQualityLevel", QualitySettings.GetQualityLevel());
        QualitySettings.currentLevel = 3;
        checks.Add("currentLevel", QualitySettings.currentLevel);
        QualitySettings.pixelLightCount = 5;
        QualitySettings.shadowProjection = ShadowProjection.CloseFit;
        QualitySettings.shadowCascades = 2;
        QualitySettings.shadowDistance = 70F;
        QualitySettings.masterTextureLimit = 1;
        QualitySettings.lodBias = 1.5F;
        QualitySettings.maximumLODLevel = 2;
        QualitySettings.particleRaycastBudget = 64;
        QualitySettings.softVegetation = true;
        QualitySettings.vSyncCount = 1;
        QualitySettings.antiAliasing = 4;
        QualitySettings.blendWeights = BlendWeights.TwoBones;
        QualitySettings.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
        return checks.Add("pixelLightCount", QualitySettings.pixelLightCount).Add("shadowProjection", QualitySettings.shadowProjection)
            .Add("shadowCascades", QualitySettings.shadowCascades).Add("shadowDistance", F(QualitySettings.shadowDistance))
            .Add("masterTextureLimit", QualitySettings.masterTextureLimit).Add("lodBias", F(QualitySettings.lodBias))
            .Add("maximumLODLevel", QualitySettings.maximumLODLevel).Add("particleRaycastBudget", QualitySettings.particleRaycastBudget)
            .Add("softVegetation", QualitySettings.softVegetation).Add("vSyncCount", QualitySettings.vSyncCount)
            .Add("antiAliasing", QualitySettings.antiAliasing).Add("blendWeights", QualitySettings.blendWeights)
            .Add("anisotropicFiltering", QualitySettings.anisotropicFiltering).Add("desiredColorSpace", QualitySettings.desiredColorSpace)
            .Add("activeColorSpace", QualitySettings.activeColorSpace).ToString();
    }

    public static int MaxQueuedFrames(int value) { QualitySettings.maxQueuedFrames = value; return QualitySettings.maxQueuedFrames; }

    public static string StepLevels(int start)
    {
        QualitySettings.SetQualityLevel(start, false);
        QualitySettings.IncreaseLevel(false);
        int up = QualitySettings.currentLevel;
        QualitySettings.DecreaseLevel(true);
        return up + " " + QualitySettings.currentLevel;
    }

    public static string GlobalTexture(Texture texture)
    {
        try { Shader.SetGlobalTexture("_GlobalTex", texture); return "set"; }
        catch (NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    public static string ShaderState(Shader shader)
    {
        int first = Shader.PropertyToID("_Glow");
        int again = Shader.PropertyToID("_Glow");
        Shader.SetGlobalFloat("_Glow", 0.75F);
        Shader.SetGlobalColor("_Tint", new Color(1F, 0.5F, 0.25F, 0.125F));
        Matrix4x4 m = Matrix4x4.identity;
        m.m03 = 4F;
        Shader.SetGlobalMatrix("_Placement", m);
        Shader.SetGlobalBuffer("_Buffer", null);
        Shader.globalMaximumLOD = 300;
        shader.maximumLOD = 200;
        return new Checks().Add("PropertyToID stable", first == again).Add("PropertyToID", first).Add("globalMaximumLOD", Shader.globalMaximumLOD)
            .Add("maximumLOD", shader.maximumLOD).Add("isSupported", shader.isSupported).Add("renderQueue", shader.renderQueue)
            .Add("Find missing", Shader.Find("No Such Shader") == null).ToString();
    }

    public static void Keyword(string name, bool enable)
    {
        if (enable)
            Shader.EnableKeyword(name);
        else
            Shader.DisableKeyword(name);
    }

    public static void TexGenAndMatrixName(string name, string matrixName)
    {
        Shader.SetGlobalTexGenMode(name, TexGenMode.CubeReflect);
        Shader.SetGlobalTextureMatrixName(name, matrixName);
    }

    public static bool FindBuiltin(string name)
    {
        MethodInfo method = typeof(Shader).GetMethod("FindBuiltin", BindingFlags.NonPublic | BindingFlags.Static);
        return method.Invoke(null, new object[] { name }) != null;
    }

    public static string DestroyedShader(Shader s)
    {
        List<string> wrong = new List<string>();
        Action<string, Action> expect = (name, call) => {
            try { call(); wrong.Add(name + ": no exception"); }
            catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        expect("isSupported", () => { var x = s.isSupported; });
        expect("maximumLOD", () => { var x = s.maximumLOD; });
        expect("set_maximumLOD", () => { s.maximumLOD = 1; });
        expect("renderQueue", () => { var x = s.renderQueue; });
        return string.Join("\n", wrong.ToArray());
    }
}

// Occlusion areas and portals, and the shader warm-up.
public static class OcclusionScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

    public static string SetAndRead(OcclusionArea area, OcclusionPortal portal)
    {
        area.center = new Vector3(1F, 2F, 3F);
        area.size = new Vector3(4F, 5F, 6F);
        portal.open = false;
        Checks checks = new Checks().Add("center", V(area.center)).Add("size", V(area.size)).Add("open", portal.open);
        portal.open = true;
        return checks.Add("open again", portal.open).ToString();
    }

    public static string Destroyed(OcclusionArea area, OcclusionPortal portal)
    {
        List<string> wrong = new List<string>();
        Action<string, Action> expect = (name, call) => {
            try { call(); wrong.Add(name + ": no exception"); }
            catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        expect("center", () => { var x = area.center; });
        expect("set_center", () => { area.center = Vector3.zero; });
        expect("size", () => { var x = area.size; });
        expect("set_size", () => { area.size = Vector3.zero; });
        expect("open", () => { var x = portal.open; });
        expect("set_open", () => { portal.open = true; });
        return string.Join("\n", wrong.ToArray());
    }

    public static void Warmup() { Shader.WarmupAllShaders(); }
}
