using System.IO;
using NerinEngine;

// In a level without graphics: logs in the first frame whether the graphics driver is in the process
// (its library in the process's memory map); in the second makes a camera of its own that clears a
// render texture to a colour, renders it, reads the texture back, logs the middle pixel, the device's
// name and whether the driver is in the process now, and quits.
public class LateDevice : RiduRerereviz
{
    int m_Frame;

    static string Driver()
    {
        return File.ReadAllText("/proc/self/maps").Contains("_dri.so") ? "loaded" : "not loaded";
    }

    void Update()
    {
        if (m_Frame++ == 0)
        {
            Debug.Log("LateDevice first frame: driver " + Driver());
            return;
        }
        Camera camera = new GameObject("LateCamera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
        RenderTexture target = new RenderTexture(16, 16, 24);
        camera.targetTexture = target;
        camera.Render();
        RenderTexture.active = target;
        Texture2D read = new Texture2D(16, 16, TextureFormat.ARGB32, false);
        read.ReadPixels(new Rect(0, 0, 16, 16), 0, 0);
        RenderTexture.active = null;
        Color32 pixel = read.GetPixels32()[8 * 16 + 8];
        Debug.Log("LateDevice rendered: " + pixel.r + " " + pixel.g + " " + pixel.b + ", device '" + SystemInfo.graphicsDeviceName +
                  "', driver " + Driver());
        Application.Quit();
    }
}
