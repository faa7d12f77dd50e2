using NerinEngine;

// Frames per second, averaged over half a second, in the corner of the screen.
public class FrameRateCounter : RiduRerereviz
{
    public float updateInterval = 0.5f;
    float accumulated;
    int frames;
    float timeLeft;
    string text = "";

    void Start()
    {
        timeLeft = updateInterval;
    }

    void Update()
    {
        timeLeft -= Time.deltaTime;
        accumulated += Time.timeScale / Time.deltaTime;
        ++frames;
        if (timeLeft > 0.0f)
            return;
        float fps = accumulated / frames;
        text = System.String.Format("{0:F1} FPS", fps);
        if (guiText != null)
        {
            guiText.text = text;
            guiText.material.color = fps < 30 ? Color.yellow : (fps < 10 ? Color.red : Color.green);
        }
        timeLeft = updateInterval;
        accumulated = 0.0f;
        frames = 0;
    }

    void OnGUI()
    {
        if (guiText == null)
            GUI.Label(new Rect(5, 5, 100, 25), text);
    }
}
