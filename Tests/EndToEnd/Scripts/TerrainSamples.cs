using NerinEngine;

// Logs the active terrain's heights under the points of its heightmap's grid ("height <x> <z> <value>"),
// the splat weights of layers 0 and 1 at alphamap texels ("splat <x> <z> <layer> <weight>") and the
// detail layer 0's counts ("detail <x> <z> <count>"), then quits.
public class TerrainSamples : RiduRerereviz
{
    static string R(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }

    void Start()
    {
        Terrain terrain = Terrain.activeTerrain;
        TerrainData data = terrain.terrainData;
        Debug.Log("terrain " + data.heightmapWidth + " x " + data.heightmapHeight);
        int[] points = { 0, 0, 32, 0, 0, 32, 32, 32, 5, 9, 17, 3, 30, 21, 11, 28 };
        for (int i = 0; i < points.Length; i += 2)
            Debug.Log("height " + points[i] + " " + points[i + 1] + " " + R(terrain.SampleHeight(new Vector3(points[i], 0, points[i + 1]))));
        int[] texels = { 0, 0, 3, 5, 15, 15, 9, 2 };
        float[,,] weights = data.GetAlphamaps(0, 0, data.alphamapWidth, data.alphamapHeight);
        for (int i = 0; i < texels.Length; i += 2)
            for (int layer = 0; layer < 2; ++layer)
                Debug.Log("splat " + texels[i] + " " + texels[i + 1] + " " + layer + " " + R(weights[texels[i + 1], texels[i], layer]));
        int[] samples = { 0, 0, 4, 7, 12, 15, 8, 1 };
        int[,] counts = data.GetDetailLayer(0, 0, data.detailWidth, data.detailHeight, 0);
        for (int i = 0; i < samples.Length; i += 2)
            Debug.Log("detail " + samples[i] + " " + samples[i + 1] + " " + counts[samples[i + 1], samples[i]]);
        Application.Quit();
    }
}
