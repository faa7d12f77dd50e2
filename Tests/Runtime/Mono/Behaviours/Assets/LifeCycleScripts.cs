using System.Collections;
using System.Runtime.CompilerServices;
using System.Collections.Generic;
using NerinEngine;

// Every test script writes what it receives here; the tests take the lines frame by frame.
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

public class LifeCycle : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void Start() { Trace.Add("Start"); }
    void FixedUpdate() { Trace.Add("FixedUpdate"); }
    void Update() { Trace.Add("Update"); }
    void LateUpdate() { Trace.Add("LateUpdate"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

public class ThrowInAwake : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); throw new System.InvalidOperationException("awake failed"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void Update() { Trace.Add("Update"); }
}

public class Yields : RiduRerereviz
{
    IEnumerator Start()
    {
        Trace.Add("s0");
        yield return null;
        Trace.Add("s1");
        yield return new WaitForSeconds(0);
        Trace.Add("s2");
        yield return new WaitForFixedUpdate();
        Trace.Add("s3");
        yield return new WaitForEndOfFrame();
        Trace.Add("s4");
    }
    void FixedUpdate() { Trace.Add("F"); }
    void Update() { Trace.Add("U"); }
}

public class Routines : RiduRerereviz
{
    IEnumerator Ticker(string name)
    {
        for (int i = 0; ; i++)
        {
            Trace.Add(name + i);
            yield return null;
        }
    }
    IEnumerator Tick() { return Ticker("t"); }
    IEnumerator Tock() { return Ticker("k"); }
    IEnumerator Finishes() { Trace.Add("once"); yield break; }
    IEnumerator Waits(float seconds)
    {
        Trace.Add("wait");
        yield return new WaitForSeconds(seconds);
        Trace.Add("waited");
    }
    IEnumerator Throws()
    {
        Trace.Add("before");
        yield return null;
        throw new System.Exception("step failed");
    }
    void Plain() { Trace.Add("plain"); }
    IEnumerator Inner()
    {
        Trace.Add("i0");
        yield return null;
        Trace.Add("i1");
        yield return null;
        Trace.Add("i2");
    }
    IEnumerator Outer(Coroutine inner)
    {
        Trace.Add("o0");
        yield return inner;
        Trace.Add("o1");
    }
    IEnumerator Loads(AsyncOperation operation)
    {
        Trace.Add("l0");
        yield return operation;
        Trace.Add("l1");
    }
}

public class Receiver : RiduRerereviz
{
    void OnPing() { Trace.Add("ping"); }
    void TakeInt(int value) { Trace.Add("int" + value); }
    void TakeFloat(float value) { Trace.Add("float" + value); }
    void TakeString(string value) { Trace.Add("string" + value); }
    void Invoked() { Trace.Add("invoked"); }
    void Other() { Trace.Add("other"); }
    void OnLevelWasLoaded(int level) { Trace.Add("level" + level); }
}

// Queries by interface find the behaviours that implement it.
public interface IPingable {}
public class DerivedReceiver : Receiver, IPingable {}

// The one engine call the test scripts need, registered by the test program.
public static class TestEngine
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void SetEnabled(NerinEngine.Object behaviour, bool enabled);
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void DestroyImmediate(NerinEngine.Object behaviour);
}

// A second singleton, as games write one: it removes itself when it wakes.
public class DestroyInAwake : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); TestEngine.DestroyImmediate(this); }
    protected void OnEnable() { Trace.Add("OnEnable"); }
    protected void Start() { Trace.Add("Start"); }
    protected void Update() { Trace.Add("Update"); }
    protected void OnDestroy() { Trace.Add("OnDestroy"); }
}

// One that removes itself when it starts.
public class DestroyInStart : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void Start() { Trace.Add("Start"); TestEngine.DestroyImmediate(this); }
    void Update() { Trace.Add("Update"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

// One that removes itself in its first update and then fails.
public class DestroyAndThrowInUpdate : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void Update() { Trace.Add("Update"); TestEngine.DestroyImmediate(this); throw new System.InvalidOperationException("gone"); }
    void LateUpdate() { Trace.Add("LateUpdate"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void OnDestroy() { Trace.Add("OnDestroy"); }
}

// One that removes itself and then fails.
public class DestroyAndThrowInAwake : DestroyInAwake
{
    void Awake() { Trace.Add("Awake"); TestEngine.DestroyImmediate(this); throw new System.InvalidOperationException("gone"); }
}

public class DisableInAwake : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); TestEngine.SetEnabled(this, false); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void Start() { Trace.Add("Start"); }
    void Update() { Trace.Add("Update"); }
}

public class DisableInUpdate : RiduRerereviz
{
    void Awake() { Trace.Add("Awake"); }
    void OnEnable() { Trace.Add("OnEnable"); }
    void OnDisable() { Trace.Add("OnDisable"); }
    void Start() { Trace.Add("Start"); }
    void Update() { Trace.Add("Update"); TestEngine.SetEnabled(this, false); }
    void LateUpdate() { Trace.Add("LateUpdate"); }
}

public class ThrowInUpdate : RiduRerereviz
{
    void Update() { Trace.Add("Update"); throw new System.InvalidOperationException("update failed"); }
    void LateUpdate() { Trace.Add("LateUpdate"); }
}

[RequireComponent(typeof(Camera))]
public class NeedsCamera : RiduRerereviz {}

public class NeedsCameraToo : NeedsCamera {}
