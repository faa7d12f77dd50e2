using NerinEngine;

// Walks with the movement axes relative to the way it faces, turns with the mouse, jumps and falls.
[RequireComponent(typeof(CharacterController))]
public class PlayerController : RiduRerereviz
{
    public float speed = 6.0f;
    public float jumpSpeed = 8.0f;
    public float gravity = 20.0f;
    public float turnSpeed = 120.0f;
    public Vector3 autoWalk = Vector3.zero;

    Vector3 moveDirection = Vector3.zero;
    CharacterController controller;

    void Start()
    {
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        transform.Rotate(0, Input.GetAxis("Mouse X") * turnSpeed * Time.deltaTime, 0);
        if (controller.isGrounded)
        {
            moveDirection = new Vector3(Input.GetAxis("Horizontal"), 0, Input.GetAxis("Vertical")) + autoWalk;
            moveDirection = transform.TransformDirection(moveDirection);
            moveDirection *= speed;
            if (Input.GetButton("Jump"))
                moveDirection.y = jumpSpeed;
        }
        moveDirection.y -= gravity * Time.deltaTime;
        CollisionFlags flags = controller.Move(moveDirection * Time.deltaTime);
        if ((flags & CollisionFlags.Sides) != 0)
            Debug.Log("Bumped into something at " + transform.position.ToString("F1"));
    }
}
