using System;
using System.Globalization;
using System.Reflection;
using NerinEngine;

// Materials, renderers, projectors, lens flares, skyboxes and text meshes from scripts, one table per class.
public static class MaterialBindingsCases
{
    // Two plain passes; a colour, a texture and a float property; a queue tag.
    public const string kShader =
        "Shader \"Lit Test\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _MainTex (\"T\", 2D) = \"white\" {} _Glow (\"G\", Float) = 0.5 }\n" +
        "SubShader { Tags { \"QUEUE\" = \"Transparent\" } Pass { Color [_Color] } Pass { Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } }";

    static string Outcome(Func<object> call)
    {
        try
        {
            object value = call();
            return value == null ? "null" : value.ToString();
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ": " + e.InnerException.Message;
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    // The renderer's members for static batching are the engine's own (internal).
    const BindingFlags kInternal = BindingFlags.NonPublic | BindingFlags.Instance;
    static object Get(Renderer r, string property) { return typeof(Renderer).GetProperty(property, kInternal).GetValue(r, null); }
    static void Set(Renderer r, string property, object value) { typeof(Renderer).GetProperty(property, kInternal).SetValue(r, value, null); }
    static void SetSubsetIndex(Renderer r, int index, int subset)
    {
        typeof(Renderer).GetMethod("SetSubsetIndex", kInternal).Invoke(r, new object[] { index, subset });
    }

    static string Done(Action call) { return Outcome(() => { call(); return "done"; }); }

    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }
    static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }
    static string V(Vector2 v) { return F(v.x) + " " + F(v.y); }
    static string V(Vector4 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z) + " " + F(v.w); }
    static string Names(Material[] materials)
    {
        string text = materials.Length.ToString();
        foreach (Material m in materials)
            text += " " + (m == null ? "null" : m.name);
        return text;
    }

    public static Material NewMaterial(string name)
    {
        Material material = new Material(kShader);
        material.name = name;
        return material;
    }

    public static Shader ShaderOf(Material material) { return material.shader; }

    // Every material member but the pass and draw members; the engine values are checked by the caller.
    public static string MaterialMembers(Material material, Texture texture, Material other, Shader otherShader)
    {
        Checks checks = new Checks();
        material.SetFloat("_Glow", 2.5F);
        checks.Add("GetFloat", F(material.GetFloat("_Glow")));
        checks.Add("GetFloat(null)", F(material.GetFloat(null)));
        material.SetColor("_Color", new Color(0.25F, 0.5F, 0.75F, 1F));
        checks.Add("GetColor", C(material.GetColor("_Color")));
        material.SetTextureOffset("_MainTex", new Vector2(0.125F, 0.25F));
        material.SetTextureScale("_MainTex", new Vector2(3F, 4F));
        checks.Add("GetTextureOffset", V(material.GetTextureOffset("_MainTex")));
        checks.Add("GetTextureScale", V(material.GetTextureScale("_MainTex")));
        Matrix4x4 m = Matrix4x4.identity;
        m.m03 = 7F;
        m.m21 = -2F;
        material.SetMatrix("_Mat", m);
        checks.Add("GetMatrix", F(material.GetMatrix("_Mat").m03) + " " + F(material.GetMatrix("_Mat").m21));
        checks.Add("GetMatrix(unknown)", F(material.GetMatrix("_NoMatrix").m00) + " " + F(material.GetMatrix("_NoMatrix").m03));
        material.SetTexture("_MainTex", texture);
        checks.Add("GetTexture", material.GetTexture("_MainTex") == texture);
        checks.Add("HasProperty", material.HasProperty("_Glow") + " " + material.HasProperty("_Nope") + " " + material.HasProperty(null));
        checks.Add("SetBuffer(null)", Done(() => material.SetBuffer("_Buffer", null)));
        checks.Add("GetTag", material.GetTag("QUEUE", false, "none") + " " + material.GetTag("NoSuchTag", true, "fallback") + " [" + material.GetTag("NoSuchTag", true) + "]");
        checks.Add("passCount", material.passCount);
        checks.Add("renderQueue before", material.renderQueue);
        material.renderQueue = 2000;
        checks.Add("renderQueue", material.renderQueue);
        material.shaderKeywords = new string[] { "RED_ON", "BLUE_ON" };
        checks.Add("shaderKeywords", string.Join(",", material.shaderKeywords));
        checks.Add("shader", material.shader.name);

        // The convenience members go through the same calls.
        material.color = new Color(1F, 0F, 0.5F, 1F);
        material.mainTextureOffset = new Vector2(0.5F, 0.5F);
        material.SetVector("_Vec", new Vector4(1F, 2F, 3F, 4F));
        checks.Add("color", C(material.color) + " | " + V(material.mainTextureOffset) + " | " + V(material.GetVector("_Vec")) + " | " + (material.mainTexture == texture));

        // Copies and creation.
        other.SetFloat("_Glow", 9F);
        Material copy = new Material(other);
        checks.Add("new Material(material)", F(copy.GetFloat("_Glow")) + " " + copy.name);
        Material fromShader = new Material(otherShader);
        checks.Add("new Material(shader)", fromShader.shader == otherShader);
        checks.Add("new Material(null shader)", Outcome(() => new Material((Shader)null)));
        checks.Add("new Material(null material)", Outcome(() => new Material((Material)null)));
        material.CopyPropertiesFromMaterial(other);
        checks.Add("CopyPropertiesFromMaterial", F(material.GetFloat("_Glow")));
        checks.Add("CopyPropertiesFromMaterial(null)", Done(() => material.CopyPropertiesFromMaterial(null)));
        checks.Add("GetTexture after copy", material.GetTexture("_MainTex") == null);
        material.SetTexture("_MainTex", null);
        checks.Add("SetTexture(null)", material.GetTexture("_MainTex") == null);

        material.shader = otherShader;
        checks.Add("set shader", material.shader == otherShader);
        material.shaderKeywords = null;
        checks.Add("shaderKeywords null", material.shaderKeywords.Length);
        return checks.ToString();
    }

    public static void SetFloat(Material material, string name, float value) { material.SetFloat(name, value); }

    // The setters alone, for the engine to read back.
    public static void SetValues(Material material, Texture texture)
    {
        material.SetFloat("_Glow", 0.75F);
        material.SetColor("_Color", new Color(0.5F, 0.25F, 1F, 0.125F));
        material.SetTextureOffset("_MainTex", new Vector2(0.5F, -0.5F));
        material.SetTextureScale("_MainTex", new Vector2(2F, 8F));
        Matrix4x4 m = Matrix4x4.identity;
        m.m13 = 6F;
        material.SetMatrix("_Mat", m);
        material.SetTexture("_MainTex", texture);
        material.shaderKeywords = new string[] { "GREEN_ON" };
        material.renderQueue = 2450;
    }

    public static string Lerp(Material material, Material start, Material end, float t)
    {
        return Outcome(() => { material.Lerp(start, end, t); return F(material.GetFloat("_Glow")) + " " + C(material.GetColor("_Color")); });
    }

    public static string SetPass(Material material, int pass) { return Outcome(() => material.SetPass(pass)); }

    public static string Render(Renderer renderer, int index) { return Done(() => renderer.Render(index)); }

    // Every renderer member but the immediate draw.
    public static string RendererMembers(Renderer renderer, Material a, Material b, Material destroyed, Transform root, MaterialPropertyBlock block)
    {
        Checks checks = new Checks();
        checks.Add("enabled", renderer.enabled);
        renderer.enabled = false;
        checks.Add("enabled after", renderer.enabled);
        renderer.castShadows = false;
        renderer.receiveShadows = false;
        checks.Add("shadows", renderer.castShadows + " " + renderer.receiveShadows);
        renderer.lightmapIndex = 3;
        checks.Add("lightmapIndex", renderer.lightmapIndex);
        renderer.lightmapTilingOffset = new Vector4(0.5F, 0.25F, 0.125F, 1F);
        checks.Add("lightmapTilingOffset", V(renderer.lightmapTilingOffset));
        renderer.useLightProbes = true;
        renderer.lightProbeAnchor = root;
        checks.Add("light probes", renderer.useLightProbes + " " + (renderer.lightProbeAnchor == root));
        checks.Add("isVisible", renderer.isVisible);
        checks.Add("bounds", renderer.bounds.center.x.ToString(CultureInfo.InvariantCulture));

        // Three slots; material = and sharedMaterial = replace the first and keep the others.
        renderer.sharedMaterials = new Material[] { a, b, b };
        checks.Add("sharedMaterials", Names(renderer.sharedMaterials));
        renderer.material = b;
        checks.Add("set material", Names(renderer.sharedMaterials));
        renderer.sharedMaterial = a;
        checks.Add("set sharedMaterial", Names(renderer.sharedMaterials) + " " + renderer.sharedMaterial.name);
        renderer.materials = new Material[] { b, destroyed, null, a };
        checks.Add("set materials with destroyed", Names(renderer.sharedMaterials));
        checks.Add("set sharedMaterials null", Outcome(() => { renderer.sharedMaterials = null; return "done"; }));
        checks.Add("set materials null", Outcome(() => { renderer.materials = null; return "done"; }));
        renderer.sharedMaterials = new Material[] { a, b };
        Material own = renderer.material;
        checks.Add("material", (own != a) + " " + (renderer.sharedMaterial == own) + " " + (renderer.material == own));
        Material[] owns = renderer.materials;
        checks.Add("materials", owns.Length + " " + (owns[0] == own) + " " + (owns[1] != b) + " " + (renderer.sharedMaterials[1] == owns[1]));

        renderer.SetPropertyBlock(block);
        renderer.SetPropertyBlock(null);
        checks.Add("SetPropertyBlock", "done");

        Set(renderer, "staticBatchRootTransform", root);
        checks.Add("staticBatchRootTransform", (Transform)Get(renderer, "staticBatchRootTransform") == root);
        checks.Add("static batch", Get(renderer, "staticBatchIndex") + " " + renderer.isPartOfStaticBatch);
        SetSubsetIndex(renderer, 3, 7);
        checks.Add("SetSubsetIndex", renderer.sharedMaterials.Length);
        checks.Add("SetSubsetIndex(-1)", Done(() => SetSubsetIndex(renderer, -1, 5)) + " " + renderer.sharedMaterials.Length);
        checks.Add("localToWorldMatrix", F(renderer.localToWorldMatrix.m03) + " " + F(renderer.worldToLocalMatrix.m03));
        Set(renderer, "staticBatchRootTransform", null);
        return checks.ToString();
    }

    public static string SetMaterials(Renderer renderer, Material a, Material destroyed)
    {
        renderer.materials = new Material[] { a, destroyed, null };
        return Names(renderer.sharedMaterials);
    }

    public static string ProjectorMembers(Projector projector, Material material)
    {
        Checks checks = new Checks();
        projector.nearClipPlane = -1F;
        projector.farClipPlane = 250F;
        projector.fieldOfView = 200F;
        projector.aspectRatio = 0F;
        projector.orthographic = true;
        projector.orthographicSize = 3.5F;
        projector.ignoreLayers = -2;
        projector.material = material;
        checks.Add("near", F(projector.nearClipPlane)).Add("far", F(projector.farClipPlane)).Add("fov", F(projector.fieldOfView));
        checks.Add("aspect", F(projector.aspectRatio)).Add("orthographic", projector.orthographic);
        checks.Add("orthographicSize", F(projector.orthographicSize)).Add("ignoreLayers", projector.ignoreLayers);
        checks.Add("material", projector.material == material);
        return checks.ToString();
    }

    public static string SkyboxMembers(Skybox skybox, Material material, Material destroyed)
    {
        Checks checks = new Checks();
        checks.Add("material before", skybox.material == null);
        skybox.material = material;
        checks.Add("material", skybox.material == material);
        skybox.material = destroyed;
        checks.Add("material destroyed", skybox.material == null);
        return checks.ToString();
    }

    public static string LensFlareMembers(LensFlare lensFlare, Flare flare)
    {
        Checks checks = new Checks();
        checks.Add("flare before", lensFlare.flare == null);
        lensFlare.flare = flare;
        checks.Add("flare", lensFlare.flare == flare);
        lensFlare.brightness = 2.5F;
        checks.Add("brightness", F(lensFlare.brightness));
        lensFlare.color = new Color(0.5F, 1.5F, -1F, 0.25F);
        checks.Add("color", C(lensFlare.color));
        lensFlare.flare = null;
        checks.Add("flare null", lensFlare.flare == null);
        return checks.ToString();
    }

    public static string TextMeshMembers(TextMesh textMesh, Font font)
    {
        Checks checks = new Checks();
        textMesh.text = "Grüße";
        checks.Add("text", textMesh.text);
        textMesh.font = font;
        checks.Add("font", textMesh.font == font);
        textMesh.fontSize = 24;
        textMesh.fontStyle = FontStyle.BoldAndItalic;
        textMesh.offsetZ = -0.5F;
        textMesh.alignment = TextAlignment.Right;
        textMesh.anchor = TextAnchor.LowerCenter;
        textMesh.characterSize = 0.25F;
        textMesh.lineSpacing = 1.5F;
        textMesh.tabSize = 8F;
        textMesh.richText = false;
        checks.Add("fontSize", textMesh.fontSize).Add("fontStyle", textMesh.fontStyle).Add("offsetZ", F(textMesh.offsetZ));
        checks.Add("alignment", textMesh.alignment).Add("anchor", textMesh.anchor).Add("characterSize", F(textMesh.characterSize));
        checks.Add("lineSpacing", F(textMesh.lineSpacing)).Add("tabSize", F(textMesh.tabSize)).Add("richText", textMesh.richText);
        return checks.ToString();
    }

    public static string SetTextMeshColor(TextMesh textMesh, float r, float g, float b, float a)
    {
        textMesh.color = new Color(r, g, b, a);
        return C(textMesh.color);
    }

    // Each member on a wrapper whose engine object is gone: the empty null-reference exception.
    public static string DestroyedMembers(Material material, Renderer renderer, Projector projector, Skybox skybox, LensFlare lensFlare, TextMesh textMesh)
    {
        Func<object>[] calls = {
            () => material.shader, () => { material.shader = null; return 0; }, () => { material.SetColor("_C", Color.white); return 0; },
            () => material.GetColor("_C"), () => { material.SetTexture("_T", null); return 0; }, () => material.GetTexture("_T"),
            () => material.GetTextureOffset("_T"), () => material.GetTextureScale("_T"), () => { material.SetTextureOffset("_T", Vector2.zero); return 0; },
            () => { material.SetTextureScale("_T", Vector2.zero); return 0; }, () => { material.SetMatrix("_M", Matrix4x4.identity); return 0; },
            () => material.GetMatrix("_M"), () => { material.SetFloat("_F", 1F); return 0; }, () => material.GetFloat("_F"),
            () => { material.SetBuffer("_B", null); return 0; }, () => material.HasProperty("_F"), () => material.GetTag("QUEUE", false, ""),
            () => { material.Lerp(material, material, 0F); return 0; }, () => material.passCount, () => material.SetPass(0), () => material.renderQueue,
            () => { material.renderQueue = 1; return 0; }, () => material.shaderKeywords, () => { material.shaderKeywords = new string[0]; return 0; },
            () => Get(renderer, "staticBatchRootTransform"), () => { Set(renderer, "staticBatchRootTransform", null); return 0; },
            () => Get(renderer, "staticBatchIndex"), () => { SetSubsetIndex(renderer, 0, 0); return 0; }, () => renderer.isPartOfStaticBatch, () => renderer.worldToLocalMatrix,
            () => renderer.localToWorldMatrix, () => renderer.enabled, () => { renderer.enabled = true; return 0; }, () => renderer.castShadows,
            () => { renderer.castShadows = true; return 0; }, () => renderer.receiveShadows, () => { renderer.receiveShadows = true; return 0; },
            () => renderer.material, () => { renderer.material = null; return 0; }, () => renderer.sharedMaterial, () => { renderer.sharedMaterial = null; return 0; },
            () => renderer.sharedMaterials, () => { renderer.sharedMaterials = new Material[0]; return 0; }, () => renderer.materials,
            () => { renderer.materials = new Material[0]; return 0; }, () => renderer.bounds, () => renderer.lightmapIndex, () => { renderer.lightmapIndex = 1; return 0; },
            () => renderer.lightmapTilingOffset, () => { renderer.lightmapTilingOffset = Vector4.zero; return 0; }, () => renderer.isVisible,
            () => renderer.useLightProbes, () => { renderer.useLightProbes = true; return 0; }, () => renderer.lightProbeAnchor,
            () => { renderer.lightProbeAnchor = null; return 0; }, () => { renderer.SetPropertyBlock(null); return 0; },
            () => projector.nearClipPlane, () => { projector.nearClipPlane = 1F; return 0; }, () => projector.farClipPlane, () => { projector.farClipPlane = 1F; return 0; },
            () => projector.fieldOfView, () => { projector.fieldOfView = 1F; return 0; }, () => projector.aspectRatio, () => { projector.aspectRatio = 1F; return 0; },
            () => projector.orthographic, () => { projector.orthographic = true; return 0; }, () => projector.orthographicSize,
            () => { projector.orthographicSize = 1F; return 0; }, () => projector.ignoreLayers, () => { projector.ignoreLayers = 1; return 0; },
            () => projector.material, () => { projector.material = null; return 0; },
            () => skybox.material, () => { skybox.material = null; return 0; },
            () => lensFlare.flare, () => { lensFlare.flare = null; return 0; }, () => lensFlare.brightness, () => { lensFlare.brightness = 1F; return 0; },
            () => lensFlare.color, () => { lensFlare.color = Color.white; return 0; },
            () => textMesh.text, () => { textMesh.text = "x"; return 0; }, () => textMesh.font, () => { textMesh.font = null; return 0; },
            () => textMesh.fontSize, () => { textMesh.fontSize = 1; return 0; }, () => textMesh.fontStyle, () => { textMesh.fontStyle = FontStyle.Bold; return 0; },
            () => textMesh.offsetZ, () => { textMesh.offsetZ = 1F; return 0; }, () => textMesh.alignment, () => { textMesh.alignment = TextAlignment.Left; return 0; },
            () => textMesh.anchor, () => { textMesh.anchor = TextAnchor.UpperLeft; return 0; }, () => textMesh.characterSize,
            () => { textMesh.characterSize = 1F; return 0; }, () => textMesh.lineSpacing, () => { textMesh.lineSpacing = 1F; return 0; },
            () => textMesh.tabSize, () => { textMesh.tabSize = 1F; return 0; }, () => textMesh.richText, () => { textMesh.richText = true; return 0; },
            () => textMesh.color, () => { textMesh.color = Color.white; return 0; },
        };
        // The calls that did not raise the empty null-reference exception, by position, and the count.
        string failures = "";
        for (int i = 0; i < calls.Length; ++i)
        {
            string outcome = Outcome(calls[i]);
            if (outcome != "NullReferenceException: ")
                failures += " " + i + "=" + outcome;
        }
        return calls.Length + failures;
    }
}
