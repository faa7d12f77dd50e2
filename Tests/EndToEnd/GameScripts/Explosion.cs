using NerinEngine;

// Goes off after a fuse: every body in range is thrown outwards and everything in range takes damage
// that falls off with distance.
public class Explosion : RiduRerereviz
{
    public float fuse = 0.5f;
    public float radius = 6.0f;
    public float power = 800.0f;
    public float upwardsModifier = 1.0f;
    public float damage = 40.0f;

    void Start()
    {
        Invoke("Explode", fuse);
    }

    void Explode()
    {
        Vector3 center = transform.position;
        Collider[] colliders = Physics.OverlapSphere(center, radius);
        int pushed = 0;
        foreach (Collider hit in colliders)
        {
            if (hit.rigidbody)
            {
                hit.rigidbody.AddExplosionForce(power, center, radius, upwardsModifier);
                pushed++;
            }
            float falloff = 1.0f - Mathf.Clamp01(Vector3.Distance(center, hit.ClosestPointOnBounds(center)) / radius);
            hit.SendMessageUpwards("ApplyDamage", damage * falloff, SendMessageOptions.DontRequireReceiver);
        }
        Debug.Log("Explosion pushed " + pushed + " of " + colliders.Length + " colliders");
        if (particleEmitter)
            particleEmitter.Emit();
        Destroy(gameObject, 0.1f);
    }
}
