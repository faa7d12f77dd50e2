using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerinEngine;

// The managed helpers scripts lean on, over the bindings: movement in a chosen space, enumerating
// children, generic queries, URL and form encoding, planes and curves, and components that a script
// requires.
public static class ScriptHelperScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

    // A mover turned a quarter to the right (its forward is world +x) and a reference turned a quarter
    // to the left (its forward is world -x).
    public static string Translation()
    {
        GameObject mover = new GameObject("Mover");
        GameObject reference = new GameObject("Reference");
        Transform t = mover.transform;
        t.rotation = Quaternion.Euler(0F, 90F, 0F);
        reference.transform.rotation = Quaternion.Euler(0F, -90F, 0F);
        Checks checks = new Checks();

        t.position = Vector3.zero;
        t.Translate(Vector3.forward);
        checks.Add("self by default", V(t.position));
        t.position = Vector3.zero;
        t.Translate(Vector3.forward, Space.World);
        checks.Add("world", V(t.position));
        t.position = Vector3.zero;
        t.Translate(0F, 0F, 2F);
        checks.Add("components, self", V(t.position));
        t.position = Vector3.zero;
        t.Translate(0F, 0F, 2F, Space.World);
        checks.Add("components, world", V(t.position));
        t.position = Vector3.zero;
        t.Translate(Vector3.forward, reference.transform);
        checks.Add("relative to another", V(t.position));
        t.position = Vector3.zero;
        t.Translate(Vector3.forward, (Transform)null);
        checks.Add("relative to none", V(t.position));

        // Rotations: about the object's own axes by default, else the world's.
        GameObject tilted = new GameObject("Tilted");
        Transform r = tilted.transform;
        r.rotation = Quaternion.Euler(90F, 0F, 0F);
        r.Rotate(0F, 0F, 90F);
        checks.Add("rotate self forward", V(r.forward));
        r.rotation = Quaternion.Euler(90F, 0F, 0F);
        r.Rotate(new Vector3(0F, 0F, 90F), Space.World);
        checks.Add("rotate world forward", V(r.forward));
        r.rotation = Quaternion.identity;
        r.Rotate(Vector3.up, 90F);
        checks.Add("rotate about an axis forward", V(r.forward));
        r.forward = Vector3.left;
        checks.Add("forward set", V(r.forward));
        checks.Add("right after forward set", V(r.right));

        Object.DestroyImmediate(mover);
        Object.DestroyImmediate(reference);
        Object.DestroyImmediate(tilted);
        return checks.ToString();
    }

    public static string Children()
    {
        GameObject parent = new GameObject("Parent");
        foreach (string name in new[] { "A", "B", "C" })
            new GameObject(name).transform.parent = parent.transform;
        StringBuilder names = new StringBuilder();
        foreach (Transform child in parent.transform)
            names.Append(child.name);
        new GameObject("Body").transform.parent = parent.transform.GetChild(1);
        parent.transform.GetChild(1).GetChild(0).gameObject.AddComponent<Rigidbody>();
        Checks checks = new Checks().Add("children", names.ToString())
            .Add("rigidbody in children", parent.GetComponentInChildren<Rigidbody>() != null)
            .Add("rigidbodies in children", parent.transform.GetComponentsInChildren<Rigidbody>().Length)
            .Add("found by type", Object.FindObjectOfType<Rigidbody>() != null)
            .Add("all found by type", Object.FindObjectsOfType<Rigidbody>().Length)
            .Add("shortcut on the child", parent.transform.GetChild(1).GetChild(0).rigidbody.mass);
        Object.DestroyImmediate(parent);
        return checks.ToString();
    }

    public static string Escaping()
    {
        WWWForm form = new WWWForm();
        form.AddField("name", "Ann Lee");
        form.AddField("score", 42);
        form.AddField("note", "a&b=c");
        return new Checks().Add("escaped", WWW.EscapeURL("caf\u00e9 & cr\u00e8me/1"))
            .Add("unescaped", WWW.UnEscapeURL("caf%C3%A9+%26+cr%c3%a8me%2F1%"))
            .Add("form data", Encoding.ASCII.GetString(form.data))
            .Add("form type", form.headers["Content-Type"]).ToString();
    }

    public static string PlanesAndCurves()
    {
        Plane ground = new Plane(Vector3.up, new Vector3(0F, 1F, 0F));
        float enter;
        bool down = ground.Raycast(new Ray(new Vector3(2F, 6F, 0F), Vector3.down), out enter);
        float away;
        bool up = ground.Raycast(new Ray(new Vector3(0F, 6F, 0F), Vector3.up), out away);
        Plane slanted = new Plane(Vector3.zero, new Vector3(0F, 0F, 1F), new Vector3(1F, 0F, 0F));
        return new Checks().Add("hit going down", down).Add("distance", F(enter)).Add("hit going up", up)
            .Add("above", ground.GetSide(new Vector3(0F, 3F, 0F))).Add("below", ground.GetSide(Vector3.zero))
            .Add("three points' normal", V(slanted.normal))
            .Add("linear at half", F(AnimationCurve.Linear(0F, 0F, 2F, 4F).Evaluate(1F)))
            .Add("ease at a quarter", F(AnimationCurve.EaseInOut(0F, 0F, 1F, 1F).Evaluate(0.25F)))
            .Add("smoothed angle goes the short way", SmoothedAngle() > 350F).ToString();
    }

    static float SmoothedAngle()
    {
        float velocity = 0F;
        return Mathf.SmoothDampAngle(350F, 10F, ref velocity, 0.1F, Mathf.Infinity, 0.05F);
    }

    // Each form of AddComponent adds what the script requires before the script wakes.
    public static string Required(string form)
    {
        GameObject go = new GameObject("Needs a body");
        NeedsBody.SeenInAwake = "not woken";
        if (form == "type")
            go.AddComponent(typeof(NeedsBody));
        else if (form == "generic")
            go.AddComponent<NeedsBody>();
        else
            go.AddComponent("NeedsBody");
        Checks checks = new Checks().Add("awake saw", NeedsBody.SeenInAwake).Add("components", go.GetComponents<Component>().Length);
        Object.DestroyImmediate(go);
        return checks.ToString();
    }

    public static string RequiredCases()
    {
        Checks checks = new Checks();
        GameObject bodied = new GameObject("Bodied");
        bodied.AddComponent<Rigidbody>();
        bodied.AddComponent<NeedsBody>();
        checks.Add("one rigidbody when there is one", bodied.GetComponents<Rigidbody>().Length);

        GameObject chained = new GameObject("Chained");
        chained.AddComponent<NeedsScript>();
        checks.Add("required script", chained.GetComponent<NeedsBody>() != null).Add("its rigidbody", chained.rigidbody != null)
            .Add("inherited requirement", new GameObject("Derived").AddComponent<NeedsBodyToo>().rigidbody != null);

        GameObject loop = new GameObject("Loop");
        loop.AddComponent<LoopA>();
        checks.Add("loop a", loop.GetComponents<LoopA>().Length).Add("loop b", loop.GetComponents<LoopB>().Length);

        GameObject abstracted = new GameObject("Abstract");
        NeedsAnyCollider added = abstracted.AddComponent<NeedsAnyCollider>();
        checks.Add("script added without its abstract requirement", added != null).Add("no collider", abstracted.collider == null);

        // A component of a derived class meets a requirement: nothing is added, nothing logged.
        GameObject boxed = new GameObject("Boxed");
        boxed.AddComponent<BoxCollider>();
        boxed.AddComponent<NeedsAnyCollider>();
        checks.Add("a box collider meets a collider requirement", boxed.GetComponents<Component>().Length);
        GameObject derivedScript = new GameObject("DerivedScript");
        derivedScript.AddComponent<NeedsBodyToo>();
        derivedScript.AddComponent<NeedsScript>();
        checks.Add("a derived script meets a script requirement", derivedScript.GetComponents<NeedsBody>().Length);

        // An engine requirement that cannot be added (a filter needs a source or a listener, which one is
        // not for the engine to pick) refuses the component that needs it.
        GameObject unheard = new GameObject("Unheard");
        checks.Add("a filter without a source or listener", unheard.AddComponent<AudioLowPassFilter>() == null)
            .Add("nothing added with it", unheard.GetComponents<Component>().Length);

        foreach (GameObject go in new[] { bodied, chained, loop, abstracted, boxed, derivedScript, unheard, GameObject.Find("Derived") })
            Object.DestroyImmediate(go);
        return checks.ToString();
    }
}

[RequireComponent(typeof(Rigidbody))]
public class NeedsBody : RiduRerereviz
{
    public static string SeenInAwake;
    void Awake() { SeenInAwake = rigidbody != null ? "rigidbody of mass " + rigidbody.mass : "no rigidbody"; }
}

public class NeedsBodyToo : NeedsBody {}

[RequireComponent(typeof(NeedsBody))]
public class NeedsScript : RiduRerereviz {}

[RequireComponent(typeof(LoopB))]
public class LoopA : RiduRerereviz {}

[RequireComponent(typeof(LoopA))]
public class LoopB : RiduRerereviz {}

[RequireComponent(typeof(Collider))]
public class NeedsAnyCollider : RiduRerereviz {}
