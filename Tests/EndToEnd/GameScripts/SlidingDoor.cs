using System.Collections;
using NerinEngine;

// A sliding door that opens when its trigger is entered and shuts behind whoever left.
public class SlidingDoor : RiduRerereviz
{
    public Transform door;
    public Vector3 openOffset = new Vector3(0, 3, 0);
    public float speed = 4.0f;
    Vector3 closedPosition;
    int inside;

    void Start()
    {
        if (door == null)
            door = transform.childCount > 0 ? transform.GetChild(0) : transform;
        closedPosition = door.localPosition;
    }

    void OnTriggerEnter(Collider other)
    {
        inside++;
        StopAllCoroutines();
        StartCoroutine(MoveTo(closedPosition + openOffset));
    }

    void OnTriggerExit(Collider other)
    {
        inside = Mathf.Max(0, inside - 1);
        if (inside == 0)
        {
            StopAllCoroutines();
            StartCoroutine(MoveTo(closedPosition));
        }
    }

    IEnumerator MoveTo(Vector3 target)
    {
        while ((door.localPosition - target).sqrMagnitude > 0.0001f)
        {
            door.localPosition = Vector3.MoveTowards(door.localPosition, target, speed * Time.deltaTime);
            yield return new WaitForFixedUpdate();
        }
        Debug.Log("Door at " + door.localPosition.ToString("F1"));
    }
}
