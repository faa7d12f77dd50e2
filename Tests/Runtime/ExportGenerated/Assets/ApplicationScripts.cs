using System.Collections.Generic;
using NerinEngine;

public static class ApplicationScripts
{
    public static string Constants()
    {
        return Application.isEditor + " " + Application.isWebPlayer + " " + (int)Application.platform + " " +
               Application.streamedBytes + " " + Application.nerinVersion + " " + Application.webSecurityEnabled + " '" +
               Application.webSecurityHostUrl + "' " + Application.GetStreamProgressForLevel("anything") + " " +
               Application.GetStreamProgressForLevel(-1) + " " + Application.CanStreamedLevelBeLoaded(-1) + " " +
               Application.CanStreamedLevelBeLoaded("NoSuchLevel") + " " + Application.HasUserAuthorization((UserAuthorization)0) + " " +
               Application.HasUserAuthorization(UserAuthorization.WebCam) + " " + (Application.RequestUserAuthorization(UserAuthorization.WebCam) == null) + " " +
               (int)Application.internetReachability;
    }

    public static string Authorization()
    {
        System.Reflection.BindingFlags hidden = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static;
        System.Reflection.MethodInfo pendingMode = typeof(Application).GetMethod("GetUserAuthorizationRequestMode_Internal", hidden);
        System.Reflection.MethodInfo reply = typeof(Application).GetMethod("ReplyToUserAuthorizationRequest", hidden);
        AsyncOperation both = Application.RequestUserAuthorization(UserAuthorization.WebCam | UserAuthorization.Microphone);
        string result = Application.HasUserAuthorization(UserAuthorization.Microphone) + " " + (both != null) + " " + both.isDone + " " +
                        pendingMode.Invoke(null, null);
        AsyncOperation other = Application.RequestUserAuthorization((UserAuthorization)4);
        result += " | " + other.isDone + " " + pendingMode.Invoke(null, null);
        reply.Invoke(null, new object[] { true, false });
        return result + " | " + other.isDone + " " + pendingMode.Invoke(null, null) + " " + Application.HasUserAuthorization((UserAuthorization)4);
    }

    public static void ExternalCall(string text) { Application.ExternalCall(text); }

    public static bool LoadMissingLevelGivesNull() { return Application.LoadLevelAsync("NoSuchLevel") == null; }

    public static string Operation(AsyncOperation operation)
    {
        return operation.isDone + " " + operation.progress + " " + operation.priority + " " + operation.allowSceneActivation;
    }

    public static string NegativePriorityOnEmptyHolder()
    {
        AsyncOperation operation = new AsyncOperation();
        try { operation.priority = -5; return "no exception"; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    public static string EmptyHolderIsDone()
    {
        try { bool done = new AsyncOperation().isDone; return "no exception " + done; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    static List<string> s_Received = new List<string>();
    static void Receive(string condition, string stackTrace, LogType type) { s_Received.Add(type + ":" + condition); }

    public static string LogCallbackSeesLogs()
    {
        s_Received.Clear();
        Application.RegisterLogCallback(Receive);
        Debug.Log("first");
        Debug.LogWarning("second");
        Application.RegisterLogCallback(null);
        Debug.Log("after");
        return string.Join(",", s_Received.ToArray());
    }

    public static string DisplaySize()
    {
        Display display = Display.main;
        display.SetRenderingResolution(320, 200);
        return display.renderingWidth + "x" + display.renderingHeight + " " + display.systemWidth + "x" + display.systemHeight;
    }

    public static int NumericVersion(string text) { return (int)typeof(Application).GetMethod("GetNumericNerinVersion", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).Invoke(null, new object[] { text }); }
}
