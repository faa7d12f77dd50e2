using NerinEngine;

// On the camera of a level with two boxes, "Left" and "Right", each drawn with a procedural material whose
// output is one colour, the package's four-component input "tint": in Start sets the left one's tint with
// SetProceduralVector and the right one's with SetProceduralColor, each rebuilt at once; in the fifth
// frame logs the tints read back, renders the camera and takes the screenshot "shot.png" in the working
// folder (the data folder); quits a few frames later, once the shot has been written.
public class ProceduralTints : RiduRerereviz
{
    int frames;
    ProceduralMaterial left;
    ProceduralMaterial right;

    static ProceduralMaterial MaterialOf(string name)
    {
        return GameObject.Find(name).GetComponent<Renderer>().sharedMaterial as ProceduralMaterial;
    }

    void Start()
    {
        left = MaterialOf("Left");
        right = MaterialOf("Right");
        // Each rebuilt before the next is set: waiting for one material's generation drops the values
        // set on others and not yet rebuilt.
        left.SetProceduralVector("tint", new Vector4(0.9F, 0.3F, 0.1F, 1.0F));
        left.RebuildTexturesImmediately();
        right.SetProceduralColor("tint", new Color(0.2F, 0.7F, 0.4F, 1.0F));
        right.RebuildTexturesImmediately();
    }

    void Update()
    {
        ++frames;
        if (frames == 5)
        {
            Debug.Log("ProceduralTints: left " + left.GetProceduralVector("tint") + " right " + right.GetProceduralColor("tint"));
            camera.Render();
            Application.CaptureScreenshot("shot.png", 0);
        }
        if (frames == 12)
            Application.Quit();
    }
}
