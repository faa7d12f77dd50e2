using System.Collections;
using NerinEngine;

// Drops crates made at run time: cube primitives given the crate behaviour below, which brings its own
// rigid body through its required components.
public class CrateDropper : RiduRerereviz
{
    public int count = 3;
    public float interval = 0.5f;
    public float height = 5.0f;

    IEnumerator Start()
    {
        for (int i = 0; i < count; i++)
        {
            GameObject crate = GameObject.CreatePrimitive(PrimitiveType.Cube);
            crate.name = "Crate " + i;
            crate.transform.position = transform.position + new Vector3(i * 2.0f, height, 0.0f);
            crate.AddComponent<DroppedCrate>();
            yield return new WaitForSeconds(interval);
        }
    }
}

[RequireComponent(typeof(Rigidbody))]
public class DroppedCrate : RiduRerereviz
{
    bool landed;

    void Awake()
    {
        rigidbody.mass = 5.0f;
        Debug.Log(name + " awake with a body, gravity " + rigidbody.useGravity);
    }

    void OnCollisionEnter(Collision collision)
    {
        if (!landed)
            Debug.Log(name + " landed at height " + transform.position.y.ToString("F1"));
        landed = true;
    }
}
