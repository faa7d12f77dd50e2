using System;
using System.Collections;
using System.Collections.Generic;
using NerinEngine;

// A game assembly named like the runtime's own libraries. Its keeper makes textures at run time and
// holds each in a different kind of static field (one it lets go of), has the unused assets unloaded,
// reports the textures left, and loads the next level, whose reporter lists them again and quits.
public struct InventorySlot
{
    public int count;
    public Texture2D icon;
}

public struct InventoryShelf
{
    public InventorySlot left;
    public InventorySlot right;
}

public static class Registry<T> where T : NerinEngine.Object
{
    public static readonly List<T> entries = new List<T>();
    public static T last;
}

public struct Pair<T>
{
    public T first;
    public T second;
}

public struct IconCache
{
    public static Texture2D held;
}

public static class InventoryStatics
{
    public static Texture2D plain;
    public static InventorySlot slot;
    public static InventoryShelf shelf;
    public static Pair<Texture2D> pair;
    public static Texture2D dropped;

    static Texture2D Make(string name)
    {
        Texture2D texture = new Texture2D(2, 2);
        texture.name = "liveness " + name;
        return texture;
    }

    // Only statics hold the textures: no local of a running coroutine does.
    public static void Fill()
    {
        plain = Make("plain static");
        slot.icon = Make("struct static");
        shelf.right.icon = Make("struct in a struct");
        pair.second = Make("generic struct");
        Registry<Texture2D>.entries.Add(Make("generic class list"));
        Registry<Texture2D>.last = Make("generic class static");
        IconCache.held = Make("static of a struct");
        dropped = Make("dropped");
        dropped = null;
    }

    public static string Remaining()
    {
        List<string> names = new List<string>();
        foreach (Texture2D texture in Resources.FindObjectsOfTypeAll<Texture2D>())
            if (texture.name.StartsWith("liveness "))
                names.Add(texture.name.Substring(9));
        names.Sort(StringComparer.Ordinal);
        return string.Join(", ", names.ToArray());
    }
}

public class InventoryKeeper : RiduRerereviz
{
    IEnumerator Start()
    {
        InventoryStatics.Fill();
        Debug.Log("Inventory made: " + InventoryStatics.Remaining());
        yield return Resources.UnloadUnusedAssets();
        Debug.Log("Inventory after unloading: " + InventoryStatics.Remaining());
        Application.LoadLevel(1);
    }
}

public class InventoryReporter : RiduRerereviz
{
    IEnumerator Start()
    {
        yield return null;
        Debug.Log("Inventory after the level load: " + InventoryStatics.Remaining());
        Application.Quit();
    }
}
