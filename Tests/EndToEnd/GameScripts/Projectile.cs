using NerinEngine;

// A shell fired along its own forward axis: pushed once with a force, it hurts what it hits and goes.
[RequireComponent(typeof(Rigidbody))]
public class Projectile : RiduRerereviz
{
    public float launchForce = 600.0f;
    public float damage = 25.0f;
    public float lifetime = 5.0f;
    public GameObject impactEffect;

    void Start()
    {
        rigidbody.useGravity = false;
        rigidbody.AddForce(transform.forward * launchForce);
        Destroy(gameObject, lifetime);
    }

    void OnCollisionEnter(Collision collision)
    {
        ContactPoint contact = collision.contacts[0];
        Debug.Log("Projectile hit " + collision.gameObject.name + " at " + contact.point.ToString("F1"));
        collision.gameObject.SendMessage("ApplyDamage", damage, SendMessageOptions.DontRequireReceiver);
        if (impactEffect != null)
            Instantiate(impactEffect, contact.point, Quaternion.LookRotation(contact.normal));
        Destroy(gameObject);
    }
}
