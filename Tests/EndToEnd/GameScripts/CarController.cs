using NerinEngine;

// Four wheel colliders: the front ones steer, the back ones drive; the centre of mass sits low.
public class CarController : RiduRerereviz
{
    public WheelCollider frontLeft;
    public WheelCollider frontRight;
    public WheelCollider rearLeft;
    public WheelCollider rearRight;
    public float maxTorque = 200.0f;
    public float maxSteer = 25.0f;
    public float throttle = 0.0f;

    void Start()
    {
        rigidbody.centerOfMass = new Vector3(0, -0.5f, 0);
        WheelCollider[] wheels = GetComponentsInChildren<WheelCollider>();
        if (frontLeft == null && wheels.Length == 4)
        {
            frontLeft = wheels[0];
            frontRight = wheels[1];
            rearLeft = wheels[2];
            rearRight = wheels[3];
        }
    }

    void FixedUpdate()
    {
        if (frontLeft == null)
            return;
        float steer = Input.GetAxis("Horizontal") * maxSteer;
        float torque = Mathf.Clamp(Input.GetAxis("Vertical") + throttle, -1, 1) * maxTorque;
        frontLeft.steerAngle = frontRight.steerAngle = steer;
        rearLeft.motorTorque = rearRight.motorTorque = torque;
        WheelHit hit;
        if (rearLeft.GetGroundHit(out hit) && hit.forwardSlip > 1.0f)
            Debug.Log("Wheel spin");
    }
}
