using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    public enum EventType
    {
        MouseDown = 0, MouseUp = 1, MouseMove = 2, MouseDrag = 3, KeyDown = 4, KeyUp = 5, ScrollWheel = 6, Repaint = 7,
        Layout = 8, DragUpdated = 9, DragPerform = 10, Ignore = 11, Used = 12, ValidateCommand = 13, ExecuteCommand = 14,
        DragExited = 15, ContextClick = 16
    }

    [Flags]
    public enum EventModifiers { None = 0, Shift = 1, Control = 2, Alt = 4, Command = 8, Numeric = 16, CapsLock = 32, FunctionKey = 64 }

    // A GUI event: the one being processed (Event.current) or one made by script code. An event made with
    // new or copied owns its native record; the master event the GUI fills stays for the whole run.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
        [NonSerialized] internal IntPtr m_Ptr;
        static Event s_Current;
        static Event s_MasterEvent;

        public Event() { Init(); }
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }
        ~Event() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitPtr(IntPtr ptr);

        // The fields, the type and Use are leaf calls, which do not raise: an event without its native
        // record raises the null-reference exception here first, as the ordinary calls do.
        Event Checked()
        {
            if (m_Ptr == IntPtr.Zero)
                throw new NullReferenceException("");
            return this;
        }

        public EventType rawType { get { return get_rawType(Checked()); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern EventType get_rawType(Event self);
        public EventType type { get { return get_type(Checked()); } set { set_type(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern EventType get_type(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_type(Event self, EventType value);
        public EventType GetTypeForControl(int controlID) { return GetTypeForControl(Checked(), controlID); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern EventType GetTypeForControl(Event self, int controlID);

        public Vector2 mousePosition { get { Vector2 value; Internal_GetMousePosition(Checked(), out value); return value; } set { INTERNAL_CALL_Internal_SetMousePosition(Checked(), ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMousePosition(Event self, out Vector2 value);
        public Vector2 delta { get { Vector2 value; Internal_GetMouseDelta(Checked(), out value); return value; } set { INTERNAL_CALL_Internal_SetMouseDelta(Checked(), ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMouseDelta(Event self, out Vector2 value);

        public int button { get { return get_button(Checked()); } set { set_button(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_button(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_button(Event self, int value);
        public EventModifiers modifiers { get { return get_modifiers(Checked()); } set { set_modifiers(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern EventModifiers get_modifiers(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_modifiers(Event self, EventModifiers value);
        public float pressure { get { return get_pressure(Checked()); } set { set_pressure(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float get_pressure(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_pressure(Event self, float value);
        public int clickCount { get { return get_clickCount(Checked()); } set { set_clickCount(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int get_clickCount(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_clickCount(Event self, int value);
        public char character { get { return get_character(Checked()); } set { set_character(Checked(), value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern char get_character(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_character(Event self, char value);
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public KeyCode keyCode { get { return (KeyCode)get_keyCode(Checked()); } set { set_keyCode(Checked(), (ushort)value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern ushort get_keyCode(Event self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void set_keyCode(Event self, ushort value);

        public bool shift { get { return (modifiers & EventModifiers.Shift) != 0; } }
        public bool control { get { return (modifiers & EventModifiers.Control) != 0; } }
        public bool alt { get { return (modifiers & EventModifiers.Alt) != 0; } }
        public bool command { get { return (modifiers & EventModifiers.Command) != 0; } }
        public bool capsLock { get { return (modifiers & EventModifiers.CapsLock) != 0; } }
        public bool numeric { get { return (modifiers & EventModifiers.Numeric) != 0; } }
        public bool functionKey { get { return (modifiers & EventModifiers.FunctionKey) != 0; } }
        public bool isKey { get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; } }
        public bool isMouse { get { EventType t = type; return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseDrag; } }

        public static Event current
        {
            get { return s_Current; }
            set
            {
                if (value == null)
                {
                    Internal_MakeMasterEventCurrent();
                    return;
                }
                s_Current = value;
                Internal_SetNativeEvent(value.m_Ptr);
            }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetNativeEvent(IntPtr ptr);

        // The GUI makes the master event current before it fills it with the next event.
        static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.m_Ptr);
        }

        public void Use() { Use(Checked()); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Use(Event self);

        public override string ToString()
        {
            return string.Format("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", type, (int)character, modifiers, keyCode);
        }
    }
}
