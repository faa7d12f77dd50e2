using System.Globalization;
using NerinEngine;

public static class MathScripts
{
    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
    static string Q(Quaternion q) { return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }

    public static int NextPowerOfTwo(int v) { return Mathf.NextPowerOfTwo(v); }
    public static int ClosestPowerOfTwo(int v) { return Mathf.ClosestPowerOfTwo(v); }
    public static bool IsPowerOfTwo(int v) { return Mathf.IsPowerOfTwo(v); }
    public static float GammaToLinear(float v) { return Mathf.GammaToLinearSpace(v); }
    public static float LinearToGamma(float v) { return Mathf.LinearToGammaSpace(v); }
    public static float PerlinNoise(float x, float y) { return Mathf.PerlinNoise(x, y); }

    public static string AngleAxis(float degrees, float x, float y, float z) { return Q(Quaternion.AngleAxis(degrees, new Vector3(x, y, z))); }
    public static string AxisAngle(float radians, float x, float y, float z) { return Q(Quaternion.AxisAngle(new Vector3(x, y, z), radians)); }
    public static string LookRotation(float x, float y, float z) { return Q(Quaternion.LookRotation(new Vector3(x, y, z))); }
    // The zero-vector message reaches a script's log callback, which runs managed code from inside the call.
    public static string LookRotationSeenByLogCallback()
    {
        string seen = "";
        Application.RegisterLogCallback((text, trace, type) => { seen += text + " (" + type + ")"; });
        Quaternion q = Quaternion.LookRotation(Vector3.zero);
        Application.RegisterLogCallback(null);
        return new Checks().Add("logged", seen).Add("rotation", Q(q)).ToString();
    }
    public static string InverseOfNonUnit() { return Q(Quaternion.Inverse(new Quaternion(1F, 2F, 3F, 4F))); }
    public static string FromTo() { return Q(Quaternion.FromToRotation(Vector3.forward, Vector3.right)); }

