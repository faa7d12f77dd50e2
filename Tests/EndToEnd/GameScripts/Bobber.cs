using NerinEngine;

// Floats up and down around where it started, like a pickup waiting to be taken.
public class Bobber : RiduRerereviz
{
    public float amplitude = 0.25f;
    public float frequency = 1.0f;
    Vector3 origin;

    void Start()
    {
        origin = transform.localPosition;
    }

    void Update()
    {
        float offset = Mathf.Sin(Time.time * frequency * 2.0f * Mathf.PI) * amplitude;
        transform.localPosition = origin + Vector3.up * offset;
    }
}
