using NerinEngine;

// The level meter of a music player: plays a tone of a known level and shows, a second into it, the
// peak of the source's own signal and of what the listener hears, the master volume being turned down.
// With `lowPass` the tone goes through a low-pass filter whose cut-off lies above anything it holds.
public class VolumeMeter : RiduRerereviz
{
    public float toneLevel = 0.5f;
    public float sourceVolume = 0.8f;
    public float masterVolume = 0.5f;
    public bool lowPass;

    const int kRate = 48000;
    AudioSource source;
    double startedAt;
    bool shown;

    static float Peak(float[] samples)
    {
        float peak = 0;
        foreach (float v in samples)
            peak = Mathf.Max(peak, Mathf.Abs(v));
        return peak;
    }

    void Start()
    {
        AudioListener.volume = masterVolume;
        float[] tone = new float[kRate];
        for (int i = 0; i < tone.Length; i++)
            tone[i] = toneLevel * Mathf.Sin(2 * Mathf.PI * 440 * i / kRate);
        AudioClip clip = AudioClip.Create("Meter tone", kRate, 1, kRate, false, false);
        clip.SetData(tone, 0);
        source = gameObject.AddComponent<AudioSource>();
        if (lowPass)
            gameObject.AddComponent<AudioLowPassFilter>().cutoffFrequency = 22000;
        source.clip = clip;
        source.loop = true;
        source.volume = sourceVolume;
        source.Play();
        startedAt = AudioSettings.dspTime;
    }

    void Update()
    {
        if (shown || AudioSettings.dspTime - startedAt < 1.0)
            return;
        shown = true;
        float[] own = source.GetOutputData(1024, 0);
        float[] heard = AudioListener.GetOutputData(1024, 0);
        Debug.Log("VolumeMeter: source " + Peak(own).ToString("F3") + ", listener " + Peak(heard).ToString("F3") +
                  (lowPass ? " (low-passed)" : ""));
    }
}
