using NerinEngine;

// Picks the character's animation from how fast it moves: idle, walk or run, cross-faded; jumps are
// played on a layer above.
public class CharacterAnimation : RiduRerereviz
{
    public float walkSpeed = 1.0f;
    public float runSpeed = 4.0f;
    Vector3 lastPosition;

    void Start()
    {
        animation.wrapMode = WrapMode.Loop;
        if (animation["jump"] != null)
        {
            animation["jump"].wrapMode = WrapMode.Once;
            animation["jump"].layer = 1;
        }
        animation.Stop();
        lastPosition = transform.position;
    }

    void Update()
    {
        Vector3 velocity = (transform.position - lastPosition) / Mathf.Max(Time.deltaTime, 0.0001f);
        lastPosition = transform.position;
        float speed = new Vector3(velocity.x, 0, velocity.z).magnitude;
        if (speed > runSpeed)
            animation.CrossFade("run");
        else if (speed > walkSpeed)
            animation.CrossFade("walk", 0.2f);
        else
            animation.CrossFade("idle", 0.3f, PlayMode.StopSameLayer);
        if (Input.GetButtonDown("Jump") && animation["jump"] != null)
            animation.CrossFade("jump");
    }
}
