using NerinEngine;

// A simple guard: idles, walks towards the player when it comes near, attacks in reach and goes back
// to its post when it loses interest.
public class EnemyAI : RiduRerereviz
{
    public enum State { Idle, Chase, Attack, Return }
    public State state = State.Idle;
    public float noticeRange = 10.0f;
    public float attackRange = 2.0f;
    public float speed = 3.0f;
    public float attackInterval = 1.0f;
    Vector3 post;
    Transform player;
    float nextAttack;

    void Start()
    {
        post = transform.position;
        GameObject p = GameObject.FindWithTag("Player");
        player = p ? p.transform : null;
    }

    void Update()
    {
        float distance = player ? Vector3.Distance(player.position, transform.position) : Mathf.Infinity;
        switch (state)
        {
            case State.Idle:
                if (distance < noticeRange) state = State.Chase;
                break;
            case State.Chase:
                if (distance < attackRange) state = State.Attack;
                else if (distance > noticeRange * 1.5f) state = State.Return;
                else MoveTowards(player.position);
                break;
            case State.Attack:
                if (distance > attackRange) { state = State.Chase; break; }
                if (Time.time >= nextAttack)
                {
                    nextAttack = Time.time + attackInterval;
                    player.SendMessage("ApplyDamage", 5.0f, SendMessageOptions.DontRequireReceiver);
                }
                break;
            case State.Return:
                MoveTowards(post);
                if (Vector3.Distance(transform.position, post) < 0.2f) state = State.Idle;
                break;
        }
    }

    void MoveTowards(Vector3 target)
    {
        target.y = transform.position.y;
        transform.LookAt(target);
        transform.position += transform.forward * speed * Time.deltaTime;
    }
}
