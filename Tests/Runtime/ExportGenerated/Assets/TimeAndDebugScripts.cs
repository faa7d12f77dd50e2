using NerinEngine;

public static class TimeScripts
{
    public static float TimeNow() { return Time.time; }
    public static float DeltaTime() { return Time.deltaTime; }
    public static float FixedTime() { return Time.fixedTime; }
    public static float FixedDeltaTime() { return Time.fixedDeltaTime; }
    public static int FrameCount() { return Time.frameCount; }
    public static float TimeScale() { return Time.timeScale; }
    public static float SinceLevelLoad() { return Time.timeSinceLevelLoad; }
    public static void SetFixedDeltaTime(float v) { Time.fixedDeltaTime = v; }
    public static void SetTimeScale(float v) { Time.timeScale = v; }
    public static void SetMaximumDeltaTime(float v) { Time.maximumDeltaTime = v; }
    public static float MaximumDeltaTime() { return Time.maximumDeltaTime; }
    public static int CaptureFramerateAfterSet(int v) { Time.captureFramerate = v; return Time.captureFramerate; }
}

public static class DebugScripts
{
    public static void LogAll(string text)
    {
        Debug.Log(text);
        Debug.LogWarning(text + " warning");
        Debug.LogError(text + " error");
        Debug.Log(null);
    }

    public static void LogException()
    {
        try { throw new System.InvalidOperationException("thrown for the log"); }
        catch (System.Exception e) { Debug.LogException(e); }
    }

    public static string Switches()
    {
        Debug.developerConsoleVisible = true;
        Debug.DrawLine(Vector3.zero, Vector3.one);
        Debug.ClearDeveloperConsole();
        return new Checks().Add("developerConsoleVisible", Debug.developerConsoleVisible).Add("isDebugBuild", Debug.isDebugBuild).ToString();
    }
}
