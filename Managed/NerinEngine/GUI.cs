// Sections:
//   GUI: its state and labels
//   Buttons, toggles, textures and toolbars
//   Text fields
//   Sliders, scroll bars and scroll views
//   Windows
//   GUIUtility and GUIClip
//   GUISettings and GUISkin

using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    public enum ScaleMode { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 }

    public enum FocusType { Native = 0, Keyboard = 1, Passive = 2 }

    // ---- GUI: its state and labels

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
        // The transform of the GUI's drawing and input, for rotated or scaled GUIs.
        public static Matrix4x4 matrix { get { return GUIClip.matrix; } set { GUIClip.matrix = value; } }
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
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Temp(image), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style) { DoLabel(position, content, style.m_Ptr); }
        static void DoLabel(Rect position, GUIContent content, IntPtr style) { INTERNAL_CALL_DoLabel(ref position, content, style); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), skin.box); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Temp(image), style); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current != null && Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // ---- Buttons, toggles, textures and toolbars

        // Buttons and toggles

        public static bool Button(Rect position, string text) { return DoButton(position, GUIContent.Temp(text), skin.button.m_Ptr); }
        public static bool Button(Rect position, Texture image) { return DoButton(position, GUIContent.Temp(image), skin.button.m_Ptr); }
        public static bool Button(Rect position, GUIContent content) { return DoButton(position, content, skin.button.m_Ptr); }
        public static bool Button(Rect position, string text, GUIStyle style) { return DoButton(position, GUIContent.Temp(text), style.m_Ptr); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style) { return DoButton(position, content, style.m_Ptr); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return DoButton(position, GUIContent.Temp(image), style.m_Ptr); }

        // True every frame while the button is held down with the pointer over it.
        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Temp(text), skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Temp(image), skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(text), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(image), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        internal static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        evt.Use();
                        return position.Contains(evt.mousePosition);
                    }
                    return false;
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(evt.mousePosition);
            }
            return false;
        }

        // Draws a texture inside a rectangle, tinted with GUI.color: stretched to fill it, scaled to fit
        // inside it, or scaled to cover it and cropped. An aspect of 0 takes the texture's own.
        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, ScaleMode.StretchToFill, true, 0.0F); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true, 0.0F); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0.0F); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("null texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0.0F)
                imageAspect = (float)image.width / image.height;
            Material material = alphaBlend ? blendMaterial : blitMaterial;
            float destinationAspect = position.width / position.height;
            Rect whole = new Rect(0.0F, 0.0F, 1.0F, 1.0F);
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    Graphics.DrawTexture(position, image, whole, 0, 0, 0, 0, color, material);
                    break;
                case ScaleMode.ScaleAndCrop:
                    if (destinationAspect > imageAspect)
                    {
                        float stretch = imageAspect / destinationAspect;
                        Graphics.DrawTexture(position, image, new Rect(0.0F, (1.0F - stretch) * 0.5F, 1.0F, stretch), 0, 0, 0, 0, color, material);
                    }
                    else
                    {
                        float stretch = destinationAspect / imageAspect;
                        Graphics.DrawTexture(position, image, new Rect(0.5F - stretch * 0.5F, 0.0F, stretch, 1.0F), 0, 0, 0, 0, color, material);
                    }
                    break;
                case ScaleMode.ScaleToFit:
                    if (destinationAspect > imageAspect)
                    {
                        float stretch = imageAspect / destinationAspect;
                        Rect fitted = new Rect(position.xMin + position.width * (1.0F - stretch) * 0.5F, position.yMin, stretch * position.width, position.height);
                        Graphics.DrawTexture(fitted, image, whole, 0, 0, 0, 0, color, material);
                    }
                    else
                    {
                        float stretch = destinationAspect / imageAspect;
                        Rect fitted = new Rect(position.xMin, position.yMin + position.height * (1.0F - stretch) * 0.5F, position.width, stretch * position.height);
                        Graphics.DrawTexture(fitted, image, whole, 0, 0, 0, 0, color, material);
                    }
                    break;
            }
        }
        // Draws the part of a texture given in texture coordinates (0 to 1) into a rectangle.
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords) { DrawTextureWithTexCoords(position, image, texCoords, true); }
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint || image == null)
                return;
            Graphics.DrawTexture(position, image, texCoords, 0, 0, 0, 0, color, alphaBlend ? blendMaterial : blitMaterial);
        }
        static bool DoButton(Rect position, GUIContent content, IntPtr style) { return INTERNAL_CALL_DoButton(ref position, content, style); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Temp(image), skin.toggle); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(image), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, style.m_Ptr);
        }
        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        internal static GUIContent[] ToContents(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        // Toolbars and selection grids: one toggle per cell, the selected cell on.

        public static int Toolbar(Rect position, int selected, string[] texts) { return Toolbar(position, selected, ToContents(texts), skin.button); }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents) { return Toolbar(position, selected, contents, skin.button); }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style) { return Toolbar(position, selected, ToContents(texts), style); }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style) { return SelectionGrid(position, selected, contents, contents.Length, style); }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount) { return SelectionGrid(position, selected, ToContents(texts), xCount, skin.button); }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount) { return SelectionGrid(position, selected, contents, xCount, skin.button); }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGrid(position, selected, ToContents(texts), xCount, style); }
        // Cells share the rectangle row by row, apart by the style's larger margin.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            int count = contents.Length;
            if (count == 0)
                return selected;
            int columns = Mathf.Max(1, Mathf.Min(xCount, count));
            int rows = (count + columns - 1) / columns;
            RectOffset margin = style.margin;
            float spacingX = Mathf.Max(margin.left, margin.right), spacingY = Mathf.Max(margin.top, margin.bottom);
            float cellWidth = (position.width - spacingX * (columns - 1)) / columns;
            float cellHeight = (position.height - spacingY * (rows - 1)) / rows;
            for (int i = 0; i < count; ++i)
            {
                Rect cell = new Rect(position.x + (i % columns) * (cellWidth + spacingX), position.y + (i / columns) * (cellHeight + spacingY), cellWidth, cellHeight);
                int id = GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, cell);
                bool on = i == selected;
                if (DoToggle(cell, id, on, contents[i], style.m_Ptr) != on)
                    selected = i;
            }
            return selected;
        }

        // ---- Text fields

        // Text fields: the focused field edits its text from key-down events; the native style draws the
        // cursor and the selection.

        static readonly int s_TextFieldHash = "TextField".GetHashCode();
        static readonly TextEditState s_Editor = new TextEditState();

        public static string TextField(Rect position, string text) { return DoTextField(position, text, -1, false, skin.textField, '\0'); }
        public static string TextField(Rect position, string text, int maxLength) { return DoTextField(position, text, maxLength, false, skin.textField, '\0'); }
        public static string TextField(Rect position, string text, GUIStyle style) { return DoTextField(position, text, -1, false, style, '\0'); }
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style) { return DoTextField(position, text, maxLength, false, style, '\0'); }
        public static string TextArea(Rect position, string text) { return DoTextField(position, text, -1, true, skin.textArea, '\0'); }
        public static string TextArea(Rect position, string text, int maxLength) { return DoTextField(position, text, maxLength, true, skin.textArea, '\0'); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return DoTextField(position, text, -1, true, style, '\0'); }
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style) { return DoTextField(position, text, maxLength, true, style, '\0'); }
        public static string PasswordField(Rect position, string password, char maskChar) { return DoTextField(position, password, -1, false, skin.textField, maskChar); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength) { return DoTextField(position, password, maxLength, false, skin.textField, maskChar); }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style) { return DoTextField(position, password, -1, false, style, maskChar); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style) { return DoTextField(position, password, maxLength, false, style, maskChar); }

        // maskChar 0: the text is shown; otherwise one mask character per character.
        internal static string DoTextField(Rect position, string text, int maxLength, bool multiline, GUIStyle style, char maskChar)
        {
            if (text == null)
                text = "";
            if (maxLength >= 0 && text.Length > maxLength)
                text = text.Substring(0, maxLength);
            int id = GUIUtility.GetControlID(s_TextFieldHash, FocusType.Keyboard, position);
            Event current = Event.current;
            if (current == null)
                return text;
            bool focused = GUIUtility.keyboardControl == id;
            if (focused)
                s_Editor.Follow(id, text);
            GUIContent content = GUIContent.Temp(maskChar != '\0' ? new string(maskChar, text.Length) : text);
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    GUIUtility.hotControl = id;
                    GUIUtility.keyboardControl = id;
                    s_Editor.Follow(id, text);
                    int index = s_Editor.IndexAt(style, position, content, current.mousePosition);
                    // A double click selects the word under the pointer (a masked field has no words).
                    if (current.clickCount == 2 && maskChar == '\0')
                        s_Editor.SelectWordAt(index);
                    else
                        s_Editor.MoveTo(index, current.shift);
                    current.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                {
                    s_Editor.MoveTo(s_Editor.IndexAt(style, position, content, current.mousePosition), true);
                    current.Use();
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    current.Use();
                }
                break;
            case EventType.KeyDown:
                if (focused && s_Editor.HandleKey(current, multiline, maxLength, maskChar != '\0'))
                {
                    current.Use();
                    if (s_Editor.text != text)
                    {
                        text = s_Editor.text;
                        GUI.changed = true;
                    }
                }
                break;
            case EventType.Repaint:
                if (focused)
                {
                    GUIUtility.textFieldInput = true;
                    // The input method's composition shows at the cursor, underlined, until it is committed.
                    string composition = maskChar == '\0' ? Input.compositionString : "";
                    GUIContent shown = composition.Length > 0 ? GUIContent.Temp(text.Insert(s_Editor.cursor, composition)) : content;
                    int end = s_Editor.cursor + composition.Length;
                    if (!multiline)
                        s_Editor.ScrollToShow(style, position, shown, end);
                    style.contentOffset = -s_Editor.scroll;
                    style.Internal_clipOffset = s_Editor.scroll;
                    if (composition.Length > 0)
                    {
                        Input.compositionCursorPos = GUIUtility.GUIToScreenPoint(style.GetCursorPixelPosition(position, shown, end) - s_Editor.scroll);
                        style.DrawWithTextSelection(position, shown, id, s_Editor.cursor, end, true);
                    }
                    else
                        style.DrawWithTextSelection(position, shown, id, s_Editor.cursor, s_Editor.select);
                    style.contentOffset = Vector2.zero;
                    style.Internal_clipOffset = Vector2.zero;
                }
                else
                    style.Draw(position, content, id, false);
                break;
            }
            return text;
        }

        // The editing state of the focused text field: its text, the cursor and the other end of the
        // selection (equal when nothing is selected).
        sealed class TextEditState
        {
            internal int controlID;
            internal string text = "";
            internal int cursor, select;
            // How far a single-line field's text is scrolled to the left, so that the cursor stays inside.
            internal Vector2 scroll;

            internal int IndexAt(GUIStyle style, Rect position, GUIContent content, Vector2 point)
            {
                style.contentOffset = -scroll;
                int index = style.GetCursorStringIndex(position, content, point);
                style.contentOffset = Vector2.zero;
                return index;
            }

            // Keeps the cursor at `index` within the field's content width, scrolling no further than needed.
            internal void ScrollToShow(GUIStyle style, Rect position, GUIContent content, int index)
            {
                float width = position.width - style.padding.horizontal;
                float x = style.GetCursorPixelPosition(position, content, index).x - position.x - style.padding.left;
                if (x - scroll.x > width)
                    scroll.x = x - width;
                else if (x - scroll.x < 0F)
                    scroll.x = x;
                float textWidth = style.CalcSize(content).x - style.padding.horizontal;
                scroll.x = Mathf.Max(0F, Mathf.Min(scroll.x, Mathf.Max(0F, textWidth - width + 1F)));
                scroll.y = 0F;
            }

            // 0 white space, 1 letters, digits and underscores, 2 anything else.
            static int CharacterClass(char c)
            {
                if (char.IsWhiteSpace(c))
                    return 0;
                return char.IsLetterOrDigit(c) || c == '_' ? 1 : 2;
            }

            // Selects the run of characters of one class (a word, a gap, a run of marks) at index.
            internal void SelectWordAt(int index)
            {
                index = Mathf.Clamp(index, 0, text.Length);
                if (text.Length == 0)
                {
                    cursor = select = 0;
                    return;
                }
                int probe = index < text.Length ? index : index - 1;
                int kind = CharacterClass(text[probe]);
                int start = probe, end = probe + 1;
                while (start > 0 && CharacterClass(text[start - 1]) == kind)
                    --start;
                while (end < text.Length && CharacterClass(text[end]) == kind)
                    ++end;
                select = start;
                cursor = end;
            }

            // Takes over the field's text; focus arriving from elsewhere (Tab, FocusControl) selects it all.
            internal void Follow(int id, string fieldText)
            {
                if (id != controlID)
                {
                    controlID = id;
                    text = fieldText;
                    cursor = fieldText.Length;
                    select = 0;
                    scroll = Vector2.zero;
                    return;
                }
                if (fieldText != text)
                {
                    text = fieldText;
                    cursor = Mathf.Min(cursor, text.Length);
                    select = Mathf.Min(select, text.Length);
                }
            }

            internal void MoveTo(int index, bool extendSelection)
            {
                cursor = Mathf.Clamp(index, 0, text.Length);
                if (!extendSelection)
                    select = cursor;
            }

            bool hasSelection { get { return cursor != select; } }

            void DeleteSelection()
            {
                int start = Mathf.Min(cursor, select);
                text = text.Remove(start, Mathf.Abs(cursor - select));
                cursor = select = start;
            }

            void Insert(string inserted, int maxLength)
            {
                if (hasSelection)
                    DeleteSelection();
                if (maxLength >= 0 && text.Length + inserted.Length > maxLength)
                    inserted = inserted.Substring(0, Mathf.Max(0, maxLength - text.Length));
                text = text.Insert(cursor, inserted);
                cursor = select = cursor + inserted.Length;
            }

            // True when the key edited the text or moved the cursor.
            internal bool HandleKey(Event e, bool multiline, int maxLength, bool masked)
            {
                bool shift = e.shift;
                bool command = e.control || e.command;
                switch (e.keyCode)
                {
                case KeyCode.Backspace:
                    if (hasSelection)
                        DeleteSelection();
                    else if (cursor > 0)
                    {
                        text = text.Remove(cursor - 1, 1);
                        cursor = select = cursor - 1;
                    }
                    return true;
                case KeyCode.Delete:
                    if (hasSelection)
                        DeleteSelection();
                    else if (cursor < text.Length)
                        text = text.Remove(cursor, 1);
                    return true;
                case KeyCode.LeftArrow:
                    MoveTo(!shift && hasSelection ? Mathf.Min(cursor, select) : cursor - 1, shift);
                    return true;
                case KeyCode.RightArrow:
                    MoveTo(!shift && hasSelection ? Mathf.Max(cursor, select) : cursor + 1, shift);
                    return true;
                case KeyCode.Home:
                case KeyCode.UpArrow:
                    MoveTo(0, shift);
                    return true;
                case KeyCode.End:
                case KeyCode.DownArrow:
                    MoveTo(text.Length, shift);
                    return true;
                case KeyCode.Return:
                case KeyCode.KeypadEnter:
                    if (!multiline)
                        return false;
                    Insert("\n", maxLength);
                    return true;
                }
                if (command)
                {
                    switch (e.keyCode)
                    {
                    case KeyCode.A:
                        select = 0;
                        cursor = text.Length;
                        return true;
                    case KeyCode.C:
                        if (hasSelection && !masked)
                            GUIUtility.systemCopyBuffer = text.Substring(Mathf.Min(cursor, select), Mathf.Abs(cursor - select));
                        return true;
                    case KeyCode.X:
                        if (hasSelection && !masked)
                        {
                            GUIUtility.systemCopyBuffer = text.Substring(Mathf.Min(cursor, select), Mathf.Abs(cursor - select));
                            DeleteSelection();
                        }
                        return true;
                    case KeyCode.V:
                        string pasted = GUIUtility.systemCopyBuffer;
                        if (!string.IsNullOrEmpty(pasted))
                            Insert(multiline ? pasted : pasted.Replace("\r", "").Replace("\n", ""), maxLength);
                        return true;
                    }
                    return false;
                }
                char c = e.character;
                if (c == '\n' || c == '\r')
                {
                    if (!multiline)
                        return false;
                    Insert("\n", maxLength);
                    return true;
                }
                // Tab moves the focus; other control characters type nothing.
                if (c < ' ' || c == '\u007f')
                    return false;
                Insert(c.ToString(), maxLength);
                return true;
            }
        }

        // ---- Sliders, scroll bars and scroll views

        // Sliders and scroll bars

        static readonly int s_SliderHash = "Slider".GetHashCode();
        static int s_DragControl;
        static float s_DragOffset;

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0F, leftValue, rightValue, slider, thumb, true, GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position));
        }
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0F, topValue, bottomValue, slider, thumb, false, GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position));
        }

        // A thumb moved along the slider's track between start and end (size 0), or a scroll bar's thumb
        // covering `size` of the range. Dragging follows the mouse and stays inside the range; a click on
        // the track moves a slider's thumb there and pages a scroll bar.
        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horiz, int id)
        {
            Event current = Event.current;
            if (current == null)
                return value;
            RectOffset padding = slider.padding;
            float origin = horiz ? position.x + padding.left : position.y + padding.top;
            float length = horiz ? position.width - padding.horizontal : position.height - padding.vertical;
            float span = end - start;
            // A scroll bar's thumb covers `size`; its value runs from start to end - size.
            float valueSpan = span - (span >= 0F ? size : -size);
            float thumbLength;
            if (size != 0F && span != 0F)
                thumbLength = Mathf.Max(length * Mathf.Abs(size / span), horiz ? thumb.padding.horizontal : thumb.padding.vertical);
            else
            {
                thumbLength = horiz ? thumb.fixedWidth : thumb.fixedHeight;
                if (thumbLength == 0F)
                    thumbLength = horiz ? thumb.padding.horizontal : thumb.padding.vertical;
            }
            thumbLength = Mathf.Clamp(thumbLength, 0F, Mathf.Max(0F, length));
            float travel = length - thumbLength;
            float low = Mathf.Min(start, start + valueSpan), high = Mathf.Max(start, start + valueSpan);
            float shown = Mathf.Clamp(value, low, high);
            float thumbStart = origin + (valueSpan != 0F ? (shown - start) / valueSpan * travel : 0F);
            Rect thumbRect = horiz ? new Rect(thumbStart, position.y + padding.top, thumbLength, position.height - padding.vertical)
                                   : new Rect(position.x + padding.left, thumbStart, position.width - padding.horizontal, thumbLength);
            float mouse = horiz ? current.mousePosition.x : current.mousePosition.y;

            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (!position.Contains(current.mousePosition) || span == 0F)
                    break;
                GUIUtility.hotControl = id;
                current.Use();
                s_DragControl = id;
                if (thumbRect.Contains(current.mousePosition))
                    s_DragOffset = mouse - thumbStart;
                else if (size == 0F)
                {
                    s_DragOffset = thumbLength / 2F;
                    value = SliderValueAt(mouse - s_DragOffset, origin, travel, start, valueSpan, low, high);
                    GUI.changed = true;
                }
                else
                {
                    // Paging: the thumb does not follow the mouse until the next press.
                    s_DragControl = 0;
                    float page = (mouse < thumbStart ? -size : size) * (span >= 0F ? 1F : -1F);
                    value = Mathf.Clamp(shown + page, low, high);
                    GUI.changed = true;
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl != id)
                    break;
                current.Use();
                if (s_DragControl == id)
                {
                    value = SliderValueAt(mouse - s_DragOffset, origin, travel, start, valueSpan, low, high);
                    GUI.changed = true;
                }
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl == id)
                {
                    GUIUtility.hotControl = 0;
                    s_DragControl = 0;
                    current.Use();
                }
                break;
            case EventType.Repaint:
                slider.Draw(position, GUIContent.none, id);
                thumb.Draw(thumbRect, GUIContent.none, id);
                break;
            }
            return value;
        }

        static float SliderValueAt(float thumbStart, float origin, float travel, float start, float valueSpan, float low, float high)
        {
            if (travel <= 0F)
                return start;
            return Mathf.Clamp(start + (thumbStart - origin) / travel * valueSpan, low, high);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return HorizontalScrollbar(position, value, size, leftValue, rightValue, skin.horizontalScrollbar);
        }
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, leftValue, rightValue, style, SubStyle(style, "thumb", current.horizontalScrollbarThumb),
                            SubStyle(style, "leftbutton", current.horizontalScrollbarLeftButton), SubStyle(style, "rightbutton", current.horizontalScrollbarRightButton), true);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return VerticalScrollbar(position, value, size, topValue, bottomValue, skin.verticalScrollbar);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            GUISkin current = skin;
            return Scroller(position, value, size, topValue, bottomValue, style, SubStyle(style, "thumb", current.verticalScrollbarThumb),
                            SubStyle(style, "upbutton", current.verticalScrollbarUpButton), SubStyle(style, "downbutton", current.verticalScrollbarDownButton), false);
        }

        // The skin's style named after the bar's style with the suffix ("horizontalscrollbarthumb"), else
        // the skin's default one.
        static GUIStyle SubStyle(GUIStyle bar, string suffix, GUIStyle fallback)
        {
            string name = bar.name;
            GUIStyle found = string.IsNullOrEmpty(name) ? null : skin.FindStyle(name + suffix);
            return found != null ? found : fallback;
        }

        // A scroll bar: the track with its thumb between two step buttons, each click a tenth of a page.
        static float Scroller(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, GUIStyle less, GUIStyle more, bool horiz)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position);
            Rect lessRect, moreRect, track;
            if (horiz)
            {
                float lessWidth = less.fixedWidth, moreWidth = more.fixedWidth;
                lessRect = new Rect(position.x, position.y, lessWidth, position.height);
                moreRect = new Rect(position.xMax - moreWidth, position.y, moreWidth, position.height);
                track = new Rect(position.x + lessWidth, position.y, position.width - lessWidth - moreWidth, position.height);
            }
            else
            {
                float lessHeight = less.fixedHeight, moreHeight = more.fixedHeight;
                lessRect = new Rect(position.x, position.y, position.width, lessHeight);
                moreRect = new Rect(position.x, position.yMax - moreHeight, position.width, moreHeight);
                track = new Rect(position.x, position.y + lessHeight, position.width, position.height - lessHeight - moreHeight);
            }
            value = Slider(track, value, size, start, end, slider, thumb, horiz, id);
            float step = (size != 0F ? size : Mathf.Abs(end - start)) * 0.1F * (end >= start ? 1F : -1F);
            bool stepped = false;
            if (Button(lessRect, GUIContent.none, less))
            {
                value -= step;
                stepped = true;
            }
            if (Button(moreRect, GUIContent.none, more))
            {
                value += step;
                stepped = true;
            }
            if (stepped)
            {
                float valueEnd = end - (end >= start ? size : -size);
                value = Mathf.Clamp(value, Mathf.Min(start, valueEnd), Mathf.Max(start, valueEnd));
            }
            return value;
        }

        // The IDs a scroll bar takes: its own and those of its two buttons.
        const int kButtonHint = 2001146706;
        static void ReserveScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHash, FocusType.Passive);
            GUIUtility.GetControlID(kButtonHint, FocusType.Native);
            GUIUtility.GetControlID(kButtonHint, FocusType.Native);
        }

        // How much room a scroll bar of the style takes across its direction.
        internal static float ScrollbarThickness(GUIStyle style, bool horizontalBar)
        {
            if (style == null)
                return 0F;
            return horizontalBar ? style.fixedHeight + style.margin.top : style.fixedWidth + style.margin.left;
        }

        // Groups and scroll views: a clip rectangle whose content has its own coordinates.

        static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        static readonly int s_ScrollViewHash = "scrollView".GetHashCode();

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Temp(text), GUIStyle.none); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Temp(image), GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Temp(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Temp(image), style); }
        // Everything up to EndGroup is placed relative to the group's corner and cut off at its edges.
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_BeginGroupHash, FocusType.Passive);
            Event current = Event.current;
            if (current != null && current.type == EventType.Repaint && !object.ReferenceEquals(style, GUIStyle.none))
                style.Draw(position, content, id);
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }
        public static void EndGroup() { GUIClip.Pop(); }

        sealed class ScrollViewState
        {
            internal int id;
            internal Rect position, clipRect, viewRect;
            internal Vector2 scrollPosition;
        }
        static readonly Stack<ScrollViewState> s_ScrollViews = new Stack<ScrollViewState>();
        // Positions the scroll wheel gave a view, taken by its next BeginScrollView.
        static readonly Dictionary<int, Vector2> s_WheelPositions = new Dictionary<int, Vector2>();

        internal static void ClearScrollViews() { s_ScrollViews.Clear(); }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbar, skin.verticalScrollbar, GUIStyle.none);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbar, skin.verticalScrollbar, GUIStyle.none);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, GUIStyle.none);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, GUIStyle.none);
        }

        // Shows the part of viewRect at scrollPosition inside position, with the scroll bars the view needs
        // (or is told to show); returns the scroll position after this event.
        internal static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                                GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            int id = GUIUtility.GetControlID(s_ScrollViewHash, FocusType.Passive);
            Vector2 wheel;
            if (s_WheelPositions.TryGetValue(id, out wheel))
            {
                s_WheelPositions.Remove(id);
                if (wheel != scrollPosition)
                    GUI.changed = true;
                scrollPosition = wheel;
            }
            Event current = Event.current;
            if (current != null && current.type == EventType.Repaint && !object.ReferenceEquals(background, GUIStyle.none))
                background.Draw(position, position.Contains(current.mousePosition), false, false, false);

            float barHeight = ScrollbarThickness(horizontalScrollbar, true), barWidth = ScrollbarThickness(verticalScrollbar, false);
            bool needsHorizontal = alwaysShowHorizontal, needsVertical = alwaysShowVertical;
            Rect clip = position;
            // Each bar narrows the view and may make the other one needed.
            for (int pass = 0; pass < 2; ++pass)
            {
                clip.width = position.width - (needsVertical ? barWidth : 0F);
                clip.height = position.height - (needsHorizontal ? barHeight : 0F);
                needsHorizontal |= viewRect.width > clip.width;
                needsVertical |= viewRect.height > clip.height;
            }
            clip.width = position.width - (needsVertical ? barWidth : 0F);
            clip.height = position.height - (needsHorizontal ? barHeight : 0F);

            // A bar not shown still takes its control IDs: the content's IDs must not depend on the view's
            // size, which the layout event does not know yet.
            if (needsHorizontal)
                scrollPosition.x = HorizontalScrollbar(new Rect(position.x, clip.yMax, clip.width, barHeight), scrollPosition.x,
                                                       Mathf.Min(clip.width, viewRect.width), 0F, viewRect.width, horizontalScrollbar);
            else
                ReserveScrollbarIDs();
            if (needsVertical)
                scrollPosition.y = VerticalScrollbar(new Rect(clip.xMax, position.y, barWidth, clip.height), scrollPosition.y,
                                                     Mathf.Min(clip.height, viewRect.height), 0F, viewRect.height, verticalScrollbar);
            else
                ReserveScrollbarIDs();
            scrollPosition.x = Mathf.Clamp(scrollPosition.x, 0F, Mathf.Max(0F, viewRect.width - clip.width));
            scrollPosition.y = Mathf.Clamp(scrollPosition.y, 0F, Mathf.Max(0F, viewRect.height - clip.height));

            ScrollViewState state = new ScrollViewState();
            state.id = id;
            state.position = position;
            state.clipRect = clip;
            state.viewRect = viewRect;
            state.scrollPosition = scrollPosition;
            s_ScrollViews.Push(state);
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)), Vector2.zero, false);
            return scrollPosition;
        }

        // Ends the view; a scroll wheel over it moves it, 20 pixels a step, from its next BeginScrollView on.
        public static void EndScrollView()
        {
            if (s_ScrollViews.Count == 0)
            {
                Debug.LogError("EndScrollView without a BeginScrollView");
                return;
            }
            ScrollViewState state = s_ScrollViews.Pop();
            GUIClip.Pop();
            Event current = Event.current;
            if (current == null || current.type != EventType.ScrollWheel || !state.position.Contains(current.mousePosition))
                return;
            Vector2 moved = state.scrollPosition + current.delta * 20F;
            moved.x = Mathf.Clamp(moved.x, 0F, Mathf.Max(0F, state.viewRect.width - state.clipRect.width));
            moved.y = Mathf.Clamp(moved.y, 0F, Mathf.Max(0F, state.viewRect.height - state.clipRect.height));
            if (moved != state.scrollPosition)
            {
                s_WheelPositions[state.id] = moved;
                current.Use();
            }
        }

        // ---- Windows

        // Windows

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, skin.window, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, true); }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style) { return DoWindow(id, clientRect, func, title, style, true); }
        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, bool forceRectOnLayout)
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

        // The GUI manager runs a window's function through here, with the window's skin current and the
        // window's own layout: a window of GUI.Window keeps its size (forceRect), one of GUILayout.Window
        // is sized by its content.
        static void CallWindowDelegate(object function, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
            WindowFunction window = function as WindowFunction;
            if (window == null)
                return;
            GUISkin previous = s_Skin;
            if (!object.ReferenceEquals(skin, null))
                s_Skin = skin;
            GUILayoutOption[] options = forceRect != 0 ? new GUILayoutOption[] { GUILayout.Width(width), GUILayout.Height(height) } : GUILayoutUtility.GetWindowOptions(id);
            object previousLayout = GUILayoutUtility.BeginWindow(id, style, options);
            int scrollViews = s_ScrollViews.Count;
            try
            {
                window(id);
                GUILayoutUtility.Layout();
            }
            finally
            {
                while (s_ScrollViews.Count > scrollViews)
                    s_ScrollViews.Pop();
                s_Skin = previous;
                GUILayoutUtility.EndWindow(previousLayout);
            }
        }
    }

    // Thrown to leave the GUI pass at once; the GUI ends the pass quietly.
    // ---- GUIUtility and GUIClip

    public sealed class ExitGUIException : Exception {}

    public class GUIUtility
    {
        static GUISkin s_DefaultSkin;
        static bool s_NoGameSkin;

        // Turn or scale the GUI about a point of the screen (in GUI coordinates).
        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 turn = Matrix4x4.TRS(pivot, Quaternion.Euler(0.0F, 0.0F, angle), Vector3.one) * Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one);
            GUI.matrix = turn * old;
        }
        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 old = GUI.matrix;
            Vector2 pivot = GUIClip.Unclip(pivotPoint);
            Matrix4x4 scaling = Matrix4x4.TRS(pivot, Quaternion.identity, new Vector3(scale.x, scale.y, 1.0F)) * Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one);
            GUI.matrix = scaling * old;
        }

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
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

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
            GUI.ClearScrollViews();
            if (useGUILayout != 0)
                GUILayoutUtility.Begin(instanceID);
            else
                GUILayoutUtility.End();
        }

        internal static void EndGUI(int layoutType)
        {
            if (Event.current != null && Event.current.type == EventType.Layout && layoutType != 0)
                GUILayoutUtility.Layout();
            GUILayoutUtility.End();
        }

        // True when the exception only ended the GUI pass.
        internal static bool EndGUIFromException(Exception exception)
        {
            GUILayoutUtility.End();
            GUI.ClearScrollViews();
            for (Exception e = exception; e != null; e = e.InnerException)
                if (e is ExitGUIException)
                    return true;
            return false;
        }
    }

    // The clip stack and GUI matrix of the event in progress.
    internal sealed partial class GUIClip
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

    // ---- GUISettings and GUISkin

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
        [SerializeField] GUIStyle m_horizontalSlider;
        [SerializeField] GUIStyle m_horizontalSliderThumb;
        [SerializeField] GUIStyle m_verticalSlider;
        [SerializeField] GUIStyle m_verticalSliderThumb;
        [SerializeField] GUIStyle m_horizontalScrollbar;
        [SerializeField] GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_verticalScrollbar;
        [SerializeField] GUIStyle m_verticalScrollbarThumb;
        [SerializeField] GUIStyle m_verticalScrollbarUpButton;
        [SerializeField] GUIStyle m_verticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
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
        public GUIStyle horizontalSlider { get { return Made(ref m_horizontalSlider, "horizontalslider"); } set { m_horizontalSlider = value; } }
        public GUIStyle horizontalSliderThumb { get { return Made(ref m_horizontalSliderThumb, "horizontalsliderthumb"); } set { m_horizontalSliderThumb = value; } }
        public GUIStyle verticalSlider { get { return Made(ref m_verticalSlider, "verticalslider"); } set { m_verticalSlider = value; } }
        public GUIStyle verticalSliderThumb { get { return Made(ref m_verticalSliderThumb, "verticalsliderthumb"); } set { m_verticalSliderThumb = value; } }
        public GUIStyle horizontalScrollbar { get { return Made(ref m_horizontalScrollbar, "horizontalscrollbar"); } set { m_horizontalScrollbar = value; } }
        public GUIStyle horizontalScrollbarThumb { get { return Made(ref m_horizontalScrollbarThumb, "horizontalscrollbarthumb"); } set { m_horizontalScrollbarThumb = value; } }
        public GUIStyle horizontalScrollbarLeftButton { get { return Made(ref m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"); } set { m_horizontalScrollbarLeftButton = value; } }
        public GUIStyle horizontalScrollbarRightButton { get { return Made(ref m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"); } set { m_horizontalScrollbarRightButton = value; } }
        public GUIStyle verticalScrollbar { get { return Made(ref m_verticalScrollbar, "verticalscrollbar"); } set { m_verticalScrollbar = value; } }
        public GUIStyle verticalScrollbarThumb { get { return Made(ref m_verticalScrollbarThumb, "verticalscrollbarthumb"); } set { m_verticalScrollbarThumb = value; } }
        public GUIStyle verticalScrollbarUpButton { get { return Made(ref m_verticalScrollbarUpButton, "verticalscrollbarupbutton"); } set { m_verticalScrollbarUpButton = value; } }
        public GUIStyle verticalScrollbarDownButton { get { return Made(ref m_verticalScrollbarDownButton, "verticalscrollbardownbutton"); } set { m_verticalScrollbarDownButton = value; } }
        public GUIStyle scrollView { get { return Made(ref m_ScrollView, "scrollview"); } set { m_ScrollView = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }

        // The style of that name (case ignored); GUIStyle.none with a warning when there is none.
        public GUIStyle FindStyle(string styleName)
        {
            GUIStyle[] builtin = { box, button, toggle, label, textField, textArea, window, horizontalSlider, horizontalSliderThumb, verticalSlider,
                                   verticalSliderThumb, horizontalScrollbar, horizontalScrollbarThumb, horizontalScrollbarLeftButton,
                                   horizontalScrollbarRightButton, verticalScrollbar, verticalScrollbarThumb, verticalScrollbarUpButton,
                                   verticalScrollbarDownButton, scrollView };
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
