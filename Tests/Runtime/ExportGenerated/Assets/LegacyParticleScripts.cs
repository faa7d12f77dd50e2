using System;
using System.Globalization;
using System.Runtime.InteropServices;
using NerinEngine;

// Scripts of the older particle components' and the trail and line renderers' binding tests: each returns
// what it saw as space-separated "label=value" pairs.
public static class LegacyParticleScripts
{
    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }
    // A value known to a few decimals, rounded to a whole number.
    static string W(float v) { return ((int)Math.Round(v)).ToString(CultureInfo.InvariantCulture); }

    public static string Sizes()
    {
        return Marshal.SizeOf(typeof(Particle)) + " " + Marshal.SizeOf(typeof(Rect)) + " " + Marshal.SizeOf(typeof(Color));
    }

    public static string EmitterSetters(ParticleEmitter emitter)
    {
        emitter.minEnergy = -2;
        emitter.maxSize = -1;
        emitter.angularVelocity = -2;
        emitter.emitterVelocityScale = -0.5F;
        emitter.worldVelocity = new Vector3(1, 2, 3);
        emitter.useWorldSpace = false;
        return "minEnergy=" + F(emitter.minEnergy) + " maxSize=" + F(emitter.maxSize) + " angular=" + F(emitter.angularVelocity) + " scale="
            + F(emitter.emitterVelocityScale) + " world=" + F(emitter.worldVelocity.y) + " worldSpace=" + emitter.useWorldSpace;
    }

    // Three records, one without life; then 20000.
    public static string Particles(ParticleEmitter emitter)
    {
        Particle[] particles = new Particle[3];
        for (int i = 0; i < 3; ++i)
        {
            particles[i].position = new Vector3(i, 0, 0);
            particles[i].energy = i == 1 ? 0 : 2;
            particles[i].startEnergy = 1;
            particles[i].rotation = 90;
            particles[i].color = new Color(2, -1, 0.5F, 1);
        }
        emitter.particles = particles;
        int kept = emitter.particleCount;
        Particle[] back = emitter.particles;
        string first = "kept=" + kept + " length=" + back.Length + " x1=" + F(back[1].position.x) + " start=" + F(back[1].startEnergy)
            + " rotation=" + W(back[0].rotation) + " g=" + F(back[0].color.g);
        emitter.particles = new Particle[20000];
        int none = emitter.particleCount;
        Particle[] many = new Particle[20000];
        for (int i = 0; i < many.Length; ++i)
            many[i].energy = 1;
        emitter.particles = many;
        int limited = emitter.particleCount;
        emitter.particles = null;
        return first + " none=" + none + " many=" + limited + " cleared=" + emitter.particleCount;
    }

    public static string Emit(ParticleEmitter emitter)
    {
        emitter.ClearParticles();
        emitter.Emit(new Vector3(1, 2, 3), Vector3.zero, 0.5F, 4, new Color(2, -1, 0.5F, 1), 90, 0);
        Particle p = emitter.particles[0];
        emitter.Emit(7);
        return "count=" + emitter.particleCount + " r=" + F(p.color.r) + " g=" + F(p.color.g) + " b=" + W(p.color.b * 255) + " rotation=" + W(p.rotation);
    }

    public static string Animator(ParticleAnimator animator)
    {
        string report = "";
        try
        {
            animator.colorAnimation = new Color[4];
        }
        catch (Exception e)
        {
            report += "four=" + e.GetType().Name + ":" + e.Message + ";";
        }
        try
        {
            animator.colorAnimation = null;
        }
        catch (Exception e)
        {
            report += " null=" + e.GetType().Name;
        }
        Color[] keys = animator.colorAnimation;
        keys[2] = new Color(1, 0, 0.5F, 2);
        animator.colorAnimation = keys;
        animator.autodestruct = true;
        animator.damping = 3;
        return report + " keys=" + animator.colorAnimation.Length + " a0=" + W(animator.colorAnimation[0].a * 255) + " b2="
            + W(animator.colorAnimation[2].b * 255) + " autodestruct=" + animator.autodestruct + " damping=" + F(animator.damping);
    }

    public static string NullColorsOnDestroyed(ParticleAnimator animator)
    {
        try
        {
            animator.colorAnimation = null;
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
        return "none";
    }

    public static string Renderer(ParticleRenderer renderer)
    {
        renderer.uvAnimationXTile = 0;
        int x0 = renderer.uvAnimationXTile;
        renderer.uvAnimationXTile = 4;
        renderer.uvAnimationYTile = 2;
        Rect[] tiles = renderer.uvTiles;
        renderer.uvAnimationCycles = -1;
        renderer.particleRenderMode = (ParticleRenderMode)9;
        renderer.uvTiles = new Rect[] { new Rect(0.5F, 0.25F, 0.5F, 0.75F) };
        string nullTiles = "none";
        try
        {
            renderer.uvTiles = null;
        }
        catch (Exception e)
        {
            nullTiles = e.GetType().Name;
        }
        return "x0=" + x0 + " tiles=" + tiles.Length + " y0=" + F(tiles[0].y) + " cycles=" + F(renderer.uvAnimationCycles) + " mode="
            + (int)renderer.particleRenderMode + " own=" + renderer.uvTiles.Length + ":" + F(renderer.uvTiles[0].height) + " null=" + nullTiles;
    }

    public static string Lines(LineRenderer line, TrailRenderer trail)
    {
        line.SetColors(new Color(2, 0.5F, -1, 1), new Color(0, 0, 0, 3));
        line.SetWidth(0.25F, 2);
        line.SetVertexCount(3);
        line.SetPosition(1, new Vector3(4, 5, 6));
        line.SetPosition(7, new Vector3(1, 1, 1));
        line.useWorldSpace = false;
        trail.time = 2.5F;
        trail.autodestruct = true;
        return "local=" + !line.useWorldSpace + " time=" + F(trail.time) + " autodestruct=" + trail.autodestruct;
    }
}
