using System;
using System.Globalization;
using NerinEngine;

// The joint level's script, on "Director". At every fixed step (50 a second) it pushes the joints' bodies
// and compares them with their models, and at the end of each phase of 150 steps it logs the worst
// departure and where the bodies came to rest:
// - two character chains (swing 1 of 30 degrees about the swing axis, swing 2 of 20 about the third
//   direction), one's upper arm pushed along x, the other's along the diagonal of x and z: each limb's
//   swing beyond the elliptical cone at the direction it swings in, the worst once the push has swung
//   the arms out (after two seconds), as they hold the cone under it;
// - the configurable joint's ball pulled sideways: its distance from the anchor;
// - the slerp-driven cube: the angle between its turn's axis and the target's;
// - the hinge pushed one way, then the other: its angle and the door's turn about the axis.
public class JointModels : RiduRerereviz
{
    const float kSwing1 = 30.0F;
    const float kSwing2 = 20.0F;
    int steps;
    // The chains' limbs, upper then lower: the first chain pushed along x, the second along the diagonal.
    readonly Rigidbody[] limbs = new Rigidbody[4];
    readonly Quaternion[] parentFrames = new Quaternion[4];
    readonly float[] worstCone = new float[4];
    Rigidbody ball, cube, door;
    Quaternion frame;
    Vector3 ballAnchor;
    float worstAxis, farthestHinge;

    static string F(float value) { return value.ToString("F2", CultureInfo.InvariantCulture); }
    static string F3(float value) { return value.ToString("F3", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
        string[] names = {"UpperArm", "LowerArm", "DiagonalUpperArm", "DiagonalLowerArm"};
        for (int i = 0; i < 4; ++i)
            limbs[i] = GameObject.Find(names[i]).GetComponent<Rigidbody>();
        ball = GameObject.Find("Ball").GetComponent<Rigidbody>();
        cube = GameObject.Find("Cube").GetComponent<Rigidbody>();
        door = GameObject.Find("Door").GetComponent<Rigidbody>();
        ballAnchor = ball.position;
        // The joints' frame in a limb's space: x the axis (0, 1, 0), y the swing axis (1, 0, 0). An upper
        // arm's parent frame is the world's, a lower arm's its upper arm's.
        frame = Quaternion.LookRotation(Vector3.Cross(Vector3.up, Vector3.right), Vector3.right);
        for (int i = 0; i < 4; ++i)
            parentFrames[i] = i % 2 == 0 ? limbs[i].rotation * frame : Quaternion.Inverse(limbs[i - 1].rotation) * limbs[i].rotation * frame;
    }

    // The swing (degrees) of the child's axis in the parent's frame, and the cone's limit at the
    // direction it swings in.
    static void Swing(Quaternion child, Quaternion parent, out float swing, out float cone)
    {
        Vector3 x = (Quaternion.Inverse(parent) * child) * Vector3.right;
        swing = Mathf.Acos(Mathf.Clamp(x.x, -1.0F, 1.0F));
        float across = Mathf.Sqrt(x.y * x.y + x.z * x.z);
        cone = 180.0F;
        if (across > 1e-4F)
        {
            float y = -x.z / across / (kSwing1 * Mathf.Deg2Rad);
            float z = x.y / across / (kSwing2 * Mathf.Deg2Rad);
            cone = 1.0F / Mathf.Sqrt(y * y + z * z) * Mathf.Rad2Deg;
        }
        swing *= Mathf.Rad2Deg;
    }

    void FixedUpdate()
    {
        ++steps;
        bool first = steps <= 150;
        limbs[0].AddForce(new Vector3(30.0F, 0.0F, 0.0F));
        limbs[2].AddForce(new Vector3(15.0F, 0.0F, 15.0F));
        ball.AddForce(new Vector3(6.0F, 0.0F, 0.0F));
        door.AddTorque(new Vector3(0.0F, first ? 2.0F : -2.0F, 0.0F));

        string[] chains = {"along upper", "along lower", "diagonal upper", "diagonal lower"};
        for (int i = 0; i < 4; ++i)
        {
            float swing, cone;
            Quaternion parent = i % 2 == 0 ? parentFrames[i] : limbs[i - 1].rotation * parentFrames[i];
            Swing(limbs[i].rotation * frame, parent, out swing, out cone);
            if (steps > 100)
                worstCone[i] = Mathf.Max(worstCone[i], swing - cone);
            if (steps == 300)
                Debug.Log("chain " + chains[i] + " worst " + F(worstCone[i]) + " swing " + F(swing) + " cone " + F(cone));
        }

        float angle;
        Vector3 axis;
        cube.rotation.ToAngleAxis(out angle, out axis);
        if (angle > 180.0F)
            angle = 360.0F - angle;
        Vector3 target = new Vector3(1.0F, 1.0F, 0.0F).normalized;
        if (angle > 2.0F)
            worstAxis = Mathf.Max(worstAxis, Mathf.Acos(Mathf.Min(Mathf.Abs(Vector3.Dot(axis.normalized, target)), 1.0F)) * Mathf.Rad2Deg);

        HingeJoint hinge = door.GetComponent<HingeJoint>();
        farthestHinge = Mathf.Max(farthestHinge, Mathf.Abs(hinge.angle));

        if (steps == 150 || steps == 300)
        {
            Quaternion turn = door.rotation;
            float turned = 2.0F * Mathf.Atan2(turn.y, turn.w) * Mathf.Rad2Deg;
            if (turned > 180.0F)
                turned -= 360.0F;
            if (turned < -180.0F)
                turned += 360.0F;
            Debug.Log("hinge " + (first ? "one" : "other") + " angle " + F(hinge.angle) + " turned " + F(turned) + " farthest " + F(farthestHinge));
            farthestHinge = 0.0F;
        }
        if (steps == 150)
        {
            Debug.Log("ball distance " + F3((ball.position - ballAnchor).magnitude) + " below " + F3(ballAnchor.y - ball.position.y));
            Debug.Log("slerp worst " + F(worstAxis) + " turned " + F(angle));
        }
        if (steps == 300)
            Application.Quit();
    }
}
