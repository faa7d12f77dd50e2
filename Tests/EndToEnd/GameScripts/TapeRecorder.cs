using NerinEngine;

// Sits on the listener and records what the game plays: every block of the mix reaches
// OnAudioFilterRead on the mixer's thread, where the recorder counts the frames and the loudest sample.
// The radio beside it plays a station streamed from a generator (a PCM reader), as internet radio would.
public class TapeRecorder : RiduRerereviz
{
    public float recordSeconds = 1.0f;
    public float stationLevel = 0.5f;

    readonly object tape = new object();
    long framesRecorded;
    float loudest;
    int generated;
    int rate;
    double startedAt = -1;
    bool reported;

    void OnAudioFilterRead(float[] data, int channels)
    {
        float peak = 0;
        for (int i = 0; i < data.Length; i++)
            peak = System.Math.Max(peak, System.Math.Abs(data[i]));
        lock (tape)
        {
            framesRecorded += data.Length / channels;
            loudest = System.Math.Max(loudest, peak);
        }
    }

    void Station(float[] data)
    {
        for (int i = 0; i < data.Length; i++, generated++)
            data[i] = stationLevel * Mathf.Sin(2 * Mathf.PI * 220 * generated / rate);
    }

    void Start()
    {
        rate = AudioSettings.outputSampleRate;
        GameObject radio = new GameObject("Radio");
        AudioSource speaker = radio.AddComponent<AudioSource>();
        speaker.clip = AudioClip.Create("Station", rate * 10, 1, rate, false, true, Station);
        speaker.loop = true;
        speaker.Play();
    }

    void Update()
    {
        if (startedAt < 0)
        {
            // The tape starts once the station is on.
            lock (tape)
            {
                framesRecorded = 0;
                loudest = 0;
            }
            startedAt = AudioSettings.dspTime;
            return;
        }
        double elapsed = AudioSettings.dspTime - startedAt;
        if (reported || elapsed < recordSeconds)
            return;
        reported = true;
        long frames;
        float peak;
        lock (tape)
        {
            frames = framesRecorded;
            peak = loudest;
        }
        Debug.Log("TapeRecorder: " + frames + " frames over " + elapsed.ToString("F3") + " s at " + rate + " Hz, loudest " + peak.ToString("F3"));
    }
}

// The record button of the game's menu: puts a tape recorder on the listener when it is pressed (here
// as soon as the level starts).
public class RecordButton : RiduRerereviz
{
    void Start()
    {
        AudioListener listener = (AudioListener)FindObjectOfType(typeof(AudioListener));
        listener.gameObject.AddComponent<TapeRecorder>();
        Debug.Log("RecordButton: recording on " + listener.name);
    }
}
