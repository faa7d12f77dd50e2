using System;
using System.Globalization;
using NerinEngine;

// On "Director": at the start, casts rays, lines and sphere casts straight down at the ground ("Ground",
// its top at y = 0) from 0.1, 10 and 1000 m above points out to near its edges, and the ground collider's
// own ray; logs each query that misses the ground or stops away from its top, then the count of queries and
// the largest error. It runs the frame clock at 50 frames a second and quits after 100 frames.
public class LargeGroundQueries : RiduRerereviz
{
    int frames;
    int misses;
    int queries;
    float worst;

    static string F(float value) { return value.ToString("F3", CultureInfo.InvariantCulture); }

    void Check(string query, Vector3 origin, bool hit, RaycastHit info, float expected)
    {
        ++queries;
        if (!hit || info.collider == null || info.collider.gameObject.name != "Ground")
        {
            ++misses;
            Debug.Log("miss " + query + " at " + F(origin.x) + " " + F(origin.z) + " from " + F(origin.y));
            return;
        }
        float error = Math.Abs(info.distance - expected);
        worst = Math.Max(worst, error);
        if (error > 0.01F)
            Debug.Log("off " + query + " at " + F(origin.x) + " " + F(origin.z) + " from " + F(origin.y) + " distance " + F(info.distance));
    }

    void Start()
    {
        if (name != "Director")
            return;
        Time.captureFramerate = 50;
        Collider ground = GameObject.Find("Ground").GetComponent<BoxCollider>();
        float half = 0.5F * ground.bounds.size.x;
        float[] across = { 0.25F, 0.3F * half, -0.45F * half, 0.1F * half, 0.49F * half };
        float[] along = { -0.75F, 0.2F * half, 0.45F * half, -0.3F * half, -0.49F * half };
        float[] heights = { 0.1F, 10.0F, 1000.0F };
        for (int p = 0; p < across.Length; ++p)
            foreach (float height in heights)
            {
                Vector3 origin = new Vector3(across[p], height, along[p]);
                RaycastHit hit;
                Check("Raycast", origin, Physics.Raycast(origin, Vector3.down, out hit), hit, height);
                Check("Linecast", origin, Physics.Linecast(origin, new Vector3(origin.x, -0.25F, origin.z), out hit), hit, height);
                Check("SphereCast", origin, Physics.SphereCast(origin + new Vector3(0, 0.25F, 0), 0.25F, Vector3.down, out hit), hit, height);
                Check("Collider.Raycast", origin, ground.Raycast(new Ray(origin, Vector3.down), out hit, 2.0F * height), hit, height);
            }
        Debug.Log("ground queries " + queries + " misses " + misses + " largest error " + F(worst));
    }

    void Update()
    {
        if (name == "Director" && ++frames == 100)
            Application.Quit();
    }
}
