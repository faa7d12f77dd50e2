using System;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // The engine reads and writes both fields: the render texture's instance ID, then the buffer handle.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }
}
