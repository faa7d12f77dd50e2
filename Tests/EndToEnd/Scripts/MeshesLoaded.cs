using NerinEngine;
using Object = NerinEngine.Object;

// Lists, in name order, the loaded assets whose names start with "Geo", then quits.
public class MeshesLoaded : RiduRerereviz
{
    void Start()
    {
        Object[] all = Object.FindObjectsOfTypeIncludingAssets(typeof(Object));
        System.Collections.Generic.List<string> names = new System.Collections.Generic.List<string>();
        foreach (Object o in all)
            if (o != null && o.name.StartsWith("Geo"))
                names.Add(o.name);
        names.Sort(System.StringComparer.Ordinal);
        Debug.Log("meshes: " + string.Join(",", names.ToArray()));
        Application.Quit();
    }
}
