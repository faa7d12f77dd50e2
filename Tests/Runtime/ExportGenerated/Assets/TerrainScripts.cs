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
}
