using System.Globalization;
using NerinEngine;

// On the sub-emitter level: a frame clock of 20 frames a second; after each frame's particle update logs
// the particle counts of "Rockets", "Flash" and "Sparks" and where the first particle of each of the two
// sub-emitters is: "SubEmitterLog: frame 16 rockets 3 flash 6 at <x> <y> <z> sparks 0";
// quits in frame 40.
public class SubEmitterLog : RiduRerereviz
{
    int frames;
    bool quitting;
    ParticleSystem rockets;
    ParticleSystem flash;
    ParticleSystem sparks;
    ParticleSystem.Particle[] particles = new ParticleSystem.Particle[64];

    static string Number(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    string Where(ParticleSystem system)
    {
        int count = system.GetParticles(particles);
        string text = " " + count;
        for (int i = 0; i < count; ++i)
        {
            Vector3 p = particles[i].position;
            text += " at " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
        }
        return text;
    }

    void Start()
    {
        Time.captureFramerate = 20;
        rockets = GameObject.Find("Rockets").GetComponent<ParticleSystem>();
        flash = GameObject.Find("Flash").GetComponent<ParticleSystem>();
        sparks = GameObject.Find("Sparks").GetComponent<ParticleSystem>();
    }

    void LateUpdate()
    {
        ++frames;
        Debug.Log("SubEmitterLog: frame " + frames + " rockets" + Where(rockets) + " flash" + Where(flash) + " sparks" + Where(sparks));
        if (frames == 40)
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
