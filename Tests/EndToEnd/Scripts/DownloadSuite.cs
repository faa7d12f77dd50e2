using System;
using System.Collections;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using NerinEngine;

// The downloads' suite, run by the player against the end-to-end test's loopback server, whose URL (without
// the final slash) NERIN_TEST_SERVER names; NERIN_TEST_FOLDER names the folder its /file/ paths serve. The
// folder holds "text.txt" (UTF-8 "grüße\n"), "image.png" (2x2 RGBA: top row red, green; bottom row blue,
// white at alpha 128) and "page.txt" ("page\n"). The level holds the text asset "Notes", whose bytes are
// "before", a zero byte, "after" and the byte 0xff. Every failed check is logged as "DownloadSuite FAIL:
// <what>"; the last line is "DownloadSuite done: <checks> checks, <failures> failed", after which the suite
// quits the player.
public class DownloadSuite : RiduRerereviz
{
    int m_Checks;
    int m_Failures;
    string m_Server;
    string m_Folder;

    void Check(bool ok, string what)
    {
        m_Checks++;
        if (!ok)
        {
            m_Failures++;
            Debug.LogError("DownloadSuite FAIL: " + what);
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
            return e.GetType().Name + ": " + e.Message;
        }
    }

    void Start()
    {
        m_Server = Environment.GetEnvironmentVariable("NERIN_TEST_SERVER");
        m_Folder = Environment.GetEnvironmentVariable("NERIN_TEST_FOLDER");
        StartCoroutine(Run());
    }

    // Runs one group of checks; an exception counts as a failure of the group.
    void Group(string name, Action checks)
    {
        Debug.Log("DownloadSuite: " + name);
        try
        {
            checks();
        }
        catch (Exception e)
        {
            Check(false, name + " threw " + e.GetType().Name + ": " + e.Message);
        }
    }

    IEnumerator Run()
    {
        Debug.Log("DownloadSuite: bytes");
        WWW bytes = new WWW(m_Server + "/bytes/1000");
        yield return bytes;
        Group("bytes checks", () => BytesChecks(bytes));

        Debug.Log("DownloadSuite: text");
        WWW text = new WWW(m_Server + "/file/text.txt");
        yield return text;
        Group("text checks", () => {
            Check(text.isDone, "a yielded download is done");
            Check(text.text == "gr\u00fc\u00dfe\n", "the text is the UTF-8 file decoded: " + text.text);
            text.Dispose();
        });

        Debug.Log("DownloadSuite: error");
        WWW missing = new WWW(m_Server + "/status/404");
        yield return missing;
        Group("error checks", () => {
            Check(missing.isDone, "a failed download is done");
            Check(missing.error == "404 Not Found\r", "a failed download's error is its status line: " + missing.error);
            byte[] none = missing.bytes;
            Check(none != null && none.Length == 0, "a failed download's bytes are an empty array");
            missing.Dispose();
        });

        Debug.Log("DownloadSuite: texture");
        WWW image = new WWW(m_Server + "/file/image.png");
        yield return image;
        Group("texture checks", () => {
            Texture2D texture = image.texture;
            StringBuilder pixels = new StringBuilder(texture.width + "x" + texture.height);
            foreach (Color32 c in texture.GetPixels32())
                pixels.Append(" " + c.r + "," + c.g + "," + c.b + "," + c.a);
            Check(pixels.ToString() == "2x2 0,0,255,255 255,255,255,128 255,0,0,255 0,255,0,255",
                  "the PNG's pixels, bottom row first: " + pixels);
            image.Dispose();
        });

        Debug.Log("DownloadSuite: dispose twice");
        WWW twice = new WWW(m_Server + "/bytes/1");
        yield return twice;
        Group("dispose checks", () => {
            twice.Dispose();
            twice.Dispose();
            const string disposed = "NullReferenceException: WWW class has already been disposed.";
            Check(Outcome(() => twice.isDone) == disposed, "isDone after two disposals raises");
            Check(Outcome(() => twice.bytes) == disposed, "bytes after two disposals raise");
            Check(Outcome(() => twice.error) == disposed, "error after two disposals raises");
            Check(Outcome(() => twice.url) == disposed, "url after two disposals raises");
        });

        Debug.Log("DownloadSuite: headers");
        // Names and values alternate; the trailing name "B" has no value.
        WWW headers = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
        typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance)
            .Invoke(headers, new object[] { m_Server + "/headers", null, new string[] { "A", "1", "B" } });
        yield return headers;
        Group("header checks", () => {
            string received = headers.text;
            Check(received.Contains("A: 1"), "the header with a value is sent: " + received);
            Check(!received.Contains("B:"), "the name without a value is not sent: " + received);
            headers.Dispose();
        });

