using System;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// Property blocks and frustum planes from scripts.
public static class DrawingScripts
{
    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static string Planes(Plane[] planes)
    {
        string text = "";
        foreach (Plane p in planes)
            text += "(" + F(p.normal.x) + " " + F(p.normal.y) + " " + F(p.normal.z) + " " + F(p.distance) + ")";
        return text;
    }

    static void Release(MaterialPropertyBlock block)
    {
        typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(block, null);
    }

    // One entry of each kind, with the IDs 11 to 14.
    public static MaterialPropertyBlock FilledBlock()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        Matrix4x4 m = new Matrix4x4();
        for (int i = 0; i < 16; ++i)
            m[i] = i + 1;
        block.AddFloat(11, 0.5F);
        block.AddVector(12, new Vector4(1F, 2F, 3F, 4F));
        block.AddColor(13, new Color(0.1F, 0.2F, 0.3F, 0.4F));
        block.AddMatrix(14, m);
        return block;
    }

    public static void ClearBlock(MaterialPropertyBlock block) { block.Clear(); }

    // Released twice, then used: the second release does nothing, every later call finds no block.
    public static string ReleasedBlockCalls(MaterialPropertyBlock block)
    {
        Release(block);
        Release(block);
        return new Checks()
            .Add("AddFloat", Outcome(() => { block.AddFloat(1, 1F); return "done"; }))
            .Add("AddVector", Outcome(() => { block.AddVector(1, Vector4.zero); return "done"; }))
            .Add("AddColor", Outcome(() => { block.AddColor(1, Color.red); return "done"; }))
            .Add("AddMatrix", Outcome(() => { block.AddMatrix(1, Matrix4x4.identity); return "done"; }))
            .Add("Clear", Outcome(() => { block.Clear(); return "done"; }))
            .ToString();
    }

    static Matrix4x4 Diagonal(float x, float y, float z)
    {
        Matrix4x4 m = Matrix4x4.identity;
        m[0, 0] = x;
        m[1, 1] = y;
        m[2, 2] = z;
        return m;
    }

    public static string GeometryUtilityCalls()
    {
        MethodInfo extract = typeof(GeometryUtility).GetMethod("INTERNAL_CALL_Internal_ExtractPlanes", BindingFlags.NonPublic | BindingFlags.Static);
        Func<Plane[], string> extractInto = (planes) =>
        {
            try
            {
                extract.Invoke(null, new object[] { planes, Matrix4x4.identity });
                return Planes(planes);
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().Name + (planes == null ? "" : " " + Planes(planes));
            }
        };
        Plane[] unit = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.identity);
        Plane[] five = new Plane[5];
        five[0].distance = 9F;
        return new Checks()
            .Add("identity", Planes(unit))
            .Add("scaled", Planes(GeometryUtility.CalculateFrustumPlanes(Diagonal(2F, 4F, 0.5F))))
            .Add("five elements", extractInto(five))
            .Add("null array", extractInto(null))
            .Add("seven elements", extractInto(new Plane[7]))
            .Add("inside", GeometryUtility.TestPlanesAABB(unit, new Bounds(Vector3.zero, Vector3.one)))
            .Add("straddling", GeometryUtility.TestPlanesAABB(unit, new Bounds(new Vector3(1F, 0F, 0F), Vector3.one)))
            .Add("outside", GeometryUtility.TestPlanesAABB(unit, new Bounds(new Vector3(5F, 0F, 0F), Vector3.one)))
            .Add("outside, left plane only", GeometryUtility.TestPlanesAABB(new Plane[] { unit[0] }, new Bounds(new Vector3(5F, 0F, 0F), Vector3.one)))
            .Add("outside, right plane only", GeometryUtility.TestPlanesAABB(new Plane[] { unit[1] }, new Bounds(new Vector3(5F, 0F, 0F), Vector3.one)))
            .Add("no planes", GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(new Vector3(5F, 0F, 0F), Vector3.one)))
            .ToString();
    }

    static readonly BindingFlags kInternal = BindingFlags.NonPublic | BindingFlags.Static;

    static object Record(string type, params object[] fieldsAndValues)
    {
        object record = Activator.CreateInstance(typeof(StaticBatchingUtility).GetNestedType(type, BindingFlags.NonPublic));
        for (int i = 0; i < fieldsAndValues.Length; i += 2)
            record.GetType().GetField((string)fieldsAndValues[i]).SetValue(record, fieldsAndValues[i + 1]);
        return record;
    }

    static Array Records(string type, params object[] records)
    {
        Array array = Array.CreateInstance(typeof(StaticBatchingUtility).GetNestedType(type, BindingFlags.NonPublic), records.Length);
        for (int i = 0; i < records.Length; ++i)
            array.SetValue(records[i], i);
        return array;
    }

    static object Call(string name, params object[] arguments)
    {
        try
        {
            return typeof(StaticBatchingUtility).GetMethod(name, kInternal).Invoke(null, arguments);
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ": " + e.InnerException.Message;
        }
    }

    public static Mesh Triangle()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(0F, 1F, 0F) };
        mesh.triangles = new int[] { 0, 1, 2 };
        return mesh;
    }

    // The triangle twice, the second moved by (10, 0, 0) and given sub-mesh vertices from 3 on.
    public static Mesh CombinedTriangles(Mesh triangle)
    {
        Matrix4x4 moved = Matrix4x4.identity;
        moved[0, 3] = 10F;
        Array meshes = Records("MeshInstance",
                               Record("MeshInstance", "meshInstanceID", triangle.GetInstanceID(), "transform", Matrix4x4.identity, "lightmapTilingOffset", new Vector4(1F, 1F, 0F, 0F)),
                               Record("MeshInstance", "meshInstanceID", triangle.GetInstanceID(), "transform", moved, "lightmapTilingOffset", new Vector4(1F, 1F, 0F, 0F)));
        Mesh combined = (Mesh)Call("InternalCombineVertices", meshes, "Combined");
        Array submeshes = Records("SubMeshInstance",
                                  Record("SubMeshInstance", "meshInstanceID", triangle.GetInstanceID(), "vertexOffset", 0, "transform", Matrix4x4.identity),
                                  Record("SubMeshInstance", "meshInstanceID", triangle.GetInstanceID(), "vertexOffset", 3, "transform", moved));
        Call("InternalCombineIndices", submeshes, combined);
        return combined;
    }

    // The index step into a target that is null or destroyed.
    public static string CombineIndicesWithoutTarget(Mesh triangle)
    {
        Array submeshes = Records("SubMeshInstance", Record("SubMeshInstance", "meshInstanceID", triangle.GetInstanceID(), "transform", Matrix4x4.identity));
        Mesh destroyed = new Mesh();
        NerinEngine.Object.DestroyImmediate(destroyed);
        return new Checks()
            .Add("null", Call("InternalCombineIndices", submeshes, null))
            .Add("destroyed", Call("InternalCombineIndices", submeshes, destroyed))
            .ToString();
    }

    // Two entries (the second empty) stored, read back, refused with a null element, then emptied.
    public static string LightmapSettingsCalls(Texture2D far, Texture2D near)
    {
        LightmapData first = new LightmapData();
        first.lightmapFar = far;
        first.lightmapNear = near;
        LightmapSettings.lightmaps = new LightmapData[] { first, new LightmapData() };
        LightmapData[] stored = LightmapSettings.lightmaps;
        Checks checks = new Checks()
            .Add("count", stored.Length)
            .Add("first far", stored[0].lightmapFar == far)
            .Add("first near", stored[0].lightmapNear == near)
            .Add("second far", stored[1].lightmapFar == null)
            .Add("second near", stored[1].lightmapNear == null)
            .Add("null element", Outcome(() => { LightmapSettings.lightmaps = new LightmapData[] { first, null }; return "done"; }))
            .Add("count after null element", LightmapSettings.lightmaps.Length);
        LightmapSettings.lightmapsMode = LightmapsMode.Directional;
        ColorSpace baked = LightmapSettings.bakedColorSpace;
        LightmapSettings.bakedColorSpace = baked == ColorSpace.Linear ? ColorSpace.Gamma : ColorSpace.Linear;
        return checks.Add("lightmapsMode", LightmapSettings.lightmapsMode)
            .Add("bakedColorSpace unchanged", LightmapSettings.bakedColorSpace == baked)
            .ToString();
    }

    public static int EmptyLightmaps()
    {
        LightmapSettings.lightmaps = null;
        return LightmapSettings.lightmaps.Length;
    }

    // A quad with every kind of vertex attribute, then the device state calls.
    public static void GLCalls()
    {
        GL.Begin(GL.QUADS);
        GL.Color(new Color(0.5F, 0.25F, 1F, 0.75F));
        GL.TexCoord(new Vector3(1F, 2F, 3F));
        GL.TexCoord2(4F, 5F);
        GL.TexCoord3(6F, 7F, 8F);
        GL.MultiTexCoord(1, new Vector3(9F, 10F, 11F));
        GL.MultiTexCoord2(2, 12F, 13F);
        GL.MultiTexCoord3(3, 14F, 15F, 16F);
        GL.Vertex3(1F, 2F, 3F);
        GL.Vertex(new Vector3(4F, 5F, 6F));
        GL.End();
        GL.Begin(GL.TRIANGLES);
        GL.Begin(GL.TRIANGLE_STRIP);
        GL.Begin(GL.LINES);
        GL.wireframe = true;
        GL.SetRevertBackfacing(true);
        GL.Clear(true, false, Color.red, 0.5F);
        GL.Clear(false, true, Color.red, 1F);
        GL.Clear(false, false, Color.red, 1F);
    }

    public static string GLBegin(int mode)
    {
        return Outcome(() => { GL.Begin(mode); return GL.wireframe; });
    }

    // View 2x, world moved by (1, 2, 3), projection 3x saved; all three then replaced by the identity
    // and restored.
    public static void GLMatrixCalls()
    {
        Matrix4x4 moved = Matrix4x4.identity;
        moved[0, 3] = 1F;
        moved[1, 3] = 2F;
        moved[2, 3] = 3F;
        GL.modelview = Diagonal(2F, 2F, 2F);
        GL.MultMatrix(moved);
        GL.LoadProjectionMatrix(Diagonal(3F, 3F, 3F));
        GL.PushMatrix();
        GL.LoadIdentity();
        GL.MultMatrix(Matrix4x4.identity);
        GL.LoadProjectionMatrix(Matrix4x4.identity);
        GL.PopMatrix();
        GL.InvalidateState();
    }

    public static bool GLWireframe(bool value)
    {
        GL.wireframe = value;
        return GL.wireframe;
    }

    static object GraphicsRecord(string type, params object[] fieldsAndValues)
    {
        Type recordType = typeof(Graphics).GetNestedType(type, BindingFlags.NonPublic);
        object record = Activator.CreateInstance(recordType);
        for (int i = 0; i < fieldsAndValues.Length; i += 2)
            recordType.GetField((string)fieldsAndValues[i]).SetValue(record, fieldsAndValues[i + 1]);
        return record;
    }

    static Matrix4x4 Counting()
    {
        Matrix4x4 m = new Matrix4x4();
        for (int i = 0; i < 16; ++i)
            m[i] = i + 1;
        return m;
    }

    // The records as the runtime lays them out, boxed, each field a value of its own.
    public static object DrawMeshTRRecord()
    {
        return GraphicsRecord("Internal_DrawMeshTRArguments", "layer", 3, "submeshIndex", -1, "rotation", new Quaternion(0.1F, 0.2F, 0.3F, 0.4F),
                              "position", new Vector3(5F, 6F, 7F), "castShadows", 1, "receiveShadows", 2);
    }

    public static object DrawMeshMatrixRecord()
    {
        return GraphicsRecord("Internal_DrawMeshMatrixArguments", "layer", 3, "submeshIndex", -1, "matrix", Counting(), "castShadows", 1,
                              "receiveShadows", 2);
    }

    public static object DrawTextureRecord(Texture texture, Material material)
    {
        return GraphicsRecord("InternalDrawTextureArguments", "screenRect", new Rect(1F, 2F, 3F, 4F), "texture", texture,
                              "sourceRect", new Rect(5F, 6F, 7F, 8F), "leftBorder", 9, "rightBorder", 10, "topBorder", 11, "bottomBorder", 12,
                              "color", new Color32(13, 14, 15, 16), "mat", material);
    }

    static RenderBuffer Buffer(int instanceID, long surface)
    {
        object buffer = new RenderBuffer();
        typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(buffer, instanceID);
        typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(buffer, new IntPtr(surface));
        return (RenderBuffer)buffer;
    }

    public static object RenderBufferRecord() { return Buffer(0x1234567, 0x0102030405060708L); }

    static string BufferText(RenderBuffer buffer)
    {
        FieldInfo id = typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", BindingFlags.NonPublic | BindingFlags.Instance);
        FieldInfo surface = typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance);
        return id.GetValue(buffer) + " " + ((IntPtr)surface.GetValue(buffer)).ToInt64();
    }

    // One Graphics call by name; the native side checks what it logged and did.
    public static string GraphicsCall(string which, RenderTexture texture, Material material)
    {
        RenderBuffer screen = new RenderBuffer();
        RenderBuffer ofTexture = Buffer(texture.GetInstanceID(), 0);
        return Outcome(() =>
        {
            switch (which)
            {
                case "five colour buffers": Graphics.SetRenderTarget(new RenderBuffer[5], screen); break;
                case "no colour buffer": Graphics.SetRenderTarget(new RenderBuffer[0], screen); break;
                case "null colour buffers": Graphics.SetRenderTarget((RenderBuffer[])null, screen); break;
                case "texture colour, screen depth": Graphics.SetRenderTarget(ofTexture, screen); break;
                case "screen colour, texture depth": Graphics.SetRenderTarget(screen, ofTexture); break;
                case "screen colour list, texture depth": Graphics.SetRenderTarget(new RenderBuffer[] { screen }, ofTexture); break;
                case "texture colour list, screen depth": Graphics.SetRenderTarget(new RenderBuffer[] { ofTexture, ofTexture }, screen); break;
                case "screen": Graphics.SetRenderTarget(screen, screen); break;
                case "screen list": Graphics.SetRenderTarget(new RenderBuffer[] { screen, screen }, screen); break;
                case "screen texture": Graphics.SetRenderTarget((RenderTexture)null); break;
                case "active colour buffer": return BufferText(Graphics.activeColorBuffer);
                case "active depth buffer": return BufferText(Graphics.activeDepthBuffer);
                case "blit without material": Graphics.Blit(texture, texture, null); break;
                case "blit pass without material": Graphics.Blit(texture, null, 0); break;
                case "multi-tap without material": Graphics.BlitMultiTap(texture, texture, null, new Vector2(1F, 2F)); break;
                case "procedural": Graphics.DrawProcedural(MeshTopology.Lines, 12, 1); break;
                case "random-write texture": Graphics.SetRandomWriteTarget(2, texture); break;
                case "random-write null texture": Graphics.SetRandomWriteTarget(3, (RenderTexture)null); break;
                case "random-write buffer without record": { ComputeBuffer released = new ComputeBuffer(1, 4); released.Release(); Graphics.SetRandomWriteTarget(1, released); } break;
                case "random-write null buffer": Graphics.SetRandomWriteTarget(1, (ComputeBuffer)null); break;
                case "clear random-write targets": Graphics.ClearRandomWriteTargets(); break;
                case "draw texture without texture": Graphics.DrawTexture(new Rect(0F, 0F, 8F, 8F), null); break;
                case "vertex lights": CallSetupVertexLights(null); break;
                case "DrawMeshNow before a pass": Graphics.DrawMeshNow(null, Vector3.zero, Quaternion.identity); break;
                case "DrawMeshNow matrix before a pass": Graphics.DrawMeshNow(null, Matrix4x4.identity, 0); break;
                default: return "unknown case";
            }
            return "done";
        });
    }

    static void CallSetupVertexLights(Light[] lights)
    {
        typeof(Graphics).GetMethod("SetupVertexLights", kInternal).Invoke(null, new object[] { lights });
    }

    // The light probes' members; the probes hold two positions and their 54 coefficients.
    public static string LightProbesCalls(LightProbes probes, LightProbes destroyed)
    {
        float[] doubled = probes.coefficients;
        for (int i = 0; i < doubled.Length; ++i)
            doubled[i] *= 2F;
        Checks checks = new Checks()
            .Add("count", probes.count)
            .Add("cellCount", probes.cellCount)
            .Add("positions", probes.positions.Length + " " + probes.positions[1].x)
            .Add("coefficients", probes.coefficients.Length + " " + F(probes.coefficients[28]))
            .Add("26 coefficients, destroyed probes", Outcome(() => { destroyed.GetInterpolatedLightProbe(Vector3.zero, null, new float[26]); return "done"; }))
            .Add("28 coefficients", Outcome(() => { probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[28]); return "done"; }))
            .Add("null coefficients", Outcome(() => { probes.GetInterpolatedLightProbe(Vector3.zero, null, null); return "done"; }))
            .Add("27 coefficients, destroyed probes", Outcome(() => { destroyed.GetInterpolatedLightProbe(Vector3.zero, null, new float[27]); return "done"; }))
            .Add("set 53 coefficients", Outcome(() => { probes.coefficients = new float[53]; return "done"; }))
            .Add("set on destroyed probes", Outcome(() => { destroyed.coefficients = new float[53]; return "done"; }))
            .Add("count of destroyed probes", Outcome(() => destroyed.count))
            .Add("set 54 coefficients", Outcome(() => { probes.coefficients = doubled; return "done"; }))
            .Add("coefficient 28 after set", F(probes.coefficients[28]));
        LightmapSettings.lightProbes = probes;
        checks.Add("lightProbes", LightmapSettings.lightProbes == probes);
        LightmapSettings.lightProbes = null;
        checks.Add("lightProbes cleared", LightmapSettings.lightProbes == null);
        return checks.ToString();
    }

    // The first and last interpolated coefficients, written over nines.
    public static string Interpolated(LightProbes probes, Vector3 position)
    {
        float[] coefficients = new float[27];
        for (int i = 0; i < 27; ++i)
            coefficients[i] = 9F;
        probes.GetInterpolatedLightProbe(position, null, coefficients);
        return F(coefficients[0]) + " " + F(coefficients[26]);
    }

    // Saved with PushMatrix, replaced by LoadOrtho, LoadPixelMatrix and a viewport, then restored.
    public static string GLLoadCalls()
    {
        Matrix4x4 projection = Diagonal(3F, 3F, 3F);
        GL.LoadProjectionMatrix(projection);
        GL.modelview = Diagonal(2F, 2F, 2F);
        Matrix4x4 read = GL.modelview;
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.LoadPixelMatrix(0F, 8F, 0F, 4F);
        GL.Viewport(new Rect(1F, 2F, 30F, 40F));
        GL.LoadPixelMatrix();
        GL.PopMatrix();
        GL.ClearWithSkybox(true, null);
        GL.IssuePluginEvent(77);
        return read[0, 0] + " " + read[1, 1] + " " + read[3, 3];
    }

    // The rows of the device's form of a 3x scale projection.
    public static string GPUProjection(bool renderIntoTexture)
    {
        Matrix4x4 m = GL.GetGPUProjectionMatrix(Diagonal(3F, 3F, 3F), renderIntoTexture);
        string text = "";
        for (int row = 0; row < 4; ++row)
            text += "(" + F(m[row, 0]) + " " + F(m[row, 1]) + " " + F(m[row, 2]) + " " + F(m[row, 3]) + ")";
        return text;
    }
}
