using System.Globalization;
using NerinEngine;

public static class TransformScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
    static string Q(Quaternion q) { return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }

    public static string MoveAndScale(Transform t)
    {
        t.position = new Vector3(1F, 2F, 3F);
        t.Translate(new Vector3(1F, 0F, 0F));
        t.localScale = new Vector3(2F, 2F, 2F);
        return new Checks().Add("position", V(t.position)).Add("localPosition", V(t.localPosition)).Add("lossyScale", V(t.lossyScale))
            .ToString();
    }

    // A non-unit rotation set from a script is normalised.
    public static string RotateAndConvert(Transform t)
    {
        t.position = Vector3.zero;
        t.rotation = new Quaternion(0F, 2F, 0F, 2F);
        string rotation = Q(t.rotation);
        string direction = V(t.TransformDirection(Vector3.forward));
        t.position = new Vector3(0F, 0F, 5F);
        string point = V(t.TransformPoint(Vector3.forward));
        string inversePoint = V(t.InverseTransformPoint(new Vector3(1F, 0F, 5F)));
        t.localEulerAngles = new Vector3(0F, 180F, 0F);
        string euler = V(t.localEulerAngles);
        t.RotateAround(Vector3.up, Mathf.PI * 0.5F);
        return new Checks().Add("rotation", rotation).Add("forward", direction).Add("TransformPoint", point).Add("InverseTransformPoint", inversePoint).Add("localEulerAngles", euler)
            .Add("after RotateAround", V(t.localEulerAngles)).ToString();
    }

    public static string LookAt(Transform t)
    {
        t.position = Vector3.zero;
        t.rotation = Quaternion.identity;
        t.LookAt(new Vector3(5F, 0F, 0F));
        string first = Q(t.rotation);
        // Looking at its own position leaves the rotation as it is.
        t.LookAt(t.position);
        return new Checks().Add("looking along x", first).Add("looking at its own position", Q(t.rotation)).ToString();
    }

    public static string Parenting(Transform parent, Transform child)
    {
        parent.position = new Vector3(10F, 0F, 0F);
        child.position = new Vector3(1F, 0F, 0F);
        child.parent = parent;
        Checks checks = new Checks().Add("position", V(child.position)).Add("localPosition", V(child.localPosition))
            .Add("parent", child.parent == parent).Add("root", child.root == parent).Add("childCount", parent.childCount)
            .Add("GetChild(0)", parent.GetChild(0) == child).Add("child of the parent", child.IsChildOf(parent))
            .Add("child of itself", child.IsChildOf(child)).Add("parent child of the child", parent.IsChildOf(child));
        child.parent = null;
        return checks.Add("position as a root", V(child.position)).Add("no parent", child.parent == null)
            .Add("childCount afterwards", parent.childCount).ToString();
    }

    public static string FindAndDetach(Transform parent, Transform child)
    {
        child.parent = parent;
        Transform found = parent.Find("Child");
        Transform missing = parent.Find("Nobody");
        parent.DetachChildren();
        return new Checks().Add("found", found == child).Add("missing", missing == null).Add("childCount", parent.childCount)
            .Add("detached", child.parent == null).ToString();
    }

    public static string ChildOutOfBounds(Transform t)
    {
        try { t.GetChild(t.childCount); return "no exception"; }
        catch (NerinException e) { return e.Message; }
    }

    public static string IsChildOfNull(Transform t)
    {
        try { t.IsChildOf(null); return "no exception"; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    public static string UseDestroyed(Transform t)
    {
        try { Vector3 p = t.position; return "no exception " + p.x; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    public static bool IsNull(Transform t) { return t == null; }

    public static string SetPositionOfDestroyed(Transform t)
    {
        try { t.position = Vector3.one; return "no exception"; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    // The component shortcut and the failures scripts see from it.
    public static string TransformOf(Component c)
    {
        try { Transform t = c.transform; return t == null ? "null" : "transform of " + t.gameObject.name; }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
        catch (NerinException e) { return "NerinException '" + e.Message + "'"; }
    }

    // The shortcut twice: the second answer is the wrapper kept from the first.
    public static string KeptTransform(Component c)
    {
        Transform first = c.transform, second = c.transform;
        return new Checks().Add("same", object.ReferenceEquals(first, second))
            .Add("game object's", object.ReferenceEquals(second, c.gameObject.transform)).ToString();
    }

    public static string ChangedFlag(Transform t)
    {
        t.hasChanged = false;
        bool cleared = t.hasChanged;
        t.hasChanged = true;
        return new Checks().Add("cleared", cleared).Add("set", t.hasChanged).ToString();
    }

    public static float ReadPositionX(Transform t, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += t.position.x;
        return sum;
    }

    delegate string Getter();

    static string Read(Getter getter)
    {
        try { return getter(); }
        catch (System.NullReferenceException e) { return "null reference '" + e.Message + "'"; }
    }

    // Each per-frame getter on its own, so a wrapper without an engine object shows which one fails to raise.
    public static string FrameGetters(Transform t)
    {
        return new Checks()
            .Add("position", Read(() => V(t.position)))
            .Add("localPosition", Read(() => V(t.localPosition)))
            .Add("localEulerAngles", Read(() => V(t.localEulerAngles)))
            .Add("rotation", Read(() => Q(t.rotation)))
            .Add("localRotation", Read(() => Q(t.localRotation)))
            .Add("localScale", Read(() => V(t.localScale)))
            .Add("lossyScale", Read(() => V(t.lossyScale)))
            .Add("localToWorldMatrix", Read(() => F(t.localToWorldMatrix.m03) + " " + F(t.localToWorldMatrix.m13)))
            .Add("worldToLocalMatrix", Read(() => F(t.worldToLocalMatrix.m03) + " " + F(t.worldToLocalMatrix.m13)))
            .ToString();
    }
    static string Bits(float f) { return System.BitConverter.ToInt32(System.BitConverter.GetBytes(f), 0).ToString("x8"); }

    // The mover's step: read the position, add to x, write it back; then what the script reads.
    public static string MoveAlongX(Transform t)
    {
        Vector3 p = t.position;
        p.x += 1F;
        t.position = p;
        return V(t.position);
    }

    // One transform's position read and written to another unchanged: the bits the script saw.
    public static string CopyPosition(Transform from, Transform to)
    {
        Vector3 p = from.position;
        to.position = p;
        return Bits(p.x) + " " + Bits(p.y) + " " + Bits(p.z);
    }

    // The stack traces of the exceptions a destroyed transform's position raises.
    public static string PositionTracesOfDestroyed(Transform t)
    {
        string read = "no exception", write = "no exception";
        try { Vector3 p = t.position; read += p.x; }
        catch (System.NullReferenceException e) { read = e.StackTrace; }
        try { t.position = Vector3.one; }
        catch (System.NullReferenceException e) { write = e.StackTrace; }
        return read + "\n--\n" + write;
    }

    // Whether the engine gave the managed transform the offsets for its in-place position access.
    public static bool PositionInPlace()
    {
        System.Type offsets = typeof(Transform).Assembly.GetType("NerinEngine.TransformFieldOffsets");
        return (bool)offsets.GetField("InPlace", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic).GetValue(null);
    }
}
