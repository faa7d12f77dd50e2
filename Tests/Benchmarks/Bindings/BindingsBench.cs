using NerinEngine;

public static class BindingsBench
{
    public static float ReadPosition(Transform t, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += t.position.x;
        return sum;
    }

    public static int NextPowerOfTwo(int times)
    {
        int sum = 0;
        for (int i = 0; i < times; ++i)
            sum += Mathf.NextPowerOfTwo(i);
        return sum;
    }

    public static int GetKey(int times)
    {
        int sum = 0;
        for (int i = 0; i < times; ++i)
            if (Input.GetKey(KeyCode.A))
                ++sum;
        return sum;
    }

    public static float GetAxis(int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += Input.GetAxis("Horizontal");
        return sum;
    }

    public static float MousePosition(int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += Input.mousePosition.x;
        return sum;
    }
}

public static class GraphicsBindingsBench
{
    public static float ReadFieldOfView(Camera c, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += c.fieldOfView;
        return sum;
    }

    public static int ReadVertexCount(Mesh mesh, int times)
    {
        int sum = 0;
        for (int i = 0; i < times; ++i)
            sum += mesh.vertexCount;
        return sum;
    }

    // An ordinary (wrapped) call of the same shape: resolves the camera and returns a float.
    public static float ReadPixelWidth(Camera c, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += c.pixelWidth;
        return sum;
    }
}

public static class GLBindingsBench
{
    public static int Vertex3(int times)
    {
        for (int i = 0; i < times; ++i)
            GL.Vertex3(i, 1F, 2F);
        return times;
    }

    public static int Begin(int times)
    {
        for (int i = 0; i < times; ++i)
            GL.Begin(GL.QUADS);
        return times;
    }
}

public static class GUIColorBench
{
    public static float ReadColor(int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += GUI.color.g;
        return sum;
    }

    public static float WriteColor(int times)
    {
        Color c = new Color(0.5F, 0.25F, 1F, 1F);
        for (int i = 0; i < times; ++i)
        {
            c.r = i * 0.001F;
            GUI.color = c;
        }
        return c.r;
    }
}

// Material property calls per call from C#: the leaf setter and getters, with the property named by a
// string each time as scripts do.
public static class MaterialBindingsBench
{
    public static float SetFloat(Material m, int times)
    {
        for (int i = 0; i < times; ++i)
            m.SetFloat("_Glow", i);
        return 0F;
    }

    public static float GetFloat(Material m, int times)
    {
        float sum = 0F;
        for (int i = 0; i < times; ++i)
            sum += m.GetFloat("_Glow");
        return sum;
    }

    public static int ReadRenderQueue(Material m, int times)
    {
        int sum = 0;
        for (int i = 0; i < times; ++i)
            sum += m.renderQueue;
        return sum;
    }
}
