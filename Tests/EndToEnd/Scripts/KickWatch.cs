using System.Globalization;
using NerinEngine;

// On a humanoid whose animator plays a kick: after 40 frames at 50 frames a second (the kick held at its
// end) logs where each foot is from its thigh, in the character's frame; then quits.
public class KickWatch : RiduRerereviz
{
    int frames;

    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
    }

    void LateUpdate()
    {
        if (++frames < 40)
            return;
        foreach (string side in new string[] { "Left", "Right" })
        {
            Transform thigh = transform.Find("Hips/" + side + "UpperLeg");
            Transform foot = thigh.Find(side + "LowerLeg/" + side + "Foot");
            Vector3 d = transform.InverseTransformDirection(foot.position - thigh.position);
            Debug.Log(name + ": " + side + " foot from thigh " + F(d.x) + " " + F(d.y) + " " + F(d.z));
        }
        Debug.Log(name + ": human " + GetComponent<Animator>().isHuman);
        Application.Quit();
    }
}
