using System.Globalization;
using NerinEngine;

// On the crate's lid: logs the lid's rotation every frame of the first seconds, and the lid animation's
// event once it is open. In a window the lid swings open again, slowly, each time the crate lands.
public class LidWatcher : RiduRerereviz
{
    // The clip turns the lid in 0.02 s; played at this speed the swing takes a second.
    const float kSlowSpeed = 0.02F;

    void Update()
    {
        if (Time.time >= ShowcaseMode.kLoggedSeconds)
            return;
        float angle = transform.localEulerAngles.x;
        if (angle > 180)
            angle -= 360;
        Debug.Log("LidWatcher: at " + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " s the lid is turned "
                  + angle.ToString("F1", CultureInfo.InvariantCulture) + " degrees");
    }

    void LidOpened()
    {
        Debug.Log("LidWatcher: the crate lid is open");
    }

    public void Close()
    {
        Animation swing = GetComponent<Animation>();
        if (swing != null)
            swing.Stop();
        transform.localRotation = Quaternion.identity;
    }

    public void SwingOpenSlowly()
    {
        Animation swing = GetComponent<Animation>();
        if (swing == null || swing["LidOpen"] == null)
            return;
        swing["LidOpen"].speed = kSlowSpeed;
        swing.Rewind("LidOpen");
        swing.Play("LidOpen");
    }
}
