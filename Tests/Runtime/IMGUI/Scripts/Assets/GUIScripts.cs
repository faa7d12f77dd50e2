using System.Collections.Generic;
using NerinEngine;

// The GUI test scripts write what they receive here; the tests take the lines.
public static class GUITrace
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

public class GUITracer : RiduRerereviz
{
    void Start() { GUITrace.Add("Start"); }
    void OnGUI() { GUITrace.Add("OnGUI"); }
}

public class GUIThrower : RiduRerereviz
{
    void OnGUI()
    {
        GUITrace.Add("Throw");
        throw new System.InvalidOperationException("gui failed");
    }
}

public class NoGUI : RiduRerereviz
{
    void Update() {}
}
