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
        // Draws that break each shape's rule.
        int on = 0, inside = 0, circle = 0, rotation = 0, uniform = 0;
        for (int i = 0; i < draws; ++i)
        {
            on += System.Math.Abs(Random.onUnitSphere.magnitude - 1F) > 1e-4F ? 1 : 0;
            inside += Random.insideUnitSphere.magnitude > 1.0001F ? 1 : 0;
            Vector2 c = Random.insideUnitCircle;
            circle += c.x * c.x + c.y * c.y > 1.0002F ? 1 : 0;
            Quaternion r = Random.rotation;
            rotation += System.Math.Abs(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w - 1F) > 1e-4F || r.w < 0F ? 1 : 0;
            Quaternion u = Random.rotationUniform;
            uniform += System.Math.Abs(u.x * u.x + u.y * u.y + u.z * u.z + u.w * u.w - 1F) > 1e-4F || u.w < 0F ? 1 : 0;
        }
        return new Checks().Add("onUnitSphere off the sphere", on).Add("insideUnitSphere outside", inside)
            .Add("insideUnitCircle outside", circle).Add("rotation not unit or negative w", rotation)
            .Add("rotationUniform not unit or negative w", uniform).ToString();
    }

    static string F(float v) { return v.ToString("F5", System.Globalization.CultureInfo.InvariantCulture); }
    public static string Rotation() { Quaternion q = Random.rotation; return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
    public static string RotationUniform() { Quaternion q = Random.rotationUniform; return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
    public static string InsideUnitSphere() { Vector3 v = Random.insideUnitSphere; return F(v.x) + " " + F(v.y) + " " + F(v.z); }

    public static float OnUnitSphereZ() { return Random.onUnitSphere.z; }
    public static float InsideUnitCircleX() { return Random.insideUnitCircle.x; }
}
