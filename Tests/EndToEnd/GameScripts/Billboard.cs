using NerinEngine;

// Always faces the main camera, upright: for name tags and sprites.
public class Billboard : RiduRerereviz
{
    public bool keepUpright = true;
    Camera viewer;

    void Start()
    {
        viewer = Camera.main;
    }

    void LateUpdate()
    {
        if (viewer == null)
            return;
        Vector3 away = transform.position - viewer.transform.position;
        if (keepUpright)
            away.y = 0.0f;
        if (away.sqrMagnitude > 0.0001f)
            transform.rotation = Quaternion.LookRotation(away, Vector3.up);
    }
}
