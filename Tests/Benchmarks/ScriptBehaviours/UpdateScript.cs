using NerinEngine;

public class Counter : RiduRerereviz
{
    public static int updates;
    void Update() { updates++; }
}
