using NerinEngine;

// A door that swings open when the player walks into its trigger and closes again after they leave.
// The swing is the door's "open" animation, played backwards to close.
public class TriggerDoor : RiduRerereviz
{
    public string openAnimation = "open";
    public string playerTag = "Player";
    public float closeDelay = 2.0f;
    public AudioClip openSound;
    bool open;

    void OnTriggerEnter(Collider other)
    {
        if (!other.CompareTag(playerTag) && other.attachedRigidbody == null)
            return;
        CancelInvoke("Close");
        if (open)
            return;
        open = true;
        animation[openAnimation].speed = 1.0f;
        animation.Play(openAnimation);
        if (openSound)
            AudioSource.PlayClipAtPoint(openSound, transform.position);
        Debug.Log("Door opened by " + other.name);
    }

    void OnTriggerExit(Collider other)
    {
        if (open)
            Invoke("Close", closeDelay);
    }

    void Close()
    {
        open = false;
        AnimationState state = animation[openAnimation];
        state.speed = -1.0f;
        if (!animation.IsPlaying(openAnimation))
            state.time = state.length;
        animation.Play(openAnimation);
    }
}
