using NerinEngine;

public static class ObjectScripts
{
    static bool CompareInternal(Object a, Object b)
    {
        System.Reflection.MethodInfo compare = typeof(Object).GetMethod("CompareBaseObjectsInternal", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
        return (bool)compare.Invoke(null, new object[] { a, b });
    }

    public static string CloneNames(Transform t)
    {
        t.name = "Cube";
        Transform clone = (Transform)Object.Instantiate(t);
        Transform placed = (Transform)Object.Instantiate(clone, new Vector3(1F, 2F, 3F), Quaternion.identity);
        string result = clone.name + " " + placed.name + " " + placed.position.y + " " + (clone != t);
        Object.DestroyImmediate(clone);
        Object.DestroyImmediate(placed);
        return result;
    }

    public static string NameAndFlags(Transform t)
    {
        t.name = "Named";
        t.hideFlags = 2;
        string result = t.name + " " + t.hideFlags + " " + t.ToString();
        t.hideFlags = 0;
        return result;
    }

    public static string DestroyToleratesNull()
    {
        Object.Destroy(null);
        Object.DestroyImmediate(null);
        Object.DestroyObject(null, 1F);
        Object.DontDestroyOnLoad(null);
        return "ok";
    }

    public static string AfterDestroyImmediate(Object a, Object b)
    {
        Object.DestroyImmediate(a);
        Object.DestroyImmediate(b);
        string names;
        try { names = a.name; }
        catch (System.NullReferenceException e) { names = "null reference '" + e.Message + "'"; }
        return (a == null) + " " + CompareInternal(a, null) + " " + CompareInternal(a, b) + " " + a.ToString() + " " + names;
    }

    // Truth, equality with null and with a fresh null, then a member, in this order.
    public static string UnloadedButStored(Object asset)
    {
        Object none = null;
        return (asset == null) + " " + (asset ? true : false) + " " + (none == asset) + " " + asset.name;
    }

    public static string CompareLive(Transform a, Transform sameAsA, Transform other)
    {
        return CompareInternal(a, sameAsA) + " " + CompareInternal(a, other) + " " + CompareInternal(a, null);
    }

    public static int FindTransforms() { Object[] found = Object.FindObjectsOfType(typeof(Transform)); return found == null ? -1 : found.Length; }
}
