using System.Collections;
using NerinEngine;

public class Ticker : RiduRerereviz
{
    public static string Trace = "";

    IEnumerator Count(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            Trace += "c" + i + " ";
            yield return null;
        }
    }

    public IEnumerator Tick()
    {
        for (int i = 0; ; ++i)
        {
            Trace += "t" + i + " ";
            yield return null;
        }
    }

    public IEnumerator Short() { yield return null; }

    void Ping() { Trace += "ping "; }
}

public class UpdateCounter : RiduRerereviz
{
    public static int Updates;
    void Update() { Updates++; }
}

// Destroys its target from its first Update, with the delay given.
public class Destroyer : RiduRerereviz
{
    public static Object Target;
    public static float Delay;
    void Update()
    {
        if (Target == null)
            return;
        Object.Destroy(Target, Delay);
        Target = null;
    }
}

public static class DestroyScripts
{
    static UpdateCounter s_Counter;
    static GameObject s_Destroyer;

    // The destroyer's game object first, so that it updates first; then the counter's.
    public static void Make(bool wholeGameObject, float delay)
    {
        s_Destroyer = new GameObject("Destroyer");
        s_Destroyer.AddComponent<Destroyer>();
        s_Counter = new GameObject("Counted").AddComponent<UpdateCounter>();
        UpdateCounter.Updates = 0;
        Destroyer.Target = wholeGameObject ? (Object)s_Counter.gameObject : s_Counter;
        Destroyer.Delay = delay;
    }

    public static string State()
    {
        return new Checks().Add("updates", UpdateCounter.Updates).Add("counter exists", s_Counter != null)
            .Add("counter enabled", s_Counter != null && s_Counter.enabled).ToString();
    }

    public static void Drop()
    {
        Object.DestroyImmediate(s_Destroyer);
        if (s_Counter != null)
            Object.DestroyImmediate(s_Counter.gameObject);
    }
}

public static class RiduRererevizScripts
{
    static Ticker s_Ticker;

    public static string Take()
    {
        string taken = Ticker.Trace.Trim();
        Ticker.Trace = "";
        return taken;
    }

    public static void Make(bool active)
    {
        GameObject go = new GameObject("Ticker");
        s_Ticker = go.AddComponent<Ticker>();
        go.SetActive(active);
        Ticker.Trace = "";
    }

    public static void Drop() { Object.DestroyImmediate(s_Ticker.gameObject); }

    public static bool StartByName(int steps) { return s_Ticker.StartCoroutine("Count", steps) != null; }
    public static bool StartEnumerator() { return s_Ticker.StartCoroutine(s_Ticker.Tick()) != null; }
    public static void StopByName() { s_Ticker.StopCoroutine("Count"); }

    // Starts short coroutines and drops their handles.
    public static void StartShort(int count)
    {
        for (int i = 0; i < count; ++i)
            s_Ticker.StartCoroutine(s_Ticker.Short());
    }

    public static void CollectHandles()
    {
        System.GC.Collect();
        System.GC.WaitForPendingFinalizers();
    }
    public static void StopAll() { s_Ticker.StopAllCoroutines(); }

    public static string NullArguments()
    {
        Checks checks = new Checks();
        try { s_Ticker.StartCoroutine((string)null); checks.Add("by name", "no exception"); }
        catch (System.NullReferenceException e) { checks.Add("by name", "'" + e.Message + "'"); }
        try { s_Ticker.StartCoroutine((IEnumerator)null); checks.Add("from an enumerator", "no exception"); }
        catch (System.NullReferenceException e) { checks.Add("from an enumerator", "'" + e.Message + "'"); }
        return checks.ToString();
    }

    public static void Invoke(string method, float delay) { s_Ticker.Invoke(method, delay); }
    public static void InvokeRepeating(string method, float delay, float rate) { s_Ticker.InvokeRepeating(method, delay, rate); }
    public static void CancelInvoke(string method) { if (method == null) s_Ticker.CancelInvoke(); else s_Ticker.CancelInvoke(method); }
    public static string Invoking()
    {
        return new Checks().Add("any", s_Ticker.IsInvoking()).Add("Ping", s_Ticker.IsInvoking("Ping")).Add("Other", s_Ticker.IsInvoking("Other"))
            .ToString();
    }

    public static string BadRepeatRate(float rate)
    {
        try { s_Ticker.InvokeRepeating("Ping", 0.0F, rate); return "no exception"; }
        catch (NerinException e) { return e.Message; }
    }

    public static string GUILayoutSwitch()
    {
        bool before = s_Ticker.useGUILayout;
        s_Ticker.useGUILayout = false;
        return before + " " + s_Ticker.useGUILayout;
    }

    public static string UseDestroyed()
    {
        try { s_Ticker.StopAllCoroutines(); return "no exception"; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }
}
