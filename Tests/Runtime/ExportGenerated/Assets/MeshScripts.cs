using System;
using System.Collections.Generic;
using System.Globalization;
using NerinEngine;

// Mesh, mesh filter and skinned-mesh renderer bindings as scripts build and read meshes.
public static class MeshScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string V2(Vector2 v) { return F(v.x) + " " + F(v.y); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
    static string V4(Vector4 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z) + " " + F(v.w); }
    static string Ints(int[] values) { return values.Length + ":" + string.Join(",", Array.ConvertAll(values, x => x.ToString())); }

    public static Mesh Quad()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(1F, 2F, 0F), new Vector3(0F, 2F, 3F) };
        mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        return mesh;
    }

    // Every channel written, then read back.
    public static string Channels(Mesh mesh)
    {
        string absentNormals = mesh.normals.Length + " " + mesh.tangents.Length + " " + mesh.colors.Length + " " + mesh.uv2.Length;
        mesh.normals = new Vector3[] { Vector3.up, Vector3.up, Vector3.forward, Vector3.right };
        mesh.tangents = new Vector4[] { new Vector4(1F, 0F, 0F, -1F), new Vector4(1F, 0F, 0F, 1F), new Vector4(0F, 1F, 0F, 1F), new Vector4(0F, 0F, 1F, 1F) };
        mesh.uv = new Vector2[] { new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F), new Vector2(0F, 1F) };
        mesh.uv2 = new Vector2[] { new Vector2(0.5F, 0.25F), new Vector2(0.5F, 0.5F), new Vector2(0.5F, 0.75F), new Vector2(0.5F, 1F) };
        mesh.colors = new Color[] { Color.red, Color.green, Color.blue, new Color(0.5F, 0.5F, 0.5F, 0.5F) };
        Checks checks = new Checks().Add("absent", absentNormals).Add("vertices", mesh.vertices.Length + " " + V(mesh.vertices[3]))
            .Add("normals", mesh.normals.Length + " " + V(mesh.normals[2])).Add("tangents", mesh.tangents.Length + " " + V4(mesh.tangents[0]))
            .Add("uv", mesh.uv.Length + " " + V2(mesh.uv[2])).Add("uv2", mesh.uv2.Length + " " + V2(mesh.uv2[1]))
            .Add("colors", mesh.colors.Length + " " + F(mesh.colors[1].g) + " " + F(mesh.colors[3].a))
            .Add("colors32 from colors", mesh.colors32[0].r + " " + mesh.colors32[3].a);
        mesh.colors32 = new Color32[] { new Color32(1, 2, 3, 4), new Color32(5, 6, 7, 8), new Color32(9, 10, 11, 12), new Color32(13, 14, 15, 16) };
        checks.Add("colors32", mesh.colors32[2].b + " " + mesh.colors32[3].a).Add("vertexCount", mesh.vertexCount)
            .Add("isReadable", mesh.isReadable);
        mesh.RecalculateBounds();
        checks.Add("bounds", V(mesh.bounds.center) + " " + V(mesh.bounds.extents));
        mesh.bounds = new Bounds(new Vector3(1F, 1F, 1F), new Vector3(4F, 4F, 4F));
        checks.Add("set bounds", V(mesh.bounds.extents));
        mesh.RecalculateNormals();
        mesh.MarkDynamic();
        mesh.Optimize();
        return checks.Add("after RecalculateNormals", mesh.normals.Length).ToString();
    }

    public static string Indices(Mesh mesh)
    {
        mesh.subMeshCount = 3;
        mesh.SetTriangles(new int[] { 0, 1, 2 }, 1);
        mesh.SetIndices(new int[] { 0, 1, 1, 2 }, MeshTopology.Lines, 2);
        Checks checks = new Checks().Add("subMeshCount", mesh.subMeshCount).Add("GetTriangles(1)", Ints(mesh.GetTriangles(1)))
            .Add("GetIndices(2)", Ints(mesh.GetIndices(2))).Add("GetTopology(2)", mesh.GetTopology(2)).Add("GetTopology(-1)", mesh.GetTopology(-1))
            .Add("GetTopology(3)", mesh.GetTopology(3));
        mesh.triangles = new int[] { 2, 1, 0 };
        checks.Add("subMeshCount after triangles", mesh.subMeshCount).Add("triangles", Ints(mesh.triangles));
        mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3 }, 0);
        checks.Add("strip as triangles", Ints(mesh.triangles)).Add("GetTriangleStrip", mesh.GetTriangleStrip(0).Length >= 4);
        mesh.subMeshCount = -1;
        return checks.Add("after -1", mesh.subMeshCount).ToString();
    }

    public static string Skin(Mesh mesh)
    {
        string without = mesh.boneWeights.Length + " " + mesh.bindposes.Length;
        BoneWeight[] weights = new BoneWeight[mesh.vertexCount];
        for (int i = 0; i < weights.Length; ++i)
        {
            weights[i].weight0 = 1F;
            weights[i].boneIndex0 = i % 2;
        }
        mesh.boneWeights = weights;
        Matrix4x4 pose = Matrix4x4.identity;
        pose.m13 = 2F;
        mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, pose };
        return new Checks().Add("without skin", without).Add("boneWeights", mesh.boneWeights.Length + " " + mesh.boneWeights[3].boneIndex0)
            .Add("bindposes", mesh.bindposes.Length + " " + F(mesh.bindposes[1].m13)).ToString();
    }

    public static void Combine(Mesh target, Mesh source)
    {
        CombineInstance[] combine = new CombineInstance[2];
        combine[0].mesh = source;
        combine[0].transform = Matrix4x4.identity;
        combine[1].transform = Matrix4x4.identity;
        target.CombineMeshes(combine, true, true);
    }

    public static bool CombineInstanceMesh(Mesh mesh)
    {
        CombineInstance instance = new CombineInstance();
        bool empty = instance.mesh == null;
        instance.mesh = mesh;
        return empty && instance.mesh == mesh;
    }

    public static string Unreadable(Mesh mesh)
    {
        Checks checks = new Checks().Add("vertices", mesh.vertices.Length).Add("normals", mesh.normals.Length).Add("tangents", mesh.tangents.Length)
            .Add("uv", mesh.uv.Length).Add("uv2", mesh.uv2.Length).Add("colors", mesh.colors.Length).Add("colors32", mesh.colors32.Length)
            .Add("triangles", mesh.triangles.Length).Add("GetTriangles", mesh.GetTriangles(0).Length).Add("GetIndices", mesh.GetIndices(0).Length);
        mesh.vertices = new Vector3[4];
        mesh.normals = new Vector3[4];
        mesh.tangents = new Vector4[4];
        mesh.uv = new Vector2[4];
        mesh.uv2 = new Vector2[4];
        mesh.colors = new Color[4];
        mesh.colors32 = new Color32[4];
        mesh.triangles = new int[] { 0, 1, 2 };
        mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
        mesh.SetIndices(new int[] { 0, 1, 2 }, MeshTopology.Triangles, 0);
        mesh.RecalculateBounds();
        mesh.RecalculateNormals();
        mesh.MarkDynamic();
        return checks.Add("canAccess", mesh.isReadable).ToString();
    }

    public static string Filter(MeshFilter filter, Mesh mesh)
    {
        filter.sharedMesh = mesh;
        Checks checks = new Checks().Add("sharedMesh", filter.sharedMesh == mesh);
        Mesh own = filter.mesh;
        checks.Add("mesh is a copy", own != mesh && own != null).Add("sharedMesh is the copy", filter.sharedMesh == own);
        filter.mesh = mesh;
        checks.Add("mesh set", filter.sharedMesh == mesh);
        filter.sharedMesh = null;
        return checks.Add("cleared", filter.sharedMesh == null).ToString();
    }

    public static string Skinned(SkinnedMeshRenderer renderer, Mesh mesh, Transform a, Transform b, Mesh baked)
    {
        renderer.sharedMesh = mesh;
        renderer.bones = new Transform[] { a, null, b };
        renderer.rootBone = a;
        renderer.quality = SkinQuality.Bone2;
        renderer.updateWhenOffscreen = true;
        renderer.localBounds = new Bounds(new Vector3(0F, 1F, 0F), new Vector3(2F, 2F, 2F));
        Transform[] bones = renderer.bones;
        Checks checks = new Checks().Add("sharedMesh", renderer.sharedMesh == mesh).Add("bones", bones.Length + " " + (bones[0] == a) + " " + (bones[1] == null) + " " + (bones[2] == b))
            .Add("rootBone", renderer.rootBone == a).Add("quality", renderer.quality).Add("updateWhenOffscreen", renderer.updateWhenOffscreen)
            .Add("localBounds", V(renderer.localBounds.center));
        renderer.BakeMesh(baked);
        try { renderer.BakeMesh(null); checks.Add("BakeMesh(null)", "no exception"); }
        catch (NullReferenceException e) { checks.Add("BakeMesh(null)", "null reference '" + e.Message + "'"); }
        renderer.bones = null;
        return checks.Add("bones cleared", renderer.bones.Length).ToString();
    }

    static void Expect(List<string> wrong, string name, Action call)
    {
        try { call(); wrong.Add(name + ": no exception"); }
        catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
        catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
    }

    public static string Destroyed(Mesh m, MeshFilter f, SkinnedMeshRenderer s, Mesh live)
    {
        List<string> wrong = new List<string>();
        Expect(wrong, "Clear", () => m.Clear(false));
        Expect(wrong, "isReadable", () => { var x = m.isReadable; });
        Expect(wrong, "vertices", () => { var x = m.vertices; });
        Expect(wrong, "set_vertices", () => { m.vertices = new Vector3[0]; });
        Expect(wrong, "normals", () => { var x = m.normals; });
        Expect(wrong, "set_normals", () => { m.normals = new Vector3[0]; });
        Expect(wrong, "tangents", () => { var x = m.tangents; });
        Expect(wrong, "set_tangents", () => { m.tangents = new Vector4[0]; });
        Expect(wrong, "uv", () => { var x = m.uv; });
        Expect(wrong, "set_uv", () => { m.uv = new Vector2[0]; });
        Expect(wrong, "uv2", () => { var x = m.uv2; });
        Expect(wrong, "set_uv2", () => { m.uv2 = new Vector2[0]; });
        Expect(wrong, "bounds", () => { var x = m.bounds; });
        Expect(wrong, "set_bounds", () => { m.bounds = new Bounds(); });
        Expect(wrong, "colors", () => { var x = m.colors; });
        Expect(wrong, "set_colors", () => { m.colors = new Color[0]; });
        Expect(wrong, "colors32", () => { var x = m.colors32; });
        Expect(wrong, "set_colors32", () => { m.colors32 = new Color32[0]; });
        Expect(wrong, "RecalculateBounds", () => m.RecalculateBounds());
        Expect(wrong, "RecalculateNormals", () => m.RecalculateNormals());
        Expect(wrong, "triangles", () => { var x = m.triangles; });
        Expect(wrong, "set_triangles", () => { m.triangles = new int[0]; });
        Expect(wrong, "GetTriangles", () => m.GetTriangles(0));
        Expect(wrong, "SetTriangles", () => m.SetTriangles(new int[0], 0));
        Expect(wrong, "GetIndices", () => m.GetIndices(0));
        Expect(wrong, "SetIndices", () => m.SetIndices(new int[0], MeshTopology.Triangles, 0));
        Expect(wrong, "GetTopology", () => m.GetTopology(0));
        Expect(wrong, "vertexCount", () => { var x = m.vertexCount; });
        Expect(wrong, "subMeshCount", () => { var x = m.subMeshCount; });
        Expect(wrong, "set_subMeshCount", () => { m.subMeshCount = 1; });
        Expect(wrong, "SetTriangleStrip", () => m.SetTriangleStrip(new int[0], 0));
        Expect(wrong, "GetTriangleStrip", () => m.GetTriangleStrip(0));
        Expect(wrong, "CombineMeshes", () => m.CombineMeshes(new CombineInstance[0], true, true));
        Expect(wrong, "boneWeights", () => { var x = m.boneWeights; });
        Expect(wrong, "set_boneWeights", () => { m.boneWeights = new BoneWeight[0]; });
        Expect(wrong, "bindposes", () => { var x = m.bindposes; });
        Expect(wrong, "set_bindposes", () => { m.bindposes = new Matrix4x4[0]; });
        Expect(wrong, "MarkDynamic", () => m.MarkDynamic());
        Expect(wrong, "MeshFilter.mesh", () => { var x = f.mesh; });
        Expect(wrong, "MeshFilter.set_mesh", () => { f.mesh = null; });
        Expect(wrong, "MeshFilter.sharedMesh", () => { var x = f.sharedMesh; });
        Expect(wrong, "MeshFilter.set_sharedMesh", () => { f.sharedMesh = null; });
        Expect(wrong, "bones", () => { var x = s.bones; });
        Expect(wrong, "set_bones", () => { s.bones = null; });
        Expect(wrong, "rootBone", () => { var x = s.rootBone; });
        Expect(wrong, "set_rootBone", () => { s.rootBone = null; });
        Expect(wrong, "quality", () => { var x = s.quality; });
        Expect(wrong, "set_quality", () => { s.quality = SkinQuality.Auto; });
        Expect(wrong, "SkinnedMeshRenderer.sharedMesh", () => { var x = s.sharedMesh; });
        Expect(wrong, "SkinnedMeshRenderer.set_sharedMesh", () => { s.sharedMesh = null; });
        Expect(wrong, "updateWhenOffscreen", () => { var x = s.updateWhenOffscreen; });
        Expect(wrong, "set_updateWhenOffscreen", () => { s.updateWhenOffscreen = true; });
        Expect(wrong, "localBounds", () => { var x = s.localBounds; });
        Expect(wrong, "set_localBounds", () => { s.localBounds = new Bounds(); });
        Expect(wrong, "BakeMesh", () => s.BakeMesh(live));
        // Optimize does nothing and never raises; a negative sub-mesh count is refused before the mesh is looked at.
        try { m.Optimize(); m.subMeshCount = -1; } catch (Exception e) { wrong.Add("Optimize or subMeshCount -1: " + e.GetType().Name); }
        return string.Join("\n", wrong.ToArray());
    }

    public static int ReadVertexCount(Mesh mesh, int times)
    {
        int sum = 0;
        for (int i = 0; i < times; ++i)
            sum += mesh.vertexCount;
        return sum;
    }
}
