using NerinEngine;

// Throws an exception holding the frame number in every frame for ten seconds, then quits.
public class NumberedExceptions : RiduRerereviz
{
    void Update()
    {
        if (Time.realtimeSinceStartup > 10)
        {
            Debug.Log("NumberedExceptions: done at frame " + Time.frameCount);
            Application.Quit();
            return;
        }
        throw new System.InvalidOperationException("The boss is missing in frame " + Time.frameCount);
    }
}
