using NerinEngine;

// A rocket: its constant force pushes it along its own up axis while it has fuel, then it coasts.
[RequireComponent(typeof(ConstantForce))]
public class Rocket : RiduRerereviz
{
    public float thrust = 30.0f;
    public float burnTime = 1.0f;
    bool burnedOut;

    void Start()
    {
        constantForce.relativeForce = Vector3.up * thrust;
        Invoke("BurnOut", burnTime);
    }

    void BurnOut()
    {
        constantForce.relativeForce = Vector3.zero;
        burnedOut = true;
        Debug.Log("Rocket burned out at height " + transform.position.y.ToString("F1") + " rising " + (rigidbody.velocity.y > 0));
    }

    void Update()
    {
        if (burnedOut && rigidbody.velocity.y < 0 && enabled)
        {
            Debug.Log("Rocket apex " + transform.position.y.ToString("F1"));
            enabled = false;
        }
    }
}
