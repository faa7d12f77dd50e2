using System.Collections;
using NerinEngine;

// The sample game's player behaviour: it says when it wakes, starts and updates, and places the barrel of
// the game's asset bundle in the world at start. In batch mode it mounts the bundle from the file and
// ends the game after a few frames; in a window it downloads the bundle (the panel shows the download's
// progress while it lasts), and the game plays until the window is closed.
public class PlayerController : RiduRerereviz
{
    const int kFramesToPlay = 3;
    int m_FramesPlayed;

    // The bundle's download while it lasts, for the panel.
    public static WWW download;

    void Awake()
    {
        Debug.Log("PlayerController: Awake");
    }

    void Start()
    {
        Debug.Log("PlayerController: Start");
        string bundlePath = Application.streamingAssetsPath + "/sample.nerinbundle";
        if (!ShowcaseMode.Batch)
        {
            Debug.Log("PlayerController: playing until the window is closed");
            StartCoroutine(DownloadBarrel("file://" + bundlePath));
            return;
        }
        AssetBundle bundle = AssetBundle.CreateFromFile(bundlePath);
        if (bundle == null)
        {
            Debug.Log("PlayerController: the asset bundle did not load from " + bundlePath);
            return;
        }
        PlaceBarrel(bundle);
    }

    IEnumerator DownloadBarrel(string url)
    {
        download = new WWW(url);
        yield return download;
        WWW done = download;
        download = null;
        if (!string.IsNullOrEmpty(done.error) || done.assetBundle == null)
        {
            Debug.Log("PlayerController: the asset bundle did not load from " + url + ": " + done.error);
            yield break;
        }
        PlaceBarrel(done.assetBundle);
    }

    void PlaceBarrel(AssetBundle bundle)
    {
        Object barrel = Instantiate(bundle.mainAsset);
        Debug.Log("PlayerController: placed " + barrel.name + " from the asset bundle");
    }

    void Update()
    {
        m_FramesPlayed++;
        if (m_FramesPlayed <= kFramesToPlay)
            Debug.Log("PlayerController: Update " + m_FramesPlayed);
        if (m_FramesPlayed == kFramesToPlay && ShowcaseMode.Batch)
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
