using NerinEngine;

// Keeps a body floating at a height above the ground with a spring-like push measured by a ray down.
[RequireComponent(typeof(Rigidbody))]
public class Hover : RiduRerereviz
{
    public float hoverHeight = 2.0f;
    public float hoverForce = 65.0f;
    public float damping = 5.0f;

    void FixedUpdate()
    {
        Ray ray = new Ray(transform.position, -transform.up);
        RaycastHit hit;
        if (Physics.Raycast(ray, out hit, hoverHeight * 2.0f))
        {
            float proportionalHeight = (hoverHeight - hit.distance) / hoverHeight;
            Vector3 push = Vector3.up * proportionalHeight * hoverForce - rigidbody.velocity * damping;
            rigidbody.AddForce(push, ForceMode.Acceleration);
        }
    }
}
