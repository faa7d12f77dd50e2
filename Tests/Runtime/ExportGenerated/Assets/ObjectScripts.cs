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
        string result = new Checks().Add("clone's name", clone.name).Add("clone of the clone's name", placed.name)
            .Add("placed at y", placed.position.y).Add("clone is another object", clone != t).ToString();
        Object.DestroyImmediate(clone);
        Object.DestroyImmediate(placed);
        return result;
    }

    public static string NameAndFlags(Transform t)
    {
        t.name = "Named";
        t.hideFlags = HideFlags.HideInInspector;
        string result = new Checks().Add("name", t.name).Add("hideFlags", (int)t.hideFlags).Add("text", t.ToString()).ToString();
        t.hideFlags = HideFlags.None;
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
        return new Checks().Add("destroyed equals null", a == null).Add("engine compares it equal to null", CompareInternal(a, null))
            .Add("two destroyed objects are equal", CompareInternal(a, b)).Add("text", a.ToString()).Add("member", names).ToString();
    }

    // Truth, equality with null and with a fresh null, then a member, in this order.
    public static string UnloadedButStored(Object asset)
    {
        Object none = null;
        return new Checks().Add("equals null", asset == null).Add("true", asset ? true : false).Add("null equals it", none == asset)
            .Add("name", asset.name).ToString();
    }

    public static string CompareLive(Transform a, Transform sameAsA, Transform other)
    {
        return new Checks().Add("two wrappers of one object", CompareInternal(a, sameAsA)).Add("another object", CompareInternal(a, other))
            .Add("null", CompareInternal(a, null)).ToString();
    }

    public static int FindTransforms() { Object[] found = Object.FindObjectsOfType(typeof(Transform)); return found == null ? -1 : found.Length; }
}
