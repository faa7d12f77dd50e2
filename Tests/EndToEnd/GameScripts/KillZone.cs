using NerinEngine;

// Whatever falls into this zone dies at once: bodies with health get the damage, others just go.
public class KillZone : RiduRerereviz
{
    public float damage = 1000.0f;

    void OnTriggerEnter(Collider other)
    {
        Debug.Log(other.name + " fell into " + name);
        other.SendMessageUpwards("ApplyDamage", damage, SendMessageOptions.DontRequireReceiver);
        if (other.attachedRigidbody != null && other.GetComponent("Health") == null)
            Destroy(other.attachedRigidbody.gameObject);
    }

    void OnDrawGizmos()
    {
        Gizmos.color = new Color(1, 0, 0, 0.3f);
        Gizmos.DrawCube(transform.position, collider != null ? collider.bounds.size : Vector3.one);
    }
}
