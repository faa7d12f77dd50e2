using NerinEngine;

// A crate that needs a body of its own: add it from code and it falls; it reports where it lands.
[RequireComponent(typeof(Rigidbody))]
[AddComponentMenu("Props/Falling Crate")]
public class FallingCrate : RiduRerereviz
{
    public float mass = 2.0f;
    bool landed;

    void Awake()
    {
        rigidbody.mass = mass;
        rigidbody.drag = 0.05f;
        rigidbody.interpolation = RigidbodyInterpolation.Interpolate;
    }

    void OnCollisionEnter(Collision collision)
    {
        if (landed)
            return;
        landed = true;
        Debug.Log(name + " landed on " + collision.transform.name + " at height " + transform.position.y.ToString("F2"));
    }
}
