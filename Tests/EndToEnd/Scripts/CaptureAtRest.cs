using NerinEngine;

// Keeps the game playing on a frame clock of 20 frames a second (Time.captureFramerate, so that the game's
// time does not depend on the machine's speed) until falling bodies have had three seconds to come to rest:
// quits asked for before then are cancelled. Takes "shot.png" in the working folder (the data folder) in
// frame 60 and quits in frame 66, once the shot has been written.
public class CaptureAtRest : RiduRerereviz
{
    int frames;
    bool quitting;

    void Start()
    {
        Time.captureFramerate = 20;
    }

    void Update()
    {
        ++frames;
        if (frames == 60)
        {
            Application.CaptureScreenshot("shot.png");
            Debug.Log("CaptureAtRest: shot asked for");
        }
        if (frames == 66)
        {
            quitting = true;
            Application.Quit();
        }
    }

    void OnApplicationQuit()
    {
        if (!quitting)
            Application.CancelQuit();
    }
}
