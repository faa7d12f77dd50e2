using System.Globalization;
using NerinEngine;

// On the crate: logs the height of the crate's centre every frame of the first seconds while the physics
// step lets it fall onto the ground and come to rest there. Where it lands the thump sounds, and the lid
// swings open slowly enough to be seen.
public class CrateWatcher : RiduRerereviz
{
    const float kLoudFrom = 1.5F;
    bool m_Landed;

    void Update()
    {
        if (Time.time < ShowcaseMode.kLoggedSeconds)
            Debug.Log("CrateWatcher: at " + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " s the crate is at height "
                      + transform.position.y.ToString("F3", CultureInfo.InvariantCulture));
    }

    void OnCollisionEnter(Collision collision)
    {
        float speed = collision.relativeVelocity.magnitude;
        if (speed < kLoudFrom)
            return;
        GameObject thump = GameObject.Find("Thump");
        if (thump != null && thump.GetComponent<AudioSource>() != null)
        {
            AudioSource source = thump.GetComponent<AudioSource>();
            thump.transform.position = transform.position;
            source.volume = Mathf.Clamp01(speed / 6.0F);
            source.Play();
        }
        if (!m_Landed)
            Debug.Log("CrateWatcher: landed at " + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " s, "
                      + speed.ToString("F1", CultureInfo.InvariantCulture) + " m/s");
        m_Landed = true;
        LidWatcher lid = GetComponentInChildren<LidWatcher>();
        if (lid != null && !ShowcaseMode.Batch)
            lid.SwingOpenSlowly();
    }

    // Lifts the crate back into the air, upright and still, from where it falls again.
    public void Drop()
    {
        Rigidbody body = GetComponent<Rigidbody>();
        Vector3 raised = new Vector3(transform.position.x, 3.0F, transform.position.z);
        if (body != null)
        {
            body.position = raised;
            body.rotation = Quaternion.identity;
            body.velocity = Vector3.zero;
            body.angularVelocity = Vector3.zero;
            body.WakeUp();
        }
        else
            transform.position = raised;
        m_Landed = false;
        LidWatcher lid = GetComponentInChildren<LidWatcher>();
        if (lid != null)
            lid.Close();
    }
}
