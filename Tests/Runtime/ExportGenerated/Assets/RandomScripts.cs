using NerinEngine;

public static class RandomScripts
{
    public static void SetSeed(int seed) { Random.seed = seed; }
    public static int Seed() { return Random.seed; }
    public static float Value() { return Random.value; }
    public static float Range(float min, float max) { return Random.Range(min, max); }
    public static int RangeInt(int min, int max) { return Random.Range(min, max); }

    // Lengths and sign tests of many draws of each shape; "ok" when every draw is in its shape.
    public static string ShapesHold(int draws)
    {
        for (int i = 0; i < draws; ++i)
        {
            Vector3 on = Random.onUnitSphere;
            if (System.Math.Abs(on.magnitude - 1F) > 1e-4F) return "onUnitSphere " + on.magnitude;
            Vector3 inside = Random.insideUnitSphere;
            if (inside.magnitude > 1.0001F) return "insideUnitSphere " + inside.magnitude;
            Vector2 circle = Random.insideUnitCircle;
            if (circle.x * circle.x + circle.y * circle.y > 1.0002F) return "insideUnitCircle";
            Quaternion r = Random.rotation;
            float lr = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
            if (System.Math.Abs(lr - 1F) > 1e-4F || r.w < 0F) return "rotation";
            Quaternion u = Random.rotationUniform;
            float lu = u.x * u.x + u.y * u.y + u.z * u.z + u.w * u.w;
            if (System.Math.Abs(lu - 1F) > 1e-4F || u.w < 0F) return "rotationUniform";
        }
        return "ok";
    }

    static string F(float v) { return v.ToString("F5", System.Globalization.CultureInfo.InvariantCulture); }
    public static string Rotation() { Quaternion q = Random.rotation; return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
    public static string RotationUniform() { Quaternion q = Random.rotationUniform; return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
    public static string InsideUnitSphere() { Vector3 v = Random.insideUnitSphere; return F(v.x) + " " + F(v.y) + " " + F(v.z); }

    public static float OnUnitSphereZ() { return Random.onUnitSphere.z; }
    public static float InsideUnitCircleX() { return Random.insideUnitCircle.x; }
}
