using NerinEngine;

// Sparks when something hits it: the legacy emitter bursts, or the particle system plays once.
public class SparkBurst : RiduRerereviz
{
    public int sparks = 20;

    void Start()
    {
        if (particleSystem != null)
        {
            particleSystem.Stop();
            particleSystem.Clear();
        }
    }

    void OnCollisionEnter(Collision collision)
    {
        if (particleEmitter != null)
            particleEmitter.Emit(sparks);
        if (particleSystem != null)
        {
            particleSystem.transform.position = collision.contacts[0].point;
            particleSystem.Emit(sparks);
            particleSystem.Play();
        }
    }
}
