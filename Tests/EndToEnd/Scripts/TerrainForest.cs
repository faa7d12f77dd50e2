using NerinEngine;

// On the camera of the forest level: plays on a frame clock of 20 frames a second (Time.captureFramerate)
// on a 640 x 480 screen. Logs the level's terrain as the terrain component holds it, then in frame 40
// (2 s, the dropped ball at rest) the ball's height above the ground and what a ray straight down hits,
// renders the camera itself (all that draws in batch mode) and takes "shot.png" in the working folder (the
// data folder); logs "TerrainForest: ready" so that a screen can be grabbed, and quits in frame 80.
public class TerrainForest : RiduRerereviz
{
    int frames;
    bool quitting;

    static string F(float value) { return value.ToString("0.000", System.Globalization.CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 20;
        if (Screen.width != 640 || Screen.height != 480)
            Screen.SetResolution(640, 480, false);
        Terrain terrain = Terrain.activeTerrain;
        if (terrain == null)
        {
            Debug.Log("TerrainForest: no active terrain");
            return;
        }
        TerrainData data = terrain.terrainData;
        Debug.Log("TerrainForest: terrain " + data.name + " trees " + data.treeInstances.Length + " tree prototypes " + data.treePrototypes.Length +
                  " detail prototypes " + data.detailPrototypes.Length + " splats " + data.splatPrototypes.Length + " detail resolution " +
                  data.detailResolution);
    }

    void Update()
    {
        ++frames;
        if (frames == 40)
        {
            Terrain terrain = Terrain.activeTerrain;
            Transform ball = GameObject.Find("Ball").transform;
            float radius = ball.GetComponent<SphereCollider>().radius;
            Debug.Log("TerrainForest: ball above ground " + F(ball.position.y - radius - terrain.SampleHeight(ball.position)));
            RaycastHit hit;
            Vector3 from = terrain.transform.position + new Vector3(16, 100, 48);
            if (Physics.Raycast(from, Vector3.down, out hit, 200))
                Debug.Log("TerrainForest: ray hit " + hit.collider.GetType().Name + " at height " + F(hit.point.y) + " ground " +
                          F(terrain.SampleHeight(hit.point)) + " uv " + F(hit.textureCoord.x) + " " + F(hit.textureCoord.y));
            else
                Debug.Log("TerrainForest: the ray hit nothing");
            GetComponent<Camera>().Render();
            Application.CaptureScreenshot("shot.png", 0);
            Debug.Log("TerrainForest: ready");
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
