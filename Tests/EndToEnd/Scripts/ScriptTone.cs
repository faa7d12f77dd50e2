using System;
using NerinEngine;

// On the main camera, which has the listener: makes a one-second clip of 440 Hz and 3 kHz with a script
// reader (AudioClip.Create), plays it looping from an audio source behind a low-pass filter at 1 kHz, in
// a hallway reverb zone around the listener. After 1.5 s of the audio clock it pauses all audio through
// the listener for 2 s of real time (the audio clock stands meanwhile), then plays 1 s more and quits.
// Logs the clock at each step. Gives up after 60 s.
public class ScriptTone : RiduRerereviz
{
    const int kRate = 48000;
    int written;
    int step;
    double startedAt, pausedAt, resumedAt;
    float pausedReal;
    bool loggedDuringPause;

    void Fill(float[] data)
    {
        for (int i = 0; i < data.Length; ++i, ++written)
        {
            double t = (double)written / kRate;
            data[i] = (float)(0.3 * Math.Sin(2.0 * Math.PI * 440.0 * t) + 0.3 * Math.Sin(2.0 * Math.PI * 3000.0 * t));
        }
    }

    void Start()
    {
        AudioClip clip = AudioClip.Create("ScriptTone", kRate, 1, kRate, false, false, Fill);
        GameObject speaker = new GameObject("Speaker");
        speaker.transform.position = transform.position;
        AudioSource source = speaker.AddComponent<AudioSource>();
        AudioLowPassFilter lowPass = speaker.AddComponent<AudioLowPassFilter>();
        lowPass.cutoffFrequency = 1000.0f;
        AudioReverbZone zone = gameObject.AddComponent<AudioReverbZone>();
        zone.reverbPreset = AudioReverbPreset.Hallway;
        zone.minDistance = 10.0f;
        zone.maxDistance = 20.0f;
        source.clip = clip;
        source.loop = true;
        source.Play();
        startedAt = AudioSettings.dspTime;
        Debug.Log("ScriptTone: filled " + written + " samples, playing at " + startedAt.ToString("F3"));
    }

    void Update()
    {
        double now = AudioSettings.dspTime;
        if (step == 0 && now - startedAt >= 1.5)
        {
            AudioListener.pause = true;
            pausedAt = AudioSettings.dspTime;
            pausedReal = Time.realtimeSinceStartup;
            step = 1;
            Debug.Log("ScriptTone: paused at " + pausedAt.ToString("F3") + ", listener paused " + AudioListener.pause);
        }
        else if (step == 1 && !loggedDuringPause && Time.realtimeSinceStartup - pausedReal >= 1.0f)
        {
            loggedDuringPause = true;
            Debug.Log("ScriptTone: a second into the pause the clock reads " + now.ToString("F3"));
        }
        else if (step == 1 && Time.realtimeSinceStartup - pausedReal >= 2.0f)
        {
            AudioListener.pause = false;
            resumedAt = now;
            step = 2;
            Debug.Log("ScriptTone: resumed at " + now.ToString("F3"));
        }
        else if (step == 2 && now - resumedAt >= 1.0)
        {
            step = 3;
            Debug.Log("ScriptTone: done at " + now.ToString("F3") + " after " + Time.realtimeSinceStartup.ToString("F3") + " s");
            Application.Quit();
        }
        if (Time.realtimeSinceStartup > 60 && step < 3)
        {
            Debug.Log("ScriptTone: the audio clock stands at " + now.ToString("F3"));
            Application.Quit();
        }
    }
}
