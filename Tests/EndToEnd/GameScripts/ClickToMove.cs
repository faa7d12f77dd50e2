using NerinEngine;

// Point and click: a click on the ground sends the character there, turning to face the way it walks.
public class ClickToMove : RiduRerereviz
{
    public float speed = 5.0f;
    public float turnSpeed = 10.0f;
    public LayerMask groundLayers = -1;
    Vector3 target;
    bool moving;

    void Update()
    {
        if (Input.GetMouseButtonDown(0) && Camera.main != null)
        {
            Ray ray = Camera.main.ScreenPointToRay(Input.mousePosition);
            RaycastHit hit;
            if (Physics.Raycast(ray, out hit, 100.0f, groundLayers))
            {
                target = hit.point;
                target.y = transform.position.y;
                moving = true;
                Debug.DrawLine(ray.origin, hit.point, Color.green, 1.0f);
            }
        }
        if (!moving)
            return;
        Vector3 direction = target - transform.position;
        if (direction.magnitude < 0.1f)
        {
            moving = false;
            return;
        }
        transform.rotation = Quaternion.Slerp(transform.rotation, Quaternion.LookRotation(direction), turnSpeed * Time.deltaTime);
        transform.position = Vector3.MoveTowards(transform.position, target, speed * Time.deltaTime);
    }
}
