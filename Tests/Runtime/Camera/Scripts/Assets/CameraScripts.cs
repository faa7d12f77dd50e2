using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NerinEngine;

// Every test script writes what it receives here; the tests take the lines after each step.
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

public static class TestEngine
{
    // Disables the behaviour the test chose.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void DisableChosen();
}

public class RenderObjectFirst : RiduRerereviz
{
    void Start() { Trace.Add("Start1"); }
    void OnRenderObject() { Trace.Add("R1"); }
}

public class RenderObjectSecond : RiduRerereviz
{
    void OnRenderObject() { Trace.Add("R2"); }
}

public class RenderObjectDisablesChosen : RiduRerereviz
{
    void OnRenderObject() { Trace.Add("D"); TestEngine.DisableChosen(); }
}

public class CullMessages : RiduRerereviz
{
    void OnPreCull() { Trace.Add("PreCull"); }
    void OnWillRenderObject() { Trace.Add("WillRender"); }
}
