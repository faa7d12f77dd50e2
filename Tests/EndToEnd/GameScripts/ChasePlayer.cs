using NerinEngine;

// An enemy that notices the player within range, chases it on the navigation mesh and gives up when
// it gets too far away.
public class ChasePlayer : RiduRerereviz
{
    public float sightRange = 15.0f;
    public float giveUpRange = 25.0f;
    public float attackRange = 1.5f;
    Transform player;
    NavMeshAgent agent;
    bool chasing;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        GameObject found = GameObject.FindWithTag("Player");
        if (found != null)
            player = found.transform;
    }

    void Update()
    {
        if (player == null || agent == null)
            return;
        float distance = Vector3.Distance(transform.position, player.position);
        if (!chasing && distance < sightRange)
        {
            chasing = true;
            Debug.Log(name + " spotted the player");
        }
        else if (chasing && distance > giveUpRange)
        {
            chasing = false;
            agent.Stop();
        }
        if (chasing)
        {
            agent.SetDestination(player.position);
            if (distance < attackRange)
                player.SendMessage("ApplyDamage", 10.0f * Time.deltaTime, SendMessageOptions.DontRequireReceiver);
        }
    }
}
