using System.Globalization;
using NerinEngine;

// Lists, after the frame CENSUS_FRAME (5 by default), the level's lights, audio sources and animators with
// the settings a written level gave them, one line each, for the written-game tests.
public class SceneCensus : RiduRerereviz
{
    int frames;
    int reportFrame = 5;

    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    void Awake()
    {
        string frame = System.Environment.GetEnvironmentVariable("CENSUS_FRAME");
        if (!string.IsNullOrEmpty(frame))
            reportFrame = int.Parse(frame, CultureInfo.InvariantCulture);
    }

    void Update()
    {
        if (++frames != reportFrame)
            return;
        Object[] lights = FindObjectsOfType(typeof(Light));
        Debug.Log("Census lights " + lights.Length);
        foreach (Light light in lights)
            Debug.Log("Census light " + light.name + " type " + light.type + " intensity " + F(light.intensity) + " range " + F(light.range) +
                      " shadows " + light.shadows + " bias " + F(light.shadowBias) + " strength " + F(light.shadowStrength) + " lights on it " +
                      light.GetComponents<Light>().Length);
        foreach (AudioSource source in FindObjectsOfType(typeof(AudioSource)))
            Debug.Log("Census source " + source.name + " playing " + source.isPlaying + " playOnAwake " + source.playOnAwake + " pitch " +
                      F(source.pitch) + " priority " + source.priority + " rolloff " + source.rolloffMode + " clip " +
                      (source.clip != null ? source.clip.name : "none"));
        foreach (Animator animator in FindObjectsOfType(typeof(Animator)))
            Debug.Log("Census animator " + animator.name + " applyRootMotion " + animator.applyRootMotion + " animatePhysics " +
                      animator.animatePhysics + " cullingMode " + animator.cullingMode);
    }
}
