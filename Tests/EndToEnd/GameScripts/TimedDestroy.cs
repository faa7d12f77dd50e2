using NerinEngine;

// Removes its game object after a while: for shell casings, sparks and the like.
public class TimedDestroy : RiduRerereviz
{
    public float lifetime = 1.0f;
    public bool detachChildren;

    void Start()
    {
        Destroy(gameObject, lifetime);
    }

    void OnDestroy()
    {
        if (detachChildren)
            transform.DetachChildren();
        Debug.Log(name + " expired after " + lifetime + " s");
    }
}
