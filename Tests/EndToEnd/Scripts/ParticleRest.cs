using System.Globalization;
using NerinEngine;

// On the particle rest level: keeps the game playing on a frame clock of 20 frames a second, cancelling the
// quits asked for before its own. After each frame's particle update it logs every particle of "Drops":
// "ParticleRest: frame 40 particle 2 at <x> <y> <z> life <remaining> of <start>" (round-trip floats);
// in frame 40 it asks for "shot.png" (the frame those particles are drawn in) and quits in frame 46.
public class ParticleRest : RiduRerereviz
{
    int frames;
    bool quitting;
    ParticleSystem drops;
    ParticleSystem.Particle[] particles = new ParticleSystem.Particle[64];

    static string Number(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    void Start()
    {
        Time.captureFramerate = 20;
        drops = GameObject.Find("Drops").GetComponent<ParticleSystem>();
    }

    void LateUpdate()
    {
        ++frames;
        int count = drops.GetParticles(particles);
        for (int i = 0; i < count; ++i)
        {
            Vector3 p = particles[i].position;
            Debug.Log("ParticleRest: frame " + frames + " particle " + i + " at " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z)
                      + " life " + Number(particles[i].lifetime) + " of " + Number(particles[i].startLifetime));
        }
        if (frames == 40)
            Application.CaptureScreenshot("shot.png");
        if (frames == 46)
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
