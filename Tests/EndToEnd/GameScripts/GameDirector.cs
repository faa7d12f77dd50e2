using NerinEngine;

// The one director of the game: it survives level loads, and a second one (a level that brings its own)
// removes itself when it wakes.
public class GameDirector : RiduRerereviz
{
    public static GameDirector instance;
    public int lives = 3;
    int frames;

    void Awake()
    {
        if (instance != null && instance != this)
        {
            Debug.Log("GameDirector on " + name + " is a second director and removes itself");
            DestroyImmediate(this);
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject);
        Debug.Log("GameDirector on " + name + " runs the game with " + lives + " lives");
    }

    void Update()
    {
        frames++;
        if (frames % 10 == 0)
            Debug.Log("GameDirector on " + name + " updated " + frames + " times, directors " + FindObjectsOfType(typeof(GameDirector)).Length);
    }
}
