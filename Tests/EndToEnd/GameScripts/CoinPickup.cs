using NerinEngine;

// A spinning coin: whatever body enters its trigger collects it, adds to the score and removes it.
public class CoinPickup : RiduRerereviz
{
    public int value = 10;
    public float spinSpeed = 90.0f;
    public AudioClip pickupSound;
    static int score;

    public static int Score { get { return score; } }

    void Update()
    {
        transform.Rotate(Vector3.up, spinSpeed * Time.deltaTime, Space.World);
    }

    void OnTriggerEnter(Collider other)
    {
        if (other.attachedRigidbody == null && !other.CompareTag("Player"))
            return;
        score += value;
        Debug.Log(other.name + " picked up " + name + ", score " + score);
        if (pickupSound != null)
            AudioSource.PlayClipAtPoint(pickupSound, transform.position, 0.8f);
        other.SendMessageUpwards("OnPickup", value, SendMessageOptions.DontRequireReceiver);
        Destroy(gameObject);
    }
}
