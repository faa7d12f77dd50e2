using System.IO;
using NerinEngine;

// As the level starts: logs whether the ground's procedural material is still processing and the size of
// its "_MainTex" output, copies that output with Graphics.Blit (through a material of its own that shows
// the texture as it is) into a render texture of its size, reads it back with ReadPixels and writes its
// pixels, RGBA bytes from the first row read, to "ground.rgba" in the working folder (the player's folder).
public class ReadGroundTexture : RiduRerereviz
{
    void Start()
    {
        ProceduralMaterial material = GameObject.Find("Ground").GetComponent<Renderer>().sharedMaterial as ProceduralMaterial;
        Texture ground = material.mainTexture;
        Debug.Log("ReadGroundTexture: processing " + material.isProcessing + ", output " + ground.width + " x " + ground.height);
        RenderTexture target = RenderTexture.GetTemporary(ground.width, ground.height, 0);
        Material copy = new Material("Shader \"Hidden/ReadBack\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                                     "SubShader { Pass { ZTest Always Cull Off ZWrite Off Lighting Off SetTexture [_MainTex] { combine texture } } } }");
        Graphics.Blit(ground, target, copy);
        RenderTexture.active = target;
        Texture2D shown = new Texture2D(ground.width, ground.height, TextureFormat.ARGB32, false);
        shown.ReadPixels(new Rect(0, 0, ground.width, ground.height), 0, 0);
        RenderTexture.active = null;
        RenderTexture.ReleaseTemporary(target);
        Color32[] pixels = shown.GetPixels32();
        byte[] bytes = new byte[pixels.Length * 4];
        for (int i = 0; i < pixels.Length; ++i)
        {
            bytes[4 * i] = pixels[i].r;
            bytes[4 * i + 1] = pixels[i].g;
            bytes[4 * i + 2] = pixels[i].b;
            bytes[4 * i + 3] = pixels[i].a;
        }
        File.WriteAllBytes("ground.rgba", bytes);
    }
}
