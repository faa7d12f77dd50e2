using NerinEngine;

// Bends the bone it sits on by 90 degrees about its local z axis (clockwise seen from the front) from the
// first frame on.
public class TurnBone : RiduRerereviz
{
    void Update()
    {
        transform.localRotation = Quaternion.Euler(0.0f, 0.0f, -90.0f);
    }
}
