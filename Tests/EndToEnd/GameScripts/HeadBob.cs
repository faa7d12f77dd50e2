using NerinEngine;

// Bobs the camera as the player walks, faster when running, settling when standing still.
public class HeadBob : RiduRerereviz
{
    public float bobSpeed = 10.0f;
    public float bobAmount = 0.05f;
    public float midpoint = 1.6f;
    float timer;

    void Update()
    {
        float horizontal = Input.GetAxis("Horizontal");
        float vertical = Input.GetAxis("Vertical");
        Vector3 local = transform.localPosition;
        if (Mathf.Abs(horizontal) == 0 && Mathf.Abs(vertical) == 0)
            timer = 0.0f;
        else
        {
            timer += bobSpeed * Time.deltaTime * (Input.GetKey(KeyCode.LeftShift) ? 1.5f : 1.0f);
            if (timer > Mathf.PI * 2)
                timer -= Mathf.PI * 2;
        }
        float wave = Mathf.Sin(timer);
        float total = Mathf.Clamp(Mathf.Abs(horizontal) + Mathf.Abs(vertical), 0.0f, 1.0f);
        local.y = timer != 0.0f ? midpoint + wave * bobAmount * total : Mathf.Lerp(local.y, midpoint, Time.deltaTime * 5.0f);
        transform.localPosition = local;
    }
}
