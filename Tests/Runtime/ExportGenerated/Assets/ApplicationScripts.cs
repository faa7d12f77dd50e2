using System.Collections.Generic;
using NerinEngine;

public static class ApplicationScripts
{
    public static string Constants()
    {
        return new Checks().Add("isEditor", Application.isEditor).Add("isWebPlayer", Application.isWebPlayer)
            .Add("platform", (int)Application.platform).Add("streamedBytes", Application.streamedBytes)
            .Add("nerinVersion", Application.nerinVersion).Add("webSecurityEnabled", Application.webSecurityEnabled)
            .Add("webSecurityHostUrl", "'" + Application.webSecurityHostUrl + "'")
            .Add("progress of a level by name", Application.GetStreamProgressForLevel("anything"))
            .Add("progress of level -1", Application.GetStreamProgressForLevel(-1))
            .Add("level -1 can be loaded", Application.CanStreamedLevelBeLoaded(-1))
            .Add("unknown level can be loaded", Application.CanStreamedLevelBeLoaded("NoSuchLevel"))
            .Add("authorized for no mode", Application.HasUserAuthorization((UserAuthorization)0))
            .Add("authorized for the web camera", Application.HasUserAuthorization(UserAuthorization.WebCam))
            .Add("web camera request gives an operation", Application.RequestUserAuthorization(UserAuthorization.WebCam) != null)
            .Add("internetReachability", (int)Application.internetReachability).ToString();
    }

    public static string Authorization()
    {
        System.Reflection.BindingFlags hidden = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static;
        System.Reflection.MethodInfo pendingMode = typeof(Application).GetMethod("GetUserAuthorizationRequestMode_Internal", hidden);
        System.Reflection.MethodInfo reply = typeof(Application).GetMethod("ReplyToUserAuthorizationRequest", hidden);
        Checks checks = new Checks();
        checks.Add("microphone authorized", Application.HasUserAuthorization(UserAuthorization.Microphone));
        AsyncOperation both = Application.RequestUserAuthorization(UserAuthorization.WebCam | UserAuthorization.Microphone);
        checks.Add("request for both gives an operation", both != null).Add("request for both is done", both.isDone)
            .Add("pending after the request for both", pendingMode.Invoke(null, null));
        AsyncOperation other = Application.RequestUserAuthorization((UserAuthorization)4);
        checks.Add("other request is done", other.isDone).Add("pending after the other request", pendingMode.Invoke(null, null));
        reply.Invoke(null, new object[] { true, false });
        return checks.Add("other request is done after the reply", other.isDone).Add("pending after the reply", pendingMode.Invoke(null, null))
            .Add("other mode authorized after the reply", Application.HasUserAuthorization((UserAuthorization)4)).ToString();
    }

    public static void ExternalCall(string text) { Application.ExternalCall(text); }

    public static bool LoadMissingLevelGivesNull() { return Application.LoadLevelAsync("NoSuchLevel") == null; }

    public static string Operation(AsyncOperation operation)
    {
        return new Checks().Add("isDone", operation.isDone).Add("progress", operation.progress).Add("priority", operation.priority)
            .Add("allowSceneActivation", operation.allowSceneActivation).ToString();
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
        return new Checks().Add("rendering size", display.renderingWidth + "x" + display.renderingHeight)
            .Add("system size", display.systemWidth + "x" + display.systemHeight).ToString();
    }

    public static int NumericVersion(string text) { return (int)typeof(Application).GetMethod("GetNumericNerinVersion", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).Invoke(null, new object[] { text }); }
}
