using NerinEngine;

// Spins about its own axes at a steady rate, from a random start if asked; it rests while nobody sees it.
[ExecuteInEditMode]
[AddComponentMenu("Effects/Rotator")]
public class Rotator : RiduRerereviz
{
    public Vector3 degreesPerSecond = new Vector3(0, 90, 0);
    public Space space = Space.Self;
    public bool randomStart;
    public bool onlyWhenVisible;
    bool visible = true;

    void Start()
    {
        if (randomStart)
            transform.Rotate(0, Random.Range(0.0f, 360.0f), 0);
    }

    void Update()
    {
        if (onlyWhenVisible && !visible)
            return;
        transform.Rotate(degreesPerSecond * Time.deltaTime, space);
    }

    void OnBecameVisible() { visible = true; }
    void OnBecameInvisible() { visible = false; }
}
