using NerinEngine;

// On the main camera: asks for a 1024 x 768 window in Start (the game starts full screen), then logs the
// screen's size and the camera's pixel rectangle with "WindowResize ready" once the window has that size,
// and again whenever the screen's size changes after that (the test resizes the window from outside).
// Three frames after the change it takes "shot.png" in the working folder (the data folder) and quits a few
// frames later. Without a change it gives up after 60 seconds.
public class WindowResize : RiduRerereviz
{
    int frames;
    int width;
    int height;
    int changedAt = -1;
    bool ready;

    void Log(string when)
    {
        Camera camera = GetComponent<Camera>();
        Rect rect = camera.pixelRect;
        Debug.Log("WindowResize " + when + ": screen " + Screen.width + " x " + Screen.height + ", camera " + camera.pixelWidth + " x " +
                  camera.pixelHeight + ", rect " + rect.x + " " + rect.y + " " + rect.width + " " + rect.height);
    }

    void Start()
    {
        Screen.SetResolution(1024, 768, false);
    }

    void Update()
    {
        ++frames;
        if (!ready && frames >= 3 && Screen.width == 1024 && Screen.height == 768 && !Screen.fullScreen)
        {
            ready = true;
            width = Screen.width;
            height = Screen.height;
            Log("ready");
        }
        if (ready && changedAt < 0 && (Screen.width != width || Screen.height != height))
        {
            changedAt = frames;
            Log("resized");
        }
        if (changedAt >= 0 && frames == changedAt + 3)
        {
            Log("shot");
            Application.CaptureScreenshot("shot.png");
        }
        if ((changedAt >= 0 && frames == changedAt + 10) || Time.realtimeSinceStartup > 60)
        {
            if (changedAt < 0)
                Debug.Log("WindowResize: the screen kept its size");
            Application.Quit();
        }
    }
}
