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
}
