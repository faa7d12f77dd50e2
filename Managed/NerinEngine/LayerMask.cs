using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerinEngine
{
    // A set of layers, bit n for layer n; layer names come from the tag manager.
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask
    {
        int m_Mask;

        public int value { get { return m_Mask; } set { m_Mask = value; } }

        public static implicit operator int(LayerMask mask) { return mask.m_Mask; }
        public static implicit operator LayerMask(int intVal) { LayerMask mask; mask.m_Mask = intVal; return mask; }

        // The empty string (and an error in the log) for a layer outside 0 to 31.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LayerToName(int layer);
        // -1 for a name no layer has.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NameToLayer(string layerName);

        public static int GetMask(params string[] layerNames)
        {
            int mask = 0;
            foreach (string name in layerNames)
            {
                int layer = NameToLayer(name);
                if (layer != -1)
                    mask |= 1 << layer;
            }
            return mask;
        }
    }
}
