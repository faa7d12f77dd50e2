using System;
using System.Collections.Generic;
using System.Globalization;
using NerinEngine;

// Texture bindings: settings, pixels, creation, packing and encoding as scripts use them.
public static class TextureScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }
    static string C32(Color32 c) { return c.r + " " + c.g + " " + c.b + " " + c.a; }

    static string Failure(Action call)
    {
        try { call(); return "no exception"; }
        catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
    }

    public static Texture2D Create(int width, int height, int format, bool mipmap) { return new Texture2D(width, height, (TextureFormat)format, mipmap); }
    public static Texture2D CreateLinear(int width, int height) { return new Texture2D(width, height, TextureFormat.RGBA32, false, true); }
    public static string CreateFailure(int kind, int width, int height, int format)
    {
        return Failure(() => {
            if (kind == 0) new Texture2D(width, height, (TextureFormat)format, false);
            else if (kind == 1) new Cubemap(width, (TextureFormat)format, false);
            else new Texture3D(width, height, height, (TextureFormat)format, false);
        });
    }

    public static string Settings(Texture2D t)
    {
        t.filterMode = FilterMode.Trilinear;
        t.anisoLevel = 4;
        t.wrapMode = TextureWrapMode.Clamp;
        t.mipMapBias = 0.5F;
        Texture.masterTextureLimit = 0;
        Texture.anisotropicFiltering = AnisotropicFiltering.Enable;
        Texture.SetGlobalAnisotropicFilteringLimits(-1, -1);
        return new Checks().Add("filterMode", t.filterMode).Add("anisoLevel", t.anisoLevel).Add("wrapMode", t.wrapMode)
            .Add("mipMapBias", F(t.mipMapBias)).Add("width", t.width).Add("height", t.height).Add("texelSize", F(t.texelSize.x) + " " + F(t.texelSize.y))
            .Add("masterTextureLimit", Texture.masterTextureLimit).Add("anisotropicFiltering", Texture.anisotropicFiltering)
            .Add("mipmapCount", t.mipmapCount).Add("format", t.format).Add("GetNativeTexturePtr", t.GetNativeTexturePtr() != IntPtr.Zero)
            .Add("GetNativeTextureID", t.GetNativeTextureID()).ToString();
    }

    public static string Pixels(Texture2D t)
    {
        Color[] block = new Color[16];
        for (int i = 0; i < block.Length; ++i)
            block[i] = new Color(0F, 0F, 1F, 1F);
        t.SetPixels(0, 0, 4, 4, block, 0);
        t.SetPixel(1, 2, new Color(1F, 0.5F, 0F, 1F));
        Checks checks = new Checks().Add("GetPixel", C(t.GetPixel(1, 2)));
        Color[] read = t.GetPixels(2, 2, 2, 2, 0);
        checks.Add("GetPixels", read.Length + " " + C(read[3])).Add("GetPixelBilinear", C(t.GetPixelBilinear(0.875F, 0.875F)));
        Color32[] all = t.GetPixels32(0);
        all[0] = new Color32(10, 20, 30, 40);
        t.SetPixels32(all, 0);
        checks.Add("GetPixels32", all.Length + " " + C32(t.GetPixels32(0)[0])).Add("past the chain", t.GetPixels32(9).Length)
            .Add("overflowing block", t.GetPixels(0, 0, 65536, 65536, 0) == null).Add("empty block", t.GetPixels(0, 0, 0, 5, 0).Length);
        t.Apply(false, false);
        t.ReadPixels(new Rect(0F, 0F, 2F, 2F), 0, 0, false);
        return checks.ToString();
    }

    public static byte[] Encode(Texture2D t) { return t.EncodeToPNG(); }
    public static bool Load(Texture2D t, byte[] data) { return t.LoadImage(data); }
    public static string ResizeAndCompress(Texture2D t)
    {
        bool resized = t.Resize(8, 8, TextureFormat.RGBA32, false);
        bool resizedWH = t.Resize(16, 8);
        t.Compress(true);
        return resized + " " + resizedWH + " " + t.width + "x" + t.height + " " + t.format;
    }

    public static void MakeUnreadable(Texture2D t) { t.Apply(false, true); }

    // The members under the readable rule, each on an unreadable texture: their failures, one per line.
    public static string Unreadable(Texture2D t)
    {
        List<string> lines = new List<string>();
        lines.Add("SetPixel " + Failure(() => t.SetPixel(0, 0, Color.red)));
        lines.Add("GetPixel " + Failure(() => t.GetPixel(0, 0)));
        lines.Add("GetPixelBilinear " + Failure(() => t.GetPixelBilinear(0F, 0F)));
        lines.Add("SetPixels " + Failure(() => t.SetPixels(0, 0, 1, 1, new Color[1], 0)));
        lines.Add("SetPixels32 " + Failure(() => t.SetPixels32(new Color32[1], 0)));
        lines.Add("GetPixels " + Failure(() => t.GetPixels(0, 0, 1, 1, 0)));
        lines.Add("GetPixels32 " + Failure(() => t.GetPixels32(0)));
        lines.Add("Apply " + Failure(() => t.Apply(false, false)));
        lines.Add("Resize(w, h) " + Failure(() => t.Resize(2, 2)));
        lines.Add("ReadPixels " + Failure(() => t.ReadPixels(new Rect(0F, 0F, 1F, 1F), 0, 0, false)));
        lines.Add("EncodeToPNG " + Failure(() => t.EncodeToPNG()));
        lines.Add("Resize(w, h, format, mips) " + Failure(() => t.Resize(2, 2, TextureFormat.RGBA32, false)));
        lines.Add("Compress " + Failure(() => t.Compress(false)));
        return string.Join("\n", lines.ToArray());
    }

    public static string Pack(Texture2D atlas, Texture2D a, Texture2D unreadable, Texture2D b)
    {
        Rect[] rects = atlas.PackTextures(new Texture2D[] { a, unreadable, b, null }, 0, 64, false);
        if (rects == null)
            return "null";
        string text = rects.Length.ToString();
        foreach (Rect r in rects)
            text += " | " + F(r.x) + " " + F(r.y) + " " + F(r.width) + " " + F(r.height);
        return text;
    }

    public static string CubemapPixels(int size)
    {
        Cubemap c = new Cubemap(size, TextureFormat.RGBA32, false);
        c.SetPixel(CubemapFace.PositiveY, 1, 1, new Color(0F, 1F, 0F, 1F));
        Color[] face = c.GetPixels(CubemapFace.NegativeZ, 0);
        for (int i = 0; i < face.Length; ++i)
            face[i] = new Color(0.5F, 0.5F, 0.5F, 1F);
        c.SetPixels(face, CubemapFace.NegativeZ, 0);
        Checks checks = new Checks().Add("GetPixel", C(c.GetPixel(CubemapFace.PositiveY, 1, 1))).Add("GetPixels", face.Length + " " + C(c.GetPixels(CubemapFace.NegativeZ, 0)[5]))
            .Add("format", c.format);
        c.SmoothEdges(1);
        c.Apply(false, true);
        return checks.Add("after Apply", Failure(() => c.GetPixel(CubemapFace.PositiveY, 1, 1)))
            .Add("SetPixel after Apply", Failure(() => c.SetPixel(CubemapFace.PositiveY, 1, 1, Color.red)))
            .Add("GetPixels after Apply", Failure(() => c.GetPixels(CubemapFace.PositiveY, 0)))
            .Add("SetPixels after Apply", Failure(() => c.SetPixels(new Color[0], CubemapFace.PositiveY, 0)))
            .Add("Apply after Apply", Failure(() => c.Apply(false, false))).ToString();
    }

    public static string VolumePixels()
    {
        Texture3D t = new Texture3D(4, 2, 2, TextureFormat.ARGB32, false);
        Color[] colors = new Color[16];
        for (int i = 0; i < colors.Length; ++i)
            colors[i] = new Color(i / 16F, 0F, 0F, 1F);
        t.SetPixels(colors, 0);
        t.Apply(false);
        Color[] read = t.GetPixels(0);
        return new Checks().Add("depth", t.depth).Add("format", t.format).Add("GetPixels", read.Length + " " + F(read[15].r))
            .Add("past the chain", t.GetPixels(5).Length).ToString();
    }

    static void Expect(List<string> wrong, string name, Action call)
    {
        try { call(); wrong.Add(name + ": no exception"); }
        catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
        catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
    }

    public static string Destroyed(Texture2D t, Cubemap c, Texture3D v)
    {
        List<string> wrong = new List<string>();
        Expect(wrong, "width", () => { var x = t.width; });
        Expect(wrong, "height", () => { var x = t.height; });
        Expect(wrong, "filterMode", () => { var x = t.filterMode; });
        Expect(wrong, "set_filterMode", () => { t.filterMode = FilterMode.Point; });
        Expect(wrong, "anisoLevel", () => { var x = t.anisoLevel; });
        Expect(wrong, "set_anisoLevel", () => { t.anisoLevel = 1; });
        Expect(wrong, "wrapMode", () => { var x = t.wrapMode; });
        Expect(wrong, "set_wrapMode", () => { t.wrapMode = TextureWrapMode.Repeat; });
        Expect(wrong, "mipMapBias", () => { var x = t.mipMapBias; });
        Expect(wrong, "set_mipMapBias", () => { t.mipMapBias = 0F; });
        Expect(wrong, "texelSize", () => { var x = t.texelSize; });
        Expect(wrong, "GetNativeTexturePtr", () => { t.GetNativeTexturePtr(); });
        Expect(wrong, "GetNativeTextureID", () => { t.GetNativeTextureID(); });
        Expect(wrong, "mipmapCount", () => { var x = t.mipmapCount; });
        Expect(wrong, "UpdateExternalTexture", () => { t.UpdateExternalTexture(IntPtr.Zero); });
        Expect(wrong, "format", () => { var x = t.format; });
        Expect(wrong, "SetPixel", () => { t.SetPixel(0, 0, Color.red); });
        Expect(wrong, "GetPixel", () => { t.GetPixel(0, 0); });
        Expect(wrong, "GetPixelBilinear", () => { t.GetPixelBilinear(0F, 0F); });
        Expect(wrong, "SetPixels", () => { t.SetPixels(0, 0, 1, 1, new Color[1], 0); });
        Expect(wrong, "SetPixels32", () => { t.SetPixels32(new Color32[1], 0); });
        Expect(wrong, "LoadImage", () => { t.LoadImage(new byte[0]); });
        Expect(wrong, "GetPixels", () => { t.GetPixels(0, 0, 1, 1, 0); });
        Expect(wrong, "GetPixels32", () => { t.GetPixels32(0); });
        Expect(wrong, "Apply", () => { t.Apply(false, false); });
        Expect(wrong, "Resize", () => { t.Resize(2, 2, TextureFormat.RGBA32, false); });
        Expect(wrong, "Resize(w, h)", () => { t.Resize(2, 2); });
        Expect(wrong, "Compress", () => { t.Compress(false); });
        Expect(wrong, "PackTextures", () => { t.PackTextures(new Texture2D[0], 0, 64, false); });
        Expect(wrong, "ReadPixels", () => { t.ReadPixels(new Rect(0F, 0F, 1F, 1F), 0, 0, false); });
        Expect(wrong, "EncodeToPNG", () => { t.EncodeToPNG(); });
        Expect(wrong, "Cubemap.SetPixel", () => { c.SetPixel(CubemapFace.PositiveX, 0, 0, Color.red); });
        Expect(wrong, "Cubemap.GetPixel", () => { c.GetPixel(CubemapFace.PositiveX, 0, 0); });
        Expect(wrong, "Cubemap.GetPixels", () => { c.GetPixels(CubemapFace.PositiveX, 0); });
        Expect(wrong, "Cubemap.SetPixels", () => { c.SetPixels(new Color[0], CubemapFace.PositiveX, 0); });
        Expect(wrong, "Cubemap.Apply", () => { c.Apply(false, false); });
        Expect(wrong, "Cubemap.format", () => { var x = c.format; });
        Expect(wrong, "Cubemap.SmoothEdges", () => { c.SmoothEdges(1); });
        Expect(wrong, "Texture3D.depth", () => { var x = v.depth; });
        Expect(wrong, "Texture3D.GetPixels", () => { v.GetPixels(0); });
        Expect(wrong, "Texture3D.SetPixels", () => { v.SetPixels(new Color[0], 0); });
        Expect(wrong, "Texture3D.Apply", () => { v.Apply(false); });
        Expect(wrong, "Texture3D.format", () => { var x = v.format; });
        return string.Join("\n", wrong.ToArray());
    }
}
