using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NerinEngine;

// Every receiver writes what it gets here; the tests take the lines after each update.
public static class Trace
{
    static List<string> s_Lines = new List<string>();
    public static void Add(string line) { s_Lines.Add(line); }
    public static string Take()
    {
        string all = string.Join(",", s_Lines.ToArray());
        s_Lines.Clear();
        return all;
    }
}

// What a handler does to the animation that fires it (the test's own internal calls).
public static class TestAnimation
{
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void SetSpeed(float speed);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void SetTime(float time);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void RemoveFiringClip();
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void AddEventToClip(float time);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void AddEchoToClip(float time);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static void SetSecondEnabled(bool enabled);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static bool SentByFiringState(AnimationEvent e);
    [MethodImpl(MethodImplOptions.InternalCall)] public extern static bool RefersToAnEvent(AnimationEvent e);
}

public enum Mood { Calm = 0, Angry = 7 }
public struct Pair { public int a; public int b; }

public class Receiver : RiduRerereviz
{
    public static AnimationEvent s_Kept;
    public float height;
    public int count;

    void Mark(float f) { Trace.Add("Mark " + f); }
    void Count(int i) { Trace.Add("Count " + i); }
    void Say(string s) { Trace.Add("Say " + s); }
    void Feel(Mood m) { Trace.Add("Feel " + (int)m); }
    void Take(Object o) { Trace.Add("Take " + ((object)o == null ? "null" : "object")); }
    void Receive(AnimationEvent e) { Trace.Add("Receive " + TestAnimation.SentByFiringState(e)); s_Kept = e; }
    void Bad(Pair p) { Trace.Add("Bad"); }
    void Two(int a, int b) { Trace.Add("Two"); }
    void Plain() { Trace.Add("Plain"); }
    void Pause(float f) { Trace.Add("Pause " + f); TestAnimation.SetSpeed(0); }
    void Reverse(float f) { Trace.Add("Reverse " + f); TestAnimation.SetSpeed(-1); }
    void Jump(float f) { Trace.Add("Jump " + f); TestAnimation.SetTime(f + 0.5f); }
    void Remove() { Trace.Add("Remove"); TestAnimation.RemoveFiringClip(); }
    void Echo(float f) { Trace.Add("Echo " + f); TestAnimation.AddEchoToClip(f); }
    void Before(float f) { Trace.Add("Before " + f); TestAnimation.AddEventToClip(f - 0.25f); }
    void Grow(float f) { Trace.Add("Grow " + f); for (int i = 0; i < 8; ++i) TestAnimation.AddEventToClip(0.95f); }
    void Throw() { Trace.Add("Throw"); throw new System.InvalidOperationException("handler failed"); }
    void StopSecond() { Trace.Add("StopSecond"); TestAnimation.SetSecondEnabled(false); }
    void StartSecond() { Trace.Add("StartSecond"); TestAnimation.SetSecondEnabled(true); }
    void Second() { Trace.Add("Second"); }
    IEnumerator Later() { Trace.Add("Later started"); yield return null; Trace.Add("Later resumed"); }
}

public class Bystander : RiduRerereviz
{
    void Bad() { Trace.Add("Bystander Bad"); }
    void Mark(float f) { Trace.Add("Bystander " + f); }
}
