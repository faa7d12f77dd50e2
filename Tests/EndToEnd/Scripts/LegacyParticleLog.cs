using System.Globalization;
using NerinEngine;

// Beside an emitter of the older particle components: a frame clock of 20 frames a second; at each frame
// logs the emitter's particles as the last particle update left them, "LegacyParticleLog: frame 12
// particle 0 at <x> <y> <z> energy <energy> of <start> color <r> <g> <b> <a>" (round-trip floats), and each
// collision message, "LegacyParticleLog: frame 13 collision with Floor"; quits in frame 50.
public class LegacyParticleLog : RiduRerereviz
{
    int frames;
    bool quitting;
    ParticleEmitter emitter;

    static string Number(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    void Start()
    {
        Time.captureFramerate = 20;
        emitter = GetComponent<ParticleEmitter>();
        if (emitter == null)
            Debug.Log("LegacyParticleLog: no emitter");
    }

    void LateUpdate()
    {
        ++frames;
        Particle[] particles = emitter.particles;
        for (int i = 0; i < particles.Length; ++i)
        {
            Vector3 p = particles[i].position;
            Color c = particles[i].color;
            Debug.Log("LegacyParticleLog: frame " + frames + " particle " + i + " at " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z)
                      + " energy " + Number(particles[i].energy) + " of " + Number(particles[i].startEnergy) + " color " + Number(c.r) + " "
                      + Number(c.g) + " " + Number(c.b) + " " + Number(c.a));
        }
        if (frames == 50)
        {
            quitting = true;
            Application.Quit();
        }
    }

    void OnParticleCollision(GameObject other)
    {
        Debug.Log("LegacyParticleLog: frame " + frames + " collision with " + other.name);
    }

    void OnApplicationQuit()
    {
        if (!quitting)
            Application.CancelQuit();
    }
}
