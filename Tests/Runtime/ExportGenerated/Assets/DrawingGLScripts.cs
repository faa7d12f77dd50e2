using System;
using System.Reflection;
using NerinEngine;

// Drawing from scripts on a real device: meshes drawn at once and queued, immediate-mode quads.
public static class DrawingGLScripts
{
    // Two quads in clip space, sub-mesh 0 on the left half and sub-mesh 1 on the right half.
    public static Mesh TwoQuads()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] {
            new Vector3(-0.9F, -0.9F, 0F), new Vector3(-0.1F, -0.9F, 0F), new Vector3(-0.1F, 0.9F, 0F), new Vector3(-0.9F, 0.9F, 0F),
            new Vector3(0.1F, -0.9F, 0F), new Vector3(0.9F, -0.9F, 0F), new Vector3(0.9F, 0.9F, 0F), new Vector3(0.1F, 0.9F, 0F) };
        mesh.subMeshCount = 2;
        mesh.SetTriangles(new int[] { 0, 1, 2, 0, 2, 3 }, 0);
        mesh.SetTriangles(new int[] { 4, 5, 6, 4, 6, 7 }, 1);
        return mesh;
    }

    public static void DrawNow(Mesh mesh) { Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity); }
    public static void DrawNowSubMesh(Mesh mesh, int subMesh) { Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity, subMesh); }
    public static void DrawNowMatrix(Mesh mesh, int subMesh) { Graphics.DrawMeshNow(mesh, Matrix4x4.identity, subMesh); }

    // The left half of the target in LoadOrtho's 0 ... 1 coordinates.
    public static void OrthoQuad()
    {
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.QUADS);
        GL.Vertex3(0F, 0F, 0F);
        GL.Vertex3(0.5F, 0F, 0F);
        GL.Vertex3(0.5F, 1F, 0F);
        GL.Vertex3(0F, 1F, 0F);
        GL.End();
        GL.PopMatrix();
    }

    public static void Queue(Mesh mesh, Material material, Camera camera) { Graphics.DrawMesh(mesh, Matrix4x4.identity, material, 0, camera); }
    static string BufferText(RenderBuffer buffer)
    {
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
        object id = typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", flags).GetValue(buffer);
        IntPtr surface = (IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", flags).GetValue(buffer);
        return id + (surface == IntPtr.Zero ? " none" : " surface");
    }

    // The texture's buffers as the active ones, then selected again from the screen, singly and as a list.
    public static string TargetBuffers(RenderTexture texture)
    {
        Graphics.SetRenderTarget(texture);
        RenderBuffer color = Graphics.activeColorBuffer;
        RenderBuffer depth = Graphics.activeDepthBuffer;
        Checks checks = new Checks().Add("texture colour", BufferText(color)).Add("texture depth", BufferText(depth));
        Graphics.SetRenderTarget((RenderTexture)null);
        RenderBuffer screen = Graphics.activeColorBuffer;
        checks.Add("screen colour", BufferText(screen)).Add("screen depth", BufferText(Graphics.activeDepthBuffer));
        Graphics.SetRenderTarget(color, depth);
        checks.Add("buffers selected", BufferText(Graphics.activeColorBuffer));
        Graphics.SetRenderTarget(screen, screen);
        checks.Add("screen buffers selected", BufferText(Graphics.activeColorBuffer));
        Graphics.SetRenderTarget(new RenderBuffer[] { color }, depth);
        checks.Add("buffer list selected", BufferText(Graphics.activeColorBuffer));
        Graphics.SetRenderTarget(new RenderBuffer[] { screen }, screen);
        return checks.Add("screen list selected", BufferText(Graphics.activeColorBuffer)).ToString();
    }

    public static void Copy(Texture source, RenderTexture destination) { Graphics.Blit(source, destination); }

    public static void QueueAt(Mesh mesh, Material material, Vector3 position) { Graphics.DrawMesh(mesh, position, Quaternion.identity, material, 0); }
}

// An image effect that inverts the camera's colours.
public class InvertingFilter : RiduRerereviz
{
    static Material s_Material;
    static int s_Calls;

    public static void Use(Material material)
    {
        s_Material = material;
        s_Calls = 0;
    }

    public static int Calls() { return s_Calls; }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        ++s_Calls;
        Graphics.Blit(source, destination, s_Material);
    }
}
