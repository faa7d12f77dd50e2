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

    // The members that wait for the particle jobs, by number; each leaves the system playing with
    // particles or easily restarted. -1 asks how many there are.
    public static int Member(ParticleSystem system, int which)
    {
        ParticleSystem.Particle[] one = { Make(1, 2, 0) };
        switch (which)
        {
        case -1: return 45;
        case 0: return (int)system.startDelay;
        case 1: system.startDelay = 0; break;
        case 2: return system.isPlaying ? 1 : 0;
        case 3: return system.isStopped ? 1 : 0;
        case 4: return system.isPaused ? 1 : 0;
        case 5: return system.loop ? 1 : 0;
        case 6: system.loop = true; break;
        case 7: return system.playOnAwake ? 1 : 0;
        case 8: system.playOnAwake = true; break;
        case 9: return (int)system.time;
        case 10: system.time = 0; break;
        case 11: return (int)system.duration;
        case 12: return (int)system.playbackSpeed;
        case 13: system.playbackSpeed = 1; break;
        case 14: return system.particleCount;
        case 15: return system.enableEmission ? 1 : 0;
        case 16: system.enableEmission = true; break;
        case 17: return (int)system.emissionRate;
        case 18: system.emissionRate = 0; break;
        case 19: return (int)system.startSpeed;
        case 20: system.startSpeed = 1; break;
        case 21: return (int)system.startSize;
        case 22: system.startSize = 1; break;
        case 23: return (int)system.startColor.r;
        case 24: system.startColor = Color.white; break;
        case 25: return (int)system.startRotation;
        case 26: system.startRotation = 0; break;
        case 27: return (int)system.startLifetime;
        case 28: system.startLifetime = 100; break;
        case 29: return (int)system.gravityModifier;
        case 30: system.gravityModifier = 0; break;
        case 31: return (int)system.simulationSpace;
        case 32: system.simulationSpace = ParticleSystemSimulationSpace.Local; break;
        case 33: return (int)system.randomSeed;
        case 34: system.randomSeed = 5; break;
        case 35: system.SetParticles(one, 1); break;
        case 36: return system.GetParticles(one);
        case 37: system.Simulate(0.01f, false); break;
        case 38: system.Play(); break;
        case 39: system.Stop(); break;
        case 40: system.Pause(); break;
        case 41: system.Clear(); break;
        case 42: return system.IsAlive() ? 1 : 0;
        case 43: system.Emit(1); break;
        case 44: system.Emit(one[0]); break;
        }
        return 0;
    }
}
