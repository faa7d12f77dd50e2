using System.Globalization;
using NerinEngine;

// On a dial whose animator plays one looping clip turning its child "Needle": after 50 frames at 40
// frames a second logs the state's normalized time and the needle's angle about x; then quits.
public class LoopingDial : RiduRerereviz
{
    int frames;

    static string F(float v) { return v.ToString("F4", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 40;
    }

    void LateUpdate()
    {
        if (++frames < 50)
            return;
        AnimatorStateInfo state = GetComponent<Animator>().GetCurrentAnimatorStateInfo(0);
        Quaternion q = transform.Find("Needle").localRotation;
        float angle = 2.0f * Mathf.Atan2(q.x, q.w) * Mathf.Rad2Deg;
        Debug.Log(name + ": normalized " + F(state.normalizedTime) + " loop " + state.loop + " needle at " + F(angle));
        Application.Quit();
    }
}
