using System.Globalization;
using NerinEngine;

// On the crate: logs the height of the crate's centre every frame while the physics step lets it fall onto
// the ground and come to rest there.
public class CrateWatcher : RiduRerereviz
{
    void Update()
    {
        Debug.Log("CrateWatcher: at " + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " s the crate is at height "
                  + transform.position.y.ToString("F3", CultureInfo.InvariantCulture));
    }
}
