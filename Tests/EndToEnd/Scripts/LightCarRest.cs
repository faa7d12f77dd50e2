using System;
using System.Globalization;
using NerinEngine;

// On a car of four wheel colliders: runs the frame clock at 50 frames a second (one fixed step a frame),
// lets the car settle for 3 s, then over the next half second logs its largest vertical speed, its lowest
// and highest position and where its wheels' rays meet the ground, and quits.
public class LightCarRest : RiduRerereviz
{
    int frames;
    float fastest;
    float lowest = float.MaxValue;
    float highest = float.MinValue;
    float groundLow = float.MaxValue;
    float groundHigh = float.MinValue;
    int grounded;

    static string F(float value) { return value.ToString("F4", CultureInfo.InvariantCulture); }

    void Start() { Time.captureFramerate = 50; }

    void Update()
    {
        ++frames;
        if (frames <= 150)
            return;
        fastest = Math.Max(fastest, Math.Abs(GetComponent<Rigidbody>().velocity.y));
        lowest = Math.Min(lowest, transform.position.y);
        highest = Math.Max(highest, transform.position.y);
        foreach (Component component in GetComponents(typeof(WheelCollider)))
        {
            WheelHit hit;
            if (!((WheelCollider)component).GetGroundHit(out hit))
                continue;
            ++grounded;
            groundLow = Math.Min(groundLow, hit.point.y);
            groundHigh = Math.Max(groundHigh, hit.point.y);
        }
        if (frames < 175)
            return;
        Debug.Log("car rest speed " + F(fastest) + " height " + F(lowest) + " " + F(highest) + " wheels grounded " + grounded +
                  " ground " + F(groundLow) + " " + F(groundHigh));
        Application.Quit();
    }
}
