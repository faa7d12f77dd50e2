using System.Globalization;
using NerinEngine;

// A gauge whose level its legacy animation drives: after 62 frames at 50 frames a second logs the
// animation's time, the level and where its child "Slider" stands; then quits.
public class Gauge : RiduRerereviz
{
    public float level;
    int frames;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
    }

    void LateUpdate()
    {
        if (++frames < 62)
            return;
        AnimationState state = GetComponent<Animation>()["Slide"];
        Vector3 p = transform.Find("Slider").localPosition;
        Debug.Log(name + ": time " + F(state.time) + " level " + F(level) + " slider at " + F(p.x) + " " + F(p.y) + " " + F(p.z));
        Application.Quit();
    }
}
