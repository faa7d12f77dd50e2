// Uses: Bobber.cs
using System.Collections;
using NerinEngine;

// A streamed game's loader: downloads the props bundle (compressed) and places its crate, found by its
// name, then downloads the world's level bundle and loads the level by name once it can be loaded.
public class StreamedWorld : RiduRerereviz
{
    public string propsFile = "props.nerin3d";
    public string worldFile = "world.nerin3d";
    public string worldLevel = "World";

    IEnumerator Start()
    {
        DontDestroyOnLoad(gameObject);
        string folder = "file://" + Application.streamingAssetsPath + "/";
        WWW props = new WWW(folder + propsFile);
        yield return props;
        if (props.error != null)
        {
            Debug.Log("StreamedWorld: props failed: " + props.error);
            yield break;
        }
        AssetBundle bundle = props.assetBundle;
        Object crate = bundle.Load("Crate");
        Object byKey = bundle.Load("assets/crate", typeof(GameObject));
        GameObject placed = (GameObject)Instantiate(crate, new Vector3(0, 2, 0), Quaternion.identity);
        Debug.Log("StreamedWorld: props main asset " + bundle.mainAsset.name + ", crate by name " + (crate != null) + ", by key " + (byKey == crate) +
                  ", placed " + placed.name + " with its " + placed.GetComponent<Bobber>().GetType().Name);
        WWW world = new WWW(folder + worldFile);
        yield return world;
        AssetBundle level = world.assetBundle;
        Debug.Log("StreamedWorld: world bundle " + (level != null) + ", level can be loaded " + Application.CanStreamedLevelBeLoaded(worldLevel));
        Application.LoadLevel(worldLevel);
        yield return null;
        GameObject tower = GameObject.Find("Tower");
        Debug.Log("StreamedWorld: in " + Application.loadedLevelName + ", tower " + (tower != null ? "at " + tower.transform.position.y : "missing"));
    }
}