    // Slerp from identity towards 90 degrees about y at t.
    public static string SlerpAt(float t) { return Q(Quaternion.Slerp(Quaternion.identity, Quaternion.AngleAxis(90F, Vector3.up), t)); }
    public static string LerpAt(float t) { return Q(Quaternion.Lerp(Quaternion.identity, Quaternion.AngleAxis(90F, Vector3.up), t)); }
    // The second rotation negated: Lerp takes the shorter way, so the result is the same rotation as with it.
    public static string LerpShorterWay()
    {
        Quaternion q = Quaternion.AngleAxis(90F, Vector3.up);
        return Q(Quaternion.Lerp(Quaternion.identity, new Quaternion(-q.x, -q.y, -q.z, -q.w), 1F));
    }
    public static string UnclampedSlerpAt(float t)
    {
        System.Reflection.MethodInfo slerp = typeof(Quaternion).GetMethod("UnclampedSlerp", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
        return Q((Quaternion)slerp.Invoke(null, new object[] { Quaternion.identity, Quaternion.AngleAxis(90F, Vector3.up), t }));
    }
    public static string VectorSlerpAt(float t) { return V(Vector3.Slerp(Vector3.forward, Vector3.right, t)); }

    public static string EulerRoundTrip(float x, float y, float z) { return V(Quaternion.Euler(x, y, z).eulerAngles); }
    public static string AxisOfIdentity()
    {
        float angle; Vector3 axis;
        Quaternion.identity.ToAngleAxis(out angle, out axis);
        return new Checks().Add("axis", V(axis)).Add("angle", F(angle)).ToString();
    }
    public static string AxisOfQuarterTurn()
    {
        float angle; Vector3 axis;
        Quaternion.AngleAxis(90F, new Vector3(0F, 0F, 2F)).ToAngleAxis(out angle, out axis);
        return new Checks().Add("axis", V(axis)).Add("angle", F(angle)).ToString();
    }

    public static string OrthoNormalize()
    {
        Vector3 a = new Vector3(0F, 0F, 3F), b = new Vector3(1F, 0F, 1F);
        Vector3.OrthoNormalize(ref a, ref b);
        return new Checks().Add("normal", V(a)).Add("tangent", V(b)).ToString();
    }

    public static bool TrsTimesInverseIsIdentity()
    {
        Matrix4x4 m = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.Euler(10F, 20F, 30F), new Vector3(2F, 2F, 2F));
        Matrix4x4 inverse = m.inverse;
        Matrix4x4 product = new Matrix4x4();
        // product = m * inverse, element by element through the public fields
        float[] a = ToArray(m), b = ToArray(inverse), p = new float[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 4; ++k)
                    p[r + c * 4] += a[r + k * 4] * b[k + c * 4];
        product = FromArray(p);
        return product.isIdentity && !m.isIdentity;
    }
    public static bool SingularMatrixInverts() { Matrix4x4 result; return Matrix4x4Invert(new Matrix4x4(), out result); }
    static bool Matrix4x4Invert(Matrix4x4 m, out Matrix4x4 result)
    {
        // Inverse of a singular matrix: the internal call reports failure through its result.
        System.Reflection.MethodInfo invert = typeof(Matrix4x4).GetMethod("Invert", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
        object[] args = new object[] { m, null };
        bool ok = (bool)invert.Invoke(null, args);
        result = (Matrix4x4)args[1];
        return ok;
    }
    public static string TransposeElement()
    {
        Matrix4x4 m = Matrix4x4.identity;
        m.m03 = 7F;
        return new Checks().Add("m30", F(Matrix4x4.Transpose(m).m30)).Add("m03", F(Matrix4x4.Transpose(m).m03)).ToString();
    }
    public static string OrthoAndPerspective()
    {
        Matrix4x4 o = Matrix4x4.Ortho(-1F, 1F, -1F, 1F, 0F, 2F);
        Matrix4x4 p = Matrix4x4.Perspective(90F, 1F, 1F, 3F);
        return new Checks().Add("ortho m00", F(o.m00)).Add("ortho m22", F(o.m22)).Add("ortho m23", F(o.m23))
            .Add("perspective m00", F(p.m00)).Add("perspective m32", F(p.m32)).ToString();
    }

    public static string BoundsQueries()
    {
        Bounds box = new Bounds(Vector3.zero, new Vector3(2F, 2F, 2F));
        float distance;
        bool hit = box.IntersectRay(new Ray(new Vector3(-5F, 0F, 0F), Vector3.right), out distance);
        bool miss = box.IntersectRay(new Ray(new Vector3(-5F, 3F, 0F), Vector3.right));
        return new Checks().Add("contains a point inside", box.Contains(new Vector3(0.5F, -0.5F, 1F)))
            .Add("contains a point outside", box.Contains(new Vector3(1.5F, 0F, 0F)))
            .Add("squared distance", F(box.SqrDistance(new Vector3(3F, 0F, 0F)))).Add("ray hits", hit).Add("hit distance", F(distance))
            .Add("ray above misses", !miss).ToString();
    }

    static float[] ToArray(Matrix4x4 m)
    {
        return new float[] { m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31, m.m02, m.m12, m.m22, m.m32, m.m03, m.m13, m.m23, m.m33 };
    }
    static Matrix4x4 FromArray(float[] a)
    {
        Matrix4x4 m = new Matrix4x4();
        m.m00 = a[0]; m.m10 = a[1]; m.m20 = a[2]; m.m30 = a[3]; m.m01 = a[4]; m.m11 = a[5]; m.m21 = a[6]; m.m31 = a[7];
        m.m02 = a[8]; m.m12 = a[9]; m.m22 = a[10]; m.m32 = a[11]; m.m03 = a[12]; m.m13 = a[13]; m.m23 = a[14]; m.m33 = a[15];
        return m;
    }
}
