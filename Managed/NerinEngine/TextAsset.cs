using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // Text or raw bytes from the game's data.
    public class TextAsset : Object
    {
        // The text up to its first zero byte.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Every byte, zero bytes included.
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString() { return text; }
    }
}
