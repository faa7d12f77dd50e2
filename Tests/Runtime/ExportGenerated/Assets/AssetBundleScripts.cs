using System;
using System.Reflection;
using NerinEngine;
using NerinEngine.SocialPlatforms.GameCenter;

// The asset bundle, crash report and Game Center members from C#.
public static class AssetBundleScripts
{
    static Material s_HeldMaterial;

    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().FullName + ": " + e.Message;
        }
    }

    public static string FromMemory(byte[] junk)
    {
        Checks checks = new Checks();
        checks.Add("null", AssetBundle.CreateFromMemory(null) == null);
        AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(junk);
        checks.Add("done", request.isDone);
        checks.Add("progress", request.progress);
        checks.Add("bundle", request.assetBundle == null);
        return checks.ToString();
    }

    public static AssetBundleCreateRequest StartFromMemory(byte[] bytes)
    {
        return AssetBundle.CreateFromMemory(bytes);
    }

    public static string ReadRequest(AssetBundleCreateRequest request)
    {
        AssetBundle bundle = request.assetBundle;
        return bundle == null ? "null" : bundle.mainAsset.name;
    }

    public static string FromFile(string path)
    {
        Checks checks = new Checks();
        checks.Add("missing", AssetBundle.CreateFromFile(path + ".missing") == null);
        AssetBundle bundle = AssetBundle.CreateFromFile(path);
        checks.Add("main", bundle.mainAsset.name);
        checks.Add("contains", bundle.Contains("Assets/CUBE.prefab"));
        checks.Add("containsNot", bundle.Contains("assets/cube"));
        checks.Add("load", bundle.Load("assets/Cube.prefab").name);
        checks.Add("loadTransform", ((Transform)bundle.Load("assets/cube.prefab", typeof(Transform))).gameObject.name);
        checks.Add("loadOtherType", bundle.Load("assets/cube.prefab", typeof(Material)) == null);
        checks.Add("loadNullType", Outcome(() => bundle.Load("assets/cube.prefab", null)));
        checks.Add("loadAllNullType", Outcome(() => bundle.LoadAll(null)));
        NerinEngine.Object[] transforms = bundle.LoadAll(typeof(Transform));
        checks.Add("loadAll", transforms.Length + " " + transforms.GetType().GetElementType().Name);
        GameObject cube = (GameObject)bundle.Load("assets/cube.prefab", typeof(GameObject));
        bundle.Unload(true);
        checks.Add("unloaded", cube == null);
        checks.Add("destroyedLoadNullType", Outcome(() => bundle.Load("x", null)));
        checks.Add("destroyedContains", Outcome(() => bundle.Contains("x")));
        return checks.ToString();
    }

    public static AssetBundleRequest StartLoadAsync(string path)
    {
        AssetBundle bundle = AssetBundle.CreateFromFile(path);
        return bundle.LoadAsync("ASSETS/cube.prefab", typeof(GameObject));
    }

    public static string FinishLoadAsync(AssetBundleRequest request)
    {
        string name = request.asset.name;
        AssetBundle bundle = (AssetBundle)typeof(AssetBundleRequest).GetField("m_AssetBundle", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(request);
        bundle.Unload(true);
        return name;
    }

    public static void HoldMaterial(Material material) { s_HeldMaterial = material; }
    public static void DropMaterial() { s_HeldMaterial = null; }

    public static string CrashReports()
    {
        Checks checks = new Checks();
        checks.Add("reports", CrashReport.reports.Length);
        checks.Add("last", CrashReport.lastReport == null);
        MethodInfo remove = typeof(CrashReport).GetMethod("RemoveReport", BindingFlags.NonPublic | BindingFlags.Static);
        checks.Add("remove", remove.Invoke(null, new object[] { "any" }));
        MethodInfo data = typeof(CrashReport).GetMethod("GetReportData", BindingFlags.NonPublic | BindingFlags.Static);
        object[] arguments = new object[] { "any", 5.0, "text" };
        data.Invoke(null, arguments);
        checks.Add("time", arguments[1]);
        checks.Add("text", "[" + arguments[2] + "]");
        return checks.ToString();
    }

    // The native members are internal to the engine assembly.
    static object Platform(string name, params object[] arguments)
    {
        return typeof(GameCenterPlatform).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, arguments);
    }

    static object Board(GcLeaderboard board, string name, params object[] arguments)
    {
        return typeof(GcLeaderboard).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance).Invoke(board, arguments);
    }

    public static string GameCenterAnswers()
    {
        Checks checks = new Checks();
        checks.Add("authenticated", Platform("Internal_Authenticated"));
        checks.Add("underage", Platform("Internal_Underage"));
        checks.Add("name", "[" + Platform("Internal_UserName") + "]");
        checks.Add("id", "[" + Platform("Internal_UserID") + "]");
        GcLeaderboard board = new GcLeaderboard();
        FieldInfo field = typeof(GcLeaderboard).GetField("m_InternalLeaderboard", BindingFlags.NonPublic | BindingFlags.Instance);
        Board(board, "Internal_LoadScores", "category", 1, 10, 0, 2);
        checks.Add("wrapper", (IntPtr)field.GetValue(board) != IntPtr.Zero);
        Board(board, "Internal_LoadScoresWithUsers", "category", 2, new string[] { "a", "b" });
        checks.Add("loading", Board(board, "Loading"));
        board.Dispose();
        checks.Add("disposed", (IntPtr)field.GetValue(board) == IntPtr.Zero);
        board.Dispose();
        checks.Add("disposedTwice", (IntPtr)field.GetValue(board) == IntPtr.Zero);
        return checks.ToString();
    }
}

// A scriptable object that records its OnDisable, and a behaviour whose coroutine keeps one alive.
public class HeldAsset : ScriptableObject
{
    public static string Trace = "";
    void OnDisable() { Trace += name + " "; }
}

public class AssetHolder : RiduRerereviz
{
    public System.Collections.IEnumerator Hold(HeldAsset asset)
    {
        while (asset != null)
            yield return null;
    }
}

public static class CollectionScripts
{
    static GameObject s_Holder;

    // Returns the instance IDs of the held and the loose scriptable object.
    public static string Start()
    {
        HeldAsset.Trace = "";
        s_Holder = new GameObject("Holder");
        AssetHolder holder = s_Holder.AddComponent<AssetHolder>();
        HeldAsset kept = ScriptableObject.CreateInstance<HeldAsset>();
        kept.name = "kept";
        HeldAsset loose = ScriptableObject.CreateInstance<HeldAsset>();
        loose.name = "loose";
        holder.StartCoroutine(holder.Hold(kept));
        return kept.GetInstanceID() + " " + loose.GetInstanceID();
    }

    public static string Trace() { return HeldAsset.Trace; }

    public static void Drop()
    {
        NerinEngine.Object.DestroyImmediate(s_Holder);
        s_Holder = null;
    }
}
