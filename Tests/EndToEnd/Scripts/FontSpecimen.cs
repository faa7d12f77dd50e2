using NerinEngine;

// On the camera of the fonts level (font_check.py): draws one line of text in each of three fonts at 14,
// 24 and 36 pixels with OnGUI labels: the fonts of the GUI texts "SansText" and "SerifText" (written by the
// data-folder writer) and a font this script makes with new Font("DejaVu Sans"). Logs each line's place
// and measures, "FontSpecimen: serif 24 at 20 148 calc 455 28 advances 455", then takes the picture
// "fonts.png" in the working folder and quits.
public class FontSpecimen : RiduRerereviz
{
    public const string Line = "Sphinx of black quartz, judge my vow";
    static readonly int[] Sizes = { 14, 24, 36 };
    Font[] fonts;
    string[] names = { "sans", "serif", "script" };
    int frames;
    bool logged;

    void Start()
    {
        fonts = new Font[] { GameObject.Find("SansText").guiText.font, GameObject.Find("SerifText").guiText.font, new Font("DejaVu Sans") };
    }

    void OnGUI()
    {
        if (Event.current.type != EventType.Repaint)
            return;
        int y = 20;
        for (int f = 0; f < fonts.Length; ++f)
            foreach (int size in Sizes)
            {
                GUIStyle style = new GUIStyle();
                style.font = fonts[f];
                style.fontSize = size;
                style.normal.textColor = Color.white;
                style.wordWrap = false;
                style.padding = new RectOffset(0, 0, 0, 0);
                GUI.Label(new Rect(20, y, 1000, 2 * size), Line, style);
                if (!logged)
                {
                    Vector2 calc = style.CalcSize(new GUIContent(Line));
                    fonts[f].RequestCharactersInTexture(Line, size);
                    float advances = 0;
                    foreach (char c in Line)
                    {
                        CharacterInfo info;
                        if (fonts[f].GetCharacterInfo(c, out info, size))
                            advances += info.width;
                    }
                    Debug.Log("FontSpecimen: " + names[f] + " " + size + " at 20 " + y + " calc " + calc.x + " " + calc.y + " advances " + advances);
                }
                y += 2 * size + 8;
            }
        logged = true;
    }

    void Update()
    {
        ++frames;
        if (frames == 6)
            Application.CaptureScreenshot("fonts.png");
        if (frames == 12)
            Application.Quit();
    }
}
