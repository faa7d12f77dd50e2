using NerinEngine;

// Paints a red rectangle at (50, 40, 200, 100) of the screen in OnGUI over the camera's clear colour, asks
// in frame 2 for a screenshot of twice the screen's size ("shot.png" in the data folder) and quits in
// frame 8.
public class SuperSizedShot : RiduRerereviz
{
    int m_Frames;
    Texture2D m_White;

    void Start()
    {
        m_White = new Texture2D(1, 1);
        m_White.SetPixel(0, 0, Color.white);
        m_White.Apply();
    }

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 2)
            Application.CaptureScreenshot("shot.png", 2);
        if (m_Frames == 8)
            Application.Quit();
    }

    void OnGUI()
    {
        if (Event.current.type != EventType.Repaint)
            return;
        GUI.color = Color.red;
        GUI.DrawTexture(new Rect(50F, 40F, 200F, 100F), m_White);
        GUI.color = Color.white;
    }
}
