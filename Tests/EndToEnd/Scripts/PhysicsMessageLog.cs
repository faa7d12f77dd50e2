using System.Globalization;
using NerinEngine;

// Logs the trigger and collision messages its game object receives, with the other side's name and, for
// collisions, the vertical relative velocity. The one on "Crate" runs the frame clock at 50 frames a second
// (one fixed step a frame, whatever the machine's speed) and quits after 100 frames.
public class PhysicsMessageLog : RiduRerereviz
{
    int frames;

    void Start()
    {
        if (name == "Crate")
            Time.captureFramerate = 50;
    }

    void Update()
    {
        if (name == "Crate" && ++frames == 100)
            Application.Quit();
    }

    void OnTriggerEnter(Collider other) { Debug.Log(name + ": OnTriggerEnter " + other.gameObject.name); }
    void OnTriggerExit(Collider other) { Debug.Log(name + ": OnTriggerExit " + other.gameObject.name); }

    void OnCollisionEnter(Collision collision)
    {
        Debug.Log(name + ": OnCollisionEnter " + collision.gameObject.name + " relative velocity y "
                  + collision.relativeVelocity.y.ToString("F1", CultureInfo.InvariantCulture) + " contacts " + collision.contacts.Length);
    }
}
