using System;
using System.Reflection;
using NerinEngine;

// The GUI, style and event bindings from C#: each method reports its checks ("label=value" lines).
public static class GUIScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            return e.GetType().Name + ": " + e.Message;
        }
    }

    // A private member of an engine class, called as the engine assembly itself calls it.
    static object Private(Type type, object target, string name, params object[] arguments)
    {
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance;
        Type[] types = new Type[arguments.Length];
        for (int i = 0; i < arguments.Length; ++i)
        {
            if (arguments[i] == null)
                return type.GetMethod(name, flags).Invoke(target, arguments);
            types[i] = arguments[i].GetType();
        }
        MethodInfo method = type.GetMethod(name, flags, null, types, null);
        return (method != null ? method : type.GetMethod(name, flags)).Invoke(target, arguments);
    }

    static IntPtr Ptr(object holder)
    {
        return (IntPtr)holder.GetType().GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(holder);
    }

    public static string GUICalls()
    {
        Checks checks = new Checks();
        GUI.color = new Color(0.25F, 0.5F, 0.75F, 1F);
        GUI.backgroundColor = new Color(1F, 0F, 0F, 0.5F);
        GUI.contentColor = new Color(0F, 1F, 0F, 0.25F);
        checks.Add("color", GUI.color).Add("backgroundColor", GUI.backgroundColor).Add("contentColor", GUI.contentColor);
        GUI.color = Color.white;
        GUI.backgroundColor = Color.white;
        GUI.contentColor = Color.white;
        GUI.changed = true;
        checks.Add("changed", GUI.changed);
        GUI.changed = false;
        GUI.enabled = false;
        checks.Add("enabled", GUI.enabled);
        GUI.enabled = true;
        GUI.depth = 7;
        checks.Add("depth", GUI.depth);
        GUI.depth = 0;
        checks.Add("tooltip unset", Private(typeof(GUI), null, "Internal_GetTooltip"));
        GUI.tooltip = "hint";
        checks.Add("tooltip", GUI.tooltip).Add("mouse tooltip", Private(typeof(GUI), null, "Internal_GetMouseTooltip"));
        checks.Add("usePageScrollbars", Private(typeof(GUI), null, "get_usePageScrollbars"));
        Private(typeof(GUI), null, "InternalRepaintEditorWindow");
        GUI.SetNextControlName("field");
        GUI.FocusControl("nothing of that name");
        checks.Add("focused control", "[" + GUI.GetNameOfFocusedControl() + "]");
        Rect area = new Rect(10F, 20F, 100F, 30F);
        // Outside a mouse event nothing is clicked or toggled.
        checks.Add("button", GUI.Button(area, "press"));
        checks.Add("toggle", GUI.Toggle(area, true, "on"));
        GUI.Label(area, "text");
        checks.Add("label null style", Outcome(() => { Private(typeof(GUI), null, "INTERNAL_CALL_DoLabel", area, GUIContent.none, IntPtr.Zero); return "done"; }));
        checks.Add("button null style", Outcome(() => Private(typeof(GUI), null, "INTERNAL_CALL_DoButton", area, GUIContent.none, IntPtr.Zero)));
        checks.Add("toggle null style", Outcome(() => Private(typeof(GUI), null, "INTERNAL_CALL_DoToggle", area, 1, true, GUIContent.none, IntPtr.Zero)));
        checks.Add("blendMaterial", Outcome(() => { Private(typeof(GUI), null, "get_blendMaterial"); return "read"; }));
        checks.Add("blitMaterial", Outcome(() => { Private(typeof(GUI), null, "get_blitMaterial"); return "read"; }));
        return checks.ToString();
    }

    static void Empty(int id) {}

    public static string WindowCalls()
    {
        Checks checks = new Checks();
        Rect first = new Rect(1F, 2F, 30F, 40F);
        Rect second = new Rect(5F, 6F, 70F, 80F);
        checks.Add("window", GUI.Window(901, first, Empty, "plain"));
        checks.Add("window rect", Private(typeof(GUILayoutUtility), null, "GetWindowRect", 901));
        Private(typeof(GUILayoutUtility), null, "MoveWindow", 901, new Rect(3F, 4F, 30F, 40F));
        GUI.BringWindowToFront(901);
        GUI.BringWindowToBack(901);
        GUI.FocusWindow(901);
        GUI.UnfocusWindow();
        GUI.DragWindow();
        checks.Add("bounds", Outcome(() => Private(typeof(GUILayoutUtility), null, "get_windowsBounds")));
        checks.Add("modal", GUI.ModalWindow(902, first, Empty, "modal"));
        checks.Add("hasModalWindow", GUIUtility.hasModalWindow);
        checks.Add("second modal", GUI.ModalWindow(903, second, Empty, "second"));
        Private(typeof(GUI), null, "Internal_BeginWindows");
        Private(typeof(GUI), null, "Internal_EndWindows");
        checks.Add("null style", Outcome(() => GUI.Window(904, first, Empty, "x", null)));
        return checks.ToString();
    }

    public static string UtilityCalls()
    {
        Checks checks = new Checks();
        checks.Add("permanent", GUIUtility.GetPermanentControlID() + "," + GUIUtility.GetPermanentControlID() + "," + GUIUtility.GetPermanentControlID());
        GUIUtility.hotControl = 42;
        checks.Add("hotControl", GUIUtility.hotControl);
        GUIUtility.hotControl = 0;
        GUIUtility.keyboardControl = 17;
        checks.Add("keyboardControl", GUIUtility.keyboardControl);
        GUIUtility.keyboardControl = 0;
        checks.Add("control id", GUIUtility.GetControlID(5, FocusType.Passive));
        checks.Add("control id with rect", GUIUtility.GetControlID(5, FocusType.Passive, new Rect(0F, 0F, 1F, 1F)));
        Private(typeof(GUIUtility), null, "SetDidGUIWindowsEatLastEvent", true);
        Private(typeof(GUIUtility), null, "UpdateUndoName");
        Private(typeof(GUIUtility), null, "Internal_ExitGUI");
        checks.Add("depth", Private(typeof(GUIUtility), null, "Internal_GetGUIDepth"));
        Private(typeof(GUIUtility), null, "set_mouseUsed", true);
        checks.Add("mouseUsed", Private(typeof(GUIUtility), null, "get_mouseUsed"));
        Private(typeof(GUIUtility), null, "set_mouseUsed", false);
        Private(typeof(GUIUtility), null, "set_textFieldInput", true);
        checks.Add("textFieldInput", Private(typeof(GUIUtility), null, "get_textFieldInput"));
        Private(typeof(GUIUtility), null, "set_textFieldInput", false);
        checks.Add("copy buffer", Outcome(() => { Private(typeof(GUIUtility), null, "set_systemCopyBuffer", "copied"); return Private(typeof(GUIUtility), null, "get_systemCopyBuffer") != null; }));
        object skin = Private(typeof(GUIUtility), null, "Internal_LoadSkin", 0, typeof(GUISkin));
        object again = Private(typeof(GUIUtility), null, "Internal_LoadSkin", 0, typeof(GUISkin));
        checks.Add("skin", skin != null ? "found" : "none").Add("same skin", object.ReferenceEquals(skin, again));
        checks.Add("skin 1", Private(typeof(GUIUtility), null, "Internal_LoadSkin", 1, typeof(GUISkin)));
        checks.Add("default skin", !object.ReferenceEquals(GUI.skin, null) && GUI.skin.button != null && object.ReferenceEquals(GUI.skin, GUI.skin));
        checks.Add("cursor flash speed", Outcome(() => Private(typeof(GUISettings), null, "Internal_GetCursorFlashSpeed")));
        return checks.ToString();
    }

    public static string ClipCalls()
    {
        Checks checks = new Checks();
        Type clip = typeof(GUIUtility).Assembly.GetType("NerinEngine.GUIClip");
        checks.Add("enabled", Private(clip, null, "get_enabled"));
        Private(clip, null, "Push", new Rect(10F, 20F, 100F, 100F), Vector2.zero, Vector2.zero, false);
        checks.Add("top rect", Private(clip, null, "get_topRect"));
        checks.Add("clip point", clip.GetMethod("Clip", new[] { typeof(Vector2) }).Invoke(null, new object[] { new Vector2(15F, 25F) }));
        checks.Add("unclip point", clip.GetMethod("Unclip", new[] { typeof(Vector2) }).Invoke(null, new object[] { new Vector2(5F, 5F) }));
        checks.Add("clip rect", clip.GetMethod("Clip", new[] { typeof(Rect) }).Invoke(null, new object[] { new Rect(15F, 25F, 1F, 1F) }));
        checks.Add("unclip rect", clip.GetMethod("Unclip", new[] { typeof(Rect) }).Invoke(null, new object[] { new Rect(5F, 5F, 1F, 1F) }));
        Private(clip, null, "get_topmostRect");
        Private(clip, null, "get_visibleRect");
        Private(clip, null, "GetAbsoluteMousePosition");
        Private(clip, null, "Reapply");
        Private(clip, null, "Pop");
        Matrix4x4 scale = Matrix4x4.identity;
        scale.m00 = 2F;
        Private(clip, null, "set_matrix", scale);
        checks.Add("matrix m00", ((Matrix4x4)Private(clip, null, "get_matrix")).m00);
        Private(clip, null, "set_matrix", Matrix4x4.identity);
        return checks.ToString();
    }

    public static string StyleStateCalls(Texture2D texture)
    {
        Checks checks = new Checks();
        GUIStyleState state = new GUIStyleState();
        checks.Add("new background", state.background).Add("new textColor", state.textColor);
        state.textColor = new Color(0.5F, 0.25F, 1F, 0.75F);
        state.background = texture;
        checks.Add("textColor", state.textColor).Add("background", state.background != null ? state.background.name : "null");
        state.background = null;
        checks.Add("background after null", state.background);
        GUIStyleState empty = (GUIStyleState)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUIStyleState));
        checks.Add("without record", Outcome(() => empty.textColor));
        return checks.ToString();
    }

    public static string RectOffsetCalls()
    {
        Checks checks = new Checks();
        RectOffset fresh = new RectOffset();
        checks.Add("new", fresh);
        RectOffset offset = new RectOffset(1, 2, 3, 4);
        checks.Add("fields", offset).Add("horizontal", offset.horizontal).Add("vertical", offset.vertical);
        Rect rect = new Rect(10F, 20F, 30F, 40F);
        checks.Add("add", offset.Add(rect)).Add("remove", offset.Remove(rect)).Add("add then remove", offset.Remove(offset.Add(rect)));
        RectOffset empty = (RectOffset)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(RectOffset));
        checks.Add("without record", Outcome(() => empty.left));
        return checks.ToString();
    }

    public static string StyleCalls(Font font)
    {
        Checks checks = new Checks();
        GUIStyle style = new GUIStyle();
        style.name = "mine";
        style.imagePosition = ImagePosition.TextOnly;
        style.alignment = TextAnchor.MiddleCenter;
        style.wordWrap = true;
        style.clipping = TextClipping.Clip;
        style.contentOffset = new Vector2(1F, 2F);
        Private(typeof(GUIStyle), style, "set_Internal_clipOffset", new Vector2(3F, 4F));
        style.fixedWidth = 50F;
        style.fixedHeight = 60F;
        style.stretchWidth = true;
        style.stretchHeight = true;
        style.fontSize = 12;
        style.fontStyle = FontStyle.Bold;
        style.richText = true;
        style.font = font;
        style.padding = new RectOffset(1, 2, 3, 4);
        style.normal.textColor = new Color(1F, 0F, 0F, 1F);
        checks.Add("name", style.name).Add("imagePosition", style.imagePosition).Add("alignment", style.alignment)
            .Add("wordWrap", style.wordWrap).Add("clipping", style.clipping).Add("contentOffset", style.contentOffset)
            .Add("clipOffset", Private(typeof(GUIStyle), style, "get_Internal_clipOffset"))
            .Add("fixed", style.fixedWidth + "x" + style.fixedHeight).Add("stretch", style.stretchWidth + "," + style.stretchHeight)
            .Add("fontSize", style.fontSize).Add("fontStyle", style.fontStyle).Add("richText", style.richText)
            .Add("font", style.font != null ? style.font.name : "null").Add("padding", style.padding);
        GUIStyle copy = new GUIStyle(style);
        copy.name = "copy";
        copy.padding.left = 9;
        checks.Add("copy keeps", copy.normal.textColor + " " + copy.fontSize).Add("source name", style.name).Add("source padding", style.padding.left);
        style.font = null;
        checks.Add("font after null", style.font);

        // AssignStyleState 4 writes only onNormal.
        GUIStyleState source = new GUIStyleState();
        source.textColor = new Color(0F, 0F, 1F, 0.5F);
        GUIStyle assigned = new GUIStyle();
        assigned.onNormal = source;
        string states = "";
        foreach (GUIStyleState s in new[] { assigned.normal, assigned.hover, assigned.active, assigned.focused, assigned.onNormal, assigned.onHover, assigned.onActive, assigned.onFocused })
            states += s.textColor.b + " ";
        checks.Add("assigned states", states.Trim());
        assigned.margin = new RectOffset(5, 6, 7, 8);
        checks.Add("assigned margin", assigned.margin).Add("border", assigned.border).Add("overflow", assigned.overflow);

        // Addresses and indices are checked before anything is written.
        checks.Add("state index 8", Outcome(() => Private(typeof(GUIStyle), assigned, "GetStyleStatePtr", 8)));
        checks.Add("state index -1", Outcome(() => { Private(typeof(GUIStyle), assigned, "AssignStyleState", -1, Ptr(source)); return "done"; }));
        checks.Add("state null address", Outcome(() => { Private(typeof(GUIStyle), assigned, "AssignStyleState", 0, IntPtr.Zero); return "done"; }));
        checks.Add("offset index 4", Outcome(() => Private(typeof(GUIStyle), assigned, "GetRectOffsetPtr", 4)));
        checks.Add("offset index 4 assign", Outcome(() => { Private(typeof(GUIStyle), assigned, "AssignRectOffset", 4, Ptr(new RectOffset(1, 1, 1, 1))); return "done"; }));
        checks.Add("offset null address", Outcome(() => { Private(typeof(GUIStyle), assigned, "AssignRectOffset", 1, IntPtr.Zero); return "done"; }));
        checks.Add("after refused", assigned.normal.textColor.b + " " + assigned.margin);
        checks.Add("measure null address", Outcome(() => Private(typeof(GUIStyle), null, "Internal_GetLineHeight", IntPtr.Zero)));
        checks.Add("copy of null", Outcome(() => new GUIStyle(null)));
        GUIStyle empty = (GUIStyle)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GUIStyle));
        checks.Add("without record", Outcome(() => empty.fontSize));
        return checks.ToString();
    }

    // Measuring and drawing reach the native style; outside a repaint nothing is drawn.
    public static string StyleMeasureCalls()
    {
        Checks checks = new Checks();
        GUIStyle style = new GUIStyle();
        style.padding = new RectOffset(2, 3, 4, 5);
        style.fixedWidth = 40F;
        style.fixedHeight = 20F;
        GUIContent content = new GUIContent("");
        checks.Add("CalcSize", style.CalcSize(content));
        checks.Add("CalcHeight", style.CalcHeight(content, 100F));
        float min, max;
        style.CalcMinMaxWidth(content, out min, out max);
        checks.Add("CalcMinMaxWidth", min + "," + max);
        Rect rect = new Rect(0F, 0F, 40F, 20F);
        checks.Add("lineHeight", Outcome(() => style.lineHeight >= 0F));
        checks.Add("cursor pixel", Outcome(() => style.GetCursorPixelPosition(rect, content, 0) != new Vector2(-1F, -1F)));
        checks.Add("cursor index", Outcome(() => style.GetCursorStringIndex(rect, content, Vector2.zero)));
        checks.Add("fit", Outcome(() => Private(typeof(GUIStyle), style, "GetNumCharactersThatFitWithinWidth", "", 10F)));
        style.Draw(rect, content, false, false, false, false);
        style.Draw(rect, content, 1, true);
        style.DrawCursor(rect, content, 1, 0);
        style.DrawWithTextSelection(rect, content, 1, 0, 0);
        checks.Add("flash offset", Outcome(() => Private(typeof(GUIStyle), null, "get_cursorFlashOffset") != null));
        Private(typeof(GUIStyle), null, "SetDefaultFont", new object[] { null });
        return checks.ToString();
    }

    public static string EventCalls()
    {
        Checks checks = new Checks();
        Event e = new Event();
        checks.Add("new type", e.rawType).Add("new command", e.commandName == null ? "null" : "[" + e.commandName + "]");
        e.type = EventType.MouseDown;
        e.mousePosition = new Vector2(3F, 4F);
        e.delta = new Vector2(-1F, 2F);
        e.button = 1;
        e.modifiers = EventModifiers.Shift | EventModifiers.Alt;
        e.pressure = 0.5F;
        e.clickCount = 2;
        e.character = 'x';
        e.keyCode = KeyCode.Space;
        e.commandName = "Copy";
        checks.Add("rawType", e.rawType).Add("mousePosition", e.mousePosition).Add("delta", e.delta).Add("button", e.button)
            .Add("modifiers", e.modifiers).Add("pressure", e.pressure).Add("clickCount", e.clickCount).Add("character", e.character)
            .Add("keyCode", e.keyCode).Add("commandName", e.commandName).Add("shift", e.shift);
        checks.Add("type for control", e.GetTypeForControl(12345));
        Event copy = new Event(e);
        copy.commandName = "Paste";
        checks.Add("copy name", copy.commandName).Add("source name", e.commandName).Add("copy position", copy.mousePosition);
        e.commandName = null;
        checks.Add("null name", "[" + e.commandName + "]");
        e.Use();
        checks.Add("used", e.rawType).Add("used keeps", e.button + " " + e.mousePosition);
        Event current = Event.current;
        Event.current = e;
        checks.Add("current", object.ReferenceEquals(Event.current, e));
        Event.current = current;
        checks.Add("copy of null", Outcome(() => Private(typeof(Event), copy, "InitCopy", new object[] { null })));
        checks.Add("set native null", Outcome(() => Private(typeof(Event), null, "Internal_SetNativeEvent", IntPtr.Zero)));
        Event borrowed = (Event)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Event));
        checks.Add("without record", Outcome(() => borrowed.button));
        checks.Add("without record: type", Outcome(() => borrowed.type))
            .Add("without record: set type", Outcome(() => { borrowed.type = EventType.KeyDown; return "done"; }))
            .Add("without record: type for control", Outcome(() => borrowed.GetTypeForControl(1)))
            .Add("without record: mousePosition", Outcome(() => borrowed.mousePosition))
            .Add("without record: set delta", Outcome(() => { borrowed.delta = Vector2.one; return "done"; }))
            .Add("without record: keyCode", Outcome(() => borrowed.keyCode))
            .Add("without record: Use", Outcome(() => { borrowed.Use(); return "done"; }));
        checks.Add("init null ptr", Outcome(() => { Private(typeof(Event), borrowed, "InitPtr", IntPtr.Zero); return "done"; }));
        Private(typeof(Event), borrowed, "InitPtr", Ptr(copy));
        checks.Add("borrowed", borrowed.commandName);
        // The borrowed record belongs to copy: forget it before the finalizer runs.
        borrowed.GetType().GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(borrowed, IntPtr.Zero);
        return checks.ToString();
    }
}
