using System;
using System.Globalization;
using NerinEngine;

// The physics level's script, on three game objects. On "Director" it casts rays and sweeps at the start,
// pushes the crate towards the wall, drives the door's hinge motor and the cart's wheels, and after a
// second logs what the hinge and the wheels did; it runs the frame clock at 50 frames a second and quits
// after 100 frames. On "Crate" it logs the crate's collisions; on "Walker" it walks the character
// controller into the post and logs each collider the controller touches, once.
public class PhysicsLevelSuite : RiduRerereviz
{
    int frames;
    string touched = " ";

    static string F(float value) { return value.ToString("F2", CultureInfo.InvariantCulture); }
    static string Name(Collider collider) { return collider != null ? collider.gameObject.name : "null"; }

    void Start()
    {
        if (name != "Director")
            return;
        Time.captureFramerate = 50;
        RaycastHit hit;
        if (Physics.Raycast(new Vector3(0, 5, 6), Vector3.down, out hit))
            Debug.Log("ray " + Name(hit.collider) + " " + F(hit.distance));
        RaycastHit[] hits = Physics.RaycastAll(new Vector3(0, 0.5F, -20), new Vector3(0, 0, 3), 100.0F);
        Array.Sort(hits, (a, b) => a.distance.CompareTo(b.distance));
        string all = "rayAll " + hits.Length;
        foreach (RaycastHit h in hits)
            all += " " + Name(h.collider);
        Debug.Log(all);
        if (Physics.SphereCast(new Vector3(0, 1.5F, 0), 0.25F, Vector3.forward, out hit))
            Debug.Log("sphereCast " + Name(hit.collider) + " " + F(hit.distance));
        Debug.Log("zero direction " + Physics.Raycast(Vector3.zero, Vector3.zero, out hit) + " " + Physics.RaycastAll(Vector3.zero, Vector3.zero).Length);

        Rigidbody crate = GameObject.Find("Crate").GetComponent<Rigidbody>();
        if (crate.SweepTest(Vector3.forward, out hit))
            Debug.Log("sweep " + Name(hit.collider) + " " + F(hit.distance));
        crate.AddForce(new Vector3(0, 0, 8), ForceMode.VelocityChange);

        HingeJoint hinge = GameObject.Find("Door").GetComponent<HingeJoint>();
        JointMotor motor = new JointMotor();
        motor.targetVelocity = 90.0F;
        motor.force = 100.0F;
        hinge.motor = motor;
        hinge.useMotor = true;

        foreach (Component wheel in GameObject.Find("Cart").GetComponents(typeof(WheelCollider)))
            ((WheelCollider)wheel).motorTorque = 100.0F;
    }

    void Update()
    {
        ++frames;
        if (name == "Walker")
        {
            CharacterController controller = GetComponent<CharacterController>();
            controller.Move(new Vector3(0, -0.1F, -0.1F));
            return;
        }
        if (name != "Director")
            return;
        if (frames == 60)
        {
            HingeJoint hinge = GameObject.Find("Door").GetComponent<HingeJoint>();
            Debug.Log("hinge angle " + F(hinge.angle) + " velocity " + F(hinge.velocity) + " motor reached " +
                      (Math.Abs(hinge.velocity - 90.0F) < 5.0F && hinge.angle != 0.0F));
            string grounds = "";
            bool turning = true;
            foreach (Component component in GameObject.Find("Cart").GetComponents(typeof(WheelCollider)))
            {
                WheelCollider wheel = (WheelCollider)component;
                WheelHit contact;
                grounds += " " + (wheel.GetGroundHit(out contact) ? Name(contact.collider) : "none");
                turning &= Math.Abs(wheel.rpm) > 1.0F;
            }
            Debug.Log("wheels on" + grounds + " turning " + turning);
            Debug.Log("cart moved " + (Math.Abs(GameObject.Find("Cart").transform.position.z) > 0.05F));
        }
        if (frames == 100)
            Application.Quit();
    }

    void OnCollisionEnter(Collision collision)
    {
        Debug.Log(name + ": OnCollisionEnter " + collision.gameObject.name + " contacts " + collision.contacts.Length);
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        string other = Name(hit.collider);
        if (touched.Contains(" " + other + " "))
            return;
        touched += other + " ";
        Debug.Log(name + ": OnControllerColliderHit " + other + " controller " + (hit.controller != null ? hit.controller.name : "null"));
    }
}
