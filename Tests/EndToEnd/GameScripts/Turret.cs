using NerinEngine;

// Tracks the nearest target in range, turning at a limited rate, and reports when it has a clear shot.
public class Turret : RiduRerereviz
{
    public string targetTag = "Player";
    public float range = 30.0f;
    public float turnSpeed = 3.0f;
    public float aimTolerance = 2.0f;
    bool reported;

    void Update()
    {
        Transform target = FindNearest();
        if (target == null)
            return;
        Vector3 toTarget = target.position - transform.position;
        Quaternion wanted = Quaternion.LookRotation(toTarget);
        transform.rotation = Quaternion.Slerp(transform.rotation, wanted, turnSpeed * Time.deltaTime);
        Debug.DrawRay(transform.position, transform.forward * range, Color.red);
        if (!reported && Vector3.Angle(transform.forward, toTarget) < aimTolerance)
        {
            RaycastHit hit;
            if (Physics.Raycast(transform.position + transform.forward, transform.forward, out hit, range) && hit.transform == target)
            {
                reported = true;
                Debug.Log("Turret has a clear shot at " + hit.transform.name + " " + hit.distance.ToString("F1") + " m away");
            }
        }
    }

    Transform FindNearest()
    {
        Transform nearest = null;
        float best = range;
        foreach (GameObject candidate in GameObject.FindGameObjectsWithTag(targetTag))
        {
            float distance = Vector3.Distance(candidate.transform.position, transform.position);
            if (distance < best)
            {
                best = distance;
                nearest = candidate.transform;
            }
        }
        return nearest;
    }
}
