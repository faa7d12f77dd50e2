using NerinEngine;

// Fires a copy of its shell template at a fixed rate (or on the fire button), from a muzzle ahead of it.
public class Shooter : RiduRerereviz
{
    public Rigidbody projectile;
    public float speed = 20.0f;
    public float fireRate = 0.5f;
    public bool automatic = true;
    public int shots = 1;
    float nextFire;
    int fired;

    void Start()
    {
        if (projectile == null)
        {
            GameObject template = GameObject.Find("Shell");
            if (template)
                projectile = template.rigidbody;
        }
    }

    void Update()
    {
        bool wantsToFire = automatic ? fired < shots : Input.GetButtonDown("Fire1");
        if (!wantsToFire || Time.time < nextFire || projectile == null)
            return;
        nextFire = Time.time + fireRate;
        fired++;
        Vector3 muzzle = transform.position + transform.forward * 1.5f;
        Rigidbody clone = (Rigidbody)Instantiate(projectile, muzzle, transform.rotation);
        clone.velocity = transform.TransformDirection(Vector3.forward * speed);
        if (collider != null && clone.collider != null)
            Physics.IgnoreCollision(clone.collider, collider);
        Debug.Log("Fired shot " + fired);
    }
}
