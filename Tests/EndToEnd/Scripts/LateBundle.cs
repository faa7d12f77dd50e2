using System.Collections;
using NerinEngine;

// In a level without graphics: mounts "crate.bundle" from the data folder, loads its textured crate on the
// loading thread (LoadAsync), makes one and renders it with a camera of its own into a render texture, logs
// the middle pixel and quits.
public class LateBundle : RiduRerereviz
{
    IEnumerator Start()
    {
        AssetBundle bundle = AssetBundle.CreateFromFile(Application.dataPath + "/crate.bundle");
        AssetBundleRequest request = bundle.LoadAsync("Crate", typeof(GameObject));
        yield return request;
        GameObject crate = (GameObject)Instantiate(request.asset);
        crate.transform.position = new Vector3(0f, 0f, 3f);
        Camera camera = new GameObject("LateCamera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = Color.black;
        RenderTexture target = new RenderTexture(16, 16, 24);
        camera.targetTexture = target;
        camera.Render();
        RenderTexture.active = target;
        Texture2D read = new Texture2D(16, 16, TextureFormat.ARGB32, false);
        read.ReadPixels(new Rect(0, 0, 16, 16), 0, 0);
        RenderTexture.active = null;
        Color32 pixel = read.GetPixels32()[8 * 16 + 8];
        Debug.Log("LateBundle rendered: " + pixel.r + " " + pixel.g + " " + pixel.b);
        Application.Quit();
    }
}
