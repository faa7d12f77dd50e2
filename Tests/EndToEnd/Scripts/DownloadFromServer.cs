using System;
using System.Collections;
using NerinEngine;

// Fetches an image and, through the bundle cache, an asset bundle from the server NERIN_TEST_SERVER names
// (a URL without the final slash), logs what arrived, then quits. It asks for the bundle once the cache's
// index is read, since a miss before that downloads without caching.
public class DownloadFromServer : RiduRerereviz
{
    void Start()
    {
        StartCoroutine(Fetch());
    }

    IEnumerator Fetch()
    {
        string server = Environment.GetEnvironmentVariable("NERIN_TEST_SERVER");
        WWW image = new WWW(server + "/image.png");
        yield return image;
        if (image.error != null)
            Debug.Log("DownloadFromServer: image error " + image.error);
        else
            Debug.Log("DownloadFromServer: image " + image.texture.width + "x" + image.texture.height);

        while (!Caching.ready)
            yield return null;
        WWW download = WWW.LoadFromCacheOrDownload(server + "/sample.nerinbundle", 1);
        yield return download;
        if (download.error != null)
            Debug.Log("DownloadFromServer: bundle error " + download.error);
        else
        {
            AssetBundle bundle = download.assetBundle;
            Debug.Log("DownloadFromServer: bundle main asset " + (bundle != null ? bundle.mainAsset.name : "none"));
        }
        Application.Quit();
    }
}
