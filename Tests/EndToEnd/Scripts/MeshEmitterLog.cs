using System.Globalization;
using NerinEngine;

// Beside a mesh emitter of the older particle components: a frame clock of 20 frames a second; in each of
// the first 10 frames logs the emitter's particles as the last particle update left them,
// "MeshEmitterLog: frame 3 particle 0 at <x> <y> <z> velocity <x> <y> <z> energy <energy> of <start>"
// (round-trip floats); quits in frame 12.
public class MeshEmitterLog : RiduRerereviz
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
            Debug.Log("MeshEmitterLog: no emitter");
    }

    void LateUpdate()
    {
        ++frames;
        if (frames <= 10)
        {
            Particle[] particles = emitter.particles;
            for (int i = 0; i < particles.Length; ++i)
            {
                Vector3 p = particles[i].position;
                Vector3 v = particles[i].velocity;
                Debug.Log("MeshEmitterLog: frame " + frames + " particle " + i + " at " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z)
                          + " velocity " + Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + " energy " + Number(particles[i].energy)
                          + " of " + Number(particles[i].startEnergy));
            }
        }
        if (frames == 12)
        {
            quitting = true;
            Application.Quit();
        }
    }

    void OnApplicationQuit()
    {
        if (!quitting)
            Application.CancelQuit();
    }
}
