using System.Globalization;
using NerinEngine;

// Sets its object on the terrain's surface when the level starts, and counts the trees standing on it.
public class GroundSnap : RiduRerereviz
{
    public float heightAboveGround = 0.0f;

    void Start()
    {
        Terrain terrain = Terrain.activeTerrain;
        if (terrain == null)
        {
            Debug.Log("GroundSnap: no terrain");
            return;
        }
        Vector3 position = transform.position;
        position.y = terrain.SampleHeight(position) + heightAboveGround;
        transform.position = position;
        TerrainData data = terrain.terrainData;
        int standing = 0;
        foreach (TreeInstance tree in data.treeInstances)
        {
            float ground = data.GetInterpolatedHeight(tree.position.x, tree.position.z) / data.size.y;
            if (Mathf.Abs(ground - tree.position.y) < 0.001f)
                standing++;
        }
        Debug.Log("GroundSnap: " + name + " at height " + position.y.ToString("0.00", CultureInfo.InvariantCulture) + ", " + standing + " of " +
                  data.treeInstances.Length + " trees on the ground");
    }
}
