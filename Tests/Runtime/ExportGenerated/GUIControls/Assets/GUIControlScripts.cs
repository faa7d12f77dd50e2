using System;
using NerinEngine;

// Script behaviours whose OnGUI the GUI manager runs: each reports what it saw during the events the test
// sends; the test takes the report through GUIControlScripts.
public static class GUIControlScripts
{
    internal static Checks s_Checks = new Checks();

    // The instance ID of a new game object with the behaviour; the test destroys it.
    public static int Make(string className)
    {
        GameObject go = new GameObject("gui");
        go.AddComponent(Type.GetType(className));
        return go.GetInstanceID();
    }

    public static string Take()
    {
        string text = s_Checks.ToString();
        s_Checks = new Checks();
        return text;
    }

    public static void SetLayoutCase(int number) { LayoutCases.s_Case = number; }
    public static void SetErrorMode(int mode) { LayoutErrorCase.s_Mode = mode; }
    public static void SetText(string text) { TextFieldCase.s_Text = text; }
    public static string GetText() { return TextFieldCase.s_Text; }
    public static void SetFixedWidthTexts(string text, string password)
    {
        FixedWidthFieldsCase.s_Text = text;
        FixedWidthFieldsCase.s_Password = password;
    }
    public static string GetFixedWidthTexts() { return FixedWidthFieldsCase.s_Text + "|" + FixedWidthFieldsCase.s_Password; }
    // The fields' font, for the test to give it a line height.
    public static Font FixedWidthFont() { return FixedWidthFieldsCase.Style().font; }
    public static float GetSlider() { return SliderCase.s_Value; }
    public static void SetSlider(float value) { SliderCase.s_Value = value; }

    internal static string R(Rect r) { return string.Format("{0},{1},{2},{3}", r.x, r.y, r.width, r.height); }
    internal static bool IsRepaint { get { return Event.current.type == EventType.Repaint; } }
    internal static void Add(string label, object value) { s_Checks.Add(label, value); }
}

// One layout per case, in a 200 x 100 area, of entries without margins unless the case gives them;
// the rectangles are reported during the repaint.
public class LayoutCases : RiduRerereviz
{
    internal static int s_Case;
    static readonly GUIStyle s_Plain = NoMargins();
    static readonly GUIStyle s_Spaced = WithMargins();

    static GUIStyle NoMargins()
    {
        GUIStyle style = new GUIStyle();
        style.stretchWidth = false;
        return style;
    }

    static GUIStyle WithMargins()
    {
        GUIStyle style = new GUIStyle();
        style.stretchWidth = false;
        style.margin = new RectOffset(4, 4, 4, 4);
        return style;
    }

    static void Entry(string label, float width, float height, params GUILayoutOption[] options)
    {
        Rect r = GUILayoutUtility.GetRect(width, width, height, height, s_Plain, options);
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add(label, GUIControlScripts.R(r));
    }

    static void Last(string label)
    {
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add(label, GUIControlScripts.R(GUILayoutUtility.GetLastRect()));
    }

