using System;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using NerinEngine;

// Downloads, the bundle cache, text assets and the log writer from C#.
public static class WWWScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    public static WWW Start(string url) { return new WWW(url); }

    public static WWW Post(string url, byte[] data) { return new WWW(url, data); }

    // The header array as given, through the constructor's own start.
    public static WWW StartWithHeaderArray(string url, string[] headers)
    {
        WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
        typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(www, new object[] { url, null, headers });
        return www;
    }

    // "clip" or "null"; the clip (which holds the download) is destroyed again.
    public static string AudioClipOf(WWW www, bool stream)
    {
        AudioClip clip = www.GetAudioClip(false, stream);
        if (clip == null)
            return "null";
        NerinEngine.Object.DestroyImmediate(clip);
        return "clip";
    }

    public static bool IsDone(WWW www) { return www.isDone; }
    public static byte[] Bytes(WWW www) { return www.bytes; }
    public static int Size(WWW www) { return www.size; }
    public static string Text(WWW www) { return www.text; }
    public static string Error(WWW www) { return www.error; }
    public static string Url(WWW www) { return www.url; }
    public static string GetURL(string url) { return WWW.GetURL(url); }

    // The texture's size, then its pixels from the bottom row up, as "r,g,b,a" each.
    public static string TexturePixels(WWW www)
    {
        Texture2D texture = www.texture;
        StringBuilder text = new StringBuilder(texture.width + "x" + texture.height);
        foreach (Color32 c in texture.GetPixels32())
            text.Append(" " + c.r + "," + c.g + "," + c.b + "," + c.a);
        return text.ToString();
    }

    // Disposed twice, then each member's outcome.
    public static string DisposeTwice(WWW www)
    {
        www.Dispose();
        www.Dispose();
        return Outcome(() => www.isDone) + "|" + Outcome(() => www.bytes) + "|" + Outcome(() => www.error) + "|" +
               Outcome(() => www.url);
    }

    public static string TextAssetText(TextAsset asset) { return asset.text; }
    public static byte[] TextAssetBytes(TextAsset asset) { return asset.bytes; }
    public static string TextAssetTextOutcome(TextAsset asset) { return Outcome(() => asset.text); }

    public static void WriteToLog(string text)
    {
        Type writer = typeof(WWW).Assembly.GetType("NerinEngine.NerinLogWriter");
        writer.GetMethod("WriteStringToNerinLog", BindingFlags.Public | BindingFlags.Static).Invoke(null, new object[] { text });
    }

    public static string CachingState()
    {
        Caching.enabled = false;
        bool off = Caching.enabled;
        Caching.enabled = true;
        return off + " " + Caching.enabled + " " + Caching.DeleteFromCache("http://x/") + " " + Caching.GetVersionFromCache("http://x/") +
               " " + Caching.IsVersionCached("http://127.0.0.1:1/none", 1) + " " + (Caching.spaceFree == Caching.spaceAvailable) + " " +
               (Caching.spaceUsed == Caching.spaceOccupied) + " " + (Caching.index != null);
    }
}

// A behaviour whose coroutine waits for a download.
public class WWWWaiter : RiduRerereviz
{
    public static string Result = "";
    static GameObject s_Owner;

    System.Collections.IEnumerator Fetch(string url)
    {
        WWW www = new WWW(url);
        yield return www;
        Result = www.isDone + " " + www.text;
        www.Dispose();
    }

    public static void Start(string url)
    {
        Result = "";
        s_Owner = new GameObject("Waiter");
        WWWWaiter waiter = s_Owner.AddComponent<WWWWaiter>();
        waiter.StartCoroutine(waiter.Fetch(url));
    }

    public static string GetResult() { return Result; }

    public static void Drop()
    {
        NerinEngine.Object.DestroyImmediate(s_Owner);
        s_Owner = null;
    }
}
