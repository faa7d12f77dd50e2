using NerinEngine;

// Looks for the ground below a character before it lands: its own shield sits on the Ignore Raycast
// layer, so that the ground check passes through it, while the debug probe sees every layer.
public class GroundProbe : RiduRerereviz
{
    public float range = 20.0f;

    void Start()
    {
        RaycastHit hit;
        if (Physics.Raycast(transform.position, Vector3.down, out hit, range, Physics.DefaultRaycastLayers))
            Debug.Log("GroundProbe: ground is " + hit.collider.name + ", " + hit.distance.ToString("F2") + " m below");
        if (Physics.Raycast(transform.position, Vector3.down, out hit, range, Physics.AllLayers))
            Debug.Log("GroundProbe: on any layer " + hit.collider.name + ", " + hit.distance.ToString("F2") + " m below");
        int ignoreLayer = LayerMask.NameToLayer("Ignore Raycast");
        Debug.Log("GroundProbe: the Ignore Raycast layer is " + ignoreLayer + ", in the mask " + ((Physics.IgnoreRaycastLayer & (1 << ignoreLayer)) != 0) +
                  ", in the default layers " + ((Physics.DefaultRaycastLayers & (1 << ignoreLayer)) != 0));
    }
}
