using System.Collections;
using NerinEngine;

// The loading screen between levels: kept across loads, it starts the next level a moment after the
// first one began and says when it has arrived, or that it has not, so that the menu can tell the player.
public class LoadingScreen : RiduRerereviz
{
    public int nextLevel = 1;
    public float delay = 0.5f;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    IEnumerator Start()
    {
        yield return new WaitForSeconds(delay);
        int from = Application.loadedLevel;
        Debug.Log("LoadingScreen: loading level " + nextLevel + " from level " + from);
        AsyncOperation loading = Application.LoadLevelAsync(nextLevel);
        while (!loading.isDone)
            yield return null;
        yield return null;
        if (Application.loadedLevel == from)
            Debug.Log("LoadingScreen: level " + nextLevel + " did not load, still on level " + from + " (" + Application.loadedLevelName + ")");
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("LoadingScreen: level " + level + " (" + Application.loadedLevelName + ") loaded");
    }
}
