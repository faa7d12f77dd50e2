using NerinEngine;

// On the camera of the rooms level (occlusion_check.py): takes the level's picture with occlusion culling
// on and off, with the door between rooms 1 and 2 open and then shut (the door moved into the doorway and
// its portal closed), and logs before each picture how many of each room's crates ("Crate<room>_<k>")
// are visible to the camera: "OcclusionTour: open on seen 31 room0 25 room1 5 room2 1". The pictures are
// "open_on.png", "open_off.png", "closed_on.png" and "closed_off.png" in the working folder.
public class OcclusionTour : RiduRerereviz
{
    int frames;
    OcclusionPortal portal;
    Transform door;
    Vector3 doorway;
    Renderer[] crates;

    void Start()
    {
        GameObject doorwayObject = GameObject.Find("Doorway");
        portal = doorwayObject.GetComponent<OcclusionPortal>();
        doorway = doorwayObject.transform.position;
        door = GameObject.Find("Door").transform;
        Object[] renderers = FindObjectsOfType(typeof(MeshRenderer));
        int count = 0;
        foreach (Object o in renderers)
            if (((Renderer)o).gameObject.name.StartsWith("Crate"))
                ++count;
        crates = new Renderer[count];
        count = 0;
        foreach (Object o in renderers)
            if (((Renderer)o).gameObject.name.StartsWith("Crate"))
                crates[count++] = (Renderer)o;
        camera.useOcclusionCulling = true;
    }

    void Update()
    {
        ++frames;
        if (frames == 8)
            Picture("open on", "open_on.png");
        else if (frames == 9)
            camera.useOcclusionCulling = false;
        else if (frames == 16)
            Picture("open off", "open_off.png");
        else if (frames == 17)
        {
            door.position = doorway;
            portal.open = false;
            camera.useOcclusionCulling = true;
        }
        else if (frames == 24)
            Picture("closed on", "closed_on.png");
        else if (frames == 25)
            camera.useOcclusionCulling = false;
        else if (frames == 32)
            Picture("closed off", "closed_off.png");
        else if (frames == 40)
            Application.Quit();
    }

    void Picture(string what, string file)
    {
        int[] rooms = new int[3];
        int seen = 0;
        foreach (Renderer crate in crates)
            if (crate.isVisible)
            {
                ++seen;
                ++rooms[crate.gameObject.name[5] - '0'];
            }
        Debug.Log("OcclusionTour: " + what + " seen " + seen + " room0 " + rooms[0] + " room1 " + rooms[1] + " room2 " + rooms[2]);
        Application.CaptureScreenshot(file);
    }
}
