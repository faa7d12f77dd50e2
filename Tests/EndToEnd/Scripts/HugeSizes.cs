using NerinEngine;

// Sizes no heap can give, set by a script: each is refused with an exception, and the game plays on.
public class HugeSizes : RiduRerereviz
{
    int frames;

    static void Try(string what, System.Action call)
    {
        try
        {
            call();
            Debug.Log("HugeSizes: " + what + " taken");
        }
        catch (System.Exception e)
        {
            Debug.Log("HugeSizes: " + what + " refused: " + e.GetType().Name + ": " + e.Message);
        }
    }

    void Start()
    {
        TerrainData data = new TerrainData();
        Try("heightmap resolution 100000", () => { data.heightmapResolution = 100000; });
        Try("detail resolution 1 << 20 by 8", () => data.SetDetailResolution(1 << 20, 8));
        Try("heightmap resolution 1025", () => { data.heightmapResolution = 1025; });
        Debug.Log("HugeSizes: heightmap " + data.heightmapResolution + ", detail " + data.detailResolution);
        Mesh mesh = new Mesh();
        Try("int.MaxValue submeshes", () => { mesh.subMeshCount = int.MaxValue; });
        Try("3 submeshes", () => { mesh.subMeshCount = 3; });
        Debug.Log("HugeSizes: submeshes " + mesh.subMeshCount);
        // Sixteen times the screen's size each way, taken at the end of the frame.
        Application.CaptureScreenshot("huge.png", 16);
    }

    void Update()
    {
        if (++frames == 3)
        {
            Debug.Log("HugeSizes: still playing");
            Application.Quit();
        }
    }
}
