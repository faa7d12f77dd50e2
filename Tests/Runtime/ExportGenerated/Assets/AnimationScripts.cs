using System;
using System.Globalization;
using NerinEngine;

// Legacy animation from scripts, as checks: events, curves, clips, the Animation component and its states.
public static class AnimationScripts
{
    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            if (value == null)
                return "null";
            return value is float ? F((float)value) : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    // A member the engine keeps to itself, called as the managed side calls it.
    static string Hidden(Animation animation, string name, params object[] arguments)
    {
        try
        {
            object value = typeof(Animation).GetMethod(name, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(animation, arguments);
            return value == null ? "null" : value.ToString();
        }
        catch (System.Reflection.TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ": " + e.InnerException.Message;
        }
    }

    static string Keys(AnimationCurve curve)
    {
        string text = "";
        foreach (Keyframe k in curve.keys)
            text += (text.Length > 0 ? " " : "") + F(k.time) + ":" + F(k.value);
        return text;
    }

    public static string Curves()
    {
        Checks c = new Checks();
        AnimationCurve empty = new AnimationCurve();
        c.Add("empty length", empty.length).Add("empty pre", empty.preWrapMode).Add("empty post", empty.postWrapMode);
        AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
        c.Add("sorted", Keys(curve));
        c.Add("evaluate", F(curve.Evaluate(0.5f)));
        c.Add("add existing", curve.AddKey(1, 99)).Add("after add existing", Keys(curve));
        c.Add("add new", curve.AddKey(new Keyframe(3, 30))).Add("key 3", F(curve[3].value));
        c.Add("move", curve.MoveKey(0, new Keyframe(2.5f, 5)));
        c.Add("after move", Keys(curve));
        curve.RemoveKey(0);
        c.Add("after remove", Keys(curve));
        c.Add("remove -1", Outcome(() => { curve.RemoveKey(-1); return null; }));
        c.Add("key past end", Outcome(() => curve[curve.length]));
        c.Add("smooth past end", Outcome(() => { curve.SmoothTangents(9, 0); return null; }));
        foreach (WrapMode mode in new[] { WrapMode.Once, WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.Default })
        {
            curve.preWrapMode = mode;
            curve.postWrapMode = mode;
            c.Add("wrap " + (int)mode, (int)curve.preWrapMode + "/" + (int)curve.postWrapMode);
        }
        return c.ToString();
    }

    public static string DetachedCurveAndEvent()
    {
        Checks c = new Checks();
        AnimationCurve curve = new AnimationCurve();
        typeof(AnimationCurve).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(curve, null);
        c.Add("remove -1 without record", Outcome(() => { curve.RemoveKey(-1); return null; }));
        c.Add("length without record", Outcome(() => curve.length));
        AnimationClip clip = new AnimationClip();
        c.Add("null event", Outcome(() => { clip.AddEvent(null); return null; }));
        c.Add("null type", Outcome(() => { clip.SetCurve("", null, "m_LocalPosition.x", curve); return null; }));
        NerinEngine.Object.DestroyImmediate(clip);
        return c.ToString();
    }

    public static string Events()
    {
        Checks c = new Checks();
        AnimationEvent e = new AnimationEvent();
        c.Add("time", F(e.time)).Add("name", "'" + e.functionName + "'").Add("object", e.objectReferenceParameter == null).Add("state", e.animationState == null);
        e.time = 0.5f;
        e.functionName = "Hit";
        e.stringParameter = "text";
        e.intParameter = 4;
        e.floatParameter = 1.5f;
        e.messageOptions = SendMessageOptions.DontRequireReceiver;
        c.Add("set", F(e.time) + " " + e.functionName + " " + e.data + " " + e.intParameter + " " + F(e.floatParameter) + " " + e.messageOptions);
        return c.ToString();
    }

    public static string Clip()
    {
        Checks c = new Checks();
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", new AnimationCurve(new Keyframe(1, 0), new Keyframe(3, 1)));
        c.Add("length", F(clip.length)).Add("frame rate", F(clip.frameRate));
        clip.wrapMode = WrapMode.Loop;
        c.Add("wrap", clip.wrapMode);
        clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
        c.Add("bounds", clip.localBounds.center.x + " " + clip.localBounds.extents.y);
        AnimationEvent late = new AnimationEvent();
        late.time = 4;
        clip.AddEvent(late);
        c.Add("length with event", F(clip.length));
        clip.ClearCurves();
        c.Add("cleared length", F(clip.length));
        NerinEngine.Object.DestroyImmediate(clip);
        return c.ToString();
    }

    // The component on a game object: states, indices, culling, bounds.
    public static string Component(GameObject go)
    {
        Checks c = new Checks();
        Animation animation = (Animation)go.GetComponent(typeof(Animation));
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 4)));
        animation.AddClip(clip, "walk");
        c.Add("clip count", animation.GetClipCount()).Add("state count", Hidden(animation, "GetStateCount"));
        AnimationState walk = animation["walk"];
        c.Add("state", walk.name).Add("state length", F(walk.length)).Add("state clip", walk.clip.name);
        c.Add("same object", (object)walk == (object)animation["walk"]);
        c.Add("index count", Hidden(animation, "GetStateAtIndex", 1));
        c.Add("index -1", Hidden(animation, "GetStateAtIndex", -1));
        c.Add("play", animation.Play("walk"));
        walk.normalizedTime = 0.5f;
        c.Add("time", F(walk.time)).Add("normalized", F(walk.normalizedTime));
        walk.normalizedSpeed = 2;
        c.Add("speed", F(walk.speed)).Add("normalized speed", F(walk.normalizedSpeed));
        walk.layer = 3;
        c.Add("layer", walk.layer);
        animation.Sample();
        c.Add("sampled", F(go.transform.localPosition.x));
        c.Add("playing", animation.isPlaying + " " + animation.IsPlaying("walk"));
        AnimationState queued = animation.PlayQueued("walk");
        c.Add("queued", queued.name);
        animation.Stop();
        c.Add("stopped", animation.isPlaying);
        c.Add("culling", animation.cullingType);
        animation.localBounds = new Bounds(new Vector3(0, 1, 0), new Vector3(2, 2, 2));
        c.Add("user bounds", animation.cullingType + " " + animation.localBounds.center.y);
        animation.animateOnlyIfVisible = false;
        c.Add("not only if visible", animation.cullingType + " " + animation.localBounds.center.y);
        animation.animateOnlyIfVisible = true;
        c.Add("only if visible", animation.cullingType + " " + animation.animateOnlyIfVisible);
        c.Add("mix null", Outcome(() => { walk.AddMixingTransform(null); return null; }));
        animation.RemoveClip("walk");
        c.Add("removed", animation.GetClipCount() + " " + Outcome(() => walk.time));
        int count = 0;
        foreach (AnimationState s in animation)
            count++;
        c.Add("enumerated", count);
        NerinEngine.Object.DestroyImmediate(clip);
        return c.ToString();
    }
}

// Receives the event and tries to change it.
public class AnimationEventReceiver : RiduRerereviz
{
    public static AnimationEvent s_Kept;
    public static string s_Seen = "";

    void OnEvent(AnimationEvent e)
    {
        s_Kept = e;
        s_Seen = "int " + e.intParameter + ", state " + (e.animationState != null ? e.animationState.name : "none");
        try
        {
            e.time = 3;
            s_Seen += ", changed";
        }
        catch (Exception x)
        {
            s_Seen += ", " + x.GetType().Name + ": " + x.Message;
        }
    }

    public static string Afterwards()
    {
        try
        {
            return s_Seen + "; after: " + s_Kept.intParameter;
        }
        catch (Exception x)
        {
            return s_Seen + "; after: " + x.GetType().Name + ": " + x.Message;
        }
    }
}

public static class AnimationBindingsSupport
{
    public static Type ReceiverType() { return typeof(AnimationEventReceiver); }
    public static void AddReceiver(GameObject go, Type type) { go.AddComponent(type); }
}
