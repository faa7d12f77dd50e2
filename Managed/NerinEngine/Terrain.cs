using System.Runtime.CompilerServices;

namespace NerinEngine
{
    // What changed in a terrain data; the value of "OnTerrainChanged" on the scripts of its users.
    public enum TerrainChangedFlags
    {
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256
    }

    // A terrain's heights, layers, details and trees. A new one has 33 x 33 samples.
    public sealed class TerrainData : Object
    {
        public TerrainData() { Internal_Create(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Create(TerrainData terrainData);

        // The game objects told of changes ("OnTerrainChanged"); null is a user of its own.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasUser(GameObject user);

        public extern int heightmapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Set: the next 16 x 2^n + 1 the value asks for, every sample 0.
        public extern int heightmapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 heightmapScale { get { Vector3 v; INTERNAL_get_heightmapScale(out v); return v; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_heightmapScale(out Vector3 value);
        // The terrain's extent in world units: width, full height, length.
        public Vector3 size
        {
            get { Vector3 v; INTERNAL_get_size(out v); return v; }
            set { INTERNAL_set_size(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);

        // The world height of a sample (indices clamped).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetHeight(int x, int y);
        // The world height at a normalised position (0 to 1 over the terrain).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetInterpolatedHeight(float x, float y);
        public Vector3 GetInterpolatedNormal(float x, float y) { Vector3 v; INTERNAL_CALL_GetInterpolatedNormal(this, x, y, out v); return v; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetInterpolatedNormal(TerrainData self, float x, float y, out Vector3 value);
        // Degrees between the surface and the horizontal.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetSteepness(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int GetAdjustedSize(int size);

        // Samples 0 to 1, heights[y, x] for the sample (xBase + x, yBase + y).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,] GetHeights(int xBase, int yBase, int width, int height);
        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeights(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        // As SetHeights, leaving the level of detail to ComputeDelayedLod.
        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);
        // The patches whose level of detail was postponed, now computed.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[] ComputeDelayedLod();
    }

    public enum WindZoneMode
    {
        Directional = 0,
        Spherical = 1
    }

    // Wind along the game object's forward axis, or outward within a radius, pulsing over time.
    public sealed class WindZone : Behaviour
    {
        public extern WindZoneMode mode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float windMain { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float windTurbulence { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float windPulseMagnitude { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float windPulseFrequency { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
