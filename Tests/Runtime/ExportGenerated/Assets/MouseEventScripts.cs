using NerinEngine;

// The mouse messages a game object gets, in the order it gets them.
public class MouseEventWatcher : RiduRerereviz
{
    public static string Seen = "";

    void OnMouseEnter() { Seen += name + ".Enter "; }
    void OnMouseOver() { Seen += name + ".Over "; }
    void OnMouseExit() { Seen += name + ".Exit "; }
    void OnMouseDown() { Seen += name + ".Down "; }
    void OnMouseDrag() { Seen += name + ".Drag "; }
    void OnMouseUp() { Seen += name + ".Up "; }
    void OnMouseUpAsButton() { Seen += name + ".Click "; }
}

public static class MouseEventScripts
{
    public static void Watch(GameObject target) { target.AddComponent<MouseEventWatcher>(); }

    // What was seen since the last call.
    public static string Take()
    {
        string seen = MouseEventWatcher.Seen.Trim();
        MouseEventWatcher.Seen = "";
        return seen;
    }
}
