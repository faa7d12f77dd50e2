using System;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// LOD groups, gradients, gizmos, light probe groups and the cursor, as checks.
public static class SmallScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : Text(value);
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static string Text(object value)
    {
        if (value is float)
            return F((float)value);
        if (value is Vector3)
        {
            Vector3 v = (Vector3)value;
            return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ")";
        }
        if (value is Color)
        {
            Color c = (Color)value;
            return "(" + F(c.r) + ", " + F(c.g) + ", " + F(c.b) + ", " + F(c.a) + ")";
        }
        return value.ToString();
    }

    static LOD[] Levels(Renderer[] renderers, params float[] heights)
    {
        LOD[] lods = new LOD[heights.Length];
        for (int i = 0; i < heights.Length; ++i)
            lods[i] = new LOD(heights[i], i == 0 ? renderers : null);
        return lods;
    }

    public static string LODGroupCalls(LODGroup group, Renderer first, Renderer second)
    {
        Renderer[] renderers = { first, null, second };
        Checks checks = new Checks();
        group.size = 5F;
        group.localReferencePoint = new Vector3(1F, 2F, 3F);
        checks.Add("size", Outcome(() => group.size))
            .Add("localReferencePoint", Outcome(() => group.localReferencePoint));
        group.RecalculateBounds();
        checks.Add("size after RecalculateBounds", Outcome(() => group.size))
            .Add("localReferencePoint after RecalculateBounds", Outcome(() => group.localReferencePoint));
        group.enabled = false;
        checks.Add("enabled after false", Outcome(() => group.enabled));
        group.enabled = true;
        checks.Add("enabled after true", Outcome(() => group.enabled))
            .Add("SetLODS 0.6 0.3 0.1", Outcome(() => { group.SetLODS(Levels(renderers, 0.6F, 0.3F, 0.1F)); return group.lodCount; }))
            .Add("SetLODS 0.6 0.6", Outcome(() => { group.SetLODS(Levels(null, 0.6F, 0.6F)); return group.lodCount; }))
            .Add("SetLODS 1.5 1.2", Outcome(() => { group.SetLODS(Levels(null, 1.5F, 1.2F)); return group.lodCount; }))
            .Add("SetLODS ten", Outcome(() => { group.SetLODS(Levels(null, 0.9F, 0.8F, 0.7F, 0.6F, 0.5F, 0.4F, 0.3F, 0.2F, 0.1F, 0.05F)); return group.lodCount; }))
            .Add("ForceLOD 1", Outcome(() => { group.ForceLOD(1); return "done"; }))
            .Add("ForceLOD -1", Outcome(() => { group.ForceLOD(-1); return "done"; }))
            .Add("SetLODS null", Outcome(() => { group.SetLODS(null); return group.lodCount; }))
            .Add("SetLODS 2.0 -1", Outcome(() => { group.SetLODS(Levels(renderers, 2F, -1F)); return group.lodCount; }));
        return checks.ToString();
    }

    public static string DestroyedLODGroupCalls(LODGroup group)
    {
        return new Checks()
            .Add("size", Outcome(() => group.size))
            .Add("SetLODS valid", Outcome(() => { group.SetLODS(Levels(null, 0.5F)); return "done"; }))
            .Add("SetLODS refused", Outcome(() => { group.SetLODS(Levels(null, 0.5F, 0.5F)); return "done"; }))
            .Add("ForceLOD", Outcome(() => { group.ForceLOD(0); return "done"; }))
            .ToString();
    }

    static GradientColorKey[] ColorKeys(int count)
    {
        GradientColorKey[] keys = new GradientColorKey[count];
        for (int i = 0; i < count; ++i)
            keys[i] = new GradientColorKey(new Color(1F, 0F, 0F, 1F), i / (float)Math.Max(1, count - 1));
        return keys;
    }

    static GradientAlphaKey[] AlphaKeys(int count)
    {
        GradientAlphaKey[] keys = new GradientAlphaKey[count];
        for (int i = 0; i < count; ++i)
            keys[i] = new GradientAlphaKey(0.5F, i / (float)Math.Max(1, count - 1));
        return keys;
    }

    static string Keys(Gradient g)
    {
        string text = "";
        foreach (GradientColorKey k in g.colorKeys)
            text += "c" + Text(k.color) + "@" + F(k.time) + " ";
        foreach (GradientAlphaKey k in g.alphaKeys)
            text += "a" + F(k.alpha) + "@" + F(k.time) + " ";
        return text.TrimEnd();
    }

    public static string GradientCalls()
    {
        Gradient g = new Gradient();
        Checks checks = new Checks().Add("default keys", Keys(g));
        g.SetKeys(new GradientColorKey[] { new GradientColorKey(new Color(1F, 0F, 0F, 0.25F), 0F), new GradientColorKey(new Color(0F, 0F, 1F, 1F), 1F) },
                  new GradientAlphaKey[] { new GradientAlphaKey(1F, 0F), new GradientAlphaKey(0F, 1F) });
        checks.Add("Evaluate 0", Outcome(() => g.Evaluate(0F)))
            .Add("Evaluate -3", Outcome(() => g.Evaluate(-3F)))
            .Add("Evaluate 1", Outcome(() => g.Evaluate(1F)))
            .Add("Evaluate 7", Outcome(() => g.Evaluate(7F)));
        g.colorKeys = new GradientColorKey[] { new GradientColorKey(new Color(0.5F, 0.2F, 1F, 0.1F), 0.3F), new GradientColorKey(new Color(0F, 1F, 0F, 1F), 0.7F) };
        GradientColorKey[] stored = g.colorKeys;
        float steps = stored[0].time * 65535F;
        checks.Add("stored colour", Text(stored[0].color))
            .Add("stored time whole steps", Math.Abs(steps - (float)Math.Round(steps)) < 0.01F && Math.Abs(stored[0].time - 0.3F) <= 1F / 65535F);
        string before = Keys(g);
        checks.Add("nine colour keys", Outcome(() => { g.colorKeys = ColorKeys(9); return Keys(g) == before; }))
            .Add("nine alpha keys", Outcome(() => { g.alphaKeys = AlphaKeys(9); return Keys(g) == before; }))
            .Add("null colour keys", Outcome(() => { g.colorKeys = null; return Keys(g) == before; }))
            .Add("null alpha keys", Outcome(() => { g.alphaKeys = null; return Keys(g) == before; }))
            .Add("SetKeys nine colours null alphas", Outcome(() => { g.SetKeys(ColorKeys(9), null); return Keys(g) == before; }))
            .Add("SetKeys null colours", Outcome(() => { g.SetKeys(null, AlphaKeys(2)); return Keys(g) == before; }))
            .Add("eight alpha keys", Outcome(() => { g.alphaKeys = AlphaKeys(8); return g.alphaKeys.Length; }));

        // A gradient whose native record is gone.
        Gradient released = new Gradient();
        MethodInfo cleanup = typeof(Gradient).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
        cleanup.Invoke(released, null);
        cleanup.Invoke(released, null);
        checks.Add("released Evaluate", Outcome(() => released.Evaluate(0F)))
            .Add("released colorKeys", Outcome(() => released.colorKeys))
            .Add("released set refused", Outcome(() => { released.colorKeys = null; return "done"; }))
            .Add("released set", Outcome(() => { released.colorKeys = ColorKeys(2); return "done"; }))
            .Add("released SetKeys", Outcome(() => { released.SetKeys(ColorKeys(2), AlphaKeys(2)); return "done"; }));
        return checks.ToString();
    }

    public static string GizmoCalls()
    {
        Gizmos.color = new Color(1F, 0F, 0F, 0.5F);
        Gizmos.matrix = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.identity, new Vector3(2F, 2F, 2F));
        Gizmos.DrawLine(Vector3.zero, Vector3.one);
        Gizmos.DrawWireSphere(Vector3.zero, 1F);
        Gizmos.DrawSphere(Vector3.zero, 1F);
        Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
        Gizmos.DrawCube(Vector3.zero, Vector3.one);
        Gizmos.DrawIcon(Vector3.zero, "icon.png", false);
        Gizmos.DrawGUITexture(new Rect(0F, 0F, 1F, 1F), null, 1, 2, 3, 4, null);
        Gizmos.DrawFrustum(Vector3.zero, 60F, 10F, 0.1F, 1.5F);
        return new Checks()
            .Add("color", Outcome(() => Gizmos.color))
            .Add("matrix", Outcome(() => Gizmos.matrix == Matrix4x4.identity))
            .ToString();
    }

    public static string LightProbeGroupCalls(LightProbeGroup group)
    {
        return new Checks()
            .Add("probePositions", Outcome(() => group.probePositions.Length))
            .Add("set", Outcome(() => { group.probePositions = new Vector3[] { Vector3.one }; return group.probePositions.Length; }))
            .Add("set null", Outcome(() => { group.probePositions = null; return "done"; }))
            .Add("array type", Outcome(() => group.probePositions.GetType().Name))
            .ToString();
    }

    public static void SetCursor(Texture2D texture, int mode) { Cursor.SetCursor(texture, new Vector2(3F, 4F), (CursorMode)mode); }
}
