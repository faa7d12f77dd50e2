using NerinEngine;

public static class PhysicsBindingsBench
{
    // The same ray the C++ side casts, `times` times; the sum keeps the loop from being dropped.
    public static float Raycast(int times)
    {
        float sum = 0F;
        Vector3 origin = new Vector3(-0.25F, 0.25F, -5.0F);
        RaycastHit hit;
        for (int i = 0; i < times; ++i)
            if (Physics.Raycast(origin, Vector3.forward, out hit, 1000.0F))
                sum += hit.distance;
        return sum;
    }
}
