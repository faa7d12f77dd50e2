using System.Collections.Generic;

// A game assembly whose name starts like the runtime's own libraries. Each Marker is held in a
// different kind of static field; the one that nothing holds any more must not be found.
public sealed class Marker
{
    public string label;
    public Marker(string label) { this.label = label; }
}

public struct Slot
{
    public int count;
    public Marker marker;
}

public struct Shelf
{
    public Slot first;
    public Slot second;
}

public static class Registry<T> where T : class
{
    public static List<T> items = new List<T>();
    public static T latest;
}

public struct Pair<T>
{
    public T left;
    public T right;
}

public class Inventory
{
    static Marker s_Plain;
    static Slot s_Slot;
    static Shelf s_Shelf;
    static Slot[] s_Slots;
    static Pair<Marker> s_Pair;
    static Marker s_Dropped;
    static Dictionary<string, Marker> s_Named;

    public static void Fill()
    {
        s_Plain = new Marker("plain static");
        s_Slot.marker = new Marker("struct static");
        s_Shelf.second.marker = new Marker("struct in a struct static");
        s_Slots = new Slot[2];
        s_Slots[1].marker = new Marker("struct array element");
        s_Pair.right = new Marker("generic struct static");
        Registry<Marker>.items.Add(new Marker("generic class list"));
        Registry<Marker>.latest = new Marker("generic class static");
        s_Named = new Dictionary<string, Marker>();
        s_Named["key"] = new Marker("dictionary value");
        s_Dropped = new Marker("dropped");
        s_Dropped = null;
    }
}

public struct StructWithStatics
{
    public static Marker held = new Marker("static of a struct");
}

public static class StructStatics
{
    public static void Touch() { Marker unused = StructWithStatics.held; }
}

// Nothing ever reads this class: its static constructor must not run.
public class Untouched
{
    public static Marker held = new Marker("never constructed");
}
