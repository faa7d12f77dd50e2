using System;
using NerinEngine;
using Object = NerinEngine.Object;

// The terrain and tree renderers, Tree and TerrainCollider from C#, as checks.
public static class TerrainScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
    }

    public static string RendererCalls(TerrainData data, Camera camera)
    {
        TerrainRenderer ground = new TerrainRenderer(0, data, Vector3.zero, -1);
        TreeRenderer trees = new TreeRenderer(data, new Vector3(1F, 2F, 3F), 5);
        TerrainRenderer orphan = new TerrainRenderer(0, null, Vector3.zero, -1);
        Checks checks = new Checks()
            .Add("tree renderer on null data", Outcome(() => new TreeRenderer(null, Vector3.zero, -1)))
            .Add("ground terrainData", Outcome(() => ground.terrainData == data))
            .Add("ground lightmapIndex 300", Outcome(() => { ground.lightmapIndex = 300; return ground.lightmapIndex; }))
            .Add("trees lightmapIndex", Outcome(() => trees.lightmapIndex))
            .Add("trees Render null camera", Outcome(() => { trees.Render(null, new Light[20], 10F, 100F, 5F, -1, 0); return "done"; }))
            .Add("trees Render 20 null lights", Outcome(() => { trees.Render(camera, new Light[20], 10F, 100F, 5F, -1, 0); return "done"; }))
            .Add("trees Render null lights", Outcome(() => { trees.Render(camera, null, 10F, 100F, 5F, -1, 0); return "done"; }))
            .Add("trees RenderShadowCasters null light", Outcome(() => { trees.RenderShadowCasters(null, camera, 10F, -1, 0); return "done"; }))
            .Add("orphan members", Outcome(() =>
            {
                orphan.RenderStep1(camera, 0, 5F, 100F);
                orphan.RenderStep2();
                orphan.RenderStep3(camera, 0, true, null);
                orphan.ReloadAll();
                orphan.SetNeighbors(ground, null, null, null);
                return orphan.terrainData == null && orphan.lightmapIndex == 0;
            }));
        ground.Dispose();
        ground.Dispose();
        trees.Cleanup();
        trees.Cleanup();
        checks.Add("disposed members", Outcome(() =>
        {
            ground.ReloadAll();
            ground.RenderStep2();
            ground.lightmapIndex = 4;
            trees.ReloadTrees();
            trees.InjectTree(new TreeInstance());
            trees.RemoveTrees(Vector3.zero, 1F, -1);
            trees.InvalidateImposters();
            trees.Render(camera, new Light[1], 10F, 100F, 5F, -1, 0);
            trees.lightmapIndex = 9;
            return ground.terrainData == null && ground.lightmapIndex == 0 && trees.lightmapIndex == 0;
        }));
        return checks.ToString();
    }

    public static string HeightCalls(TerrainData data, TerrainData destroyed)
    {
        return new Checks()
            .Add("GetHeights -1 on destroyed", Outcome(() => destroyed.GetHeights(-1, 0, 1, 1)))
            .Add("GetHeights on destroyed", Outcome(() => destroyed.GetHeights(0, 0, 1, 1)))
            .Add("GetHeights whole", Outcome(() => data.GetHeights(0, 0, 33, 33).Length))
            .Add("GetHeights one too wide", Outcome(() => data.GetHeights(0, 0, 34, 33)))
            .Add("GetHeights beyond the top", Outcome(() => data.GetHeights(0, 30, 1, 4)))
            .Add("SetHeights beyond", Outcome(() => { data.SetHeights(32, 32, new float[1, 2]); return "done"; }))
            .Add("SetHeights inside", Outcome(() => { data.SetHeights(32, 31, new float[2, 1] { { 0.5F }, { 0.25F } }); return data.GetHeights(32, 32, 1, 1)[0, 0]; }))
            .ToString();
    }

    public static string ComponentCalls(Tree tree, TerrainCollider collider, TerrainData data, Tree destroyed)
    {
        return new Checks()
            .Add("tree data", Outcome(() => tree.data))
            .Add("tree data after set", Outcome(() => { tree.data = data; return tree.data; }))
            .Add("destroyed tree data", Outcome(() => destroyed.data))
            .Add("collider terrainData", Outcome(() => { collider.terrainData = data; return collider.terrainData == data; }))
            .Add("collider terrainData null", Outcome(() => { collider.terrainData = null; return collider.terrainData; }))
            .ToString();
    }

    static string F(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }

    // The detail renderer's members, on a terrain data and disposed.
    public static string DetailRendererCalls(TerrainData data, Camera camera)
    {
        DetailRenderer details = new DetailRenderer(data, Vector3.zero, 3);
        DetailRenderer orphan = new DetailRenderer(null, Vector3.zero, 3);
        Checks checks = new Checks()
            .Add("details lightmapIndex", Outcome(() => details.lightmapIndex))
            .Add("details lightmapIndex 300", Outcome(() => { details.lightmapIndex = 300; return details.lightmapIndex; }))
            .Add("details Render", Outcome(() => { details.Render(camera, 50F, 0, 1F); details.Render(null, 50F, 0, 1F); return "done"; }))
            .Add("orphan details", Outcome(() =>
            {
                orphan.Render(camera, 50F, 0, 1F);
                orphan.ReloadAllDetails();
                orphan.lightmapIndex = 7;
                return orphan.lightmapIndex;
            }));
        details.Dispose();
        details.Dispose();
        checks.Add("disposed details", Outcome(() =>
        {
            details.ReloadDirtyDetails();
            details.Render(camera, 50F, 0, 1F);
            return details.lightmapIndex;
        }));
        return checks.ToString();
    }

    // The terrain data's heightmap scale and normals, details, trees, alphamaps and prototypes. `texture`
    // is a texture for the prototypes' references.
    public static string DataCalls(TerrainData data, Texture2D texture)
    {
        Checks checks = new Checks()
            .Add("heightmapScale", Outcome(() => { data.size = new Vector3(64F, 20F, 32F); Vector3 s = data.heightmapScale; return F(s.x) + " " + F(s.y) + " " + F(s.z); }))
            .Add("flat normal", Outcome(() => { Vector3 n = data.GetInterpolatedNormal(0.5F, 0.5F); return F(n.x) + " " + F(n.y) + " " + F(n.z); }))
            .Add("detail sizes", Outcome(() => { data.SetDetailResolution(64, 16); return data.detailWidth + " " + data.detailHeight + " " + data.detailResolution; }));

        DetailPrototype grass = new DetailPrototype();
        grass.prototypeTexture = texture;
        grass.minWidth = 0.25F;
        grass.healthyColor = new Color(0.5F, 0.25F, 0.125F, 1F);
        grass.renderMode = DetailRenderMode.GrassBillboard;
        checks.Add("detail prototypes", Outcome(() =>
        {
            data.detailPrototypes = new DetailPrototype[] { grass, new DetailPrototype() };
            DetailPrototype[] back = data.detailPrototypes;
            return back.Length + " " + (back[0].prototypeTexture == texture) + " " + F(back[0].minWidth) + " " + F(back[0].healthyColor.g) + " " +
                   back[0].renderMode + " " + back[1].renderMode + " " + F(back[1].maxHeight);
        }));
        checks.Add("detail layer", Outcome(() =>
        {
            int[,] counts = new int[2, 3] { { 1, 2, 3 }, { 4, 5, 300 } };
            data.SetDetailLayer(10, 20, 0, counts);
            int[,] back = data.GetDetailLayer(10, 20, 3, 2, 0);
            return back[0, 0] + " " + back[0, 2] + " " + back[1, 2] + " layers " + data.GetSupportedLayers(0, 0, 64, 64).Length;
        }));
        checks.Add("detail layer outside", Outcome(() => data.GetDetailLayer(60, 0, 5, 1, 0)))
            .Add("detail layer negative", Outcome(() => { data.SetDetailLayer(-1, 0, 0, new int[1, 1]); return "done"; }))
            .Add("detail layer outside kept", Outcome(() => { Outcome(() => { data.SetDetailLayer(62, 0, 0, new int[1, 4]); return "done"; }); return data.GetDetailLayer(62, 0, 2, 1, 0)[0, 0]; }));

        TreePrototype pine = new TreePrototype();
        pine.bendFactor = 0.75F;
        checks.Add("tree prototypes", Outcome(() =>
        {
            data.treePrototypes = new TreePrototype[] { pine };
            return data.treePrototypes.Length + " " + F(data.treePrototypes[0].bendFactor) + " " + (data.treePrototypes[0].prefab == null);
        }))
            .Add("tree prototypes null element", Outcome(() => { data.treePrototypes = new TreePrototype[] { pine, null }; return "done"; }))
            .Add("tree prototypes kept", Outcome(() => data.treePrototypes.Length))
            .Add("remove tree prototype", Outcome(() => { data.RemoveTreePrototype(0); return data.treePrototypes.Length; }));
        TreeInstance tree = new TreeInstance();
        tree.position = new Vector3(0.25F, 0F, 0.75F);
        tree.widthScale = 1.5F;
        tree.heightScale = 2F;
        tree.color = new Color32(10, 20, 30, 40);
        checks.Add("tree instances", Outcome(() =>
        {
            data.treeInstances = new TreeInstance[] { tree, tree };
            TreeInstance[] back = data.treeInstances;
            return back.Length + " " + F(back[1].position.z) + " " + F(back[1].heightScale) + " " + back[1].color.b + " " + data.HasTreeInstances();
        }))
            .Add("tree instances null", Outcome(() => { data.treeInstances = null; return "done"; }))
            .Add("remove trees", Outcome(() => data.RemoveTrees(new Vector2(0.25F, 0.75F), 0.01F, -1) + " " + data.treeInstances.Length));

        SplatPrototype sand = new SplatPrototype();
        sand.texture = texture;
        sand.tileSize = new Vector2(4F, 8F);
        checks.Add("splat prototypes", Outcome(() =>
        {
            data.splatPrototypes = new SplatPrototype[] { sand, new SplatPrototype() };
            SplatPrototype[] back = data.splatPrototypes;
            return back.Length + " " + (back[0].texture == texture) + " " + F(back[0].tileSize.y) + " " + F(back[1].tileSize.x) + " layers " + data.alphamapLayers;
        }));
        checks.Add("alphamaps", Outcome(() =>
        {
            data.alphamapResolution = 16;
            float[,,] weights = new float[1, 2, 2] { { { 0.25F, 0.75F }, { 1F, 0F } } };
            data.SetAlphamaps(3, 4, weights);
            float[,,] back = data.GetAlphamaps(3, 4, 2, 1);
            return data.alphamapWidth + " " + data.alphamapHeight + " " + back.GetLength(2) + " " + Mathf.Round(back[0, 0, 1] * 255F) + " " + back[0, 1, 0];
        }))
            .Add("alphamaps outside", Outcome(() => data.GetAlphamaps(15, 0, 2, 1)))
            .Add("alphamaps short", Outcome(() => { data.SetAlphamaps(0, 0, new float[1, 1, 1]); return "done"; }))
            .Add("splat prototypes null", Outcome(() => { data.splatPrototypes = null; return data.alphamapLayers; }));
        return checks.ToString();
    }
}
