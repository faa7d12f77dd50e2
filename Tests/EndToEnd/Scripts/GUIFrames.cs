using System.Reflection;
using NerinEngine;

// Logs the first OnGUI call of every frame and quits after three frames. In the first it loads the
// built-in GUI skin twice, as the GUI does, and logs whether it was found and whether both loads gave one
// object.
public class GUIFrames : RiduRerereviz
{
    int m_Frames;
    int m_LoggedFrame;

    void Update()
    {
        m_Frames++;
        if (m_Frames == 3)
            Application.Quit();
    }

    void OnGUI()
    {
        if (m_LoggedFrame == m_Frames)
            return;
        m_LoggedFrame = m_Frames;
        Debug.Log("OnGUI in frame " + m_Frames);
        if (m_Frames == 1)
            LogSkin();
    }

    void LogSkin()
    {
        MethodInfo load = typeof(GUIUtility).GetMethod("Internal_LoadSkin", BindingFlags.NonPublic | BindingFlags.Static);
        object first = load.Invoke(null, new object[] { 0, typeof(GUISkin) });
        object second = load.Invoke(null, new object[] { 0, typeof(GUISkin) });
        Debug.Log("GUI skin " + (first != null ? "found" : "missing") + ", loaded twice: " +
                  (object.ReferenceEquals(first, second) ? "one object" : "two objects"));
    }
}
