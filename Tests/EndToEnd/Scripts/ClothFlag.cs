using NerinEngine;

// On the camera of the flag level: plays on a frame clock of 20 frames a second on a 640 x 480 screen,
// blows wind at the flag (a steady and a random acceleration) and records its vertices. Frame 20 and
// frame 40 are compared with where the flag started: logs how far the vertices of the edge held by the
// pole strayed, how far the flag moved as a whole, how much it moved between the two frames (it waves)
// and its lowest point. Then renders the camera itself, takes "shot.png" in the working folder (the data
// folder), logs "ClothFlag: ready" so that a screen can be grabbed, and quits in frame 80.
public class ClothFlag : RiduRerereviz
{
    int frames;
    bool quitting;
    InteractiveCloth cloth;
    Vector3[] start;
    Vector3[] middle;

    static string F(float value) { return value.ToString("0.000", System.Globalization.CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 20;
        if (Screen.width != 640 || Screen.height != 480)
            Screen.SetResolution(640, 480, false);
        cloth = GameObject.Find("Flag").GetComponent<InteractiveCloth>();
        cloth.externalAcceleration = new Vector3(4, 0, 3);
        cloth.randomAcceleration = new Vector3(6, 3, 6);
        start = cloth.vertices;
        Debug.Log("ClothFlag: " + start.Length + " vertices");
    }

    void Update()
    {
        ++frames;
        if (frames == 20)
            middle = cloth.vertices;
        if (frames == 40)
        {
            Vector3[] now = cloth.vertices;
            float edgeDrift = 0, moved = 0, waved = 0, lowest = float.PositiveInfinity;
            int edge = 0;
            for (int i = 0; i < now.Length; ++i)
            {
                float distance = (now[i] - start[i]).magnitude;
                moved += distance / now.Length;
                waved += (now[i] - middle[i]).magnitude / now.Length;
                lowest = Mathf.Min(lowest, now[i].y);
                if (start[i].x < 0.05f)
                {
                    ++edge;
                    edgeDrift = Mathf.Max(edgeDrift, distance);
                }
            }
            Debug.Log("ClothFlag: edge " + edge + " drift " + F(edgeDrift) + " moved " + F(moved) + " waved " + F(waved) + " lowest " + F(lowest));
            GetComponent<Camera>().Render();
            Application.CaptureScreenshot("shot.png", 0);
            Debug.Log("ClothFlag: ready");
        }
        if (frames == 80)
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
