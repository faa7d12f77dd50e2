using NerinEngine;

// Hard landings hurt: a collision faster than the threshold sends damage to both sides.
public class ImpactDamage : RiduRerereviz
{
    public float threshold = 3.0f;
    public float damagePerUnit = 5.0f;

    void OnCollisionEnter(Collision collision)
    {
        float speed = collision.relativeVelocity.magnitude;
        if (speed < threshold)
            return;
        float damage = (speed - threshold) * damagePerUnit;
        Debug.Log(name + " hit " + collision.collider.name + " at " + speed.ToString("F1") + " m/s");
        SendMessage("ApplyDamage", damage, SendMessageOptions.DontRequireReceiver);
        if (collision.rigidbody != null)
            collision.rigidbody.SendMessage("ApplyDamage", damage, SendMessageOptions.DontRequireReceiver);
    }
}
