using System.Globalization;
using NerinEngine;

// On the particle lanes level: a frame clock of 20 frames a second; after each frame's particle update it
// logs the one particle of each lane's system, "ParticleLaneLog: frame 3 Limited at <x> <y> <z> velocity
// <x> <y> <z> rotation <degrees> size <size>" (round-trip floats); in frame 10 it asks for "lanes.png"
// and quits in frame 12.
public class ParticleLaneLog : RiduRerereviz
{
    static readonly string[] Lanes = {
        "Plain", "Stretched", "Flat", "Upright", "BySpeed", "Spun", "SheetFirst", "SheetSecond", "Limited", "Pushed", "Carried"
    };

    int frames;
    bool quitting;
    ParticleSystem[] systems;
    ParticleSystem.Particle[] particles = new ParticleSystem.Particle[4];

    static string Number(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }

    void Start()
    {
        Time.captureFramerate = 20;
        systems = new ParticleSystem[Lanes.Length];
        for (int i = 0; i < Lanes.Length; ++i)
            systems[i] = GameObject.Find(Lanes[i]).GetComponent<ParticleSystem>();
    }

    void LateUpdate()
    {
        ++frames;
        for (int i = 0; i < Lanes.Length; ++i)
        {
            int count = systems[i].GetParticles(particles);
            for (int p = 0; p < count; ++p)
            {
                Vector3 at = particles[p].position;
                Vector3 v = particles[p].velocity;
                Debug.Log("ParticleLaneLog: frame " + frames + " " + Lanes[i] + " at " + Number(at.x) + " " + Number(at.y) + " " + Number(at.z)
                          + " velocity " + Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + " rotation " + Number(particles[p].rotation)
                          + " size " + Number(particles[p].size));
            }
        }
        if (frames == 10)
            Application.CaptureScreenshot("lanes.png");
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
