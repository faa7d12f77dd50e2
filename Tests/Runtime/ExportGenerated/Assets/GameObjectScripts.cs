using NerinEngine;

public static class GameObjectScripts
{
    static string Raised(System.Action action)
    {
        try { action(); return "no exception"; }
        catch (NerinException e) { return "NerinException: " + e.Message; }
        catch (System.NullReferenceException e) { return "NullReferenceException: '" + e.Message + "'"; }
    }

    public static string CreateAndFind()
    {
        GameObject hero = new GameObject("Hero");
        GameObject unnamed = new GameObject();
        GameObject weapon = new GameObject("Weapon");
        weapon.transform.parent = hero.transform;
        string result = hero.name + " " + unnamed.name + " " + (hero.transform != null) + " " +
                        (hero.transform.gameObject == hero) + " " + (GameObject.Find("Hero") == hero) + " " +
                        (GameObject.Find("/Hero") == hero) + " " + (GameObject.Find("Hero/Weapon") == weapon) + " " +
                        (GameObject.Find("/Weapon") == null) + " " + (GameObject.Find("") == null);
        Object.DestroyImmediate(hero);
        Object.DestroyImmediate(unnamed);
        return result + " " + (weapon == null) + " " + (GameObject.Find("Hero") == null);
    }

    public static string Components()
    {
        GameObject go = new GameObject("Holder");
        Transform t = (Transform)go.GetComponent(typeof(Transform));
        Component byName = go.GetComponent("Transform");
        Component[] all = go.GetComponents(typeof(Component));
        Component added = go.AddComponent("NoSuchComponentClass");
        string result = (t == go.transform) + " " + (byName == t) + " " + all.Length + " " + (added == null) + " " +
                        (t.GetComponent(typeof(Transform)) == t) + " " + (go.camera == null) + " " + (t.rigidbody == null) + " " +
                        (go.GetComponent<Transform>() == t) + " " + (GameObject.CreatePrimitive(PrimitiveType.Cube) == null);
        Object.DestroyImmediate(go);
        return result;
    }

    public static string Tags()
    {
        GameObject go = new GameObject("Tagged");
        string before = go.tag;
        go.tag = "Player";
        string result = before + " " + go.tag + " " + go.CompareTag("Player") + " " + go.transform.CompareTag("Untagged") + " " +
                        (GameObject.FindGameObjectWithTag("Player") == go) + " " + GameObject.FindGameObjectsWithTag("Player").Length + " " +
                        (GameObject.FindGameObjectWithTag("Respawn") == null) + " | " +
                        Raised(() => { go.tag = "NoSuchTag"; }) + " | " + Raised(() => GameObject.FindGameObjectWithTag("NoSuchTag"));
        Object.DestroyImmediate(go);
        return result;
    }

    public static string Activation()
    {
        GameObject parent = new GameObject("Parent");
        GameObject child = new GameObject("Child");
        child.transform.parent = parent.transform;
        parent.SetActive(false);
        string result = parent.activeSelf + " " + child.activeSelf + " " + child.activeInHierarchy + " " + child.active + " " +
                        child.transform.active;
        parent.active = true;
        result += " " + child.activeInHierarchy;
        child.layer = 5;
        result += " " + child.layer;
        Object.DestroyImmediate(parent);
        return result;
    }

    public static string Destroyed()
    {
        GameObject go = new GameObject("Gone");
        Transform t = go.transform;
        Object.DestroyImmediate(go);
        return Raised(() => { string n = go.tag; }) + " | " + Raised(() => { int l = go.layer; }) + " | " +
               Raised(() => { GameObject g = t.gameObject; });
    }

    // Three calls from one line and one from another, of each missing feature; the primitives made.
    public static string MissingFeatures()
    {
        GameObject go = new GameObject("Sampled");
        GameObject clip = new GameObject("Clip");
        int made = 0;
        for (int i = 0; i < 3; i++)
            made += GameObject.CreatePrimitive((PrimitiveType)i) != null ? 1 : 0;
        made += GameObject.CreatePrimitive(PrimitiveType.Quad) != null ? 1 : 0;
        made += GameObject.CreatePrimitive((PrimitiveType)6) != null ? 1 : 0;
        for (int i = 0; i < 3; i++)
            go.SampleAnimation(clip, i);
        go.SampleAnimation(clip, 0F);
        int id = go.GetInstanceID();
        Object.DestroyImmediate(go);
        Object.DestroyImmediate(clip);
        return made + " " + id;
    }

    public static void Unsupported()
    {
        GameObject go = new GameObject("Old");
        go.PlayAnimation(null);
        go.StopAnimation();
        Object.DestroyImmediate(go);
    }
}
