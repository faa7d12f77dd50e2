using NerinEngine;

// Greets the player when its level starts.
public class LevelGreeter : RiduRerereviz
{
    public string greeting = "Welcome";

    void Start()
    {
        Debug.Log("LevelGreeter: " + greeting + " to " + Application.loadedLevelName);
    }
}
