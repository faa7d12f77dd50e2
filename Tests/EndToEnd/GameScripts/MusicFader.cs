using System.Collections;
using NerinEngine;

// Fades its audio source in when the level starts and out before it ends.
[RequireComponent(typeof(AudioSource))]
public class MusicFader : RiduRerereviz
{
    public float fadeInTime = 0.5f;
    public float holdTime = 0.5f;
    public float fadeOutTime = 0.5f;
    public float targetVolume = 1.0f;

    IEnumerator Start()
    {
        audio.volume = 0.0f;
        audio.Play();
        yield return StartCoroutine(Fade(0.0f, targetVolume, fadeInTime));
        Debug.Log("Music at full volume " + audio.volume.ToString("F2"));
        yield return new WaitForSeconds(holdTime);
        yield return StartCoroutine(Fade(targetVolume, 0.0f, fadeOutTime));
        audio.Stop();
        Debug.Log("Music faded out, playing " + audio.isPlaying);
    }

    IEnumerator Fade(float from, float to, float duration)
    {
        float start = Time.time;
        while (Time.time < start + duration)
        {
            audio.volume = Mathf.Lerp(from, to, (Time.time - start) / duration);
            yield return null;
        }
        audio.volume = to;
    }
}
