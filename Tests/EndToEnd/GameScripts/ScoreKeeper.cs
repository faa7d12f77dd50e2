using NerinEngine;

// Keeps the score and the player's health: each wake-up counts, and waking adds the starting bonus to
// the health the level gave it.
public class ScoreKeeper : RiduRerereviz
{
    public static int wakeUps;
    public int health = 10;
    public int startBonus = 5;
    int frames;

    void Awake()
    {
        wakeUps++;
        health += startBonus;
        Debug.Log("ScoreKeeper woke up " + wakeUps + " time(s), health " + health);
    }

    void Start()
    {
        Debug.Log("ScoreKeeper starts with health " + health);
    }

    void Update()
    {
        frames++;
        if (frames % 10 == 0)
            Debug.Log("ScoreKeeper updated " + frames + " times by frame " + Time.frameCount);
    }
}
