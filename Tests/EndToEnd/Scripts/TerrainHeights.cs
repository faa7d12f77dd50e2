using NerinEngine;
using Object = NerinEngine.Object;

// Logs the level's terrain data and wind zone: the heights under fixed points, some samples, the wind
// zone's settings, and the change notice it receives (while disabled) once it uses the terrain data and
// resizes it. Then quits.
public class TerrainHeights : RiduRerereviz
{
    static readonly float[] points = { 0f, 0f, 1f, 1f, 0.5f, 0.5f, 0.123f, 0.877f, 0.3141f, 0.2718f, 0.99f, 0.01f, 0.61f, 0.4f, 0.25f, 0.75f };

    string R(float value) { return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture); }

    void Start()
    {
        Object[] all = Object.FindObjectsOfTypeIncludingAssets(typeof(TerrainData));
        Debug.Log("terrain data: " + all.Length);
        TerrainData data = (TerrainData)all[0];
        Vector3 size = data.size;
        Debug.Log("terrain " + data.name + " " + data.heightmapWidth + " x " + data.heightmapHeight + " size " + R(size.x) + " " + R(size.y) + " " + R(size.z));
        for (int i = 0; i < points.Length; i += 2)
            Debug.Log("terrain height " + R(points[i]) + " " + R(points[i + 1]) + " " + R(data.GetInterpolatedHeight(points[i], points[i + 1])));
        Debug.Log("terrain sample 7 40 " + R(data.GetHeight(7, 40)));
        float[,] block = data.GetHeights(3, 5, 2, 1);
        Debug.Log("terrain block " + R(block[0, 0]) + " " + R(block[0, 1]));

        WindZone zone = GameObject.Find("Wind").GetComponent<WindZone>();
        Debug.Log("wind zone " + (int)zone.mode + " " + R(zone.radius) + " " + R(zone.windMain) + " " + R(zone.windPulseFrequency));

        data.AddUser(gameObject);
        enabled = false;
        data.size = new Vector3(100f, 20f, 60f);
        Debug.Log("terrain resized " + R(data.GetInterpolatedHeight(0.5f, 0.5f)));
        TerrainData made = new TerrainData();
        Debug.Log("script-made terrain " + made.heightmapWidth + " x " + made.heightmapHeight);
        Application.Quit();
    }

    void OnTerrainChanged(TerrainChangedFlags flags)
    {
        Debug.Log("terrain changed " + (int)flags + " enabled " + enabled);
    }
}
