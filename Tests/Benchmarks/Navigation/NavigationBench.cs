using NerinEngine;

// The navigation queries scripts make, each in a loop of `times` calls.
public static class NavigationBench
{
    public static float Raycast(int times)
    {
        Vector3 from = new Vector3(5, 0, 5);
        Vector3 to = new Vector3(12, 0, 9);
        NavMeshHit hit;
        float sum = 0F;
        for (int i = 0; i < times; ++i)
        {
            NavMesh.Raycast(from, to, out hit, NavMesh.AllLayers);
            sum += hit.distance;
        }
        return sum;
    }

    public static float SamplePosition(int times)
    {
        Vector3 at = new Vector3(20.3F, 0.5F, 30.7F);
        NavMeshHit hit;
        float sum = 0F;
        for (int i = 0; i < times; ++i)
        {
            NavMesh.SamplePosition(at, out hit, 2F, NavMesh.AllLayers);
            sum += hit.distance;
        }
        return sum;
    }

    static NavMeshPath s_Path;

    // NavMesh.CalculatePath and the path's corners for `times` pairs of ends from `first` on (six floats
    // a pair, wrapping round); the corners found in all.
    public static int PathQueries(float[] ends, int first, int times)
    {
        if (s_Path == null)
            s_Path = new NavMeshPath();
        int pairs = ends.Length / 6;
        int corners = 0;
        for (int i = 0; i < times; ++i)
        {
            int at = (first + i) % pairs * 6;
            Vector3 from = new Vector3(ends[at], ends[at + 1], ends[at + 2]);
            Vector3 to = new Vector3(ends[at + 3], ends[at + 4], ends[at + 5]);
            if (NavMesh.CalculatePath(from, to, NavMesh.AllLayers, s_Path))
                corners += s_Path.corners.Length;
        }
        return corners;
    }
}
