using System;
using System.Globalization;
using NerinEngine;

// Evaluates the cases of ManagedMathCases.py (compiled in as ManagedMathCases.All) with the managed value
// types and Mathf, and reports each one.
public static partial class ManagedMathCases
{
    public struct Case
    {
        public string label, op;
        public float[] input, expected;
        public float tolerance;
        public Case(string label, string op, float[] input, float[] expected, float tolerance)
        {
            this.label = label; this.op = op; this.input = input; this.expected = expected; this.tolerance = tolerance;
        }
    }

    // Reads the inputs in order.
    sealed class Reader
    {
        readonly float[] m_Values;
        int m_Next;
        public Reader(float[] values) { m_Values = values; }
        public float F() { return m_Values[m_Next++]; }
        public int I() { return (int)F(); }
        public float[] Rest() { float[] rest = new float[m_Values.Length - m_Next]; Array.Copy(m_Values, m_Next, rest, 0, rest.Length); return rest; }
        public Vector2 V2() { return new Vector2(F(), F()); }
        public Vector3 V3() { return new Vector3(F(), F(), F()); }
        public Vector4 V4() { return new Vector4(F(), F(), F(), F()); }
        public Quaternion Q() { return new Quaternion(F(), F(), F(), F()); }
        public Color C() { return new Color(F(), F(), F(), F()); }
        public Color32 C32() { return new Color32((byte)F(), (byte)F(), (byte)F(), (byte)F()); }
        public Rect R() { return new Rect(F(), F(), F(), F()); }
        public Bounds B() { return new Bounds(V3(), V3()); }
        public Matrix4x4 M() { Matrix4x4 m = new Matrix4x4(); for (int i = 0; i < 16; i++) m[i] = F(); return m; }
    }

    static float[] Out(params float[] values) { return values; }
    static float[] Out(bool value) { return new float[] { value ? 1F : 0F }; }
    static float[] Out(Vector2 v) { return new float[] { v.x, v.y }; }
    static float[] Out(Vector3 v) { return new float[] { v.x, v.y, v.z }; }
    static float[] Out(Vector4 v) { return new float[] { v.x, v.y, v.z, v.w }; }
    static float[] Out(Quaternion q) { return new float[] { q.x, q.y, q.z, q.w }; }
    static float[] Out(Color c) { return new float[] { c.r, c.g, c.b, c.a }; }
    static float[] Out(Color32 c) { return new float[] { c.r, c.g, c.b, c.a }; }
    static float[] Out(Rect r) { return new float[] { r.x, r.y, r.width, r.height }; }
    static float[] Out(Bounds b) { return new float[] { b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z }; }
    static float[] Out(Matrix4x4 m) { float[] values = new float[16]; for (int i = 0; i < 16; i++) values[i] = m[i]; return values; }

