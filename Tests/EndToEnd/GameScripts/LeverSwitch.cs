using NerinEngine;

// A lever clicked with the mouse that drives a hinged gate's motor one way or the other.
public class LeverSwitch : RiduRerereviz
{
    public HingeJoint gate;
    public float motorSpeed = 90.0f;
    public float motorForce = 50.0f;
    bool on;

    void Start()
    {
        if (gate == null)
        {
            GameObject found = GameObject.Find("Gate");
            if (found != null)
                gate = found.hingeJoint;
        }
    }

    void OnMouseDown()
    {
        on = !on;
        transform.localRotation = Quaternion.Euler(on ? 30 : -30, 0, 0);
        if (gate == null)
            return;
        JointMotor motor = gate.motor;
        motor.targetVelocity = on ? motorSpeed : -motorSpeed;
        motor.force = motorForce;
        gate.motor = motor;
        gate.useMotor = true;
        Debug.Log("Lever " + (on ? "on" : "off"));
    }
}
