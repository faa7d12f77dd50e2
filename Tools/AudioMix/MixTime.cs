using NerinEngine;

// On a game object of the level of Tools/audio_mix_figures.py, whose sources are named "Source0",
// "Source1", ...: once the audio clock runs, logs "AudioMixFigures: playing <n>" (the sources that play),
// and after kSeconds more of the clock "AudioMixFigures: done <seconds>" and quits.
public class MixTime : RiduRerereviz
{
    const double kSeconds = 12.0;
    double startedAt = -1;

    void Update()
    {
        if (startedAt < 0)
        {
            if (AudioSettings.dspTime <= 0)
                return;
            startedAt = AudioSettings.dspTime;
            int playing = 0;
            for (int i = 0; ; ++i)
            {
                GameObject go = GameObject.Find("Source" + i);
                if (go == null)
                    break;
                AudioSource source = go.GetComponent<AudioSource>();
                if (source != null && source.isPlaying)
                    ++playing;
            }
            Debug.Log("AudioMixFigures: playing " + playing);
        }
        else if (AudioSettings.dspTime - startedAt >= kSeconds)
        {
            Debug.Log("AudioMixFigures: done " + (AudioSettings.dspTime - startedAt).ToString("F3"));
            Application.Quit();
        }
    }
}
