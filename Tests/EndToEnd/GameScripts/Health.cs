using NerinEngine;

// Hit points that go down through the "ApplyDamage" message; at zero the object tells its children,
// logs its death and is removed after a short while.
public class Health : RiduRerereviz
{
    public float maximumHealth = 50.0f;
    public float removeDelay = 0.5f;
    [HideInInspector]
    public float currentHealth;
    bool dead;

    void Awake()
    {
        currentHealth = maximumHealth;
    }

    void ApplyDamage(float amount)
    {
        if (dead)
            return;
        currentHealth = Mathf.Max(0.0f, currentHealth - amount);
        Debug.Log(name + " took " + amount + " damage, " + currentHealth + " left");
        if (currentHealth <= 0.0f)
            Die();
    }

    void Die()
    {
        dead = true;
        Debug.Log(name + " destroyed");
        BroadcastMessage("OnDeath", SendMessageOptions.DontRequireReceiver);
        Destroy(gameObject, removeDelay);
    }

    public bool IsDead { get { return dead; } }
}
