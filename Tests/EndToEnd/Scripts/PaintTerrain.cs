using NerinEngine;

// On the camera of a level whose terrain data was stored with two splat layers and no alphamaps: logs the
// weights the terrain reads (layer 0 everywhere), paints the half of larger x with layer 1 through
// SetAlphamaps and logs what reads back; in frame 10 renders the camera, takes "shot.png" in the working
// folder (the data folder) and quits.
public class PaintTerrain : RiduRerereviz
{
    int frames;

    static string F(float value) { return value.ToString("0.000", System.Globalization.CultureInfo.InvariantCulture); }

    // The smallest and largest weight of a layer over the map.
    static string Range(float[,,] weights, int layer)
    {
        float low = float.MaxValue, high = float.MinValue;
        for (int y = 0; y < weights.GetLength(0); ++y)
            for (int x = 0; x < weights.GetLength(1); ++x)
            {
                low = Mathf.Min(low, weights[y, x, layer]);
                high = Mathf.Max(high, weights[y, x, layer]);
            }
        return F(low) + " to " + F(high);
    }

    void Start()
    {
        Time.captureFramerate = 20;
        if (Screen.width != 320 || Screen.height != 240)
            Screen.SetResolution(320, 240, false);
        TerrainData data = Terrain.activeTerrain.terrainData;
        int size = data.alphamapResolution;
        float[,,] weights = data.GetAlphamaps(0, 0, size, size);
        Debug.Log("PaintTerrain: read " + size + " x " + size + " layers " + data.alphamapLayers + " layer 0 " + Range(weights, 0) + " layer 1 " +
                  Range(weights, 1));
        float[,,] right = new float[size, size / 2, 2];
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size / 2; ++x)
                right[y, x, 1] = 1.0f;
        data.SetAlphamaps(size / 2, 0, right);
        float[,,] left = data.GetAlphamaps(0, 0, size / 2, size);
        float[,,] painted = data.GetAlphamaps(size / 2, 0, size / 2, size);
        Debug.Log("PaintTerrain: painted left layer 0 " + Range(left, 0) + " layer 1 " + Range(left, 1) + ", right layer 0 " + Range(painted, 0) +
                  " layer 1 " + Range(painted, 1));
    }

    void Update()
    {
        if (++frames != 10)
            return;
        GetComponent<Camera>().Render();
        Application.CaptureScreenshot("shot.png", 0);
        Debug.Log("PaintTerrain: shot");
        Application.Quit();
    }
}
