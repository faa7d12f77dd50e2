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
        // The world size of one sample step: width / (w - 1), full height, length / (h - 1).
        public extern Vector3 heightmapScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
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
        // The surface normal at a normalised position.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Vector3 GetInterpolatedNormal(float x, float y);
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

        // Grass waving, as the detail shaders read it.
        public extern float wavingGrassStrength { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassAmount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color wavingGrassTint
        {
            get { Color c; INTERNAL_get_wavingGrassTint(out c); return c; }
            set { INTERNAL_set_wavingGrassTint(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_wavingGrassTint(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_wavingGrassTint(ref Color value);

        // The detail map: patch count x samples per patch on each side.
        public extern int detailWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);
        public extern int detailResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern int detailResolutionPerPatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void ResetDirtyDetails();
        // Reloads the detail and tree prototypes' meshes, textures and materials.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RefreshPrototypes();
        public extern DetailPrototype[] detailPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The detail layers used in a rectangle of the detail map, ascending.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);
        // Counts 0 to 255 of one layer, [y, x] for the sample (xBase + x, yBase + y).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);
        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            if (details == null)
                throw new System.NullReferenceException();
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDetailLayer(int xBase, int yBase, int width, int height, int layer, int[,] values);

        public extern TreeInstance[] treeInstances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TreePrototype[] treePrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Not available in the player: logs an error and changes nothing.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveTreePrototype(int index);
        // Puts every tree back on the ground.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RecalculateTreePositions();
        // Not available in the player: logs an error and changes nothing.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveDetailPrototype(int index);

        // The splat layers' weights: one layer per splat prototype.
        public extern int alphamapLayers { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Weights 0 to 1, [y, x, layer] for the texel (x0 + x, y0 + y).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,,] GetAlphamaps(int x, int y, int width, int height);
        public extern int alphamapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int alphamapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int alphamapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int baseMapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map == null)
                throw new System.NullReferenceException();
            if (map.GetLength(2) != alphamapLayers)
                throw new System.ArgumentException("The alphamap's third dimension must equal the number of splat layers");
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RecalculateBasemapIfDirty();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetBasemapDirty(bool dirty);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Texture2D GetAlphamapTexture(int index);
        internal extern int alphamapTextureCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SplatPrototype[] splatPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasTreeInstances();
        public void AddTree(TreeInstance tree) { AddTree(ref tree); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AddTree(ref TreeInstance tree);
        // Removes the trees of a prototype (-1: of every prototype) within the radius of a point of the x/z
        // plane (normalised to the terrain); returns how many it removed.
        public int RemoveTrees(Vector2 position, float radius, int prototypeIndex) { return INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, ref Vector2 position, float radius, int prototypeIndex);
    }

    // A tree kind of a terrain: the prefab drawn for it and how much the wind bends it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreePrototype
    {
        internal GameObject m_Prefab;
        internal float m_BendFactor;

        public GameObject prefab { get { return m_Prefab; } set { m_Prefab = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
    }

    // A texture layer of a terrain, repeated every tileSize world units.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        internal Texture2D m_Texture;
        internal Texture2D m_NormalMap;
        internal Vector2 m_TileSize = new Vector2(15, 15);
        internal Vector2 m_TileOffset = new Vector2(0, 0);

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Texture2D normalMap { get { return m_NormalMap; } set { m_NormalMap = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
    }

    public enum DetailRenderMode
    {
        GrassBillboard = 0,
        VertexLit = 1,
        Grass = 2
    }

    // A grass or detail mesh layer of a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        internal GameObject m_Prototype;
        internal Texture2D m_PrototypeTexture;
        internal Color m_HealthyColor = new Color(67 / 255F, 249 / 255F, 42 / 255F, 1);
        internal Color m_DryColor = new Color(205 / 255F, 188 / 255F, 26 / 255F, 1);
        internal float m_MinWidth = 1;
        internal float m_MaxWidth = 2;
        internal float m_MinHeight = 1;
        internal float m_MaxHeight = 2;
        internal float m_NoiseSpread = 10;
        internal float m_BendFactor = 1;
        internal int m_RenderMode = 2;
        internal int m_UsePrototypeMesh = 0;

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public DetailRenderMode renderMode { get { return (DetailRenderMode)m_RenderMode; } set { m_RenderMode = (int)value; } }
        public bool usePrototypeMesh { get { return m_UsePrototypeMesh != 0; } set { m_UsePrototypeMesh = value ? 1 : 0; } }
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

    // Draws a terrain's grass and detail meshes around a camera; its native renderer is held in m_Ptr.
    public sealed class DetailRenderer : IDisposable
    {
        internal IntPtr m_Ptr;

        public DetailRenderer(TerrainData terrainData, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_DetailRenderer(this, terrainData, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DetailRenderer(DetailRenderer self, TerrainData terrainData, ref Vector3 position, int lightmapIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Dispose();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render(Camera camera, float viewDistance, int layer, float detailDensity);
        // Kept in 8 bits: 0 to 255.
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadAllDetails();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadDirtyDetails();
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

namespace NerinEngine
{
    // The component of a terrain game object: draws its terrain data's ground, grass and trees for every
    // camera whose culling mask holds the game object's layer, and keeps the renderers in step with
    // changes to the terrain data. The engine calls CullAllTerrains while a camera culls and
    // CullAllTerrainsShadowCaster while it culls a light's shadow casters. Each camera gets renderers of
    // its own, since their level-of-detail state belongs to one point of view; the terrain is only
    // translated (its corner with the smallest x and z at the transform's position).
    public sealed class Terrain : RiduRerereviz
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] float m_TreeDistance = 5000;
        [SerializeField] float m_TreeBillboardDistance = 50;
        [SerializeField] float m_TreeCrossFadeLength = 5;
        [SerializeField] int m_TreeMaximumFullLODCount = 50;
        [SerializeField] float m_DetailObjectDistance = 80;
        [SerializeField] float m_DetailObjectDensity = 1;
        [SerializeField] float m_HeightmapPixelError = 5;
        [SerializeField] float m_SplatMapDistance = 1000;
        [SerializeField] int m_HeightmapMaximumLOD = 0;
        [SerializeField] bool m_CastShadows = true;
        [SerializeField] int m_LightmapIndex = -1;
        [SerializeField] Material m_MaterialTemplate;

        // The renderers of one camera.
        sealed class CameraRenderers
        {
            public Camera camera;
            public TerrainRenderer ground;
            public DetailRenderer details;
            public TreeRenderer trees;

            public void Dispose()
            {
                if (ground != null) ground.Dispose();
                if (details != null) details.Dispose();
                if (trees != null) trees.Cleanup();
                ground = null;
                details = null;
                trees = null;
            }
        }

        static readonly System.Collections.Generic.List<Terrain> s_ActiveTerrains = new System.Collections.Generic.List<Terrain>();
        static Light[] s_Lights = new Light[0];
        static int s_LightsFrame = -1;

        readonly System.Collections.Generic.List<CameraRenderers> m_Renderers = new System.Collections.Generic.List<CameraRenderers>();
        Vector3 m_RendererPosition;
        TerrainData m_RendererData;
        Terrain m_Left, m_Top, m_Right, m_Bottom;

        public TerrainData terrainData { get { return m_TerrainData; } set { m_TerrainData = value; Flush(); } }
        public float treeDistance { get { return m_TreeDistance; } set { m_TreeDistance = value; } }
        public float treeBillboardDistance { get { return m_TreeBillboardDistance; } set { m_TreeBillboardDistance = value; } }
        public float treeCrossFadeLength { get { return m_TreeCrossFadeLength; } set { m_TreeCrossFadeLength = value; } }
        public int treeMaximumFullLODCount { get { return m_TreeMaximumFullLODCount; } set { m_TreeMaximumFullLODCount = value; } }
        public float detailObjectDistance { get { return m_DetailObjectDistance; } set { m_DetailObjectDistance = value; } }
        public float detailObjectDensity { get { return m_DetailObjectDensity; } set { m_DetailObjectDensity = Mathf.Clamp01(value); } }
        public float heightmapPixelError { get { return m_HeightmapPixelError; } set { m_HeightmapPixelError = value; } }
        public int heightmapMaximumLOD { get { return m_HeightmapMaximumLOD; } set { m_HeightmapMaximumLOD = value; } }
        public float basemapDistance { get { return m_SplatMapDistance; } set { m_SplatMapDistance = value; } }
        public bool castShadows { get { return m_CastShadows; } set { m_CastShadows = value; } }
        public int lightmapIndex { get { return m_LightmapIndex; } set { m_LightmapIndex = value; Flush(); } }
        public Material materialTemplate { get { return m_MaterialTemplate; } set { m_MaterialTemplate = value; } }

        // The first enabled terrain, or null.
        public static Terrain activeTerrain { get { return s_ActiveTerrains.Count > 0 ? s_ActiveTerrains[0] : null; } }
        public static Terrain[] activeTerrains { get { return s_ActiveTerrains.ToArray(); } }

        // The ground's world height below a world position (the terrain's own height added).
        public float SampleHeight(Vector3 worldPosition)
        {
            if (m_TerrainData == null)
                return 0;
            Vector3 local = worldPosition - transform.position;
            Vector3 size = m_TerrainData.size;
            return m_TerrainData.GetInterpolatedHeight(local.x / size.x, local.z / size.z) + transform.position.y;
        }

        // The terrains at -x, +z, +x and -z, whose borders the ground meets without cracks (terrains of
        // equal resolution and size); any may be null.
        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            m_Left = left;
            m_Top = top;
            m_Right = right;
            m_Bottom = bottom;
        }

        // Drops every renderer; the next cull makes new ones from the terrain data as it is then.
        public void Flush()
        {
            for (int i = 0; i < m_Renderers.Count; ++i)
                m_Renderers[i].Dispose();
            m_Renderers.Clear();
        }

        void OnEnable()
        {
            if (!s_ActiveTerrains.Contains(this))
                s_ActiveTerrains.Add(this);
            if (m_TerrainData != null)
                m_TerrainData.AddUser(gameObject);
        }

        void OnDisable()
        {
            s_ActiveTerrains.Remove(this);
            if (m_TerrainData != null)
                m_TerrainData.RemoveUser(gameObject);
            Flush();
        }

        // Sent by the terrain data to its users.
        void OnTerrainChanged(TerrainChangedFlags flags)
        {
            if ((flags & (TerrainChangedFlags.FlushEverythingImmediately | TerrainChangedFlags.WillBeDestroyed)) != 0)
            {
                Flush();
                return;
            }
            for (int i = 0; i < m_Renderers.Count; ++i)
            {
                CameraRenderers r = m_Renderers[i];
                if ((flags & TerrainChangedFlags.Heightmap) != 0)
                {
                    r.ground.ReloadAll();
                    r.details.ReloadAllDetails();
                    r.trees.ReloadTrees();
                }
                else if ((flags & TerrainChangedFlags.DelayedHeightmapUpdate) != 0)
                {
                    r.ground.ReloadPrecomputedError();
                    r.ground.ReloadBounds();
                    r.details.ReloadAllDetails();
                }
                if ((flags & TerrainChangedFlags.TreeInstances) != 0)
                    r.trees.ReloadTrees();
                if ((flags & TerrainChangedFlags.RemoveDirtyDetailsImmediately) != 0)
                    r.details.ReloadDirtyDetails();
            }
        }

        // The renderers of a camera, made on first use; all are made again when the terrain moved or its
        // data changed. Renderers of destroyed cameras are dropped here.
        CameraRenderers RenderersFor(Camera camera)
        {
            Vector3 position = transform.position;
            if (position != m_RendererPosition || !ReferenceEquals(m_RendererData, m_TerrainData))
            {
                Flush();
                m_RendererPosition = position;
                m_RendererData = m_TerrainData;
            }
            CameraRenderers found = null;
            for (int i = m_Renderers.Count - 1; i >= 0; --i)
            {
                CameraRenderers r = m_Renderers[i];
                if (r.camera == null)
                {
                    r.Dispose();
                    m_Renderers.RemoveAt(i);
                }
                else if (ReferenceEquals(r.camera, camera))
                    found = r;
            }
            if (found != null)
                return found;
            found = new CameraRenderers();
            found.camera = camera;
            found.ground = new TerrainRenderer(GetInstanceID(), m_TerrainData, position, m_LightmapIndex);
            found.details = new DetailRenderer(m_TerrainData, position, m_LightmapIndex);
            found.trees = new TreeRenderer(m_TerrainData, position, m_LightmapIndex);
            m_Renderers.Add(found);
            return found;
        }

        CameraRenderers NeighbourFor(Terrain neighbour, Camera camera)
        {
            if (neighbour == null || !neighbour.IsDrawn() || neighbour.m_TerrainData == null)
                return null;
            return neighbour.RenderersFor(camera);
        }

        bool IsDrawn() { return enabled && gameObject.activeInHierarchy; }

        bool DrawnBy(int cullingMask) { return m_TerrainData != null && ((1 << gameObject.layer) & cullingMask) != 0; }

        static Light[] SceneLights()
        {
            int frame = Time.frameCount;
            if (frame != s_LightsFrame)
            {
                s_LightsFrame = frame;
                Object[] found = FindObjectsOfType(typeof(Light));
                s_Lights = new Light[found.Length];
                for (int i = 0; i < found.Length; ++i)
                    s_Lights[i] = (Light)found[i];
            }
            return s_Lights;
        }

        // Ground level of detail for every terrain first, then the transitions between neighbours, then
        // the drawing of ground, details and trees.
        static void CullAllTerrains(int cullingMask)
        {
            Camera camera = Camera.current;
            if (camera == null)
                return;
            for (int i = 0; i < s_ActiveTerrains.Count; ++i)
            {
                Terrain t = s_ActiveTerrains[i];
                if (!t.DrawnBy(cullingMask))
                    continue;
                CameraRenderers r = t.RenderersFor(camera);
                CameraRenderers left = t.NeighbourFor(t.m_Left, camera), top = t.NeighbourFor(t.m_Top, camera);
                CameraRenderers right = t.NeighbourFor(t.m_Right, camera), bottom = t.NeighbourFor(t.m_Bottom, camera);
                r.ground.SetNeighbors(left != null ? left.ground : null, top != null ? top.ground : null,
                                      right != null ? right.ground : null, bottom != null ? bottom.ground : null);
                r.ground.RenderStep1(camera, t.m_HeightmapMaximumLOD, t.m_HeightmapPixelError, t.m_SplatMapDistance);
            }
            for (int i = 0; i < s_ActiveTerrains.Count; ++i)
            {
                Terrain t = s_ActiveTerrains[i];
                if (t.DrawnBy(cullingMask))
                    t.RenderersFor(camera).ground.RenderStep2();
            }
            Light[] lights = null;
            for (int i = 0; i < s_ActiveTerrains.Count; ++i)
            {
                Terrain t = s_ActiveTerrains[i];
                if (!t.DrawnBy(cullingMask))
                    continue;
                CameraRenderers r = t.RenderersFor(camera);
                int layer = t.gameObject.layer;
                r.ground.RenderStep3(camera, layer, t.m_CastShadows, t.m_MaterialTemplate);
                if (t.m_DetailObjectDistance > 0 && t.m_DetailObjectDensity > 0)
                    r.details.Render(camera, t.m_DetailObjectDistance, layer, t.m_DetailObjectDensity);
                if (t.m_TreeDistance > 0)
                {
                    if (lights == null)
                        lights = SceneLights();
                    r.trees.Render(camera, lights, t.m_TreeBillboardDistance, t.m_TreeDistance, t.m_TreeCrossFadeLength, t.m_TreeMaximumFullLODCount, layer);
                }
            }
        }

        // Trees outside the view that throw shadows into it, for the camera being drawn.
        static void CullAllTerrainsShadowCaster(Light light)
        {
            Camera camera = Camera.current;
            if (camera == null || light == null)
                return;
            for (int i = 0; i < s_ActiveTerrains.Count; ++i)
            {
                Terrain t = s_ActiveTerrains[i];
                if (!t.m_CastShadows || t.m_TreeDistance <= 0 || !t.DrawnBy(camera.cullingMask))
                    continue;
                t.RenderersFor(camera).trees.RenderShadowCasters(light, camera, Mathf.Min(QualitySettings.shadowDistance, t.m_TreeDistance),
                                                                 t.m_TreeMaximumFullLODCount, t.gameObject.layer);
            }
        }
    }
}