    void OnGUI()
    {
        GUILayout.BeginArea(new Rect(0F, 0F, 200F, 100F));
        switch (s_Case)
        {
        case 0:  // vertical: fixed, flexible, expanding
            Entry("fixed", 50F, 20F);
            GUILayout.FlexibleSpace();
            Last("flexible");
            Entry("expanding", 10F, 30F, GUILayout.ExpandWidth(true));
            break;
        case 1:  // horizontal: one entry expands between two fixed ones
            GUILayout.BeginHorizontal();
            Entry("left", 50F, 20F);
            Entry("middle", 10F, 20F, GUILayout.ExpandWidth(true));
            Entry("right", 30F, 20F);
            GUILayout.EndHorizontal();
            Last("row");
            break;
        case 2:  // horizontal: two expanding entries share the rest
            GUILayout.BeginHorizontal();
            Entry("fixed", 50F, 20F);
            Entry("a", 0F, 20F, GUILayout.ExpandWidth(true));
            Entry("b", 0F, 20F, GUILayout.ExpandWidth(true));
            GUILayout.EndHorizontal();
            break;
        case 3:  // a maximum stops an expanding entry; the other takes what it leaves
            GUILayout.BeginHorizontal();
            Entry("capped", 20F, 20F, GUILayout.MaxWidth(80F), GUILayout.ExpandWidth(true));
            Entry("free", 10F, 20F, GUILayout.ExpandWidth(true));
            GUILayout.EndHorizontal();
            break;
        case 4:  // minimums win over the room there is
            Entry("wide", 10F, 20F, GUILayout.MinWidth(250F), GUILayout.ExpandWidth(true));
            GUILayout.BeginHorizontal();
            Entry("one", 10F, 20F, GUILayout.MinWidth(150F));
            Entry("two", 10F, 20F, GUILayout.MinWidth(150F));
            GUILayout.EndHorizontal();
            Entry("fixed over option", 10F, 20F, GUILayout.Width(70F), GUILayout.MinHeight(25F));
            break;
        case 5:  // nested: a vertical group beside a fixed entry, then a flexible space
            GUILayout.BeginHorizontal();
            Entry("side", 40F, 20F);
            GUILayout.BeginVertical();
            Entry("top", 0F, 20F, GUILayout.ExpandWidth(true));
            Entry("bottom", 0F, 30F, GUILayout.ExpandWidth(true));
            GUILayout.EndVertical();
            Last("column");
            GUILayout.EndHorizontal();
            Last("row");
            GUILayout.FlexibleSpace();
            Entry("footer", 0F, 10F, GUILayout.ExpandWidth(true));
            break;
        case 6:  // margins: the gap between neighbours is the larger margin, not the sum
            GUILayout.BeginVertical();
            for (int i = 0; i < 2; ++i)
            {
                Rect r = GUILayoutUtility.GetRect(0F, 0F, 20F, 20F, s_Spaced, GUILayout.ExpandWidth(true));
                if (GUIControlScripts.IsRepaint)
                    GUIControlScripts.Add("margined " + i, GUIControlScripts.R(r));
            }
            GUILayout.EndVertical();
            GUILayout.Space(15F);
            Last("space");
            Entry("after space", 10F, 10F);
            break;
        case 7:  // fixed heights with a flexible space between them in a row: heights follow the tallest
            GUILayout.BeginHorizontal(GUILayout.Height(40F));
            Entry("short", 20F, 10F);
            GUILayout.FlexibleSpace();
            Entry("tall", 20F, 10F, GUILayout.ExpandHeight(true));
            GUILayout.EndHorizontal();
            Last("row");
            break;
        case 8:  // a scroll view: its entries are laid out in the view's own space, taller than the view
            GUILayout.BeginScrollView(Vector2.zero, GUIStyle.none, GUIStyle.none, GUILayout.Height(50F));
            for (int i = 0; i < 3; ++i)
                Entry("in view " + i, 0F, 30F, GUILayout.ExpandWidth(true));
            GUILayout.EndScrollView();
            Last("view");
            Entry("below view", 10F, 10F);
            break;
        }
        GUILayout.EndArea();
    }
}

// The same controls in every event: the layout event's control IDs are those of the repaint and of
// the input events, and the layout puts the controls where the repaint draws them.
public class ControlIDCase : RiduRerereviz
{
    static readonly GUIStyle s_Fixed = Fixed();

    static GUIStyle Fixed()
    {
        GUIStyle style = new GUIStyle();
        style.fixedWidth = 60F;
        style.fixedHeight = 20F;
        return style;
    }

    void OnGUI()
    {
        EventType type = Event.current.type;
        GUILayout.Button("one", s_Fixed);
        GUILayout.BeginHorizontal();
        GUILayout.Toggle(false, "two", s_Fixed);
        GUILayout.TextField("three", s_Fixed);
        Rect last = GUILayoutUtility.GetLastRect();
        GUILayout.EndHorizontal();
        Rect row = GUILayoutUtility.GetLastRect();
        GUILayout.HorizontalSlider(0.5F, 0F, 1F, s_Fixed, s_Fixed);
        GUILayout.BeginScrollView(Vector2.zero, GUILayout.Width(50F), GUILayout.Height(50F));
        GUILayout.Box("four", s_Fixed);
        GUILayout.EndScrollView();
        int next = GUIUtility.GetControlID(FocusType.Passive);
        if (type == EventType.Layout || type == EventType.Repaint || type == EventType.MouseDown)
            GUIControlScripts.Add(type + " next id", next);
        if (type == EventType.Repaint)
        {
            GUIControlScripts.Add("text field", GUIControlScripts.R(last));
            GUIControlScripts.Add("row", GUIControlScripts.R(row));
        }
    }
}

// A text field at (10, 10, 100, 20) and a button-free space around it.
public class TextFieldCase : RiduRerereviz
{
    internal static string s_Text = "";

    void OnGUI()
    {
        GUI.SetNextControlName("field");
        s_Text = GUI.TextField(new Rect(10F, 10F, 100F, 20F), s_Text, 8);
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add("focused", GUI.GetNameOfFocusedControl());
    }
}

// A text field at (10, 10, 50, 20) and a password field at (10, 40, 50, 20) of a font whose every
// character is 10 pixels wide, without padding: five characters show, character i spans 10 + 10 i to
// 20 + 10 i (less the field's scroll).
public class FixedWidthFieldsCase : RiduRerereviz
{
    internal static string s_Text = "", s_Password = "";
    static GUIStyle s_Style;

    internal static GUIStyle Style()
    {
        if (s_Style != null)
            return s_Style;
        Font font = new Font("fixed width");
        CharacterInfo[] glyphs = new CharacterInfo[95];
        for (int i = 0; i < glyphs.Length; ++i)
        {
            glyphs[i].index = 32 + i;
            glyphs[i].width = 10F;
            glyphs[i].vert = new Rect(0F, 0F, 10F, -10F);
        }
        font.characterInfo = glyphs;
        s_Style = new GUIStyle();
        s_Style.font = font;
        return s_Style;
    }

