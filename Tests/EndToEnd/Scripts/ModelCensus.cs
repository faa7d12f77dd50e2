using NerinEngine;

// Logs every mesh of the level as the player loaded it, then quits.
public class ModelCensus : RiduRerereviz
{
    static string Top(Transform t)
    {
        while (t.parent != null)
            t = t.parent;
        return t.name;
    }

    static string Path(Transform t)
    {
        string path = t.name;
        for (t = t.parent; t != null; t = t.parent)
            path = t.name + "/" + path;
        return path;
    }

    static string Bounds(Bounds b)
    {
        return b.min.x.ToString("R") + " " + b.min.y.ToString("R") + " " + b.min.z.ToString("R") + " " + b.max.x.ToString("R") + " " + b.max.y.ToString("R") + " " + b.max.z.ToString("R");
    }

    void Log(Transform t, Mesh mesh, string kind)
    {
        Debug.Log("census " + Top(t) + " | " + Path(t) + " | " + kind + " vertices " + mesh.vertexCount + " triangles " + (mesh.triangles.Length / 3) +
                  " bones " + mesh.bindposes.Length + " submeshes " + mesh.subMeshCount + " bounds " + Bounds(mesh.bounds));
    }

    void Start()
    {
        foreach (MeshFilter filter in FindObjectsOfType(typeof(MeshFilter)))
            Log(filter.transform, filter.sharedMesh, "static");
        foreach (SkinnedMeshRenderer skin in FindObjectsOfType(typeof(SkinnedMeshRenderer)))
            Log(skin.transform, skin.sharedMesh, "skinned");
        Debug.Log("census done");
        Application.Quit();
    }
}
