using System.Collections;
using NerinEngine;

// One audio manager for the whole game: it survives level loads, plays one-shot effects on a pool of
// sources and fades the music between tracks.
public class AudioManager : RiduRerereviz
{
    public static AudioManager instance;
    public AudioClip[] effects;
    public float musicVolume = 0.6f;
    AudioSource music;
    AudioSource[] pool;
    int next;

    void Awake()
    {
        if (instance != null && instance != this)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject);
        music = audio != null ? audio : gameObject.AddComponent<AudioSource>();
        music.loop = true;
        pool = new AudioSource[4];
        for (int i = 0; i < pool.Length; i++)
            pool[i] = gameObject.AddComponent<AudioSource>();
        Debug.Log("Audio manager up with " + GetComponents<AudioSource>().Length + " sources");
    }

    public void PlayEffect(AudioClip clip, float volume)
    {
        if (clip == null)
            return;
        pool[next].PlayOneShot(clip, volume);
        next = (next + 1) % pool.Length;
    }

    public void ChangeMusic(AudioClip clip, float fadeTime)
    {
        StopAllCoroutines();
        StartCoroutine(FadeTo(clip, fadeTime));
    }

    IEnumerator FadeTo(AudioClip clip, float fadeTime)
    {
        for (float t = 0.0f; t < fadeTime; t += Time.deltaTime)
        {
            music.volume = Mathf.Lerp(musicVolume, 0.0f, t / fadeTime);
            yield return null;
        }
        music.clip = clip;
        music.volume = musicVolume;
        if (clip != null)
            music.Play();
    }
}
