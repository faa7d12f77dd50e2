using System;
using System.Globalization;
using NerinEngine;

// GUI textures, GUI texts, GUI layers and fonts, as checks.
public static class GUIElementScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : Text(value);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static string Text(object value)
    {
        if (value is float)
            return F((float)value);
        if (value is Vector2)
        {
            Vector2 v = (Vector2)value;
            return "(" + F(v.x) + ", " + F(v.y) + ")";
        }
        if (value is Color)
        {
            Color c = (Color)value;
            return "(" + F(c.r) + ", " + F(c.g) + ", " + F(c.b) + ", " + F(c.a) + ")";
        }
        if (value is Rect)
        {
            Rect r = (Rect)value;
            return "(" + F(r.x) + ", " + F(r.y) + ", " + F(r.width) + ", " + F(r.height) + ")";
        }
        if (value is NerinEngine.Object)
            return ((NerinEngine.Object)value).name;
        return value.ToString();
    }

    public static string TextureCalls(GUITexture element, Texture texture)
    {
        element.color = new Color(0.25F, 0.5F, 0.75F, 2F);
        element.pixelInset = new Rect(10F, 10F, 20F, 20F);
        element.texture = texture;
        Checks checks = new Checks()
            .Add("color", Outcome(() => element.color))
            .Add("pixelInset", Outcome(() => element.pixelInset))
            .Add("texture", Outcome(() => element.texture))
            .Add("HitTest inside", Outcome(() => element.HitTest(new Vector3(15F, 15F, 999F), null)))
            .Add("HitTest outside", Outcome(() => element.HitTest(new Vector3(5F, 15F, 0F))))
            .Add("GetScreenRect", Outcome(() => element.GetScreenRect()));
        element.texture = null;
        return checks.Add("texture after null", Outcome(() => element.texture)).ToString();
    }

    public static RectOffset Border(GUITexture element) { return element.border; }
    public static bool SameBorder(GUITexture element) { return ReferenceEquals(element.border, element.border); }
    public static void SetBorder(GUITexture element, RectOffset border) { element.border = border; }

    // A border owns its record as a constructed RectOffset does: its clean-up (what its finalizer runs)
    // frees the record, and borders dropped by the hundred are finalized without fault.
    public static string BorderRecord(GUITexture element)
    {
        RectOffset border = element.border;
        System.Reflection.FieldInfo pointer = typeof(RectOffset).GetField("m_Ptr", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
        Checks checks = new Checks().Add("record", (IntPtr)pointer.GetValue(border) != IntPtr.Zero).Add("value", border)
            .Add("horizontal", border.horizontal).Add("added", border.Add(new Rect(10F, 10F, 20F, 20F)));
        typeof(RectOffset).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(border, null);
        checks.Add("after clean-up", (IntPtr)pointer.GetValue(border) != IntPtr.Zero);
        for (int i = 0; i < 200; ++i)
            border = element.border;
        border = null;
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return checks.Add("finalized", "done").ToString();
    }

    public static string BorderFailures(GUITexture element, GUITexture destroyed)
    {
        return new Checks()
            .Add("set null", Outcome(() => { element.border = null; return "done"; }))
            .Add("set without record", Outcome(() => { element.border = (RectOffset)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(RectOffset)); return "done"; }))
            .Add("destroyed get", Outcome(() => destroyed.border))
            .Add("destroyed set null", Outcome(() => { destroyed.border = null; return "done"; }))
            .ToString();
    }

    public static string TextCalls(GUIText element, Font font)
    {
        Checks checks = new Checks();
        element.text = "Gr\u00fc\u00dfe";
        checks.Add("text", Outcome(() => element.text));
        element.text = null;
        checks.Add("text null", Outcome(() => element.text));
        element.pixelOffset = new Vector2(3.5F, -2F);
        element.alignment = (TextAlignment)65537;
        element.anchor = TextAnchor.LowerRight;
        element.lineSpacing = 1.5F;
        element.tabSize = 8F;
        element.fontSize = 24;
        element.fontStyle = FontStyle.BoldAndItalic;
        element.richText = false;
        element.color = new Color(1.5F, -0.2F, 0.5F, 1F);
        element.font = font;
        return checks.Add("pixelOffset", Outcome(() => element.pixelOffset))
            .Add("alignment", Outcome(() => (int)element.alignment))
            .Add("anchor", Outcome(() => element.anchor))
            .Add("lineSpacing", Outcome(() => element.lineSpacing))
            .Add("tabSize", Outcome(() => element.tabSize))
            .Add("fontSize", Outcome(() => element.fontSize))
            .Add("fontStyle", Outcome(() => element.fontStyle))
            .Add("richText", Outcome(() => element.richText))
            .Add("color", Outcome(() => element.color))
            .Add("font", Outcome(() => element.font))
            .ToString();
    }

    public static Material TextMaterial(GUIText element) { return element.material; }
    public static void SetTextMaterial(GUIText element, Material material) { element.material = material; }

    public static Font MakeFont(string name) { return new Font(name); }

    public static string FontCalls(Font font, Material material)
    {
        Checks checks = new Checks()
            .Add("name", Outcome(() => font.name))
            .Add("has an object", font.GetInstanceID() != 0)
            .Add("material before", Outcome(() => font.material))
            .Add("HasCharacter before", Outcome(() => font.HasCharacter('A')));
        font.material = material;
        checks.Add("material", Outcome(() => font.material));
        CharacterInfo a = new CharacterInfo();
        a.index = 'A';
        a.uv = new Rect(0.25F, 0.5F, 0.125F, 0.0625F);
        a.vert = new Rect(1F, -2F, 10F, -12F);
        a.width = 11F;
        a.size = 0;
        a.style = FontStyle.Normal;
        a.flipped = true;
        CharacterInfo b = a;
        b.index = 'B';
        b.width = 7F;
        b.flipped = false;
        font.characterInfo = new CharacterInfo[] { a, b };
        CharacterInfo[] read = font.characterInfo;
        checks.Add("characterInfo count", read.Length)
            .Add("characterInfo 0", Describe(read[0]))
            .Add("characterInfo 1", Describe(read[1]))
            .Add("HasCharacter A", Outcome(() => font.HasCharacter('A')))
            .Add("HasCharacter Z", Outcome(() => font.HasCharacter('Z')));
        CharacterInfo info = new CharacterInfo();
        info.index = -7;
        info.width = 99F;
        bool found = font.GetCharacterInfo('Z', out info, 0, FontStyle.Normal);
        checks.Add("GetCharacterInfo missing", found + " " + Describe(info));
        found = font.GetCharacterInfo('A', out info, 0, FontStyle.Normal);
        checks.Add("GetCharacterInfo A", found + " " + Describe(info))
            .Add("RequestCharactersInTexture", Outcome(() => { font.RequestCharactersInTexture("ABC\u00e9", 0, FontStyle.Normal); return "done"; }))
            .Add("RequestCharactersInTexture empty", Outcome(() => { font.RequestCharactersInTexture("", 12); return "done"; }))
            .Add("fontNames", Outcome(() => string.Join("|", font.fontNames)));
        font.characterInfo = null;
        checks.Add("characterInfo after null", font.characterInfo.Length);
        font.material = null;
        return checks.Add("material after null", Outcome(() => font.material)).ToString();
    }

    public static string FontNames(Font font, string[] names)
    {
        font.fontNames = names;
        return string.Join("|", font.fontNames);
    }

    static string Describe(CharacterInfo c)
    {
        return c.index + " " + Text(c.uv) + " " + Text(c.vert) + " " + F(c.width) + " " + c.size + " " + c.style + " " + c.flipped;
    }

    public static string LayerCalls(GUILayer layer, GUILayer destroyed)
    {
        return new Checks()
            .Add("HitTest", Outcome(() => layer.HitTest(new Vector3(1F, 1F, 0F))))
            .Add("destroyed HitTest", Outcome(() => destroyed.HitTest(Vector3.zero)))
            .ToString();
    }
}
