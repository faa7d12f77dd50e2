using System;
using System.Collections.Generic;
using System.Globalization;
using NerinEngine;

// The screen, render textures and movie textures as scripts use them; the tests check the engine side.
public static class ScreenScripts
{
    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }
    static string Res(Resolution r) { return r.width + "x" + r.height + "@" + r.refreshRate; }

    public static string Read()
    {
        Resolution[] modes = Screen.resolutions;
        return new Checks().Add("resolutions", modes.Length).Add("first resolution", modes.Length > 0 ? Res(modes[0]) : "none")
            .Add("currentResolution", Res(Screen.currentResolution)).Add("width", Screen.width).Add("height", Screen.height)
            .Add("dpi", F(Screen.dpi)).Add("fullScreen", Screen.fullScreen).Add("sleepTimeout", Screen.sleepTimeout)
            .Add("orientation", Screen.orientation).ToString();
    }

    // The record as the engine wrote it, copied into the caller's buffer.
    public static void CurrentResolutionInto(ref Resolution result) { result = Screen.currentResolution; }

    public static void Request(int width, int height, bool fullscreen, int refreshRate) { Screen.SetResolution(width, height, fullscreen, refreshRate); }
    public static void SetFullScreen(bool value) { Screen.fullScreen = value; }

    public static string Cursor(bool show, bool locked)
    {
        Screen.showCursor = show;
        Screen.lockCursor = locked;
        return Screen.showCursor + " " + Screen.lockCursor;
    }

    public static string Autorotate(bool portrait, bool upsideDown, bool left, bool right)
    {
        Screen.autorotateToPortrait = portrait;
        Screen.autorotateToPortraitUpsideDown = upsideDown;
        Screen.autorotateToLandscapeLeft = left;
        Screen.autorotateToLandscapeRight = right;
        return Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " + Screen.autorotateToLandscapeLeft + " "
            + Screen.autorotateToLandscapeRight;
    }

    // The orientation reported before and after asking for another one.
    public static string Orientation(int requested)
    {
        ScreenOrientation before = Screen.orientation;
        Screen.orientation = (ScreenOrientation)requested;
        return before + " " + Screen.orientation;
    }

    public static int SleepTimeout(int value) { Screen.sleepTimeout = value; return Screen.sleepTimeout; }
}

public static class RenderTextureScripts
{
    public static RenderTexture Make(int width, int height, int depth) { return new RenderTexture(width, height, depth); }
    public static RenderTexture MakeWithFormat(int width, int height, int depth, int format, int readWrite)
    {
        return new RenderTexture(width, height, depth, (RenderTextureFormat)format, (RenderTextureReadWrite)readWrite);
    }

    public static int Depth(RenderTexture rt, int bits) { rt.depth = bits; return rt.depth; }

    public static string PowerOfTwo(RenderTexture rt, int width, int height)
    {
        rt.width = width;
        rt.height = height;
        bool before = rt.isPowerOfTwo;
        rt.isPowerOfTwo = !before;
        return before + " " + rt.isPowerOfTwo + " " + rt.width + "x" + rt.height;
    }

    // kind 0: cube map, then isVolume = false; 1: volume, then isCubemap = false; 2: isCubemap = true;
    // 3: isVolume = true.
    public static string Dimension(RenderTexture rt, int kind)
    {
        switch (kind)
        {
            case 0: rt.isCubemap = true; rt.isVolume = false; break;
            case 1: rt.isVolume = true; rt.isCubemap = false; break;
            case 2: rt.isCubemap = true; break;
            default: rt.isVolume = true; break;
        }
        return rt.isCubemap + " " + rt.isVolume;
    }

    public static string Settings(RenderTexture rt)
    {
        rt.format = RenderTextureFormat.ARGBHalf;
        rt.useMipMap = true;
        rt.volumeDepth = 4;
        rt.antiAliasing = 2;
        rt.enableRandomWrite = true;
        return new Checks().Add("format", rt.format).Add("useMipMap", rt.useMipMap).Add("volumeDepth", rt.volumeDepth)
            .Add("antiAliasing", rt.antiAliasing).Add("enableRandomWrite", rt.enableRandomWrite).Add("sRGB", rt.sRGB).ToString();
    }

    public static int AntiAliasing(RenderTexture rt, int value) { rt.antiAliasing = value; return rt.antiAliasing; }

    // Create, IsCreated, a refused resize, the discards, Release.
    public static string Lifecycle(RenderTexture rt)
    {
        Checks checks = new Checks().Add("created before", rt.IsCreated()).Add("Create", rt.Create()).Add("created", rt.IsCreated());
        rt.width = 2 * rt.width;
        checks.Add("width while created", rt.width);
        rt.DiscardContents();
        rt.DiscardContents(true, false);
        rt.MarkRestoreExpected();
        rt.Release();
        return checks.Add("created after Release", rt.IsCreated()).ToString();
    }

    public static void ColorBufferInto(RenderTexture rt, ref RenderBuffer result) { result = rt.colorBuffer; }
    public static void DepthBufferInto(RenderTexture rt, ref RenderBuffer result) { result = rt.depthBuffer; }

    public static string Active(RenderTexture rt)
    {
        Checks checks = new Checks().Add("active at first", RenderTexture.active == null);
        RenderTexture.active = rt;
        checks.Add("active", RenderTexture.active == rt);
        RenderTexture.active = null;
        return checks.Add("active after null", RenderTexture.active == null).ToString();
    }

