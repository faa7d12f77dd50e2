using NerinEngine;

// A watchman who sleeps until an alarm wakes him: the level stores him disabled, and the alarm enables
// him.
public class NightWatchman : RiduRerereviz
{
    public int rounds;

    void Awake()
    {
        Debug.Log("NightWatchman is there, enabled " + enabled);
    }

    void OnEnable()
    {
        Debug.Log("NightWatchman wakes at frame " + Time.frameCount);
    }

    void Start()
    {
        Debug.Log("NightWatchman starts his rounds");
    }

    void Update()
    {
        rounds++;
        if (rounds == 1 || rounds % 10 == 0)
            Debug.Log("NightWatchman round " + rounds + " at frame " + Time.frameCount);
    }
}
