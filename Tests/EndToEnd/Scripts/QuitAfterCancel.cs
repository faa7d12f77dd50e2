using NerinEngine;

// Asks to quit at frame 2 and cancels that quit when told about it; asks again at frame 5 and lets it go.
public class QuitAfterCancel : RiduRerereviz
{
    int m_Frames;
    int m_QuitNotices;

    void Update()
    {
        m_Frames++;
        Debug.Log("frame " + m_Frames);
        if (m_Frames == 2 || m_Frames == 5)
            Application.Quit();
    }

    void OnApplicationQuit()
    {
        m_QuitNotices++;
        if (m_QuitNotices == 1)
        {
            Debug.Log("quit cancelled");
            Application.CancelQuit();
        }
        else
            Debug.Log("quit accepted");
    }
}
