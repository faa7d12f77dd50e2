using NerinEngine;

// The sample game's only behaviour: it says when it wakes, starts and updates, and ends the game after a
// few frames.
public class PlayerController : RiduRerereviz
{
    const int kFramesToPlay = 3;
    int m_FramesPlayed;

    void Awake()
    {
        Debug.Log("PlayerController: Awake");
    }

    void Start()
    {
        Debug.Log("PlayerController: Start");
    }

    void Update()
    {
        m_FramesPlayed++;
        Debug.Log("PlayerController: Update " + m_FramesPlayed);
        if (m_FramesPlayed == kFramesToPlay)
        {
            Debug.Log("PlayerController: played " + kFramesToPlay + " frames, quitting");
            Application.Quit();
        }
    }

    void OnApplicationQuit()
    {
        Debug.Log("PlayerController: OnApplicationQuit");
    }
}