    static float[] Evaluate(string op, Reader r)
    {
        switch (op)
        {
            case "Vector2.Add": return Out(r.V2() + r.V2());
            case "Vector2.Subtract": return Out(r.V2() - r.V2());
            case "Vector2.Negate": return Out(-r.V2());
            case "Vector2.Multiply": return Out(r.V2() * r.F());
            case "Vector2.MultiplyLeft": { Vector2 v = r.V2(); return Out(r.F() * v); }
            case "Vector2.Divide": return Out(r.V2() / r.F());
            case "Vector2.Scale": return Out(Vector2.Scale(r.V2(), r.V2()));
            case "Vector2.Dot": return Out(Vector2.Dot(r.V2(), r.V2()));
            case "Vector2.Magnitude": return Out(r.V2().magnitude);
            case "Vector2.SqrMagnitude": return Out(r.V2().sqrMagnitude);
            case "Vector2.Normalized": return Out(r.V2().normalized);
            case "Vector2.Normalize": { Vector2 v = r.V2(); v.Normalize(); return Out(v); }
            case "Vector2.Distance": return Out(Vector2.Distance(r.V2(), r.V2()));
            case "Vector2.Min": return Out(Vector2.Min(r.V2(), r.V2()));
            case "Vector2.Max": return Out(Vector2.Max(r.V2(), r.V2()));
            case "Vector2.Lerp": return Out(Vector2.Lerp(r.V2(), r.V2(), r.F()));
            case "Vector2.MoveTowards": return Out(Vector2.MoveTowards(r.V2(), r.V2(), r.F()));
            case "Vector2.Equals": return Out(r.V2() == r.V2());
            case "Vector2.Angle": return Out(Vector2.Angle(r.V2(), r.V2()));
            case "Vector2.ClampMagnitude": return Out(Vector2.ClampMagnitude(r.V2(), r.F()));
            case "Vector2.FromVector3": { Vector2 v = r.V3(); return Out(v); }

            case "Vector3.Add": return Out(r.V3() + r.V3());
            case "Vector3.Subtract": return Out(r.V3() - r.V3());
            case "Vector3.Negate": return Out(-r.V3());
            case "Vector3.Multiply": return Out(r.V3() * r.F());
            case "Vector3.MultiplyLeft": { Vector3 v = r.V3(); return Out(r.F() * v); }
            case "Vector3.Divide": return Out(r.V3() / r.F());
            case "Vector3.Scale": return Out(Vector3.Scale(r.V3(), r.V3()));
            case "Vector3.Dot": return Out(Vector3.Dot(r.V3(), r.V3()));
            case "Vector3.Magnitude": return Out(r.V3().magnitude);
            case "Vector3.SqrMagnitude": return Out(r.V3().sqrMagnitude);
            case "Vector3.Normalized": return Out(r.V3().normalized);
            case "Vector3.Normalize": { Vector3 v = r.V3(); v.Normalize(); return Out(v); }
            case "Vector3.Distance": return Out(Vector3.Distance(r.V3(), r.V3()));
            case "Vector3.Min": return Out(Vector3.Min(r.V3(), r.V3()));
            case "Vector3.Max": return Out(Vector3.Max(r.V3(), r.V3()));
            case "Vector3.Lerp": return Out(Vector3.Lerp(r.V3(), r.V3(), r.F()));
            case "Vector3.MoveTowards": return Out(Vector3.MoveTowards(r.V3(), r.V3(), r.F()));
            case "Vector3.Equals": return Out(r.V3() == r.V3());
            case "Vector3.Angle": return Out(Vector3.Angle(r.V3(), r.V3()));
            case "Vector3.ClampMagnitude": return Out(Vector3.ClampMagnitude(r.V3(), r.F()));
            case "Vector3.Cross": return Out(Vector3.Cross(r.V3(), r.V3()));
            case "Vector3.Project": return Out(Vector3.Project(r.V3(), r.V3()));
            case "Vector3.Reflect": return Out(Vector3.Reflect(r.V3(), r.V3()));
            case "Vector3.FromVector2": { Vector3 v = r.V2(); return Out(v); }
            case "Vector3.SmoothDamp":
            {
                Vector3 current = r.V3(), target = r.V3(), velocity = Vector3.zero;
                float smoothTime = r.F(), seconds = r.F();
                const float step = 0.001F;
                for (int i = 0, n = (int)Math.Round(seconds / step); i < n; i++)
                    current = Vector3.SmoothDamp(current, target, ref velocity, smoothTime, Mathf.Infinity, step);
                return new float[] { current.x, current.y, current.z, velocity.x, velocity.y, velocity.z };
            }

            case "Vector4.Add": return Out(r.V4() + r.V4());
            case "Vector4.Subtract": return Out(r.V4() - r.V4());
            case "Vector4.Negate": return Out(-r.V4());
            case "Vector4.Multiply": return Out(r.V4() * r.F());
            case "Vector4.MultiplyLeft": { Vector4 v = r.V4(); return Out(r.F() * v); }
            case "Vector4.Divide": return Out(r.V4() / r.F());
            case "Vector4.Scale": return Out(Vector4.Scale(r.V4(), r.V4()));
            case "Vector4.Dot": return Out(Vector4.Dot(r.V4(), r.V4()));
            case "Vector4.Magnitude": return Out(r.V4().magnitude);
            case "Vector4.SqrMagnitude": return Out(r.V4().sqrMagnitude);
            case "Vector4.Normalized": return Out(r.V4().normalized);
            case "Vector4.Normalize": { Vector4 v = r.V4(); v.Normalize(); return Out(v); }
            case "Vector4.Distance": return Out(Vector4.Distance(r.V4(), r.V4()));
            case "Vector4.Min": return Out(Vector4.Min(r.V4(), r.V4()));
            case "Vector4.Max": return Out(Vector4.Max(r.V4(), r.V4()));
            case "Vector4.Lerp": return Out(Vector4.Lerp(r.V4(), r.V4(), r.F()));
            case "Vector4.MoveTowards": return Out(Vector4.MoveTowards(r.V4(), r.V4(), r.F()));
            case "Vector4.Equals": return Out(r.V4() == r.V4());
            case "Vector4.Project": return Out(Vector4.Project(r.V4(), r.V4()));
            case "Vector4.FromVector3": { Vector4 v = r.V3(); return Out(v); }

            case "Quaternion.Multiply": return Out(r.Q() * r.Q());
            case "Quaternion.Rotate": return Out(r.Q() * r.V3());
            case "Quaternion.RotateByProduct": { Quaternion a = r.Q(), b = r.Q(); return Out(a * b * r.V3()); }
            case "Quaternion.Dot": return Out(Quaternion.Dot(r.Q(), r.Q()));
            case "Quaternion.Angle": return Out(Quaternion.Angle(r.Q(), r.Q()));
            case "Quaternion.Equals": return Out(r.Q() == r.Q());
            case "Quaternion.RotateTowardsAngles":
            {
                Quaternion from = r.Q(), to = r.Q();
                Quaternion turned = Quaternion.RotateTowards(from, to, r.F());
                return Out(Quaternion.Angle(from, turned), Quaternion.Angle(turned, to));
            }

            case "Mathf.Sin": return Out(Mathf.Sin(r.F()));
            case "Mathf.Cos": return Out(Mathf.Cos(r.F()));
            case "Mathf.Tan": return Out(Mathf.Tan(r.F()));
            case "Mathf.Asin": return Out(Mathf.Asin(r.F()));
            case "Mathf.Acos": return Out(Mathf.Acos(r.F()));
            case "Mathf.Atan": return Out(Mathf.Atan(r.F()));
            case "Mathf.Atan2": return Out(Mathf.Atan2(r.F(), r.F()));
            case "Mathf.Sqrt": return Out(Mathf.Sqrt(r.F()));
            case "Mathf.Exp": return Out(Mathf.Exp(r.F()));
            case "Mathf.Pow": return Out(Mathf.Pow(r.F(), r.F()));
            case "Mathf.Log": return Out(Mathf.Log(r.F()));
            case "Mathf.LogBase": return Out(Mathf.Log(r.F(), r.F()));
            case "Mathf.Log10": return Out(Mathf.Log10(r.F()));
            case "Mathf.Abs": return Out(Mathf.Abs(r.F()));
            case "Mathf.Ceil": return Out(Mathf.Ceil(r.F()));
            case "Mathf.Floor": return Out(Mathf.Floor(r.F()));
            case "Mathf.Round": return Out(Mathf.Round(r.F()));
            case "Mathf.CeilToInt": return Out(Mathf.CeilToInt(r.F()));
            case "Mathf.FloorToInt": return Out(Mathf.FloorToInt(r.F()));
            case "Mathf.RoundToInt": return Out(Mathf.RoundToInt(r.F()));
            case "Mathf.Sign": return Out(Mathf.Sign(r.F()));
            case "Mathf.Min": return Out(Mathf.Min(r.F(), r.F()));
            case "Mathf.Max": return Out(Mathf.Max(r.F(), r.F()));
            case "Mathf.MinOfMany": return Out(Mathf.Min(r.Rest()));
            case "Mathf.MaxOfMany": return Out(Mathf.Max(r.Rest()));
            case "Mathf.Clamp": return Out(Mathf.Clamp(r.F(), r.F(), r.F()));
            case "Mathf.Clamp01": return Out(Mathf.Clamp01(r.F()));
            case "Mathf.Lerp": return Out(Mathf.Lerp(r.F(), r.F(), r.F()));
            case "Mathf.LerpAngle": return Out(Mathf.LerpAngle(r.F(), r.F(), r.F()));
            case "Mathf.InverseLerp": return Out(Mathf.InverseLerp(r.F(), r.F(), r.F()));
            case "Mathf.MoveTowards": return Out(Mathf.MoveTowards(r.F(), r.F(), r.F()));
            case "Mathf.MoveTowardsAngle": return Out(Mathf.MoveTowardsAngle(r.F(), r.F(), r.F()));
            case "Mathf.SmoothStep": return Out(Mathf.SmoothStep(r.F(), r.F(), r.F()));
            case "Mathf.Repeat": return Out(Mathf.Repeat(r.F(), r.F()));
            case "Mathf.PingPong": return Out(Mathf.PingPong(r.F(), r.F()));
            case "Mathf.DeltaAngle": return Out(Mathf.DeltaAngle(r.F(), r.F()));
            case "Mathf.Approximately": return Out(Mathf.Approximately(r.F(), r.F()));
            case "Mathf.SmoothDamp":
            {
                float current = r.F(), target = r.F(), velocity = 0F, smoothTime = r.F(), seconds = r.F();
                const float step = 0.001F;
                for (int i = 0, n = (int)Math.Round(seconds / step); i < n; i++)
                    current = Mathf.SmoothDamp(current, target, ref velocity, smoothTime, Mathf.Infinity, step);
                return Out(current, velocity);
            }

            case "Color.Add": return Out(r.C() + r.C());
            case "Color.Subtract": return Out(r.C() - r.C());
            case "Color.Multiply": return Out(r.C() * r.C());
            case "Color.MultiplyScalar": return Out(r.C() * r.F());
            case "Color.Divide": return Out(r.C() / r.F());
            case "Color.Grayscale": return Out(r.C().grayscale);
            case "Color.Linear": return Out(r.C().linear);
            case "Color.Lerp": return Out(Color.Lerp(r.C(), r.C(), r.F()));
            case "Color.Equals": return Out(r.C() == r.C());
            case "Color.ToColor32": { Color32 c = r.C(); return Out(c); }
            case "Color32.ToColor": { Color c = r.C32(); return Out(c); }
            case "Color32.Lerp": return Out(Color32.Lerp(r.C32(), r.C32(), r.F()));

            case "Rect.MinMaxRect": return Out(Rect.MinMaxRect(r.F(), r.F(), r.F(), r.F()));
            case "Rect.Center": return Out(r.R().center);
            case "Rect.Max": { Rect rect = r.R(); return Out(rect.xMax, rect.yMax); }
            case "Rect.SetMin": { Rect rect = r.R(); rect.xMin = r.F(); rect.yMin = r.F(); return Out(rect); }
            case "Rect.SetMax": { Rect rect = r.R(); rect.xMax = r.F(); rect.yMax = r.F(); return Out(rect); }
            case "Rect.SetCenter": { Rect rect = r.R(); rect.center = r.V2(); return Out(rect); }
            case "Rect.Contains": return Out(r.R().Contains(r.V2()));
            case "Rect.Overlaps": return Out(r.R().Overlaps(r.R()));

            case "Bounds.MinMax": { Bounds b = r.B(); return Out(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z); }
            case "Bounds.SetMinMax": { Bounds b = r.B(); b.SetMinMax(r.V3(), r.V3()); return Out(b); }
            case "Bounds.EncapsulatePoint": { Bounds b = r.B(); b.Encapsulate(r.V3()); return Out(b); }
            case "Bounds.EncapsulateBounds": { Bounds b = r.B(); b.Encapsulate(r.B()); return Out(b); }
            case "Bounds.Intersects": return Out(r.B().Intersects(r.B()));
            case "Bounds.Expand": { Bounds b = r.B(); b.Expand(r.F()); return Out(b); }

            case "Ray.GetPoint": { Ray ray = new Ray(r.V3(), r.V3()); return Out(ray.GetPoint(r.F())); }
            case "Ray.Direction": return Out(new Ray(r.V3(), r.V3()).direction);

            case "Matrix4x4.Multiply": return Out(r.M() * r.M());
            case "Matrix4x4.MultiplyVector4": return Out(r.M() * r.V4());
            case "Matrix4x4.MultiplyPoint": return Out(r.M().MultiplyPoint(r.V3()));
            case "Matrix4x4.MultiplyPoint3x4": return Out(r.M().MultiplyPoint3x4(r.V3()));
            case "Matrix4x4.MultiplyVector": return Out(r.M().MultiplyVector(r.V3()));
            case "Matrix4x4.GetRow": return Out(r.M().GetRow(r.I()));
            case "Matrix4x4.GetColumn": return Out(r.M().GetColumn(r.I()));
            case "Matrix4x4.Element": { Matrix4x4 m = r.M(); return Out(m[r.I(), r.I()]); }
            case "Matrix4x4.TRSPoint": return Out(Matrix4x4.TRS(r.V3(), r.Q(), r.V3()).MultiplyPoint3x4(r.V3()));
            case "Matrix4x4.Scale": return Out(Matrix4x4.Scale(r.V3()));
            case "Matrix4x4.Equals": return Out(r.M() == r.M());
        }
        throw new ArgumentException("unknown operation " + op);
    }

