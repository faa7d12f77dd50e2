using System;
using System.Globalization;
using NerinEngine;
using NerinEngineInternal;

// A script-defined asset for the scriptable-object calls.
public class TestAsset : ScriptableObject
{
    public int number = 7;
}

// Layer names, preferences, system facts, scriptable objects, resources and the profiler, as checks.
public static class SystemScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            if (value == null)
                return "null";
            if (value is float)
                return ((float)value).ToString("R", CultureInfo.InvariantCulture);
            return value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string Names(NerinEngine.Object[] objects)
    {
        if (objects == null)
            return "null";
        string[] names = new string[objects.Length];
        for (int i = 0; i < objects.Length; ++i)
            names[i] = objects[i] == null ? "null" : objects[i].name + ":" + objects[i].GetType().Name;
        return "[" + string.Join(", ", names) + "]";
    }

    static string Named(NerinEngine.Object o) { return o == null ? "null" : o.name + ":" + o.GetType().Name; }

    public static string Layers()
    {
        return new Checks()
            .Add("LayerToName 0", Outcome(() => LayerMask.LayerToName(0)))
            .Add("LayerToName 32", Outcome(() => LayerMask.LayerToName(32)))
            .Add("LayerToName -1", Outcome(() => LayerMask.LayerToName(-1)))
            .Add("LayerToName 9", Outcome(() => LayerMask.LayerToName(9)))
            .Add("NameToLayer Bindings Layer", Outcome(() => LayerMask.NameToLayer("Bindings Layer")))
            .Add("NameToLayer Default", Outcome(() => LayerMask.NameToLayer("Default")))
            .Add("NameToLayer unknown", Outcome(() => LayerMask.NameToLayer("No Such Layer")))
            .Add("NameToLayer null", Outcome(() => LayerMask.NameToLayer(null)))
            .ToString();
    }

    public static string Preferences()
    {
        PlayerPrefs.DeleteAll();
        Checks checks = new Checks()
            .Add("HasKey before", Outcome(() => PlayerPrefs.HasKey("score")))
            .Add("GetInt default", Outcome(() => PlayerPrefs.GetInt("score", 5)))
            .Add("GetString default", Outcome(() => PlayerPrefs.GetString("name", "nobody")));
        PlayerPrefs.SetInt("score", 42);
        PlayerPrefs.SetFloat("volume", 0.75F);
        PlayerPrefs.SetString("name", "Zo\u00eb");
        PlayerPrefs.SetInt("a@b", 3);
        checks.Add("GetInt", Outcome(() => PlayerPrefs.GetInt("score", 5)))
            .Add("GetFloat", Outcome(() => PlayerPrefs.GetFloat("volume", 0F)))
            .Add("GetString", Outcome(() => PlayerPrefs.GetString("name", "")))
            .Add("GetInt of a float", Outcome(() => PlayerPrefs.GetInt("volume", -1)))
            .Add("GetInt a_b", Outcome(() => PlayerPrefs.GetInt("a_b", 0)))
            .Add("HasKey after", Outcome(() => PlayerPrefs.HasKey("score")));
        PlayerPrefs.DeleteKey("score");
        checks.Add("HasKey deleted", Outcome(() => PlayerPrefs.HasKey("score")))
            .Add("Save", Outcome(() => { PlayerPrefs.Save(); return "done"; }));
        PlayerPrefs.DeleteAll();
        return checks.Add("HasKey after DeleteAll", Outcome(() => PlayerPrefs.HasKey("volume"))).ToString();
    }

    public static string Machine()
    {
        return new Checks()
            .Add("operatingSystem", SystemInfo.operatingSystem)
            .Add("processorType", SystemInfo.processorType)
            .Add("processorCount", SystemInfo.processorCount)
            .Add("systemMemorySize", SystemInfo.systemMemorySize)
            .Add("deviceUniqueIdentifier", SystemInfo.deviceUniqueIdentifier)
            .Add("deviceName", SystemInfo.deviceName)
            .Add("deviceModel", SystemInfo.deviceModel)
            .Add("supportsAccelerometer", SystemInfo.supportsAccelerometer)
            .Add("supportsGyroscope", SystemInfo.supportsGyroscope)
            .Add("supportsLocationService", SystemInfo.supportsLocationService)
            .Add("supportsVibration", SystemInfo.supportsVibration)
            .Add("deviceType", SystemInfo.deviceType)
            .ToString();
    }

    public static string Graphics()
    {
        return new Checks()
            .Add("graphicsMemorySize", SystemInfo.graphicsMemorySize)
            .Add("graphicsDeviceName", SystemInfo.graphicsDeviceName)
            .Add("graphicsDeviceVendor", SystemInfo.graphicsDeviceVendor)
            .Add("graphicsDeviceID", SystemInfo.graphicsDeviceID)
            .Add("graphicsDeviceVendorID", SystemInfo.graphicsDeviceVendorID)
            .Add("graphicsDeviceVersion", SystemInfo.graphicsDeviceVersion)
            .Add("graphicsShaderLevel", SystemInfo.graphicsShaderLevel)
            .Add("graphicsPixelFillrate", SystemInfo.graphicsPixelFillrate)
            .Add("supportsShadows", SystemInfo.supportsShadows)
            .Add("supportsRenderTextures", SystemInfo.supportsRenderTextures)
            .Add("supportsImageEffects", SystemInfo.supportsImageEffects)
            .Add("supports3DTextures", SystemInfo.supports3DTextures)
            .Add("supportsComputeShaders", SystemInfo.supportsComputeShaders)
            .Add("supportsInstancing", SystemInfo.supportsInstancing)
            .Add("supportedRenderTargetCount", SystemInfo.supportedRenderTargetCount)
            .Add("supportsStencil", SystemInfo.supportsStencil)
            .Add("supportsVertexPrograms", SystemInfo.supportsVertexPrograms)
            .Add("format ARGB32", SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGB32))
            .Add("format Depth", SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.Depth))
            .Add("format 20", SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)20))
            .Add("format -1", SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1)))
            .Add("npotSupport", SystemInfo.npotSupport)
            .Add("maxTextureSize", SystemInfo.maxTextureSize)
            .ToString();
    }

    public static string ScriptableObjects()
    {
        TestAsset made = ScriptableObject.CreateInstance("TestAsset") as TestAsset;
        TestAsset typed = ScriptableObject.CreateInstance<TestAsset>();
        TestAsset constructed = new TestAsset();
        Checks checks = new Checks()
            .Add("CreateInstance", made == null ? "null" : made.number.ToString())
            .Add("CreateInstance has an object", made != null && made.GetInstanceID() != 0)
            .Add("CreateInstance of type", typed == null ? "null" : typed.GetType().Name)
            .Add("constructed has an object", constructed.GetInstanceID() != 0)
            .Add("CreateInstance unknown", Outcome(() => ScriptableObject.CreateInstance("NoSuchAsset")))
            .Add("CreateInstance of a non-asset type", Outcome(() => ScriptableObject.CreateInstance(typeof(string))))
            .Add("SetDirty", Outcome(() => { made.SetDirty(); return "done"; }));
        NerinEngine.Object.DestroyImmediate(made);
        checks.Add("SetDirty destroyed", Outcome(() => { made.SetDirty(); return "done"; }));
        NerinEngine.Object.DestroyImmediate(typed);
        NerinEngine.Object.DestroyImmediate(constructed);
        return checks.ToString();
    }

    public static string ResourcesLoad()
    {
        return new Checks()
            .Add("Load Textures/Grass", Outcome(() => Named(Resources.Load("Textures/Grass", typeof(TextAsset)))))
            .Add("Load shared TextAsset", Outcome(() => Named(Resources.Load("shared", typeof(TextAsset)))))
            .Add("Load shared Transform", Outcome(() => Named(Resources.Load("shared", typeof(Transform)))))
            .Add("Load shared GameObject", Outcome(() => Named(Resources.Load("shared", typeof(GameObject)))))
            .Add("Load shared Camera", Outcome(() => Named(Resources.Load("shared", typeof(Camera)))))
            .Add("Load any", Outcome(() => Named(Resources.Load("SHARED"))))
            .Add("Load missing", Outcome(() => Named(Resources.Load("nothing", typeof(TextAsset)))))
            .Add("Load dead", Outcome(() => Named(Resources.Load("tex/dead", typeof(NerinEngine.Object)))))
            .Add("Load null type", Outcome(() => Resources.Load("shared", null)))
            .Add("LoadAll tex", Outcome(() => Names(Resources.LoadAll("tex", typeof(NerinEngine.Object)))))
            .Add("LoadAll TEX/", Outcome(() => Names(Resources.LoadAll("TEX/", typeof(TextAsset)))))
            .Add("LoadAll empty", Outcome(() => Names(Resources.LoadAll("", typeof(NerinEngine.Object)))))
            .Add("LoadAll Transform", Outcome(() => Names(Resources.LoadAll("", typeof(Transform)))))
            .Add("LoadAll none", Outcome(() => Names(Resources.LoadAll("nothing"))))
            .Add("LoadAll array type", Outcome(() => Resources.LoadAll("tex").GetType().Name))
            .Add("LoadAll null type", Outcome(() => Resources.LoadAll("tex", null)))
            .Add("LoadAssetAtPath", Outcome(() => Resources.LoadAssetAtPath("Assets/Textures/Grass.png", typeof(TextAsset))))
            .ToString();
    }

    public static string ResourcesOther(NerinEngine.Object hidden)
    {
        TextAsset[] all = (TextAsset[])Resources.FindObjectsOfTypeAll(typeof(TextAsset));
        bool hiddenFound = Array.IndexOf(all, hidden) >= 0;
        NerinEngine.Object[] including = NerinEngine.Object.FindObjectsOfTypeIncludingAssets(typeof(TextAsset));
        return new Checks()
            .Add("FindObjectsOfTypeAll has the hidden object", hiddenFound)
            .Add("FindObjectsOfTypeIncludingAssets has it", Array.IndexOf(including, hidden) >= 0)
            .Add("GetBuiltinResource empty", Outcome(() => Resources.GetBuiltinResource(typeof(TextAsset), "")))
            .Add("GetBuiltinResource null type", Outcome(() => Resources.GetBuiltinResource(null, "x")))
            .Add("GetBuiltinResource missing", Outcome(() => Resources.GetBuiltinResource(typeof(TextAsset), "none.txt")))
            .Add("UnloadAsset null", Outcome(() => { Resources.UnloadAsset(null); return "done"; }))
            .Add("UnloadAsset scene object", Outcome(() => { Resources.UnloadAsset(hidden); return hidden != null; }))
            .Add("UnloadUnusedAssets", Outcome(() => Resources.UnloadUnusedAssets().GetType().Name))
            .ToString();
    }

    public static string ProfilerCalls()
    {
        Profiler.logFile = "profile.log";
        Profiler.enableBinaryLog = true;
        Profiler.enabled = true;
        Profiler.AddFramesFromFile("frames.data");
        Profiler.BeginSample("sample");
        Profiler.BeginSample("sample", null);
        Profiler.EndSample();
        return new Checks()
            .Add("supported", Profiler.supported)
            .Add("logFile", Outcome(() => Profiler.logFile))
            .Add("enableBinaryLog", Profiler.enableBinaryLog)
            .Add("enabled", Profiler.enabled)
            .Add("usedHeapSize", Profiler.usedHeapSize)
            .Add("GetRuntimeMemorySize null", Profiler.GetRuntimeMemorySize(null))
            .Add("GetMonoHeapSize", Profiler.GetMonoHeapSize())
            .Add("GetMonoUsedSize", Profiler.GetMonoUsedSize())
            .Add("CaptureScreenshot", Outcome(() => { Reproduction.CaptureScreenshot(); return "done"; }))
            .ToString();
    }

    public static string MemoryTotals()
    {
        return Profiler.GetTotalAllocatedMemory() + " " + Profiler.GetTotalUnusedReservedMemory() + " " + Profiler.GetTotalReservedMemory();
    }
}
