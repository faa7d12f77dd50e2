using System;
using System.Collections;
using NerinEngine;

// Fetches the URL NERIN_TEST_URL names with WWW, logs its error and how many bytes arrived, then quits.
public class InflatedDownload : RiduRerereviz
{
    IEnumerator Start()
    {
        string url = Environment.GetEnvironmentVariable("NERIN_TEST_URL");
        WWW download = new WWW(url);
        yield return download;
        Debug.Log("InflatedDownload: error " + (download.error ?? "none") + ", " + download.size + " bytes");
        Application.Quit();
    }
}
