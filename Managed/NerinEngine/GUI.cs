using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    public enum FocusType { Native = 0, Keyboard = 1, Passive = 2 }

    // The immediate-mode GUI of OnGUI code: colours and flags of the event in progress, controls and
    // windows. Controls draw with the current skin's styles.
    public class GUI
    {
        public delegate void WindowFunction(int id);

        static GUISkin s_Skin;
        static readonly int s_BoxHash = "Box".GetHashCode();

        public static GUISkin skin
        {
            get
            {
                // Compared as references: the fallback skin has no engine object.
                if (object.ReferenceEquals(s_Skin, null))
                    s_Skin = GUIUtility.GetDefaultSkin();
                return s_Skin;
            }
            set { s_Skin = value; }
        }

        public static Color color { get { Color value; INTERNAL_get_color(out value); return value; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        public static Color backgroundColor { get { Color value; INTERNAL_get_backgroundColor(out value); return value; } set { INTERNAL_set_backgroundColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);
        public static Color contentColor { get { Color value; INTERNAL_get_contentColor(out value); return value; } set { INTERNAL_set_contentColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);

        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static string tooltip
        {
            get { string text = Internal_GetTooltip(); return text != null ? text : ""; }
            set { Internal_SetTooltip(value); }
        }
        internal static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetMouseTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InitializeGUIClipTexture();
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);

        // Labels

        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style) { DoLabel(position, content, style.m_Ptr); }
        static void DoLabel(Rect position, GUIContent content, IntPtr style) { INTERNAL_CALL_DoLabel(ref position, content, style); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current != null && Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // Buttons and toggles

        public static bool Button(Rect position, string text) { return DoButton(position, GUIContent.Temp(text), skin.button.m_Ptr); }
        public static bool Button(Rect position, Texture image) { return DoButton(position, GUIContent.Temp(image), skin.button.m_Ptr); }
        public static bool Button(Rect position, GUIContent content) { return DoButton(position, content, skin.button.m_Ptr); }
        public static bool Button(Rect position, string text, GUIStyle style) { return DoButton(position, GUIContent.Temp(text), style.m_Ptr); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style) { return DoButton(position, content, style.m_Ptr); }
        static bool DoButton(Rect position, GUIContent content, IntPtr style) { return INTERNAL_CALL_DoButton(ref position, content, style); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, style.m_Ptr);
        }
        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        // Windows

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style) { return DoWindow(id, clientRect, func, title, style, true); }
        static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, bool forceRectOnLayout)
        {
            Rect value;
            INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout, out Rect value);

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(text), skin.window); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoModalWindow(id, clientRect, func, content, skin.window); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(text), style); }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style) { return DoModalWindow(id, clientRect, func, content, style); }
        static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            Rect value;
            INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin, out Rect value);

        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }
        public static void DragWindow() { DragWindow(new Rect(0F, 0F, 10000F, 10000F)); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();

        // The GUI manager runs a window's function through here, with the window's skin current.
        static void CallWindowDelegate(object function, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
            WindowFunction window = function as WindowFunction;
            if (window == null)
                return;
            GUISkin previous = s_Skin;
            if (!object.ReferenceEquals(skin, null))
                s_Skin = skin;
            try
            {
                window(id);
            }
            finally
            {
                s_Skin = previous;
            }
        }
    }

    // Thrown to leave the GUI pass at once; the GUI ends the pass quietly.
    public sealed class ExitGUIException : Exception {}

    public class GUIUtility
    {
        static GUISkin s_DefaultSkin;
        static bool s_NoGameSkin;

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);
        public static int GetControlID(GUIContent contents, FocusType focus) { return GetControlID(contents.text != null ? contents.text.GetHashCode() : 0, focus); }
        public static int GetControlID(FocusType focus, Rect position) { return Internal_GetNextControlID2(0, focus, position); }
        public static int GetControlID(int hint, FocusType focus, Rect position) { return Internal_GetNextControlID2(hint, focus, position); }
        static int Internal_GetNextControlID2(int hint, FocusType focusType, Rect rect) { return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref rect); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();

        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void UpdateUndoName();
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        internal static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern GUISkin Internal_LoadSkin(int skinNo, Type type);
        // The built-in game skin; a skin of default styles when the player has none (asked once: a missing
        // skin logs its error every time).
        internal static GUISkin GetDefaultSkin()
        {
            if (!s_NoGameSkin)
            {
                GUISkin loaded = Internal_LoadSkin(0, typeof(GUISkin));
                if (loaded != null)
                    return loaded;
                s_NoGameSkin = true;
            }
            if (object.ReferenceEquals(s_DefaultSkin, null))
                s_DefaultSkin = new GUISkin(true);
            return s_DefaultSkin;
        }

        public static void ExitGUI() { throw new ExitGUIException(); }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetGUIDepth();
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        // Around each OnGUI call of a script (skinMode 0: the game skin). The native GUI has reset the
        // colours and flags already.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            GUI.skin = null;
            if (useGUILayout != 0)
                GUILayoutUtility.Begin(instanceID);
        }

        internal static void EndGUI(int layoutType)
        {
            if (Event.current != null && Event.current.type == EventType.Layout && layoutType != 0)
                GUILayoutUtility.Layout();
        }

        // True when the exception only ended the GUI pass.
        internal static bool EndGUIFromException(Exception exception)
        {
            for (Exception e = exception; e != null; e = e.InnerException)
                if (e is ExitGUIException)
                    return true;
            return false;
        }
    }

    // The clip stack and GUI matrix of the event in progress.
    internal sealed class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetTopRect(out Rect value);
        internal static Rect topRect { get { Rect value; GetTopRect(out value); return value; } }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Vector2 Unclip(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); return pos; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        public static Rect topmostRect { get { Rect value; get_topmostRect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_topmostRect(out Rect value);
        public static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        public static Vector2 Clip(Vector2 absolutePos) { INTERNAL_CALL_Clip_Vector2(ref absolutePos); return absolutePos; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);
        public static Rect Clip(Rect absoluteRect) { INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect); return absoluteRect; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Reapply();
        internal static Matrix4x4 matrix { get { Matrix4x4 value; GetMatrix(out value); return value; } set { INTERNAL_CALL_SetMatrix(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
        public static Rect visibleRect { get { Rect value; get_visibleRect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_visibleRect(out Rect value);
        public static Vector2 GetAbsoluteMousePosition() { Vector2 value; Internal_GetAbsoluteMousePosition(out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetAbsoluteMousePosition(out Vector2 value);
    }

    public class GUILayoutUtility
    {
        internal static void Begin(int instanceID) {}
        internal static void Layout() {}

        internal static Rect GetWindowRect(int windowID) { Rect value; Internal_GetWindowRect(windowID, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetWindowRect(int windowID, out Rect value);
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        internal static Rect windowsBounds { get { Rect value; GetWindowsBounds(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWindowsBounds(out Rect value);
    }

    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord = true;
        [SerializeField] bool m_TripleClickSelectsLine = true;
        [SerializeField] Color m_CursorColor = Color.white;
        [SerializeField] float m_CursorFlashSpeed = -1F;
        [SerializeField] Color m_SelectionColor = new Color(0.5F, 0.5F, 1F);

        public bool doubleClickSelectsWord { get { return m_DoubleClickSelectsWord; } set { m_DoubleClickSelectsWord = value; } }
        public bool tripleClickSelectsLine { get { return m_TripleClickSelectsLine; } set { m_TripleClickSelectsLine = value; } }
        public Color cursorColor { get { return m_CursorColor; } set { m_CursorColor = value; } }
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0F ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
            set { m_CursorFlashSpeed = value; }
        }
        public Color selectionColor { get { return m_SelectionColor; } set { m_SelectionColor = value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }

    // The styles of the built-in controls. Styles missing from the data are made with default looks.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_textField;
        [SerializeField] GUIStyle m_textArea;
        [SerializeField] GUIStyle m_window;
        [SerializeField] GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings = new GUISettings();

        public GUISkin() {}
        // The skin of default styles used when the player has no game skin; no engine object.
        internal GUISkin(bool withoutEngineObject) : base(withoutEngineObject) {}

        static GUIStyle Made(ref GUIStyle style, string name)
        {
            if (style == null)
            {
                style = new GUIStyle();
                style.name = name;
            }
            return style;
        }

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return Made(ref m_box, "box"); } set { m_box = value; } }
        public GUIStyle button { get { return Made(ref m_button, "button"); } set { m_button = value; } }
        public GUIStyle toggle { get { return Made(ref m_toggle, "toggle"); } set { m_toggle = value; } }
        public GUIStyle label { get { return Made(ref m_label, "label"); } set { m_label = value; } }
        public GUIStyle textField { get { return Made(ref m_textField, "textfield"); } set { m_textField = value; } }
        public GUIStyle textArea { get { return Made(ref m_textArea, "textarea"); } set { m_textArea = value; } }
        public GUIStyle window { get { return Made(ref m_window, "window"); } set { m_window = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }

        // The style of that name (case ignored); GUIStyle.none with a warning when there is none.
        public GUIStyle FindStyle(string styleName)
        {
            GUIStyle[] builtin = { box, button, toggle, label, textField, textArea, window };
            foreach (GUIStyle style in builtin)
                if (string.Equals(style.name, styleName, StringComparison.OrdinalIgnoreCase))
                    return style;
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    if (style != null && string.Equals(style.name, styleName, StringComparison.OrdinalIgnoreCase))
                        return style;
            return null;
        }

        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin " + (Event.current != null ? Event.current.type.ToString() : "<called outside OnGUI>"));
            return GUIStyle.none;
        }
    }
}
