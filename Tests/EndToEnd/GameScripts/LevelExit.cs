using System.Collections;
using NerinEngine;

// The end of a level: touching it loads the next level in the background, showing the progress.
public class LevelExit : RiduRerereviz
{
    public string nextLevel = "";
    public int nextLevelIndex = 1;
    AsyncOperation loading;

    void OnTriggerEnter(Collider other)
    {
        if (loading != null)
            return;
        Debug.Log(other.name + " reached the exit of level " + Application.loadedLevel);
        StartCoroutine(LoadNext());
    }

    IEnumerator LoadNext()
    {
        loading = nextLevel.Length > 0 ? Application.LoadLevelAsync(nextLevel) : Application.LoadLevelAsync(nextLevelIndex);
        while (!loading.isDone)
            yield return null;
    }

    void OnGUI()
    {
        if (loading != null)
            GUI.Label(new Rect(10, 10, 200, 20), "Loading " + Mathf.RoundToInt(loading.progress * 100) + "%");
    }
}
