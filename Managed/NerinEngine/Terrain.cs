using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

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

    // One tree of a terrain: its position normalised to the terrain, scales, colours and prototype. The
    // engine copies these 36 bytes as they are; the last field is the tree renderer's own.
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public Color32 color;
        public Color32 lightmapColor;
        public int prototypeIndex;
        internal float temporaryDistance;
    }

    // Draws a terrain's ground with a level of detail per camera; its native renderer is held in m_Ptr.
    // RenderStep1 must run on every terrain before RenderStep2 on any, and RenderStep2 before RenderStep3.
    public sealed class TerrainRenderer : IDisposable
    {
        internal IntPtr m_Ptr;

        public TerrainRenderer(int instanceID, TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_TerrainRenderer(this, instanceID, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_TerrainRenderer(TerrainRenderer self, int instanceID, TerrainData terrainData, ref Vector3 position, int lightmapIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Dispose();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadPrecomputedError();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadBounds();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadAll();
        public void RenderStep1(Camera camera, int maxLodLevel, float tau, float splatDistance) { Internal_RenderStep1(camera, maxLodLevel, tau, splatDistance); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_RenderStep1(Camera camera, int maxLodLevel, float tau, float splatDistance);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderStep2();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderStep3(Camera camera, int layer, bool castShadows, Material splatMaterial);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetNeighbors(TerrainRenderer left, TerrainRenderer top, TerrainRenderer right, TerrainRenderer bottom);
        public extern TerrainData terrainData { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetLightmapSize(int lightmapSize);
    }

    // Draws a terrain's trees per camera: meshes near it, billboards far away; its native renderer is held
    // in m_Ptr. RenderShadowCasters belongs after Render for the same camera.
    public sealed class TreeRenderer
    {
        internal IntPtr m_Ptr;

        [StructLayout(LayoutKind.Sequential)]
        struct RenderArguments
        {
            public float meshDistance;
            public float drawDistance;
            public float fadeLength;
            public int maxMeshTrees;
            public int layer;
        }

        public TreeRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_TreeRenderer(this, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_TreeRenderer(TreeRenderer self, TerrainData terrainData, ref Vector3 position, int lightmapIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadTrees();
        // maxMeshTrees below 0: no limit. Only the first 16 lights are passed on.
        public void Render(Camera camera, Light[] lights, float meshDistance, float drawDistance, float fadeLength, int maxMeshTrees, int layer)
        {
            RenderArguments arguments;
            arguments.meshDistance = meshDistance;
            arguments.drawDistance = drawDistance;
            arguments.fadeLength = fadeLength;
            arguments.maxMeshTrees = maxMeshTrees;
            arguments.layer = layer;
            Render(camera, lights, ref arguments);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Render(Camera camera, Light[] lights, ref RenderArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderShadowCasters(Light light, Camera camera, float shadowDistance, int maxMeshTrees, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Cleanup();
        public void InjectTree(TreeInstance instance) { InjectTree(ref instance); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InjectTree(ref TreeInstance instance);
        public void RemoveTrees(Vector3 position, float radius, int prototypeIndex) { INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RemoveTrees(TreeRenderer self, ref Vector3 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InvalidateImposters();
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // The component of tree objects: hands its mesh renderer the wind. Its data is not kept in the player.
    public sealed class Tree : Component
    {
        public extern Object data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    // The collider of a terrain: a height field of its terrain data, and capsules for its trees in play.
    public sealed class TerrainCollider : Collider
    {
        public extern TerrainData terrainData { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
