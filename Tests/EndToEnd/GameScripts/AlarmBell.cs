// Uses: NightWatchman.cs
using NerinEngine;

// Rings after a few frames and wakes the watchman it names.
public class AlarmBell : RiduRerereviz
{
    public NightWatchman watchman;
    public int ringAtFrame = 5;
    int frames;

    void Update()
    {
        frames++;
        if (frames == ringAtFrame && watchman != null)
        {
            Debug.Log("AlarmBell rings at frame " + Time.frameCount + "; the watchman was enabled " + watchman.enabled);
            watchman.enabled = true;
        }
    }
}
