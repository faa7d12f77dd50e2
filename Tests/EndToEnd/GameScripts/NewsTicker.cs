using System.Collections;
using NerinEngine;

// Downloads a line of news from the game's server and shows it; a failure is shown as such.
public class NewsTicker : RiduRerereviz
{
    public string url = "http://127.0.0.1/news.txt";
    public float timeout = 5.0f;
    string news = "Loading news...";

    IEnumerator Start()
    {
        WWW www = new WWW(url);
        float started = Time.realtimeSinceStartup;
        while (!www.isDone && Time.realtimeSinceStartup - started < timeout)
            yield return null;
        if (!www.isDone)
            news = "News timed out";
        else if (!string.IsNullOrEmpty(www.error))
            news = "No news: " + www.error;
        else
            news = www.text.Trim();
        Debug.Log("News: " + news);
    }

    void OnGUI()
    {
        GUI.Box(new Rect(0, Screen.height - 25, Screen.width, 25), news);
    }
}
