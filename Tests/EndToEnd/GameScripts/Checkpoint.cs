using NerinEngine;

// Touching a checkpoint makes it the place the player comes back to after falling off the world.
public class Checkpoint : RiduRerereviz
{
    public static Vector3 respawnPoint = Vector3.zero;
    public static Checkpoint current;
    public float fallLimit = -10.0f;

    void OnTriggerEnter(Collider other)
    {
        if (current == this)
            return;
        current = this;
        respawnPoint = transform.position + Vector3.up;
        Debug.Log("Checkpoint " + name + " reached");
    }

    // Any checkpoint watches the tagged player and puts it back when it falls too far.
    void Update()
    {
        GameObject player = GameObject.FindGameObjectWithTag("Player");
        if (player == null || player.transform.position.y > fallLimit)
            return;
        player.transform.position = respawnPoint;
        if (player.rigidbody != null)
        {
            player.rigidbody.velocity = Vector3.zero;
            player.rigidbody.angularVelocity = Vector3.zero;
        }
        Debug.Log("Player respawned at " + respawnPoint);
    }
}
