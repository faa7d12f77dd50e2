using System;
using System.Globalization;
using NerinEngine;

// Procedural materials and textures, compute buffers and web-camera textures, as checks.
public static class ProceduralScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : Text(value);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static string Text(object value)
    {
        if (value is float)
            return F((float)value);
        if (value is Vector4)
        {
            Vector4 v = (Vector4)value;
            return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ", " + F(v.w) + ")";
        }
        if (value is Color)
        {
            Color c = (Color)value;
            return "(" + F(c.r) + ", " + F(c.g) + ", " + F(c.b) + ", " + F(c.a) + ")";
        }
        if (value is Array)
            return ((Array)value).Length.ToString() + " items";
        return value.ToString();
    }

    public static string MaterialCalls(ProceduralMaterial material, Texture2D image, Texture2D destroyed)
    {
        Checks checks = new Checks();
        ProceduralPropertyDescription[] descriptions = material.GetProceduralPropertyDescriptions();
        checks.Add("descriptions", descriptions.Length);
        ProceduralPropertyDescription rough = descriptions[1];
        checks.Add("rough", rough.name + "|" + rough.label + "|" + rough.group + "|" + rough.type + "|" + rough.hasRange + "|" + F(rough.minimum) + "|" + F(rough.maximum) + "|" + F(rough.step) + "|" + rough.enumOptions.Length);
        ProceduralPropertyDescription pattern = descriptions[3];
        checks.Add("pattern", pattern.type + "|" + string.Join(",", pattern.enumOptions));
        checks.Add("has Rough", material.HasProceduralProperty("Rough"))
            .Add("has rough", material.HasProceduralProperty("rough"));
        material.SetProceduralFloat("Rough", 3F);
        checks.Add("float clamped", Outcome(() => material.GetProceduralFloat("Rough")));
        material.SetProceduralBoolean("Rough", true);
        checks.Add("boolean", material.GetProceduralBoolean("Rough"));
        material.SetProceduralVector("Tint", new Vector4(0.25F, 0.5F, 0.75F, 1F));
        checks.Add("vector", Outcome(() => material.GetProceduralVector("Tint")));
        material.SetProceduralColor("Tint", new Color(1F, 0F, 0.5F, 0.25F));
        checks.Add("color", Outcome(() => material.GetProceduralColor("Tint")));
        material.SetProceduralEnum("Pattern", 0);
        checks.Add("enum", material.GetProceduralEnum("Pattern"));
        material.SetProceduralEnum("Pattern", 5);
        checks.Add("enum out of range", material.GetProceduralEnum("Pattern"));
        checks.Add("unknown float", Outcome(() => material.GetProceduralFloat("Nope")))
            .Add("unknown enum", material.GetProceduralEnum("Nope"))
            .Add("unknown texture", Outcome(() => material.GetProceduralTexture("Nope")));
        material.SetProceduralTexture("Mask", image);
        checks.Add("texture", Outcome(() => material.GetProceduralTexture("Mask") == image));
        material.SetProceduralTexture("Mask", destroyed);
        checks.Add("destroyed texture clears", Outcome(() => material.GetProceduralTexture("Mask")));
        material.CacheProceduralProperty("Tint", true);
        checks.Add("cached", material.IsProceduralPropertyCached("Tint"));
        material.ClearCache();
        checks.Add("cache cleared", material.IsProceduralPropertyCached("Tint"));
        checks.Add("cacheSize", material.cacheSize);
        material.animationUpdateRate = 100;
        checks.Add("animationUpdateRate", material.animationUpdateRate);
        checks.Add("rebuild immediately", material.RebuildTexturesImmediately())
            .Add("isProcessing", material.isProcessing)
            .Add("isSupported", ProceduralMaterial.isSupported)
            .Add("processor usage", ProceduralMaterial.substanceProcessorUsage);
        material.RebuildTextures();
        ProceduralMaterial.StopRebuilds();
        material.isLoadTimeGenerated = false;
        checks.Add("load time generated while animated", material.isLoadTimeGenerated)
            .Add("loadingBehavior", material.loadingBehavior);
        material.isReadable = true;
        checks.Add("isReadable", material.isReadable);
        string preset = material.preset;
        material.SetProceduralFloat("Rough", 0.125F);
        material.preset = preset;
        checks.Add("preset restores", Outcome(() => material.GetProceduralFloat("Rough")));
        Texture[] generated = material.GetGeneratedTextures();
        checks.Add("generated", generated.Length + " " + generated[0].GetType().Name + " " + generated[0].name);
        ProceduralTexture output = material.GetGeneratedTexture("Diffuse");
        checks.Add("generated by name", output != null)
            .Add("generated missing", Outcome(() => material.GetGeneratedTexture("Nope")))
            .Add("output type", output.GetProceduralOutputType())
            .Add("owner", output.GetProceduralMaterial() == material)
            .Add("has been generated", output.HasBeenGenerated())
            .Add("pixels 0 x 3", Outcome(() => output.GetPixels32(0, 0, 0, 3)))
            .Add("pixels 4 x 2", Outcome(() => output.GetPixels32(0, 0, 4, 2)));
        return checks.ToString();
    }

    public static string DestroyedCalls(ProceduralMaterial material, ProceduralTexture texture)
    {
        return new Checks()
            .Add("float", Outcome(() => material.GetProceduralFloat("Rough")))
            .Add("preset", Outcome(() => material.preset))
            .Add("pixels", Outcome(() => texture.GetPixels32(0, 0, 1, 1)))
            .ToString();
    }

    public static string ComputeCalls(ComputeShader shader)
    {
        Checks checks = new Checks();
        ComputeBuffer buffer = new ComputeBuffer(4, 16);
        checks.Add("count", buffer.count).Add("stride", buffer.stride);
        checks.Add("FindKernel missing", Outcome(() => shader.FindKernel("NoSuchKernel")));
        checks.Add("SetBuffer null", Outcome(() => { shader.SetBuffer(0, "_Data", null); return "done"; }));
        checks.Add("SetTexture null", Outcome(() => { shader.SetTexture(0, "_Tex", null); return "done"; }));
        checks.Add("SetFloats null", Outcome(() => { shader.SetFloats("_Values", null); return "done"; }));
        checks.Add("CopyCount nulls", Outcome(() => { ComputeBuffer.CopyCount(null, null, 0); return "done"; }));
        buffer.Release();
        checks.Add("count after release", Outcome(() => buffer.count));
        checks.Add("SetData after release", Outcome(() => { buffer.SetData(new int[4]); return "done"; }));
        checks.Add("release twice", Outcome(() => { buffer.Release(); return "done"; }));
        return checks.ToString();
    }

    public static string WebCamCalls()
    {
        Checks checks = new Checks();
        WebCamTexture camera = new WebCamTexture("", 640, 480, 30);
        checks.Add("devices", WebCamTexture.devices.Length)
            .Add("deviceName", camera.deviceName)
            .Add("requested", camera.requestedWidth + "x" + camera.requestedHeight + "@" + F(camera.requestedFPS));
        camera.Play();
        checks.Add("isPlaying", camera.isPlaying)
            .Add("didUpdateThisFrame", camera.didUpdateThisFrame)
            .Add("rotation", camera.videoRotationAngle)
            .Add("mirrored", camera.videoVerticallyMirrored)
            .Add("GetPixel", Outcome(() => camera.GetPixel(1, 1)))
            .Add("GetPixels empty", Outcome(() => camera.GetPixels(0, 0, 0, 10)))
            .Add("GetPixels", Outcome(() => { Color[] c = camera.GetPixels(0, 0, 2, 2); return c.Length + " " + Text(c[3]); }))
            .Add("GetPixels32 wrong length", Outcome(() => camera.GetPixels32(new Color32[3])))
            .Add("GetPixels32 null", Outcome(() => camera.GetPixels32(null)));
        camera.deviceName = "front";
        checks.Add("deviceName set", camera.deviceName);
        camera.Stop();
        return checks.ToString();
    }
}
