using System;
using NerinEngine;

// On the main camera, which has the listener: streams the Ogg file at the URL in STREAM_URL as a 2D clip
// played in real time (WWW.GetAudioClip with stream set), playing it as soon as the clip is ready, while
// the download still arrives; logs the download's progress at that moment, and quits one second after the
// download is done. Gives up after 60 seconds.
public class StreamDownload : RiduRerereviz
{
    WWW download;
    AudioClip clip;
    AudioSource source;
    bool playing;
    float doneAt = -1;

    void Start()
    {
        download = new WWW(Environment.GetEnvironmentVariable("STREAM_URL"));
        clip = download.GetAudioClip(false, true);
        source = gameObject.AddComponent<AudioSource>();
        source.clip = clip;
    }

    void Update()
    {
        if (!playing && clip != null && clip.isReadyToPlay)
        {
            source.Play();
            playing = true;
            Debug.Log("StreamDownload: playing at progress " + download.progress.ToString("F2") + ", done " + download.isDone);
        }
        if (doneAt < 0 && download.isDone)
        {
            doneAt = Time.realtimeSinceStartup;
            Debug.Log("StreamDownload: downloaded " + download.bytes.Length + " bytes, error '" + download.error + "'");
        }
        if ((doneAt >= 0 && Time.realtimeSinceStartup > doneAt + 1.0f) || Time.realtimeSinceStartup > 60)
        {
            Debug.Log("StreamDownload: quitting, playing " + source.isPlaying);
            Application.Quit();
        }
    }
}