    public static string Enabled(bool value)
    {
        bool before = RenderTexture.enabled;
        RenderTexture.enabled = value;
        bool now = RenderTexture.enabled;
        RenderTexture.enabled = before;
        return now.ToString();
    }

    public static RenderTexture Temporary(int width, int height, int depth) { return RenderTexture.GetTemporary(width, height, depth); }
    public static void Release(RenderTexture rt) { RenderTexture.ReleaseTemporary(rt); }

    public static void SetGlobal(RenderTexture rt, string name) { rt.SetGlobalShaderProperty(name); }

    public static string TexelOffset(RenderTexture rt)
    {
        Vector2 offset = rt.GetTexelOffset();
        return offset.x.ToString(CultureInfo.InvariantCulture) + " " + offset.y.ToString(CultureInfo.InvariantCulture);
    }

    public static bool SupportsStencil(RenderTexture rt) { return RenderTexture.SupportsStencil(rt); }

    // Each member on a destroyed render texture: the members that must raise the empty null-reference
    // exception and did not, and the members that must not raise and did.
    public static string Destroyed(RenderTexture rt)
    {
        List<string> wrong = new List<string>();
        Action<string, Action> raises = (name, call) => {
            try { call(); wrong.Add(name + ": no exception"); }
            catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        Action<string, Action> quiet = (name, call) => {
            try { call(); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        raises("width", () => { var x = rt.width; });
        raises("set_width", () => { rt.width = 1; });
        raises("height", () => { var x = rt.height; });
        raises("set_height", () => { rt.height = 1; });
        raises("depth", () => { var x = rt.depth; });
        raises("set_depth", () => { rt.depth = 1; });
        raises("isPowerOfTwo", () => { var x = rt.isPowerOfTwo; });
        raises("set_isPowerOfTwo", () => { rt.isPowerOfTwo = true; });
        raises("sRGB", () => { var x = rt.sRGB; });
        raises("format", () => { var x = rt.format; });
        raises("set_format", () => { rt.format = RenderTextureFormat.ARGB32; });
        raises("useMipMap", () => { var x = rt.useMipMap; });
        raises("set_useMipMap", () => { rt.useMipMap = true; });
        raises("isCubemap", () => { var x = rt.isCubemap; });
        raises("set_isCubemap", () => { rt.isCubemap = true; });
        raises("isVolume", () => { var x = rt.isVolume; });
        raises("set_isVolume", () => { rt.isVolume = true; });
        raises("volumeDepth", () => { var x = rt.volumeDepth; });
        raises("set_volumeDepth", () => { rt.volumeDepth = 1; });
        raises("antiAliasing", () => { var x = rt.antiAliasing; });
        raises("set_antiAliasing", () => { rt.antiAliasing = 1; });
        raises("enableRandomWrite", () => { var x = rt.enableRandomWrite; });
        raises("set_enableRandomWrite", () => { rt.enableRandomWrite = true; });
        raises("Create", () => { rt.Create(); });
        raises("Release", () => { rt.Release(); });
        raises("IsCreated", () => { rt.IsCreated(); });
        raises("DiscardContents", () => { rt.DiscardContents(); });
        raises("DiscardContents(bool, bool)", () => { rt.DiscardContents(true, true); });
        raises("MarkRestoreExpected", () => { rt.MarkRestoreExpected(); });
        raises("SetGlobalShaderProperty", () => { rt.SetGlobalShaderProperty("_X"); });
        quiet("ReleaseTemporary", () => { RenderTexture.ReleaseTemporary(rt); });
        quiet("colorBuffer", () => { var x = rt.colorBuffer; });
        quiet("depthBuffer", () => { var x = rt.depthBuffer; });
        quiet("set_active", () => { RenderTexture.active = rt; });
        quiet("SupportsStencil", () => { RenderTexture.SupportsStencil(rt); });
        quiet("GetTexelOffset", () => { rt.GetTexelOffset(); });
        return string.Join("\n", wrong.ToArray());
    }
}

public static class MovieTextureScripts
{
    public static string Use(MovieTexture movie)
    {
        movie.loop = true;
        Checks checks = new Checks().Add("loop", movie.loop);
        movie.Play();
        checks.Add("isPlaying after Play", movie.isPlaying);
        movie.Pause();
        movie.Stop();
        movie.loop = false;
        return checks.Add("loop after", movie.loop).Add("isPlaying", movie.isPlaying).Add("isReadyToPlay", movie.isReadyToPlay)
            .Add("duration", movie.duration.ToString("F3", CultureInfo.InvariantCulture)).Add("audioClip", movie.audioClip == null).ToString();
    }

    public static string Destroyed(MovieTexture movie)
    {
        List<string> wrong = new List<string>();
        Action<string, Action> raises = (name, call) => {
            try { call(); wrong.Add(name + ": no exception"); }
            catch (NullReferenceException e) { if (e.Message != "") wrong.Add(name + ": '" + e.Message + "'"); }
            catch (Exception e) { wrong.Add(name + ": " + e.GetType().Name); }
        };
        raises("Play", () => { movie.Play(); });
        raises("Stop", () => { movie.Stop(); });
        raises("Pause", () => { movie.Pause(); });
        raises("audioClip", () => { var x = movie.audioClip; });
        raises("loop", () => { var x = movie.loop; });
        raises("set_loop", () => { movie.loop = true; });
        raises("isPlaying", () => { var x = movie.isPlaying; });
        raises("isReadyToPlay", () => { var x = movie.isReadyToPlay; });
        raises("duration", () => { var x = movie.duration; });
        return string.Join("\n", wrong.ToArray());
    }
}
