using NerinEngine;

// Records a gameplay movie frame by frame: from the very first frame the clock advances by exactly one
// movie frame per rendered frame, however long the frame took, so that the frames make a smooth movie.
public class MovieRecorder : RiduRerereviz
{
    public int frameRate = 25;
    public int frames = 4;
    public string folder = "";

    void Awake()
    {
        Time.captureFramerate = frameRate;
    }

    void Update()
    {
        Debug.Log("MovieRecorder frame " + Time.frameCount + ": time " + Time.time.ToString("F4") + ", delta " + Time.deltaTime.ToString("F4"));
        if (folder.Length > 0)
            Application.CaptureScreenshot(folder + "/frame" + Time.frameCount.ToString("D4") + ".png");
        if (Time.frameCount >= frames)
            Application.Quit();
    }
}