    void OnGUI()
    {
        GUI.SetNextControlName("field");
        s_Text = GUI.TextField(new Rect(10F, 10F, 50F, 20F), s_Text, Style());
        GUI.SetNextControlName("password");
        s_Password = GUI.PasswordField(new Rect(10F, 40F, 50F, 20F), s_Password, '*', Style());
    }
}

// A horizontal slider from 0 to 10 over (0, 0, 100, 20) and a vertical one from 0 to 4 over
// (150, 0, 20, 80), both without thumb size.
public class SliderCase : RiduRerereviz
{
    internal static float s_Value;
    internal static float s_Vertical = 0F;

    void OnGUI()
    {
        GUIStyle plain = GUIStyle.none;
        EventType type = Event.current.type;
        s_Value = GUI.HorizontalSlider(new Rect(0F, 0F, 100F, 20F), s_Value, 0F, 10F, plain, plain);
        s_Vertical = GUI.VerticalSlider(new Rect(150F, 0F, 20F, 80F), s_Vertical, 0F, 4F, plain, plain);
        if (type == EventType.MouseDrag || type == EventType.MouseDown)
            GUIControlScripts.Add("vertical after " + type, s_Vertical);
    }
}

// A scroll view at (10, 10, 100, 50) showing a 100 x 200 view scrolled down by 30, a button inside at
// view (0, 40, 100, 20), a group at (20, 100, 50, 50) with a button at its (5, 5, 10, 10).
public class ScrollViewCase : RiduRerereviz
{
    internal static Vector2 s_Scroll = new Vector2(0F, 30F);

    void OnGUI()
    {
        GUIStyle plain = GUIStyle.none;
        s_Scroll = GUI.BeginScrollView(new Rect(10F, 10F, 100F, 50F), s_Scroll, new Rect(0F, 0F, 100F, 200F), plain, plain);
        if (GUI.Button(new Rect(0F, 40F, 100F, 20F), "in view", plain))
            GUIControlScripts.Add("clicked", "in view");
        if (GUI.Button(new Rect(0F, 100F, 100F, 20F), "below view", plain))
            GUIControlScripts.Add("clicked", "below view");
        if (GUIControlScripts.IsRepaint)
        {
            GUIControlScripts.Add("content origin on screen", GUIUtility.GUIToScreenPoint(Vector2.zero));
        }
        GUI.EndScrollView();
        GUI.BeginGroup(new Rect(20F, 100F, 50F, 50F));
        if (GUI.Button(new Rect(5F, 5F, 10F, 10F), "in group", plain))
            GUIControlScripts.Add("clicked", "in group");
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add("group origin on screen", GUIUtility.GUIToScreenPoint(Vector2.zero));
        GUI.EndGroup();
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add("scroll", s_Scroll);
    }
}

// A window laid out by its content: a 120 x 40 entry in a window asked for at 50 x 20; and a window
// of GUI.Window whose layout keeps its size, an expanding entry filling it.
public class LayoutWindowCase : RiduRerereviz
{
    static Rect s_Window = new Rect(10F, 10F, 50F, 20F);

    void OnGUI()
    {
        s_Window = GUILayout.Window(1, s_Window, Content, "", GUIStyle.none);
        GUI.Window(2, new Rect(300F, 10F, 80F, 60F), Fixed, "", GUIStyle.none);
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add("window", GUIControlScripts.R(s_Window));
    }

    void Content(int id)
    {
        GUILayoutUtility.GetRect(120F, 40F);
    }

    void Fixed(int id)
    {
        Rect r = GUILayoutUtility.GetRect(10F, 10F, 10F, 10F, GUILayout.ExpandWidth(true), GUILayout.ExpandHeight(true));
        if (GUIControlScripts.IsRepaint)
            GUIControlScripts.Add("fixed window entry", GUIControlScripts.R(r));
    }
}

// Layout calls that cannot be served: with useGUILayout off (mode 0), and a repaint asking for more
// controls than its layout event made (mode 1).
public class LayoutErrorCase : RiduRerereviz
{
    internal static int s_Mode;

    void Awake() { useGUILayout = s_Mode != 0; }

    void OnGUI()
    {
        GUILayout.BeginArea(new Rect(0F, 0F, 100F, 100F));
        GUILayout.Button("", GUIStyle.none, GUILayout.Width(10F), GUILayout.Height(10F));
        if (s_Mode == 1 && Event.current.type == EventType.Repaint)
            GUILayout.Button("", GUIStyle.none, GUILayout.Width(10F), GUILayout.Height(10F));
        GUILayout.EndArea();
        GUIControlScripts.Add("reached end", Event.current.type);
    }
}
