using NerinEngine;

// Plays a random footstep clip at each step while the character controller walks on the ground.
[RequireComponent(typeof(AudioSource))]
public class Footsteps : RiduRerereviz
{
    public AudioClip[] steps;
    public float stepInterval = 0.5f;
    float nextStep;
    CharacterController controller;

    void Start()
    {
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        if (controller == null || steps == null || steps.Length == 0)
            return;
        bool walking = controller.isGrounded && controller.velocity.magnitude > 0.5f;
        if (!walking || Time.time < nextStep || audio.isPlaying)
            return;
        audio.clip = steps[Random.Range(0, steps.Length)];
        audio.pitch = Random.Range(0.9f, 1.1f);
        audio.Play();
        nextStep = Time.time + stepInterval;
    }
}
