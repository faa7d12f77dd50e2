using System;
using System.Globalization;
using System.Runtime.InteropServices;
using NerinEngine;

// Scripts of the particle system binding tests: each returns what it saw as "label=value" pairs.
public static class ParticleSystemScripts
{
    static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

    static ParticleSystem.Particle Make(float lifetime, float startLifetime, float x)
    {
        ParticleSystem.Particle p = new ParticleSystem.Particle();
        p.position = new Vector3(x, 0, 0);
        p.lifetime = lifetime;
        p.startLifetime = startLifetime;
        p.size = 1;
        return p;
    }

    public static string Sizes()
    {
        return Marshal.SizeOf(typeof(ParticleSystem.Particle)) + " " + Marshal.SizeOf(typeof(ParticleSystem.CollisionEvent));
    }

    // Lifetimes above the start lifetime lowered in the script's array; negative ones dropped.
    public static string SetParticles(ParticleSystem system, int size)
    {
        ParticleSystem.Particle[] particles = { Make(5, 2, 1), Make(1, 2, 2), Make(-1, 2, 3) };
        system.SetParticles(particles, size);
        ParticleSystem.Particle[] back = new ParticleSystem.Particle[5];
        back[4] = Make(7, 7, 7);
        int got = system.GetParticles(back);
        return "count=" + system.particleCount + " got=" + got + " lowered=" + F(particles[0].lifetime) + " untouched=" + F(back[4].lifetime)
            + " first=" + (got > 0 ? F(back[0].position.x) : "-");
    }

    public static string EmitLifetimes(ParticleSystem system)
    {
        system.Emit(Make(0, 1, 0));
        int afterZero = system.particleCount;
        system.Emit(Make(9, 3, 0));
        ParticleSystem.Particle[] back = new ParticleSystem.Particle[1];
        system.GetParticles(back);
        return "zero=" + afterZero + " one=" + system.particleCount + " lifetime=" + F(back[0].lifetime);
    }

    public static string NullGameObject(ParticleSystem system)
    {
        try
        {
            system.GetCollisionEvents(null, new ParticleSystem.CollisionEvent[2]);
            return "no exception";
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
    }

    public static string NoCollider()
    {
        ParticleSystem.CollisionEvent e = new ParticleSystem.CollisionEvent();
        return e.collider == null ? "null" : "object";
    }

    public static string Renderer(ParticleSystemRenderer renderer)
    {
        renderer.maxParticleSize = -1;
        renderer.renderMode = (ParticleSystemRenderMode)7;
        renderer.lengthScale = 3;
        string seen = "max=" + F(renderer.maxParticleSize) + " mode=" + (int)renderer.renderMode + " length=" + F(renderer.lengthScale);
        renderer.mesh = null;
        return seen + " mesh=" + (renderer.mesh == null ? "null" : "set");
    }

    public static float Properties(ParticleSystem system)
    {
        system.startSize = 2.5f;
        system.loop = false;
        system.randomSeed = 77;
        return system.startSize + (system.loop ? 100 : 0) + system.randomSeed;
    }
}
