using System.Globalization;
using NerinEngine;

// On the crate's lid: logs the lid's rotation every frame, and the lid animation's event once it is open.
public class LidWatcher : RiduRerereviz
{
    void Update()
    {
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
}
