using NerinEngine;

// Logs the first OnGUI call of every frame and quits after three frames.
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
    }
}
