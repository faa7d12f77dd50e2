using NerinEngine;

// On the camera of a level with two particle systems, "Seen" in front of the camera and "Behind" behind
// it: plays 80 frames on a frame clock of 50 frames a second and logs, after each frame's particle update,
// both systems' particle counts: "CullingCounts: frame 12 seen 3 behind 3". Batch mode draws nothing by
// itself: the script renders the camera once in frame 30 and in every frame from 60 to 70.
public class CullingCounts : RiduRerereviz
{
    int frames;
    ParticleSystem seen;
    ParticleSystem behind;

    void Start()
    {
        Time.captureFramerate = 50;
        seen = GameObject.Find("Seen").GetComponent<ParticleSystem>();
        behind = GameObject.Find("Behind").GetComponent<ParticleSystem>();
    }

    void LateUpdate()
    {
        ++frames;
        if (frames == 30 || (frames >= 60 && frames <= 70))
            camera.Render();
        Debug.Log("CullingCounts: frame " + frames + " seen " + seen.particleCount + " behind " + behind.particleCount);
        if (frames == 80)
            Application.Quit();
    }
}
