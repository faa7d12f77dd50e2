using System;
using NerinEngine;

// A button at (100, 100) sized 200 x 50 in the window's GUI coordinates. Logs the game skin's button
// look once the first repaint is drawn, every click, and each mouse up it is shown; quits a few frames
// after the first mouse up (or after a long wait). With GUI_BUTTON_DISABLED=1 the button is drawn
// disabled.
public class GUIButtonClick : RiduRerereviz
{
    bool m_Ready;
    int m_Frames;
    int m_QuitFrame = -1;

    void Update()
    {
        m_Frames++;
        if ((m_QuitFrame >= 0 && m_Frames >= m_QuitFrame) || m_Frames > 20000)
            Application.Quit();
    }

    void OnGUI()
    {
        EventType type = Event.current.type;
        Vector2 mouse = Event.current.mousePosition;
        GUI.enabled = Environment.GetEnvironmentVariable("GUI_BUTTON_DISABLED") != "1";
        if (GUI.Button(new Rect(100, 100, 200, 50), "Press"))
            Debug.Log("Button clicked");
        GUI.enabled = true;
        if (type == EventType.MouseUp && m_QuitFrame < 0)
        {
            Debug.Log("Mouse up at " + mouse.x + "," + mouse.y);
            m_QuitFrame = m_Frames + 5;
        }
        if (type == EventType.Repaint && !m_Ready)
        {
            m_Ready = true;
            GUIStyle button = GUI.skin.button;
            Texture2D background = button.normal.background;
            Debug.Log("Skin button: " + (background != null ? background.name : "no background") + " " + button.border.left + "," +
                      button.border.right + "," + button.border.top + "," + button.border.bottom + " hover " +
                      (button.hover.background != null ? button.hover.background.name : "none") + " font " +
                      (GUI.skin.font != null ? GUI.skin.font.name : "none") + " custom " +
                      (GUI.skin.customStyles != null ? GUI.skin.customStyles.Length : -1));
            Debug.Log("GUI button ready");
        }
    }
}
