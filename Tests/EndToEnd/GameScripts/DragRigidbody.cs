using NerinEngine;

// Picks up the object under the mouse and drags it at the same distance from the camera.
public class DragRigidbody : RiduRerereviz
{
    public float followSpeed = 10.0f;
    float distance;
    Vector3 grabOffset;

    void OnMouseDown()
    {
        distance = Camera.main.WorldToScreenPoint(transform.position).z;
        grabOffset = transform.position - MouseWorldPosition();
        if (rigidbody)
            rigidbody.isKinematic = true;
    }

    void OnMouseDrag()
    {
        Vector3 target = MouseWorldPosition() + grabOffset;
        transform.position = Vector3.Lerp(transform.position, target, followSpeed * Time.deltaTime);
    }

    void OnMouseUp()
    {
        if (rigidbody)
        {
            rigidbody.isKinematic = false;
            rigidbody.WakeUp();
        }
    }

    Vector3 MouseWorldPosition()
    {
        Vector3 mouse = Input.mousePosition;
        mouse.z = distance;
        return Camera.main.ScreenToWorldPoint(mouse);
    }
}
