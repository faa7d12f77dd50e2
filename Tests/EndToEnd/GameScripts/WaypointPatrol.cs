using NerinEngine;

// Walks an agent round its waypoints (the children of an object named "Waypoints"), forever.
[RequireComponent(typeof(NavMeshAgent))]
public class WaypointPatrol : RiduRerereviz
{
    public Transform[] waypoints;
    public float arriveDistance = 0.5f;
    NavMeshAgent agent;
    int current;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        if (waypoints == null || waypoints.Length == 0)
        {
            GameObject holder = GameObject.Find("Waypoints");
            if (holder)
            {
                waypoints = new Transform[holder.transform.childCount];
                int i = 0;
                foreach (Transform point in holder.transform)
                    waypoints[i++] = point;
            }
        }
        if (waypoints != null && waypoints.Length > 0)
            agent.SetDestination(waypoints[0].position);
    }

    void Update()
    {
        if (waypoints == null || waypoints.Length == 0 || agent.pathPending)
            return;
        if (agent.remainingDistance < arriveDistance)
        {
            Debug.Log(name + " reached " + waypoints[current].name);
            current = (current + 1) % waypoints.Length;
            agent.destination = waypoints[current].position;
        }
    }
}
