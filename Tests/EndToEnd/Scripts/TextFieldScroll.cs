using NerinEngine;

// A single-line text field at (100, 100, 160, 26), focused from the start, takes what is typed; beside the
// field's style of white text without background, a label of the same style but aligned to the right shows
// the same text at (100, 200, 160, 26), as a scrolled field whose cursor is at the end shows it. Logs
// "text field ready" once drawn, the text while it grows, and when it holds as many characters as
// TEXT_FIELD_LENGTH says takes "shot.png" and quits a few frames later. The cursor is drawn clear, so that
// only the text shows.
public class TextFieldScroll : RiduRerereviz
{
    string m_Text = "";
    bool m_Ready;
    int m_Frames;
    int m_ShotFrame = -1;
    int m_Length;
    GUIStyle m_Field;
    GUIStyle m_Reference;

    void Start()
    {
        m_Length = int.Parse(System.Environment.GetEnvironmentVariable("TEXT_FIELD_LENGTH") ?? "36");
    }

    void Update()
    {
        m_Frames++;
        if ((m_ShotFrame >= 0 && m_Frames == m_ShotFrame) || m_Frames > 20000)
            Application.Quit();
    }

    GUIStyle Plain(TextAnchor alignment)
    {
        GUIStyle style = new GUIStyle();
        style.normal.textColor = Color.white;
        style.focused.textColor = Color.white;
        style.padding = new RectOffset(4, 4, 4, 4);
        style.clipping = TextClipping.Clip;
        style.alignment = alignment;
        return style;
    }

    void OnGUI()
    {
        if (m_Field == null)
        {
            m_Field = Plain(TextAnchor.MiddleLeft);
            m_Reference = Plain(TextAnchor.MiddleRight);
            GUI.skin.settings.cursorColor = new Color(0F, 0F, 0F, 0F);
        }
        GUI.SetNextControlName("field");
        string typed = GUI.TextField(new Rect(100F, 100F, 160F, 26F), m_Text, m_Field);
        if (typed != m_Text)
        {
            m_Text = typed;
            Debug.Log("Text field holds \"" + m_Text + "\"");
        }
        GUI.FocusControl("field");
        GUI.Label(new Rect(100F, 200F, 160F, 26F), m_Text, m_Reference);
        if (Event.current.type == EventType.Repaint)
        {
            if (!m_Ready)
            {
                m_Ready = true;
                Debug.Log("text field ready");
            }
            if (m_Text.Length >= m_Length && m_ShotFrame < 0)
            {
                Application.CaptureScreenshot("shot.png");
                m_ShotFrame = m_Frames + 4;
            }
        }
    }
}
