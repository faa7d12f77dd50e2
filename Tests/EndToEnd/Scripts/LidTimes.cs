using System.Globalization;
using NerinEngine;

// Beside the sample game's level: frames after the first advance by 0.01 s (Time.captureFramerate), and after each frame's
// animation the crate lid's rotation about x is logged with the frame's time, as
// "LidTimes: at 0.0100 s the lid is turned -40.000 degrees".
public class LidTimes : RiduRerereviz
{
    Transform m_Lid;

    // Set at the first frame: loading the level resets the clock, the capture frame rate with it.
    void Start()
    {
        Time.captureFramerate = 100;
    }

    void LateUpdate()
    {
        if (m_Lid == null)
        {
            GameObject lid = GameObject.Find("Crate Lid");
            if (lid == null)
            {
                Debug.Log("LidTimes: there is no crate lid");
                return;
            }
            m_Lid = lid.transform;
        }
        float angle = m_Lid.localEulerAngles.x;
        if (angle > 180)
            angle -= 360;
        Debug.Log("LidTimes: at " + Time.time.ToString("F4", CultureInfo.InvariantCulture) + " s the lid is turned "
                  + angle.ToString("F3", CultureInfo.InvariantCulture) + " degrees");
    }
}
