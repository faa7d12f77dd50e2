using NerinEngine;

// Follows the target it looks up by name when it wakes, and remembers the master server it would
// register with.
public class TargetFollower : RiduRerereviz
{
    public string targetName = "Target";
    public float speed = 2.0f;
    Transform target;
    string server;
    int frames;

    void Awake()
    {
        target = GameObject.Find(targetName).transform;
        server = MasterServer.ipAddress;
        Debug.Log("TargetFollower follows " + target.name + ", master server " + server);
    }

    void Update()
    {
        transform.position = Vector3.MoveTowards(transform.position, target.position, speed * Time.deltaTime);
        frames++;
        if (frames % 10 == 0)
            Debug.Log("TargetFollower updated " + frames + " times");
    }
}