        Group("GetURL", () => {
            Check(WWW.GetURL("FiLe://" + m_Folder + "/page.txt") == "page\n", "GetURL reads a file URL in any letter case");
            Check(WWW.GetURL(m_Server + "/bytes/10") == "", "GetURL gives the empty string for a network URL");
        });

        Group("caching", () => {
            Caching.enabled = false;
            Check(!Caching.enabled, "caching can be turned off");
            Caching.enabled = true;
            Check(Caching.enabled, "caching can be turned on again");
            Check(!Caching.DeleteFromCache("http://x/"), "deleting an uncached URL fails");
            Check(Caching.GetVersionFromCache("http://x/") == -1, "an uncached URL has version -1");
            Check(!Caching.IsVersionCached("http://127.0.0.1:1/none", 1), "an uncached URL's version is not cached");
            Check(Caching.spaceFree == Caching.spaceAvailable, "spaceFree is spaceAvailable");
            Check(Caching.spaceUsed == Caching.spaceOccupied, "spaceUsed is spaceOccupied");
            Check(Caching.index != null, "the cache index is an array");
        });

        Group("text asset", () => {
            TextAsset notes = null;
            foreach (NerinEngine.Object found in Resources.FindObjectsOfTypeAll(typeof(TextAsset)))
                if (found.name == "Notes" && found.GetType() == typeof(TextAsset))
                    notes = (TextAsset)found;
            Check(notes != null, "the level's text asset is loaded");
            Check(notes.text == "before", "a text asset's text stops at its zero byte: " + notes.text);
            byte[] all = notes.bytes;
            byte[] expected = Encoding.ASCII.GetBytes("before\0after\u007f");
            expected[expected.Length - 1] = 0xff;
            bool same = all.Length == expected.Length;
            for (int i = 0; same && i < all.Length; ++i)
                same = all[i] == expected[i];
            Check(same, "a text asset's bytes keep every byte: " + BitConverter.ToString(all));
        });

        Group("log writer", () => {
            Type writer = typeof(WWW).Assembly.GetType("NerinEngine.NerinLogWriter");
            MethodInfo write = writer.GetMethod("WriteStringToNerinLog", BindingFlags.Public | BindingFlags.Static);
            write.Invoke(null, new object[] { "DownloadSuite log writer: written as it is\n" });
            write.Invoke(null, new object[] { null });
        });

        Debug.Log("DownloadSuite done: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }

    void BytesChecks(WWW www)
    {
        Check(www.isDone, "a yielded download is done");
        Check(www.error == null, "a good download has no error: " + www.error);
        byte[] data = www.bytes;
        bool pattern = data != null && data.Length == 1000;
        for (int i = 0; pattern && i < data.Length; ++i)
            pattern = data[i] == (byte)(i % 251);
        Check(pattern, "the bytes are the server's pattern");
        Check(www.size == 1000, "the size is the byte count: " + www.size);
        Check(www.url == m_Server + "/bytes/1000", "the URL is as given: " + www.url);
        www.Dispose();
    }
}
