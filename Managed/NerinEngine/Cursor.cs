using System.Runtime.CompilerServices;

namespace NerinEngine
{
    public enum CursorMode { Auto = 0, ForceSoftware = 1 }

    // The mouse cursor's image.
    public sealed class Cursor
    {
        // A null texture restores the default cursor; the hot spot is in texture pixels from the top left.
        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }
}
