using System;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // What a control shows: text, image and tooltip. The native GUI reads the three fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        [SerializeField] string m_Text = "";
        [SerializeField] Texture m_Image;
        [SerializeField] string m_Tooltip = "";

        static readonly GUIContent s_Text = new GUIContent();
        public static readonly GUIContent none = new GUIContent("");

        public GUIContent() {}
        public GUIContent(string text) { this.text = text; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(string text, Texture image) { this.text = text; m_Image = image; }
        public GUIContent(string text, string tooltip) { this.text = text; this.tooltip = tooltip; }
        public GUIContent(string text, Texture image, string tooltip) { this.text = text; m_Image = image; this.tooltip = tooltip; }
        public GUIContent(GUIContent src) { m_Text = src.m_Text; m_Image = src.m_Image; m_Tooltip = src.m_Tooltip; }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // One shared content for the string overloads; valid until the next call.
        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Image = null;
            s_Text.m_Tooltip = string.Empty;
            return s_Text;
        }
        internal static GUIContent Temp(string text, string tooltip)
        {
            s_Text.m_Text = text;
            s_Text.m_Image = null;
            s_Text.m_Tooltip = tooltip;
            return s_Text;
        }
        internal static GUIContent Temp(Texture image)
        {
            s_Text.m_Text = string.Empty;
            s_Text.m_Image = image;
            s_Text.m_Tooltip = string.Empty;
            return s_Text;
        }
    }
}
