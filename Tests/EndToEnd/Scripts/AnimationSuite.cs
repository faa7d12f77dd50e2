using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// The legacy animation suite, run by the player on a game object whose Animation plays the data folder's
// clip "Swing" (looping; the rotation about x goes from 0 to 90 degrees in 0.5 s; an event at 0.1 s calls
// OnSwingEvent). Frames advance by 0.01 s (Time.captureFramerate). Every failed check is logged as
// "AnimationSuite FAIL: <what>"; the last line is "AnimationSuite done: <checks> checks, <failures> failed",
// after which the suite quits the player.
public class AnimationSuite : RiduRerereviz
{
    int m_Checks;
    int m_Failures;
    Animation m_Animation;
    // What the event callback saw, and the event it kept.
    string m_SeenInCallback;
    AnimationEvent m_KeptEvent;
    int m_Callbacks;

    void Check(bool ok, string what)
    {
        m_Checks++;
        if (!ok)
        {
            m_Failures++;
            Debug.LogError("AnimationSuite FAIL: " + what);
        }
    }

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
            object value = typeof(Animation).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(animation, arguments);
            return value == null ? "null" : value.ToString();
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ": " + e.InnerException.Message;
        }
    }

    // Runs one group of checks; an exception counts as a failure of the group.
    void Group(string name, Action checks)
    {
        Debug.Log("AnimationSuite: " + name);
        try
        {
            checks();
        }
        catch (Exception e)
        {
            Check(false, name + " threw " + e.GetType().Name + ": " + e.Message);
        }
    }

    void Start()
    {
        Time.captureFramerate = 100;
        m_Animation = (Animation)GetComponent(typeof(Animation));
        StartCoroutine(Run());
    }

    // The clip's event: its fields can be read here but not changed.
    void OnSwingEvent(AnimationEvent e)
    {
        m_Callbacks++;
        if (m_Callbacks > 1)
            return;
        m_KeptEvent = e;
        m_SeenInCallback = e.functionName + " at " + F(e.time) + " of " + (e.animationState != null ? e.animationState.name : "no state")
                           + "; changing the time: " + Outcome(() => { e.time = 3; return "changed"; })
                           + "; changing the text: " + Outcome(() => { e.stringParameter = "x"; return "changed"; });
    }

    IEnumerator Run()
    {
        Group("the data folder's clip", () => {
            Check(m_Animation != null, "the game object has its Animation");
            AnimationClip clip = m_Animation.clip;
            Check(clip != null && clip.name == "Swing", "the default clip is the data folder's Swing");
            Check(Math.Abs(clip.length - 0.5f) < 1e-6f, "the clip's length is its last key's time: " + F(clip.length));
            Check(clip.wrapMode == WrapMode.Loop, "the clip loops as written: " + clip.wrapMode);
            Check(m_Animation.playAutomatically && m_Animation.isPlaying && m_Animation.IsPlaying("Swing"), "the clip plays by itself");
            Check(m_Animation.GetClipCount() == 1, "one clip: " + m_Animation.GetClipCount());
            AnimationState swing = m_Animation["Swing"];
            Check(swing != null && swing.name == "Swing" && swing.clip == clip, "the state is named after its clip");
            Check(Math.Abs(swing.length - 0.5f) < 1e-6f, "the state's length is the clip's: " + F(swing.length));
        });

        Debug.Log("AnimationSuite: waiting for the event");
        for (int frame = 0; frame < 100 && m_Callbacks == 0; ++frame)
            yield return null;
        Group("events", () => {
            Check(m_Callbacks >= 1, "the clip's event reached the script");
            const string readOnly = "NerinException: AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";
            Check(m_SeenInCallback == "OnSwingEvent at 0.1 of Swing; changing the time: " + readOnly + "; changing the text: " + readOnly,
                  "the event is read-only in its callback: " + m_SeenInCallback);
        });
        yield return null;
        Group("events after the callback", () => {
            const string outOfScope = "NullReferenceException: Animation Event is out of scope";
            Check(Outcome(() => m_KeptEvent.intParameter) == outOfScope, "a kept event is out of scope: " + Outcome(() => m_KeptEvent.intParameter));
            Check(Outcome(() => m_KeptEvent.functionName) == outOfScope, "and so is its name: " + Outcome(() => m_KeptEvent.functionName));
            AnimationEvent own = new AnimationEvent();
            own.time = 0.25f;
            own.intParameter = 4;
            Check(F(own.time) + " " + own.intParameter == "0.25 4", "an event of the script's own can be changed");
        });

        Group("sampling the data folder's clip", () => {
            m_Animation.Stop();
            AnimationState swing = m_Animation["Swing"];
            swing.enabled = true;
            swing.weight = 1;
            swing.time = 0.25f;
            m_Animation.Sample();
            // Halfway between the keys' rotations: half of 90 degrees.
            float angle = transform.localEulerAngles.x;
            Check(Math.Abs(angle - 45) < 0.01f, "halfway the rotation is 45 degrees: " + F(angle));
            // The looping state at 0.75 s is back at 0.25 s; clamped it holds the last key.
            swing.time = 0.75f;
            m_Animation.Sample();
            angle = transform.localEulerAngles.x;
            Check(Math.Abs(angle - 45) < 0.01f, "looping, 0.75 s shows the rotation of 0.25 s: " + F(angle));
            swing.wrapMode = WrapMode.ClampForever;
            m_Animation.Sample();
            angle = transform.localEulerAngles.x;
            Check(Math.Abs(angle - 90) < 0.01f, "clamped, 0.75 s shows the last key's 90 degrees: " + F(angle));
            swing.enabled = false;
        });

        Group("curve keys", () => {
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
            string keys = "";
            foreach (Keyframe k in curve.keys)
                keys += (keys.Length > 0 ? " " : "") + F(k.time) + ":" + F(k.value);
            Check(keys == "0:0 1:10 2:20", "keys are kept in time order: " + keys);
            Check(curve.AddKey(1, 99) == -1, "a key at a time already taken is not added");
            Check(curve.AddKey(new Keyframe(3, 30)) == 3, "a new key's index is returned");
            Check(curve.MoveKey(0, new Keyframe(2.5f, 5)) == 2, "a moved key lands in time order");
            Check(curve.length == 4 && F(curve[0].time) == "1", "the moved key left its place: " + F(curve[0].time));
        });

        Group("wrap modes", () => {
            // A straight line from (0, 0) to (1, 10), evaluated a quarter past its end.
            AnimationCurve line = new AnimationCurve(new Keyframe(0, 0, 10, 10), new Keyframe(1, 10, 10, 10));
            line.postWrapMode = WrapMode.Loop;
            Check(Math.Abs(line.Evaluate(1.25f) - 2.5f) < 1e-4f, "looping starts again: " + F(line.Evaluate(1.25f)));
            line.postWrapMode = WrapMode.PingPong;
            Check(Math.Abs(line.Evaluate(1.25f) - 7.5f) < 1e-4f, "ping-pong comes back: " + F(line.Evaluate(1.25f)));
            line.postWrapMode = WrapMode.ClampForever;
            Check(Math.Abs(line.Evaluate(1.25f) - 10) < 1e-4f, "clamping holds the last value: " + F(line.Evaluate(1.25f)));
            string modes = "";
            foreach (WrapMode mode in new[] { WrapMode.Once, WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.Default })
            {
                line.preWrapMode = mode;
                line.postWrapMode = mode;
                modes += (modes.Length > 0 ? " " : "") + (int)mode + ":" + (int)line.preWrapMode + "/" + (int)line.postWrapMode;
            }
            Check(modes == "1:8/8 2:2/2 4:4/4 8:8/8 0:8/8", "a curve keeps loop and ping-pong and clamps otherwise: " + modes);
        });

        Group("index errors", () => {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            const string outOfRange = "IndexOutOfRangeException: ";
            Check(Outcome(() => { curve.RemoveKey(-1); return null; }) == outOfRange, "removing key -1 raises");
            Check(Outcome(() => curve[curve.length]) == outOfRange, "reading past the last key raises");
            Check(Outcome(() => { curve.SmoothTangents(9, 0); return null; }) == outOfRange, "smoothing past the last key raises");
            const string outOfBounds = "NerinException: Animation State out of bounds!";
            Check(Hidden(m_Animation, "GetStateAtIndex", 1) == outOfBounds, "a state index past the last raises");
            Check(Hidden(m_Animation, "GetStateAtIndex", -1) == outOfBounds, "state index -1 raises");
            Check(m_Animation["NoSuchClip"] == null, "a state of no clip is null");
        });

        Group("local bounds and culling type", () => {
            m_Animation.cullingType = AnimationCullingType.BasedOnClipBounds;
            Check(m_Animation.cullingType == AnimationCullingType.BasedOnClipBounds, "the culling type is set: " + m_Animation.cullingType);
            m_Animation.localBounds = new Bounds(new Vector3(0, 1, 0), new Vector3(2, 2, 2));
            Check(m_Animation.cullingType == AnimationCullingType.BasedOnUserBounds && m_Animation.localBounds.center.y == 1,
                  "user bounds cull by themselves: " + m_Animation.cullingType + " " + m_Animation.localBounds.center.y);
            m_Animation.animateOnlyIfVisible = false;
            Check(m_Animation.cullingType == AnimationCullingType.AlwaysAnimate, "animating always: " + m_Animation.cullingType);
            m_Animation.animateOnlyIfVisible = true;
            Check(m_Animation.cullingType == AnimationCullingType.BasedOnRenderers && m_Animation.animateOnlyIfVisible,
                  "animating only if visible culls by the renderers: " + m_Animation.cullingType);
            AnimationClip clip = m_Animation.clip;
            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 2));
            Check(clip.localBounds.center.z == 3 && clip.localBounds.extents.y == 2, "a clip keeps its bounds: " + clip.localBounds);
        });

        Group("clip length", () => {
            AnimationClip clip = new AnimationClip();
            Check(F(clip.length) == "1", "an empty clip spans 0 to 1: " + F(clip.length));
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", new AnimationCurve(new Keyframe(1, 0), new Keyframe(3, 1)));
            Check(F(clip.length) == "3" && F(clip.frameRate) == "60", "a clip lasts to its last key: " + F(clip.length) + " at " + F(clip.frameRate));
            AnimationEvent late = new AnimationEvent();
            late.time = 4;
            clip.AddEvent(late);
            Check(F(clip.length) == "4", "a later event lengthens it: " + F(clip.length));
            m_Animation.AddClip(clip, "slide");
            Check(F(m_Animation["slide"].length) == "4" && m_Animation.GetClipCount() == 2, "a state of the added clip has its length");
            m_Animation.RemoveClip("slide");
            Check(m_Animation.GetClipCount() == 1, "the added clip goes again");
            NerinEngine.Object.DestroyImmediate(clip);
        });

        Debug.Log("AnimationSuite done: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }
}
