using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // The probes of a group are placed and baked by the authoring tool: the player has no positions.
    public sealed class LightProbeGroup : Behaviour
    {
        public extern Vector3[] probePositions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
