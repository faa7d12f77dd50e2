using System;
using System.Collections;
using System.IO;
using System.Reflection;
using NerinEngine;
using NerinEngine.SocialPlatforms.GameCenter;

// The asset bundles' suite, with crash reports and Game Center answers, run by the player on the
// end-to-end test's data folder, whose "StreamingAssets/suite.nerinbundle" holds the game objects "Sphere"
// (the main asset, "assets/sphere") and "Cube" ("assets/cube"). Every failed check is logged as
// "BundleSuite FAIL: <what>"; the last line is "BundleSuite done: <checks> checks, <failures> failed",
// after which the suite quits the player.
public class BundleSuite : RiduRerereviz
{
    int m_Checks;
    int m_Failures;

    void Check(bool ok, string what)
    {
        m_Checks++;
        if (!ok)
        {
            m_Failures++;
            Debug.LogError("BundleSuite FAIL: " + what);
        }
    }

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

    void Group(string name, Action checks)
    {
        Debug.Log("BundleSuite: " + name);
        try
        {
            checks();
        }
        catch (Exception e)
        {
            Check(false, name + " threw " + e.GetType().Name + ": " + e.Message);
        }
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    IEnumerator Run()
    {
        string path = Application.streamingAssetsPath + "/suite.nerinbundle";

        Group("from memory", () => {
            Check(AssetBundle.CreateFromMemory(null) == null, "a bundle from null memory is null");
            AssetBundleCreateRequest junk = AssetBundle.CreateFromMemory(new byte[] { (byte)'j', (byte)'u', (byte)'n', (byte)'k', 0, 1, 2, 3 });
            Check(junk.isDone, "a bundle from junk is done at once");
            Check(junk.progress == 1.0F, "a bundle from junk has progress 1: " + junk.progress);
            Check(junk.assetBundle == null, "a bundle from junk is null");
        });

        Debug.Log("BundleSuite: mounted from memory");
        AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(File.ReadAllBytes(path));
        yield return request;
        Group("memory bundle", () => {
            Check(request.isDone, "a yielded mount is done");
            AssetBundle bundle = request.assetBundle;
            Check(bundle != null && bundle.mainAsset.name == "Sphere", "the bundle from memory has its main asset");
            if (bundle != null)
                bundle.Unload(true);
        });

        Group("from file", () => {
            Check(AssetBundle.CreateFromFile(path + ".missing") == null, "a missing bundle file gives null");
            AssetBundle bundle = AssetBundle.CreateFromFile(path);
            Check(bundle.mainAsset.name == "Sphere", "the first root is the main asset");
            Check(bundle.Contains("Assets/CUBE"), "Contains ignores letter case");
            Check(!bundle.Contains("assets/cub"), "Contains wants the whole name");
            Check(bundle.Load("ASSETS/Cube").name == "Cube", "Load ignores letter case");
            Check(((Transform)bundle.Load("assets/cube", typeof(Transform))).gameObject.name == "Cube", "Load gives the component of the type asked");
            Check(bundle.Load("assets/cube", typeof(Material)) == null, "Load of a type the asset lacks gives null");
            Check(Outcome(() => bundle.Load("assets/cube", null)) == "System.NullReferenceException: (null)", "Load with a null type raises");
            Check(Outcome(() => bundle.LoadAll(null)) == "System.NullReferenceException: (null)", "LoadAll with a null type raises");
            GameObject cube = (GameObject)bundle.Load("assets/cube", typeof(GameObject));
            bundle.Unload(true);
            Check(cube == null, "Unload(true) destroys the loaded assets");
            Check(Outcome(() => bundle.Load("x", null)) == "System.NullReferenceException: (null)", "Load of an unloaded bundle raises");
            Check(Outcome(() => bundle.Contains("x")) == "System.NullReferenceException: ", "Contains of an unloaded bundle raises");
        });

        Debug.Log("BundleSuite: load async");
        AssetBundle asyncBundle = AssetBundle.CreateFromFile(path);
        AssetBundleRequest load = asyncBundle.LoadAsync("ASSETS/cube", typeof(GameObject));
        yield return load;
        Group("load async", () => {
            Check(load.isDone, "a yielded load is done");
            Check(load.asset != null && load.asset.name == "Cube", "LoadAsync gives the asset");
            asyncBundle.Unload(true);
        });

        Group("crash reports", () => {
            Check(CrashReport.reports.Length == 0, "there are no crash reports");
            Check(CrashReport.lastReport == null, "there is no last crash report");
            MethodInfo remove = typeof(CrashReport).GetMethod("RemoveReport", BindingFlags.NonPublic | BindingFlags.Static);
            Check(!(bool)remove.Invoke(null, new object[] { "any" }), "removing an unknown report fails");
            MethodInfo data = typeof(CrashReport).GetMethod("GetReportData", BindingFlags.NonPublic | BindingFlags.Static);
            object[] arguments = new object[] { "any", 5.0, "text" };
            data.Invoke(null, arguments);
            Check((double)arguments[1] == 0.0, "an unknown report's time is 0");
            Check((string)arguments[2] == "", "an unknown report's text is empty");
        });

        Group("game center", GameCenterChecks);

        Debug.Log("BundleSuite done: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }

    static object Platform(string name)
    {
        return typeof(GameCenterPlatform).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
    }

    static object Board(GcLeaderboard board, string name, params object[] arguments)
    {
        return typeof(GcLeaderboard).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance).Invoke(board, arguments);
    }

    void GameCenterChecks()
    {
        Check(!(bool)Platform("Internal_Authenticated"), "no user is authenticated");
        Check(!(bool)Platform("Internal_Underage"), "no user is under age");
        Check((string)Platform("Internal_UserName") == "", "the user name is empty");
        Check((string)Platform("Internal_UserID") == "", "the user ID is empty");
        GcLeaderboard board = new GcLeaderboard();
        FieldInfo field = typeof(GcLeaderboard).GetField("m_InternalLeaderboard", BindingFlags.NonPublic | BindingFlags.Instance);
        Board(board, "Internal_LoadScores", "category", 1, 10, 0, 2);
        Check((IntPtr)field.GetValue(board) != IntPtr.Zero, "loading scores makes the native leaderboard");
        Board(board, "Internal_LoadScoresWithUsers", "category", 2, new string[] { "a", "b" });
        Check(!(bool)Board(board, "Loading"), "an unavailable service is not loading");
        board.Dispose();
        Check((IntPtr)field.GetValue(board) == IntPtr.Zero, "Dispose releases the native leaderboard");
        board.Dispose();
        Check((IntPtr)field.GetValue(board) == IntPtr.Zero, "a second Dispose finds nothing");
    }
}
