using NerinEngine;

// A kinematic platform going back and forth between where it starts and an offset, carrying what
// stands on it.
[RequireComponent(typeof(Rigidbody))]
public class MovingPlatform : RiduRerereviz
{
    public Vector3 offset = new Vector3(4, 0, 0);
    public float period = 2.0f;
    Vector3 start;

    void Start()
    {
        start = transform.position;
        rigidbody.isKinematic = true;
    }

    void FixedUpdate()
    {
        float t = Mathf.PingPong(Time.time * 2.0f / period, 1.0f);
        rigidbody.MovePosition(Vector3.Lerp(start, start + offset, Mathf.SmoothStep(0.0f, 1.0f, t)));
    }

    void OnTriggerEnter(Collider other) { other.transform.parent = transform; }
    void OnTriggerExit(Collider other) { other.transform.parent = null; }
}