    static string Text(float[] values)
    {
        string[] parts = new string[values.Length];
        for (int i = 0; i < values.Length; i++)
            parts[i] = values[i].ToString("R", CultureInfo.InvariantCulture);
        return "(" + String.Join(", ", parts) + ")";
    }

    // One line per case: "label\t1" when it passed, "label\t0\t<what differs>" otherwise.
    public static string[] Run()
    {
        string[] results = new string[All.Length];
        for (int c = 0; c < All.Length; c++)
        {
            Case test = All[c];
            string failure = null;
            try
            {
                float[] actual = Evaluate(test.op, new Reader(test.input));
                if (actual.Length != test.expected.Length)
                    failure = "got " + actual.Length + " values";
                for (int i = 0; failure == null && i < actual.Length; i++)
                {
                    float allowed = test.tolerance * Math.Max(1F, Math.Abs(test.expected[i]));
                    if (!(Math.Abs(actual[i] - test.expected[i]) <= allowed))
                        failure = "value " + i;
                }
                if (failure != null)
                    failure += ": got " + Text(actual) + ", expected " + Text(test.expected) + " within " + test.tolerance;
            }
            catch (Exception e)
            {
                failure = e.GetType().Name + ": " + e.Message;
            }
            results[c] = test.label + "\t" + (failure == null ? "1" : "0\t" + failure);
        }
        return results;
    }
}
