using NerinEngine;

// On the main camera: in Start the camera "Feeder" gets a temporary render texture from the pool as its
// target, and the renderer of "Screen" shows that texture; the third frame is taken as "shot.png" in the
// working folder (the data folder), and the player quits a few frames later.
public class ShowTargetTexture : RiduRerereviz
{
    int frames;

    void Start()
    {
        Camera feeder = GameObject.Find("Feeder").GetComponent<Camera>();
        RenderTexture target = RenderTexture.GetTemporary(64, 64, 16);
        feeder.targetTexture = target;
        GameObject.Find("Screen").GetComponent<Renderer>().material.mainTexture = feeder.targetTexture;
        Debug.Log("ShowTargetTexture: the feeder renders into " + feeder.targetTexture.width + " x " + feeder.targetTexture.height);
    }

    void Update()
    {
        ++frames;
        if (frames == 3)
            Application.CaptureScreenshot("shot.png");
        if (frames == 8)
            Application.Quit();
    }
}
