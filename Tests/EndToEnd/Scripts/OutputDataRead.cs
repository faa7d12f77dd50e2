using System;
using NerinEngine;

// On the main camera, which has the listener: plays a looping 2D clip of 440 Hz at amplitude 0.5 that a
// script reader fills, and a second of the audio clock later reads the source's and then the listener's
// output data once each, logging the largest magnitude of each read; quits 0.6 s after the reads. Gives
// up after 30 s.
public class OutputDataRead : RiduRerereviz
{
    const int kRate = 48000;
    int written;
    AudioSource source;
    double startedAt;
    float readAt = -1;

    void Fill(float[] data)
    {
        for (int i = 0; i < data.Length; ++i, ++written)
            data[i] = (float)(0.5 * Math.Sin(2.0 * Math.PI * 440.0 * written / kRate));
    }

    static float Peak(float[] samples)
    {
        float peak = 0;
        foreach (float v in samples)
            peak = Math.Max(peak, Math.Abs(v));
        return peak;
    }

    void Start()
    {
        source = gameObject.AddComponent<AudioSource>();
        source.clip = AudioClip.Create("OutputDataTone", kRate, 1, kRate, false, false, Fill);
        source.loop = true;
        source.Play();
        startedAt = AudioSettings.dspTime;
    }

    void Update()
    {
        if (readAt < 0 && AudioSettings.dspTime - startedAt >= 1.0)
        {
            readAt = Time.realtimeSinceStartup;
            float[] own = new float[256];
            source.GetOutputData(own, 0);
            float[] output = new float[256];
            AudioListener.GetOutputData(output, 0);
            Debug.Log("OutputDataRead: source peak " + Peak(own).ToString("F3") + ", listener peak " + Peak(output).ToString("F3"));
        }
        if ((readAt >= 0 && Time.realtimeSinceStartup > readAt + 0.6f) || Time.realtimeSinceStartup > 30)
        {
            Debug.Log("OutputDataRead: quitting at " + AudioSettings.dspTime.ToString("F3"));
            Application.Quit();
        }
    }
}
