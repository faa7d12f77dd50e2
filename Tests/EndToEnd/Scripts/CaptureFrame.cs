using NerinEngine;

// Takes a screenshot of the second frame into "shot.png" in the working folder (the data folder), then quits a few frames
// later, once the shot has been written.
public class CaptureFrame : RiduRerereviz
{
    int frames;

    void Update()
    {
        ++frames;
        if (frames == 2)
        {
            Application.CaptureScreenshot("shot.png");
            Debug.Log("CaptureFrame: shot asked for");
        }
        if (frames == 8)
            Application.Quit();
    }
}
