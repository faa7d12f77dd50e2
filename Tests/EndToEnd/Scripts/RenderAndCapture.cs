using NerinEngine;

// On the camera's game object: asks for a 640 x 480 screen; logs the camera's pixel size and the screen's in Start and in the fifth
// frame (the new size applies a few frames later), where it renders the camera itself and takes the screenshot "shot.png" in the working folder (the
// data folder); quits a few frames later, once the shot has been written. In batch mode the script's own
// Render is all that draws.
public class RenderAndCapture : RiduRerereviz
{
    int frames;

    void Log(string when)
    {
        Camera camera = GetComponent<Camera>();
        Debug.Log("RenderAndCapture " + when + ": camera " + camera.pixelWidth + " x " + camera.pixelHeight + ", screen " + Screen.width +
                  " x " + Screen.height);
    }

    void Start()
    {
        Log("start");
        // A window of another size becomes 640 x 480, batch mode's screen, once the frame ends.
        if (Screen.width != 640 || Screen.height != 480)
            Screen.SetResolution(640, 480, false);
    }

    void Update()
    {
        ++frames;
        if (frames == 5)
        {
            Log("frame");
            GetComponent<Camera>().Render();
            Application.CaptureScreenshot("shot.png", 0);
        }
        if (frames == 12)
            Application.Quit();
    }
}
