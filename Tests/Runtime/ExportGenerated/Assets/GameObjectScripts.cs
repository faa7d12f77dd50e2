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
        Checks checks = new Checks().Add("name", hero.name).Add("default name", unnamed.name).Add("has a transform", hero.transform != null)
            .Add("transform's game object", hero.transform.gameObject == hero).Add("found by name", GameObject.Find("Hero") == hero)
            .Add("found as a root", GameObject.Find("/Hero") == hero).Add("child found by path", GameObject.Find("Hero/Weapon") == weapon)
            .Add("child is no root", GameObject.Find("/Weapon") == null).Add("empty path finds nothing", GameObject.Find("") == null);
        Object.DestroyImmediate(hero);
        Object.DestroyImmediate(unnamed);
        return checks.Add("child destroyed with its parent", weapon == null).Add("destroyed is not found", GameObject.Find("Hero") == null)
            .ToString();
    }

    public static string Components()
    {
        GameObject go = new GameObject("Holder");
        Transform t = (Transform)go.GetComponent(typeof(Transform));
        Component byName = go.GetComponent("Transform");
        Component[] all = go.GetComponents(typeof(Component));
        Component added = go.AddComponent("NoSuchComponentClass");
        Checks checks = new Checks().Add("by type is the transform", t == go.transform).Add("by name", byName == t)
            .Add("component count", all.Length).Add("unknown class not added", added == null)
            .Add("from a component", t.GetComponent(typeof(Transform)) == t).Add("no camera", go.camera == null)
            .Add("no rigidbody", t.rigidbody == null).Add("generic query", go.GetComponent<Transform>() == t);
        Object.DestroyImmediate(go);
        return checks.ToString();
    }

    public static string Tags()
    {
        GameObject go = new GameObject("Tagged");
        string before = go.tag;
        go.tag = "Player";
        Checks checks = new Checks().Add("tag at first", before).Add("tag set", go.tag).Add("compared", go.CompareTag("Player"))
            .Add("component compares the old tag", go.transform.CompareTag("Untagged"))
            .Add("found by tag", GameObject.FindGameObjectWithTag("Player") == go)
            .Add("count with the tag", GameObject.FindGameObjectsWithTag("Player").Length)
            .Add("defined tag nobody carries finds nothing", GameObject.FindGameObjectWithTag("Respawn") == null)
            .Add("defined tag nobody carries gives an empty array", GameObject.FindGameObjectsWithTag("Respawn").Length)
            .Add("tag only an inactive object carries finds nothing", OnlyInactiveCarries("Finish"))
            .Add("setting an undefined tag", Raised(() => { go.tag = "NoSuchTag"; }))
            .Add("finding an undefined tag", Raised(() => GameObject.FindGameObjectWithTag("NoSuchTag")));
        Object.DestroyImmediate(go);
        return checks.ToString();
    }

    static bool OnlyInactiveCarries(string tag)
    {
        GameObject hidden = new GameObject("Hidden");
        hidden.tag = tag;
        hidden.SetActive(false);
        bool found = GameObject.FindGameObjectWithTag(tag) != null || GameObject.FindGameObjectsWithTag(tag).Length != 0;
        Object.DestroyImmediate(hidden);
        return !found;
    }

    // Queries on an inactive game object, and on an active one below which an inactive child lies.
    public static string InactiveQueries()
    {
        GameObject parent = new GameObject("Parent");
        GameObject child = new GameObject("Child");
        child.transform.parent = parent.transform;
        child.SetActive(false);
        Checks checks = new Checks().Add("single query on the inactive child", child.GetComponent(typeof(Transform)) == child.transform)
            .Add("all of the inactive child, inactive left out", child.GetComponentsInChildren(typeof(Transform), false).Length)
            .Add("all of the inactive child, inactive included", child.GetComponentsInChildren(typeof(Transform), true).Length)
            .Add("below the parent, inactive left out", parent.GetComponentsInChildren(typeof(Transform), false).Length)
            .Add("below the parent, inactive included", parent.GetComponentsInChildren(typeof(Transform), true).Length)
            .Add("own components of the inactive child", child.GetComponents(typeof(Component)).Length);
        Object.DestroyImmediate(parent);
        return checks.ToString();
    }

    // The components of a game object that holds a script behaviour whose script is missing.
    public static string WithMissingScript(GameObject go)
    {
        Component[] all = go.GetComponents(typeof(Component));
        Component[] behaviours = go.GetComponentsInChildren(typeof(Behaviour), true);
        int nulls = 0;
        foreach (Component c in all)
            nulls += (object)c == null ? 1 : 0;
        return new Checks().Add("component count", all.Length).Add("null entries", nulls).Add("transform first", all[0] == go.transform)
            .Add("behaviours found", behaviours.Length).Add("behaviour entry is null", behaviours.Length == 1 && (object)behaviours[0] == null)
            .Add("single behaviour query", (object)go.GetComponent(typeof(Behaviour)) == null).ToString();
    }

    public static string Activation()
    {
        GameObject parent = new GameObject("Parent");
        GameObject child = new GameObject("Child");
        child.transform.parent = parent.transform;
        parent.SetActive(false);
        Checks checks = new Checks().Add("parent activeSelf", parent.activeSelf).Add("child activeSelf", child.activeSelf)
            .Add("child activeInHierarchy", child.activeInHierarchy).Add("child active", child.active)
            .Add("child's transform active", child.transform.active);
        parent.active = true;
        checks.Add("child activeInHierarchy after activating the parent", child.activeInHierarchy);
        child.layer = 5;
        checks.Add("layer", child.layer);
        Object.DestroyImmediate(parent);
        return checks.ToString();
    }

    public static string Destroyed()
    {
        GameObject go = new GameObject("Gone");
        Transform t = go.transform;
        Object.DestroyImmediate(go);
        return new Checks().Add("tag", Raised(() => { string n = go.tag; })).Add("layer", Raised(() => { int l = go.layer; }))
            .Add("transform's game object", Raised(() => { GameObject g = t.gameObject; })).ToString();
    }

    // A clip of a child's height (0 to 2 over a second, looping) sampled on the parent at 0.5 and at 1.5
    // (wrapped by the clip's wrap mode); a null clip raises before the game object is looked at.
    public static string SampledPose()
    {
        GameObject go = new GameObject("Sampled");
        GameObject child = new GameObject("Child");
        child.transform.parent = go.transform;
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("Child", typeof(Transform), "m_LocalPosition.y", AnimationCurve.Linear(0, 0, 1, 2));
        clip.wrapMode = WrapMode.Loop;
        Checks checks = new Checks();
        go.SampleAnimation(clip, 0.5F);
        checks.Add("at 0.5", child.transform.localPosition.y.ToString("F2"));
        go.SampleAnimation(clip, 1.5F);
        checks.Add("at 1.5", child.transform.localPosition.y.ToString("F2"));
        GameObject gone = new GameObject("Gone");
        Object.DestroyImmediate(gone);
        checks.Add("null clip", Raised(() => gone.SampleAnimation(null, 0F)));
        checks.Add("destroyed game object", Raised(() => gone.SampleAnimation(clip, 0F)));
        Object.DestroyImmediate(go);
        Object.DestroyImmediate(clip);
        return checks.ToString();
    }

    public static string Primitives()
    {
        Checks checks = new Checks();
        for (int i = 0; i < 6; i++)
        {
            GameObject made = GameObject.CreatePrimitive((PrimitiveType)i);
            checks.Add("type " + i, made != null ? made.name : "null");
            if (made != null)
                Object.DestroyImmediate(made);
        }
        return checks.Add("type 6", GameObject.CreatePrimitive((PrimitiveType)6) == null)
            .Add("type -1", GameObject.CreatePrimitive((PrimitiveType)(-1)) == null).ToString();
    }

    public static void Unsupported()
    {
        GameObject go = new GameObject("Old");
        go.PlayAnimation(null);
        go.StopAnimation();
        Object.DestroyImmediate(go);
    }

    // 1 when the call raised the engine's main-thread refusal; `first` keeps the first message.
    static int RefusedOffMainThread(System.Action action, ref string first)
    {
        try { action(); return 0; }
        catch (NerinException e)
        {
            if (first == null)
                first = e.Message;
            return e.Message.Contains("can only be called from the main thread") ? 1 : 0;
        }
    }

    // A thread making, moving, finding and destroying game objects 1,000 times while the main thread waits:
    // every call raises, and the engine's objects are as they were. Pure math and the log work there.
    public static string OffMainThread()
    {
        GameObject shared = new GameObject("Shared");
        shared.transform.position = new Vector3(1, 2, 3);
        Camera camera = shared.AddComponent<Camera>();
        camera.fieldOfView = 50;
        int objectsBefore = Object.FindObjectsOfType(typeof(GameObject)).Length;
        const int rounds = 1000;
        int refused = 0;
        string first = null;
        float math = 0;
        Color guiColor = Color.white;
        System.Threading.Thread thread = new System.Threading.Thread(() =>
        {
            for (int i = 0; i < rounds; ++i)
            {
                refused += RefusedOffMainThread(() => new GameObject("From a thread"), ref first);
                refused += RefusedOffMainThread(() => { shared.transform.position = Vector3.zero; }, ref first);
                refused += RefusedOffMainThread(() => { Vector3 p = shared.transform.position; }, ref first);
                refused += RefusedOffMainThread(() => { shared.transform.localPosition = Vector3.one; }, ref first);
                refused += RefusedOffMainThread(() => { float f = camera.fieldOfView; }, ref first);
                refused += RefusedOffMainThread(() => GameObject.Find("Shared"), ref first);
                refused += RefusedOffMainThread(() => shared.AddComponent<Light>(), ref first);
                refused += RefusedOffMainThread(() => Object.Destroy(shared), ref first);
                refused += RefusedOffMainThread(() => Object.DestroyImmediate(shared), ref first);
            }
            math = Mathf.Sqrt(16) + Vector3.Distance(Vector3.zero, new Vector3(3, 4, 0)) + Quaternion.AngleAxis(90, Vector3.up).y * 0;
            // A leaf call that may not raise does nothing off the main thread.
            guiColor = GUI.color;
            Debug.Log("OffMainThread: the log works on a thread");
        });
        thread.Start();
        thread.Join();
        return new Checks().Add("refused", refused).Add("first", first.Replace("\n", " ")).Add("math", math).Add("gui color off the main thread", guiColor)
            .Add("objects", Object.FindObjectsOfType(typeof(GameObject)).Length - objectsBefore)
            .Add("position", shared.transform.position).Add("field of view", camera.fieldOfView)
            .Add("no light", shared.GetComponent<Light>() == null).Add("alive", shared != null)
            .Add("main thread still works", new GameObject("Main").name).ToString();
    }
}
