using System.Globalization;
using NerinEngine;

// Beside the sample game's level: keeps the game playing for 300 frames on a frame clock (Time.captureFramerate:
// 50 frames a second, from frame 151 on 25, so that those frames take two simulation steps each),
// cancelling the quits asked for before then. After each frame's particle update it logs the frame's time
// step (as a round-trip float) and the particle counts of "Smoke" and "Sparks":
// "SmokeCounts: frame 12 dt 0.02 smoke 3 sparks 0"; at the start, the fixed step once.
public class SmokeCounts : RiduRerereviz
{
    int frames;
    bool quitting;
    ParticleSystem smoke;
    ParticleSystem sparks;

    void Start()
    {
        Time.captureFramerate = 50;
        Debug.Log("SmokeCounts: fixed step " + Time.fixedDeltaTime.ToString("R", CultureInfo.InvariantCulture));
    }

    void LateUpdate()
    {
        ++frames;
        if (smoke == null || sparks == null)
        {
            GameObject smokeObject = GameObject.Find("Smoke");
            GameObject sparksObject = GameObject.Find("Sparks");
            if (smokeObject == null || sparksObject == null)
            {
                Debug.Log("SmokeCounts: the level has no smoke or no sparks");
                return;
            }
            smoke = smokeObject.GetComponent<ParticleSystem>();
            sparks = sparksObject.GetComponent<ParticleSystem>();
        }
        Debug.Log("SmokeCounts: frame " + frames + " dt " + Time.deltaTime.ToString("R", CultureInfo.InvariantCulture) + " smoke "
                  + smoke.particleCount + " sparks " + sparks.particleCount);
        if (frames == 150)
            Time.captureFramerate = 25;
        if (frames == 300)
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
