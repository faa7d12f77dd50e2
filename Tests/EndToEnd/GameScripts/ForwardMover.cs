using NerinEngine;

// Drives forward along the way it faces and turns at a steady rate: a car going round in a circle.
public class ForwardMover : RiduRerereviz
{
    public float speed = 2.0f;
    public float turnRate = 0.0f;
    public float stopAfter = 1.0f;
    float elapsed;

    void Update()
    {
        if (elapsed >= stopAfter)
            return;
        float step = Mathf.Min(Time.deltaTime, stopAfter - elapsed);
        elapsed += step;
        transform.Translate(Vector3.forward * speed * step);
        transform.Rotate(Vector3.up, turnRate * step);
        if (elapsed >= stopAfter)
            Debug.Log(name + " stopped at " + transform.position.ToString("F2") + " facing " + transform.forward.ToString("F2"));
    }
}
