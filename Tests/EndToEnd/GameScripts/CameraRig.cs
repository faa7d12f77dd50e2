using NerinEngine;

// Follows the character once it has moved this frame.
public class CameraRig : RiduRerereviz
{
    public Transform character;
    public Vector3 offset = new Vector3(0, 3, -6);

    void Awake()
    {
        Debug.Log("CameraRig awake");
    }

    void Update()
    {
        if (character != null)
            transform.position = character.position + offset;
        if (Time.frameCount <= 2)
            Debug.Log("CameraRig update " + Time.frameCount);
    }
}
