using NerinEngine;

// The sample game's only behaviour: it says when it wakes, starts and updates, places the barrel of the
// game's asset bundle in the world at start, and ends the game after a few frames.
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
        string bundlePath = Application.streamingAssetsPath + "/sample.nerinbundle";
        AssetBundle bundle = AssetBundle.CreateFromFile(bundlePath);
        if (bundle == null)
        {
            Debug.Log("PlayerController: the asset bundle did not load from " + bundlePath);
            return;
        }
        Object barrel = Instantiate(bundle.mainAsset);
        Debug.Log("PlayerController: placed " + barrel.name + " from the asset bundle");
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
