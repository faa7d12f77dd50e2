using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // Automatic layout of OnGUI controls. The layout event collects one entry per control into groups
    // (vertical and horizontal groups, areas, scroll views, windows); after the script's OnGUI the groups
    // are sized, widths first, then heights, which may depend on the widths (wrapped text). Every other
    // event of the frame reads the rectangles back in the order they were asked for, so a script asks for
    // the same controls in each event of a frame. One cache per script object and one per window.
    //
    // Sizes: each entry has a minimum, a natural size and a limit (no limit unless MaxWidth or Width says
    // so). A group gives its entries their minimum, then grows them towards their natural sizes, then
    // shares what is left equally among the entries that expand, up to their limits.
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup topLevel = new GUILayoutGroup();
            internal readonly Stack<GUILayoutGroup> layoutGroups = new Stack<GUILayoutGroup>();
            // Areas sit where the script puts them, outside the flow of their parent.
            internal readonly List<GUILayoutGroup> areas = new List<GUILayoutGroup>();
            internal int areaCursor;

            internal LayoutCache() { layoutGroups.Push(topLevel); }

            internal void Reset(GUILayoutGroup top)
            {
                topLevel = top;
                layoutGroups.Clear();
                layoutGroups.Push(top);
                areas.Clear();
                areaCursor = 0;
            }

            internal void Rewind()
            {
                layoutGroups.Clear();
                layoutGroups.Push(topLevel);
                topLevel.ResetCursor();
                areaCursor = 0;
            }
        }

        static readonly Dictionary<int, LayoutCache> s_ScriptCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_WindowCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, GUILayoutOption[]> s_WindowOptions = new Dictionary<int, GUILayoutOption[]>();
        static LayoutCache s_Current;
        internal static readonly Rect kDummyRect = new Rect(0F, 0F, 1F, 1F);

        internal static bool isLayoutEvent { get { Event current = Event.current; return current != null && current.type == EventType.Layout; } }

        static LayoutCache Select(Dictionary<int, LayoutCache> caches, int id)
        {
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches.Add(id, cache);
            }
            return cache;
        }

        static LayoutCache current
        {
            get
            {
                if (s_Current == null)
                    throw new ArgumentException("GUILayout is used outside an OnGUI pass with layout (a script whose useGUILayout is off, or code outside OnGUI).");
                return s_Current;
            }
        }

        internal static GUILayoutGroup topLevel { get { return current.topLevel; } }
        internal static GUILayoutGroup currentGroup { get { return current.layoutGroups.Peek(); } }

        // Before a script's OnGUI.
        internal static void Begin(int instanceID)
        {
            s_Current = Select(s_ScriptCaches, instanceID);
            if (isLayoutEvent)
                s_Current.Reset(new GUILayoutGroup());
            else
                s_Current.Rewind();
        }

        // After the script's OnGUI: no layout calls until the next Begin.
        internal static void End() { s_Current = null; }

        // Before a window's function: the window's own cache, its group styled by the window's style.
        internal static object BeginWindow(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            LayoutCache previous = s_Current;
            s_Current = Select(s_WindowCaches, windowID);
            if (isLayoutEvent)
            {
                GUILayoutGroup window = new GUILayoutGroup(style != null ? style : GUIStyle.none, options);
                window.isWindow = true;
                window.windowID = windowID;
                window.resetCoords = true;
                s_Current.Reset(window);
            }
            else
                s_Current.Rewind();
            return previous;
        }

        internal static void EndWindow(object previous) { s_Current = previous as LayoutCache; }

        // Options a script gave GUILayout.Window, used when its function lays the window out.
        internal static void SetWindowOptions(int windowID, GUILayoutOption[] options)
        {
            if (options == null || options.Length == 0)
                s_WindowOptions.Remove(windowID);
            else
                s_WindowOptions[windowID] = options;
        }

        internal static GUILayoutOption[] GetWindowOptions(int windowID)
        {
            GUILayoutOption[] options;
            return s_WindowOptions.TryGetValue(windowID, out options) ? options : null;
        }

        // In the layout event: sizes every group of the current cache.
        internal static void Layout()
        {
            if (s_Current == null || !isLayoutEvent)
                return;
            GUILayoutGroup top = s_Current.topLevel;
            if (top.isWindow)
                LayoutWindow(top);
            else
                LayoutFixed(top, Camera.GetScreenWidth(), Camera.GetScreenHeight());
            foreach (GUILayoutGroup area in s_Current.areas)
                LayoutFixed(area, area.rect.width, area.rect.height);
        }

        static void LayoutFixed(GUILayoutGroup group, float width, float height)
        {
            group.CalcWidth();
            group.SetHorizontal(0F, width);
            group.CalcHeight();
            group.SetVertical(0F, height);
        }

        // A window is at least as big as its content; options of the window can fix or limit its size.
        static void LayoutWindow(GUILayoutGroup window)
        {
            Rect position = GetWindowRect(window.windowID);
            window.CalcWidth();
            float width = Mathf.Max(window.minWidth, Mathf.Min(position.width, window.limitWidth));
            window.SetHorizontal(0F, width);
            window.CalcHeight();
            float height = Mathf.Max(window.minHeight, Mathf.Min(position.height, window.limitHeight));
            window.SetVertical(0F, height);
            MoveWindow(window.windowID, new Rect(position.x, position.y, width, height));
        }

        // Entries

        public static Rect GetRect(GUIContent content, GUIStyle style) { return DoGetRect(content, style, null); }
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return DoGetRect(content, style, options); }

        internal static Rect DoGetRect(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            if (!isLayoutEvent)
                return currentGroup.GetNext().rect;
            if (style.isHeightDependantOnWidth)
            {
                currentGroup.Add(new GUIWordWrapSizer(style, content, options));
                return kDummyRect;
            }
            bool fixedWidth = HasOption(options, GUILayoutOption.Type.fixedWidth);
            bool fixedHeight = HasOption(options, GUILayoutOption.Type.fixedHeight);
            // Measuring asks the font; a size fixed by the options needs none.
            Vector2 size = fixedWidth && fixedHeight ? Vector2.zero : style.CalcSize(content);
            currentGroup.Add(new GUILayoutEntry(size.x, size.x, size.y, size.y, style, options));
            return kDummyRect;
        }

        public static Rect GetRect(float width, float height) { return DoGetRect(width, width, height, height, GUIStyle.none, null); }
        public static Rect GetRect(float width, float height, GUIStyle style) { return DoGetRect(width, width, height, height, style, null); }
        public static Rect GetRect(float width, float height, params GUILayoutOption[] options) { return DoGetRect(width, width, height, height, GUIStyle.none, options); }
        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options) { return DoGetRect(width, width, height, height, style, options); }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight) { return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, null); }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style) { return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, null); }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, params GUILayoutOption[] options) { return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.none, options); }
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            if (!isLayoutEvent)
                return currentGroup.GetNext().rect;
            currentGroup.Add(new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
            return kDummyRect;
        }

        // The rectangle of the last control asked for in the current group.
        public static Rect GetLastRect()
        {
            if (isLayoutEvent)
                return kDummyRect;
            return currentGroup.GetLast();
        }

        static bool HasOption(GUILayoutOption[] options, GUILayoutOption.Type type)
        {
            if (options != null)
                foreach (GUILayoutOption option in options)
                    if (option.type == type)
                        return true;
            return false;
        }

        // Groups

        internal static GUILayoutGroup BeginLayoutGroup(GUIStyle style, GUILayoutOption[] options, bool isVertical)
        {
            GUILayoutGroup group;
            if (isLayoutEvent)
            {
                group = new GUILayoutGroup(style, options);
                group.isVertical = isVertical;
                currentGroup.Add(group);
            }
            else
            {
                group = currentGroup.GetNext() as GUILayoutGroup;
                if (group == null)
                    throw new ArgumentException("GUILayout: a group was begun where the layout event made a control; the controls must be the same in every event.");
                group.ResetCursor();
            }
            current.layoutGroups.Push(group);
            return group;
        }

        internal static void EndLayoutGroup()
        {
            if (current.layoutGroups.Count <= 1)
                throw new ArgumentException("GUILayout: more groups ended than begun.");
            current.layoutGroups.Pop();
        }

        internal static GUIScrollGroup BeginScrollGroup(GUILayoutOption[] options, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                                        GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIScrollGroup group;
            if (isLayoutEvent)
            {
                group = new GUIScrollGroup(background, options, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar);
                currentGroup.Add(group);
            }
            else
            {
                group = currentGroup.GetNext() as GUIScrollGroup;
                if (group == null)
                    throw new ArgumentException("GUILayout: a scroll view was begun where the layout event made a control; the controls must be the same in every event.");
                group.ResetCursor();
            }
            current.layoutGroups.Push(group);
            return group;
        }

        // An area: a group of the given rectangle, laid out on its own from its corner.
        internal static GUILayoutGroup BeginArea(Rect screenRect, GUIStyle style)
        {
            LayoutCache cache = current;
            GUILayoutGroup area;
            if (isLayoutEvent)
            {
                area = new GUILayoutGroup(style, null);
                area.resetCoords = true;
                area.rect = screenRect;
                cache.areas.Add(area);
            }
            else
            {
                if (cache.areaCursor >= cache.areas.Count)
                    throw new ArgumentException("GUILayout: an area was begun that the layout event did not make; the controls must be the same in every event.");
                area = cache.areas[cache.areaCursor++];
                area.ResetCursor();
            }
            cache.layoutGroups.Push(area);
            return area;
        }

        // Windows

        internal static Rect GetWindowRect(int windowID) { Rect value; Internal_GetWindowRect(windowID, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetWindowRect(int windowID, out Rect value);
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        internal static Rect windowsBounds { get { Rect value; GetWindowsBounds(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWindowsBounds(out Rect value);
    }

    // One control's place in a layout group.
    internal class GUILayoutEntry
    {
        internal float minWidth, maxWidth, minHeight, maxHeight;
        internal float limitWidth = float.PositiveInfinity, limitHeight = float.PositiveInfinity;
        internal bool stretchWidth, stretchHeight;
        internal int marginLeft, marginRight, marginTop, marginBottom;
        internal Rect rect = new Rect(0F, 0F, 0F, 0F);
        internal readonly GUIStyle style;
        protected readonly GUILayoutOption[] m_Options;

        internal GUILayoutEntry(GUIStyle style, GUILayoutOption[] options)
        {
            this.style = style != null ? style : GUIStyle.none;
            m_Options = options;
            RectOffset margin = this.style.margin;
            marginLeft = margin.left;
            marginRight = margin.right;
            marginTop = margin.top;
            marginBottom = margin.bottom;
        }

        internal GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
            : this(style, options)
        {
            this.minWidth = minWidth;
            this.maxWidth = Mathf.Max(minWidth, maxWidth);
            this.minHeight = minHeight;
            this.maxHeight = Mathf.Max(minHeight, maxHeight);
            stretchWidth = this.style.stretchWidth;
            stretchHeight = this.style.stretchHeight;
            ApplyStyleWidth();
            ApplyStyleHeight();
            ApplyOptions(true, true);
        }

        internal virtual void CalcWidth() {}
        internal virtual void CalcHeight() {}
        internal virtual void SetHorizontal(float x, float width) { rect.x = x; rect.width = width; }
        internal virtual void SetVertical(float y, float height) { rect.y = y; rect.height = height; }

        // How much of `available` this entry takes across its group's direction.
        internal float FitWidth(float available) { return Mathf.Max(minWidth, Mathf.Min(available, stretchWidth ? limitWidth : maxWidth)); }
        internal float FitHeight(float available) { return Mathf.Max(minHeight, Mathf.Min(available, stretchHeight ? limitHeight : maxHeight)); }

        protected void ApplyStyleWidth()
        {
            float fixedWidth = style.fixedWidth;
            if (fixedWidth != 0F)
            {
                minWidth = maxWidth = limitWidth = fixedWidth;
                stretchWidth = false;
            }
        }

        protected void ApplyStyleHeight()
        {
            float fixedHeight = style.fixedHeight;
            if (fixedHeight != 0F)
            {
                minHeight = maxHeight = limitHeight = fixedHeight;
                stretchHeight = false;
            }
        }

        // The options in the order given; a later option overrides an earlier one.
        protected void ApplyOptions(bool widths, bool heights)
        {
            if (m_Options == null)
                return;
            foreach (GUILayoutOption option in m_Options)
            {
                float v = option.value;
                switch (option.type)
                {
                case GUILayoutOption.Type.fixedWidth:
                    if (widths) { minWidth = maxWidth = limitWidth = v; stretchWidth = false; }
                    break;
                case GUILayoutOption.Type.minWidth:
                    if (widths) { minWidth = v; maxWidth = Mathf.Max(maxWidth, v); limitWidth = Mathf.Max(limitWidth, v); }
                    break;
                case GUILayoutOption.Type.maxWidth:
                    if (widths) { limitWidth = v; maxWidth = Mathf.Min(maxWidth, v); minWidth = Mathf.Min(minWidth, v); }
                    break;
                case GUILayoutOption.Type.stretchWidth:
                    if (widths) stretchWidth = v != 0F;
                    break;
                case GUILayoutOption.Type.fixedHeight:
                    if (heights) { minHeight = maxHeight = limitHeight = v; stretchHeight = false; }
                    break;
                case GUILayoutOption.Type.minHeight:
                    if (heights) { minHeight = v; maxHeight = Mathf.Max(maxHeight, v); limitHeight = Mathf.Max(limitHeight, v); }
                    break;
                case GUILayoutOption.Type.maxHeight:
                    if (heights) { limitHeight = v; maxHeight = Mathf.Min(maxHeight, v); minHeight = Mathf.Min(minHeight, v); }
                    break;
                case GUILayoutOption.Type.stretchHeight:
                    if (heights) stretchHeight = v != 0F;
                    break;
                }
            }
        }

        public override string ToString()
        {
            return string.Format("{0} {1} [{2}-{3} x {4}-{5}]", GetType().Name, rect, minWidth, maxWidth, minHeight, maxHeight);
        }
    }

    // A control whose height follows its width: wrapped text.
    internal sealed class GUIWordWrapSizer : GUILayoutEntry
    {
        readonly GUIContent m_Content;

        internal GUIWordWrapSizer(GUIStyle style, GUIContent content, GUILayoutOption[] options) : base(style, options)
        {
            m_Content = new GUIContent(content);
            stretchWidth = this.style.stretchWidth;
            stretchHeight = this.style.stretchHeight;
        }

        internal override void CalcWidth()
        {
            float min, max;
            style.CalcMinMaxWidth(m_Content, out min, out max);
            minWidth = min;
            maxWidth = Mathf.Max(min, max);
            ApplyStyleWidth();
            ApplyOptions(true, false);
        }

        internal override void CalcHeight()
        {
            minHeight = maxHeight = style.CalcHeight(m_Content, rect.width);
            ApplyStyleHeight();
            ApplyOptions(false, true);
        }
    }

    // Entries stacked vertically or horizontally inside the group's padding. Margins of neighbouring
    // entries overlap: the gap between two entries is the larger of the two margins.
    internal class GUILayoutGroup : GUILayoutEntry
    {
        internal readonly List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        internal bool isVertical = true;
        internal bool isWindow;
        internal int windowID = -1;
        // Areas, scroll views and windows place their entries from their own corner, not the parent's.
        internal bool resetCoords;
        int m_Cursor;
        protected readonly int m_PaddingLeft, m_PaddingRight, m_PaddingTop, m_PaddingBottom;

        internal GUILayoutGroup() : this(GUIStyle.none, null) {}

        internal GUILayoutGroup(GUIStyle style, GUILayoutOption[] options) : base(style, options)
        {
            RectOffset padding = this.style.padding;
            m_PaddingLeft = padding.left;
            m_PaddingRight = padding.right;
            m_PaddingTop = padding.top;
            m_PaddingBottom = padding.bottom;
        }

        internal void Add(GUILayoutEntry entry) { entries.Add(entry); }
        internal void ResetCursor() { m_Cursor = 0; }

        internal GUILayoutEntry GetNext()
        {
            if (m_Cursor < entries.Count)
                return entries[m_Cursor++];
            Event current = Event.current;
            throw new ArgumentException(string.Format(
                "GUILayout: control {0} was asked for in a group of {1} controls during {2}; the layout event saw fewer. The controls must be the same in every event.",
                m_Cursor + 1, entries.Count, current != null ? current.rawType.ToString() : "no event"));
        }

        internal Rect GetLast()
        {
            if (m_Cursor == 0)
                throw new ArgumentException("GUILayout: GetLastRect before any control of the group.");
            return entries[m_Cursor - 1].rect;
        }

        bool StyleStretches(bool horizontal)
        {
            if (object.ReferenceEquals(style, GUIStyle.none))
                return false;
            return horizontal ? style.stretchWidth : style.stretchHeight;
        }

        internal override void CalcWidth()
        {
            float min, max;
            bool stretch;
            ContentWidth(out min, out max, out stretch);
            minWidth = min + m_PaddingLeft + m_PaddingRight;
            maxWidth = max + m_PaddingLeft + m_PaddingRight;
            limitWidth = float.PositiveInfinity;
            stretchWidth = stretch || StyleStretches(true);
            ApplyStyleWidth();
            ApplyOptions(true, false);
        }

        // The extent of the entries alone, without padding or the group's own options.
        protected void ContentWidth(out float min, out float max, out bool stretch)
        {
            min = 0F;
            max = 0F;
            stretch = false;
            if (isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcWidth();
                    min = Mathf.Max(min, entry.minWidth + entry.marginLeft + entry.marginRight);
                    max = Mathf.Max(max, entry.maxWidth + entry.marginLeft + entry.marginRight);
                    stretch |= entry.stretchWidth;
                }
            }
            else
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcWidth();
                    min += entry.minWidth;
                    max += entry.maxWidth;
                    stretch |= entry.stretchWidth;
                }
                float gaps = HorizontalGaps();
                min += gaps;
                max += gaps;
            }
        }

        internal override void CalcHeight()
        {
            float min, max;
            bool stretch;
            ContentHeight(out min, out max, out stretch);
            minHeight = min + m_PaddingTop + m_PaddingBottom;
            maxHeight = max + m_PaddingTop + m_PaddingBottom;
            limitHeight = float.PositiveInfinity;
            stretchHeight = stretch || StyleStretches(false);
            ApplyStyleHeight();
            ApplyOptions(false, true);
        }

        protected void ContentHeight(out float min, out float max, out bool stretch)
        {
            min = 0F;
            max = 0F;
            stretch = false;
            if (isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcHeight();
                    min += entry.minHeight;
                    max += entry.maxHeight;
                    stretch |= entry.stretchHeight;
                }
                float gaps = VerticalGaps();
                min += gaps;
                max += gaps;
            }
            else
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcHeight();
                    min = Mathf.Max(min, entry.minHeight + entry.marginTop + entry.marginBottom);
                    max = Mathf.Max(max, entry.maxHeight + entry.marginTop + entry.marginBottom);
                    stretch |= entry.stretchHeight;
                }
            }
        }

        float HorizontalGaps()
        {
            float gaps = 0F;
            for (int i = 0; i < entries.Count; ++i)
                gaps += i == 0 ? entries[i].marginLeft : Mathf.Max(entries[i - 1].marginRight, entries[i].marginLeft);
            if (entries.Count > 0)
                gaps += entries[entries.Count - 1].marginRight;
            return gaps;
        }

        float VerticalGaps()
        {
            float gaps = 0F;
            for (int i = 0; i < entries.Count; ++i)
                gaps += i == 0 ? entries[i].marginTop : Mathf.Max(entries[i - 1].marginBottom, entries[i].marginTop);
            if (entries.Count > 0)
                gaps += entries[entries.Count - 1].marginBottom;
            return gaps;
        }

        internal override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            float origin = (resetCoords ? 0F : x) + m_PaddingLeft;
            LayoutHorizontally(origin, width - m_PaddingLeft - m_PaddingRight);
        }

        internal override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            float origin = (resetCoords ? 0F : y) + m_PaddingTop;
            LayoutVertically(origin, height - m_PaddingTop - m_PaddingBottom);
        }

        protected void LayoutHorizontally(float origin, float inner)
        {
            if (isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                    entry.SetHorizontal(origin + entry.marginLeft, entry.FitWidth(inner - entry.marginLeft - entry.marginRight));
                return;
            }
            float[] sizes = Distribute(inner - HorizontalGaps(), true);
            float position = origin;
            for (int i = 0; i < entries.Count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                position += i == 0 ? entry.marginLeft : Mathf.Max(entries[i - 1].marginRight, entry.marginLeft);
                entry.SetHorizontal(position, sizes[i]);
                position += sizes[i];
            }
        }

        protected void LayoutVertically(float origin, float inner)
        {
            if (!isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                    entry.SetVertical(origin + entry.marginTop, entry.FitHeight(inner - entry.marginTop - entry.marginBottom));
                return;
            }
            float[] sizes = Distribute(inner - VerticalGaps(), false);
            float position = origin;
            for (int i = 0; i < entries.Count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                position += i == 0 ? entry.marginTop : Mathf.Max(entries[i - 1].marginBottom, entry.marginTop);
                entry.SetVertical(position, sizes[i]);
                position += sizes[i];
            }
        }

        // The sizes of the entries along the group: minimum, then towards the natural size, then the rest
        // shared among the expanding entries up to their limits.
        float[] Distribute(float available, bool horizontal)
        {
            int count = entries.Count;
            float[] sizes = new float[count];
            float sumMin = 0F, sumMax = 0F;
            for (int i = 0; i < count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                sizes[i] = horizontal ? entry.minWidth : entry.minHeight;
                sumMin += sizes[i];
                sumMax += horizontal ? entry.maxWidth : entry.maxHeight;
            }
            if (available <= sumMin)
                return sizes;
            if (sumMax > sumMin)
            {
                float t = Mathf.Clamp01((available - sumMin) / (sumMax - sumMin));
                for (int i = 0; i < count; ++i)
                {
                    GUILayoutEntry entry = entries[i];
                    sizes[i] = horizontal ? Mathf.Lerp(entry.minWidth, entry.maxWidth, t) : Mathf.Lerp(entry.minHeight, entry.maxHeight, t);
                }
            }
            float extra = available - Mathf.Max(sumMax, sumMin);
            bool[] full = new bool[count];
            while (extra > 0.0001F)
            {
                int growing = 0;
                for (int i = 0; i < count; ++i)
                    if (!full[i] && (horizontal ? entries[i].stretchWidth : entries[i].stretchHeight))
                        ++growing;
                if (growing == 0)
                    break;
                float share = extra / growing;
                for (int i = 0; i < count; ++i)
                {
                    GUILayoutEntry entry = entries[i];
                    if (full[i] || !(horizontal ? entry.stretchWidth : entry.stretchHeight))
                        continue;
                    float room = (horizontal ? entry.limitWidth : entry.limitHeight) - sizes[i];
                    float grow = Mathf.Min(room, share);
                    if (grow < share)
                        full[i] = true;
                    if (grow > 0F)
                    {
                        sizes[i] += grow;
                        extra -= grow;
                    }
                }
            }
            return sizes;
        }
    }

    // A scroll view's group: its entries are laid out in the view's own space, which may be larger than
    // the view; the scroll bars it needs take their room from the view.
    internal sealed class GUIScrollGroup : GUILayoutGroup
    {
        internal float clientWidth, clientHeight;
        internal bool needsHorizontalScrollbar, needsVerticalScrollbar;
        readonly bool m_AlwaysShowHorizontal, m_AlwaysShowVertical;
        readonly float m_HorizontalBarHeight, m_VerticalBarWidth;
        float m_ContentMinWidth, m_ContentMaxWidth;

        internal GUIScrollGroup(GUIStyle background, GUILayoutOption[] options, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
            : base(background, options)
        {
            resetCoords = true;
            m_AlwaysShowHorizontal = alwaysShowHorizontal;
            m_AlwaysShowVertical = alwaysShowVertical;
            m_HorizontalBarHeight = GUI.ScrollbarThickness(horizontalScrollbar, true);
            m_VerticalBarWidth = GUI.ScrollbarThickness(verticalScrollbar, false);
        }

        internal override void CalcWidth()
        {
            float min, max;
            bool stretch;
            ContentWidth(out min, out max, out stretch);
            m_ContentMinWidth = min + m_PaddingLeft + m_PaddingRight;
            m_ContentMaxWidth = max + m_PaddingLeft + m_PaddingRight;
            // The view itself can be as small as its scroll bars; it fills what its parent gives.
            minWidth = m_VerticalBarWidth;
            maxWidth = m_ContentMaxWidth + m_VerticalBarWidth;
            limitWidth = float.PositiveInfinity;
            stretchWidth = true;
            ApplyOptions(true, false);
        }

        internal override void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
            needsVerticalScrollbar = m_AlwaysShowVertical;
            LayoutClientWidth();
        }

        void LayoutClientWidth()
        {
            float view = rect.width - (needsVerticalScrollbar ? m_VerticalBarWidth : 0F);
            clientWidth = Mathf.Max(m_ContentMinWidth, view);
            needsHorizontalScrollbar = m_AlwaysShowHorizontal || m_ContentMinWidth > view;
            LayoutHorizontally(m_PaddingLeft, clientWidth - m_PaddingLeft - m_PaddingRight);
        }

        internal override void CalcHeight()
        {
            float min, max;
            bool stretch;
            ContentHeight(out min, out max, out stretch);
            minHeight = m_HorizontalBarHeight;
            maxHeight = max + m_PaddingTop + m_PaddingBottom + m_HorizontalBarHeight;
            limitHeight = float.PositiveInfinity;
            stretchHeight = true;
            ApplyOptions(false, true);
        }

        internal override void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
            float contentHeight = ContentMinHeight();
            float view = height - (needsHorizontalScrollbar ? m_HorizontalBarHeight : 0F);
            if (!needsVerticalScrollbar && contentHeight > view)
            {
                // The vertical bar narrows the view: widths and heights again.
                needsVerticalScrollbar = true;
                LayoutClientWidth();
                contentHeight = ContentMinHeight();
                view = height - (needsHorizontalScrollbar ? m_HorizontalBarHeight : 0F);
            }
            clientHeight = Mathf.Max(contentHeight, view);
            LayoutVertically(m_PaddingTop, clientHeight - m_PaddingTop - m_PaddingBottom);
        }

        float ContentMinHeight()
        {
            float min = 0F;
            foreach (GUILayoutEntry entry in entries)
                entry.CalcHeight();
            for (int i = 0; i < entries.Count; ++i)
            {
                GUILayoutEntry entry = entries[i];
                min += entry.minHeight + (i == 0 ? entry.marginTop : Mathf.Max(entries[i - 1].marginBottom, entry.marginTop));
            }
            if (entries.Count > 0)
                min += entries[entries.Count - 1].marginBottom;
            return min + m_PaddingTop + m_PaddingBottom;
        }
    }
}
