using System;
using System.Reflection;
using System.Runtime.InteropServices;
using NerinEngine;

// The joint and wheel bindings as scripts call them, each case reported under its own label.
public static class JointScripts
{
    static int Id(NerinEngine.Object o) { return o != null ? o.GetInstanceID() : 0; }
    static string Text(Vector3 v) { return v.x.ToString("F3") + " " + v.y.ToString("F3") + " " + v.z.ToString("F3"); }
    static string Text(Quaternion q) { return q.x.ToString("F3") + " " + q.y.ToString("F3") + " " + q.z.ToString("F3") + " " + q.w.ToString("F3"); }
    static string Text(SoftJointLimit l) { return l.limit + " " + l.bounciness + " " + l.spring + " " + l.damper; }
    static string Text(JointDrive d) { return (int)d.mode + " " + d.positionSpring + " " + d.positionDamper + " " + d.maximumForce; }
    static string Text(JointSpring s) { return s.spring + " " + s.damper + " " + s.targetPosition; }
    static string Text(JointLimits l) { return l.min + " " + l.minBounce + " " + l.minHardness + " " + l.max + " " + l.maxBounce + " " + l.maxHardness; }
    static string Text(JointMotor m) { return m.targetVelocity + " " + m.force + " " + m.freeSpin; }
    static string Text(WheelFrictionCurve c)
    {
        return c.extremumSlip + " " + c.extremumValue + " " + c.asymptoteSlip + " " + c.asymptoteValue + " " + c.stiffness;
    }
    static SoftJointLimit Limit(float limit, float bounciness, float spring, float damper)
    {
        SoftJointLimit l; l.limit = limit; l.bounciness = bounciness; l.spring = spring; l.damper = damper; return l;
    }
    static JointDrive Drive(JointDriveMode mode, float spring, float damper, float force)
    {
        JointDrive d; d.mode = mode; d.positionSpring = spring; d.positionDamper = damper; d.maximumForce = force; return d;
    }
    static string Raises(Action action)
    {
        try { action(); return "none"; }
        catch (Exception e) { return e.GetType().Name; }
    }

    // Sizes and field offsets of the records as the runtime marshals them.
    public static string Layouts()
    {
        Checks checks = new Checks();
        Type[] records = { typeof(JointMotor), typeof(JointSpring), typeof(JointLimits), typeof(SoftJointLimit), typeof(JointDrive),
                           typeof(WheelFrictionCurve), typeof(Bounds) };
        foreach (Type record in records)
        {
            string text = Marshal.SizeOf(record).ToString();
            foreach (FieldInfo field in record.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                text += " " + field.Name + "@" + Marshal.OffsetOf(record, field.Name);
            checks.Add(record.Name, text);
        }
        return checks.ToString();
    }

    // The shared members through the base class, the connection, and the hinge's own records.
    public static string Hinge(HingeJoint hinge, Rigidbody other)
    {
        Checks checks = new Checks();
        Joint joint = hinge;
        checks.Add("connectedBefore", Id(joint.connectedBody));
        joint.connectedBody = other;
        checks.Add("connected", Id(joint.connectedBody) == Id(other));
        joint.connectedBody = null;
        checks.Add("connectedCleared", Id(joint.connectedBody));
        joint.axis = new Vector3(0, 0, 1); checks.Add("axis", Text(joint.axis));
        joint.anchor = new Vector3(0, 0.5F, 0); checks.Add("anchor", Text(joint.anchor));
        joint.breakForce = float.PositiveInfinity; checks.Add("breakForce", joint.breakForce);
        joint.breakTorque = 250.0F; checks.Add("breakTorque", joint.breakTorque);

        JointMotor motor = new JointMotor();
        motor.targetVelocity = 45.0F; motor.force = 12.5F; motor.freeSpin = true;
        hinge.motor = motor; checks.Add("motor", Text(hinge.motor));
        JointLimits limits = new JointLimits();
        limits.min = -40.0F; limits.minBounce = 0.25F; limits.minHardness = 0.5F;
        limits.max = 60.0F; limits.maxBounce = 0.125F; limits.maxHardness = 0.75F;
        hinge.limits = limits; checks.Add("limits", Text(hinge.limits));
        JointSpring spring = new JointSpring();
        spring.spring = 30.0F; spring.damper = 2.5F; spring.targetPosition = 15.0F;
        hinge.spring = spring; checks.Add("spring", Text(hinge.spring));
        hinge.useMotor = true; hinge.useLimits = true; hinge.useSpring = true;
        checks.Add("uses", hinge.useMotor + " " + hinge.useLimits + " " + hinge.useSpring);
        hinge.useLimits = false; hinge.useSpring = false;
        checks.Add("usesCleared", hinge.useMotor + " " + hinge.useLimits + " " + hinge.useSpring);
        return checks.ToString();
    }

    // Writes the raw 16-bit free-spin word of a motor.
    public static void SetRawFreeSpin(HingeJoint hinge, short word)
    {
        object motor = new JointMotor();
        typeof(JointMotor).GetField("m_FreeSpin", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(motor, word);
        hinge.motor = (JointMotor)motor;
    }

    // The raw 16-bit free-spin word read back, and the flag it gives.
    public static string RawFreeSpin(HingeJoint hinge)
    {
        object motor = hinge.motor;
        return typeof(JointMotor).GetField("m_FreeSpin", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(motor) + " " + ((JointMotor)motor).freeSpin;
    }

    public static string HingeLive(HingeJoint hinge) { return hinge.angle.ToString("F1") + " " + hinge.velocity.ToString("F1"); }

    // A motor turning its body about Y at 90 degrees a second.
    public static void DriveMotor(HingeJoint hinge)
    {
        hinge.axis = Vector3.up;
        JointMotor motor = new JointMotor();
        motor.targetVelocity = 90.0F; motor.force = 50.0F;
        hinge.motor = motor;
        hinge.useMotor = true;
    }

    public static string Spring(SpringJoint joint)
    {
        Checks checks = new Checks();
        joint.spring = 8.0F; joint.damper = 0.5F; joint.minDistance = 0.25F; joint.maxDistance = 1.5F;
        checks.Add("spring", joint.spring + " " + joint.damper + " " + joint.minDistance + " " + joint.maxDistance);
        return checks.ToString();
    }

    public static string Character(CharacterJoint joint)
    {
        Checks checks = new Checks();
        joint.swingAxis = new Vector3(0, 0, 1); checks.Add("swingAxis", Text(joint.swingAxis));
        joint.lowTwistLimit = Limit(-30, 0.5F, 1, 2); checks.Add("lowTwist", Text(joint.lowTwistLimit));
        joint.highTwistLimit = Limit(45, 0.25F, 3, 4); checks.Add("highTwist", Text(joint.highTwistLimit));
        joint.swing1Limit = Limit(20, 0, 5, 6); checks.Add("swing1", Text(joint.swing1Limit));
        joint.swing2Limit = Limit(10, 0.125F, 7, 8); checks.Add("swing2", Text(joint.swing2Limit));
        joint.targetRotation = new Quaternion(0, 0.6F, 0, 0.8F); checks.Add("targetRotation", Text(joint.targetRotation));
        joint.targetAngularVelocity = new Vector3(1, 2, 3); checks.Add("targetAngularVelocity", Text(joint.targetAngularVelocity));
        joint.rotationDrive = Drive(JointDriveMode.Position, 40, 4, 100); checks.Add("rotationDrive", Text(joint.rotationDrive));
        return checks.ToString();
    }

    public static string Configurable(ConfigurableJoint joint)
    {
        Checks checks = new Checks();
        joint.secondaryAxis = new Vector3(0, 0, 1); checks.Add("secondaryAxis", Text(joint.secondaryAxis));
        joint.xMotion = ConfigurableJointMotion.Locked; joint.yMotion = ConfigurableJointMotion.Limited; joint.zMotion = ConfigurableJointMotion.Free;
        joint.angularXMotion = ConfigurableJointMotion.Limited; joint.angularYMotion = ConfigurableJointMotion.Locked;
        joint.angularZMotion = ConfigurableJointMotion.Limited;
        checks.Add("motions", (int)joint.xMotion + " " + (int)joint.yMotion + " " + (int)joint.zMotion + " " + (int)joint.angularXMotion + " " +
                   (int)joint.angularYMotion + " " + (int)joint.angularZMotion);
        joint.linearLimit = Limit(0.5F, 0.25F, 1, 2); checks.Add("linearLimit", Text(joint.linearLimit));
        joint.lowAngularXLimit = Limit(-15, 0, 3, 4); checks.Add("lowAngularXLimit", Text(joint.lowAngularXLimit));
        joint.highAngularXLimit = Limit(25, 0.5F, 5, 6); checks.Add("highAngularXLimit", Text(joint.highAngularXLimit));
        joint.angularYLimit = Limit(35, 0, 7, 8); checks.Add("angularYLimit", Text(joint.angularYLimit));
        joint.angularZLimit = Limit(45, 0.125F, 9, 10); checks.Add("angularZLimit", Text(joint.angularZLimit));
        joint.targetPosition = new Vector3(1, 0, 0); checks.Add("targetPosition", Text(joint.targetPosition));
        joint.targetVelocity = new Vector3(0, 2, 0); checks.Add("targetVelocity", Text(joint.targetVelocity));
        joint.xDrive = Drive(JointDriveMode.Position, 1, 2, 3); checks.Add("xDrive", Text(joint.xDrive));
        joint.yDrive = Drive(JointDriveMode.Velocity, 4, 5, 6); checks.Add("yDrive", Text(joint.yDrive));
        joint.zDrive = Drive(JointDriveMode.PositionAndVelocity, 7, 8, 9); checks.Add("zDrive", Text(joint.zDrive));
        joint.targetRotation = new Quaternion(0.6F, 0, 0, 0.8F); checks.Add("targetRotation", Text(joint.targetRotation));
        joint.targetAngularVelocity = new Vector3(0, 0, 3); checks.Add("targetAngularVelocity", Text(joint.targetAngularVelocity));
        joint.rotationDriveMode = RotationDriveMode.Slerp; checks.Add("rotationDriveMode", (int)joint.rotationDriveMode);
        joint.angularXDrive = Drive(JointDriveMode.Position, 10, 11, 12); checks.Add("angularXDrive", Text(joint.angularXDrive));
        joint.angularYZDrive = Drive(JointDriveMode.Velocity, 13, 14, 15); checks.Add("angularYZDrive", Text(joint.angularYZDrive));
        joint.slerpDrive = Drive(JointDriveMode.Position, 16, 17, 18); checks.Add("slerpDrive", Text(joint.slerpDrive));
        joint.projectionMode = JointProjectionMode.PositionAndRotation; checks.Add("projectionMode", (int)joint.projectionMode);
        joint.projectionDistance = 0.25F; checks.Add("projectionDistance", joint.projectionDistance);
        joint.projectionAngle = 12.5F; checks.Add("projectionAngle", joint.projectionAngle);
        joint.configuredInWorldSpace = true; checks.Add("configuredInWorldSpace", joint.configuredInWorldSpace);
        joint.configuredInWorldSpace = false;
        joint.swapBodies = true; checks.Add("swapBodies", joint.swapBodies);
        joint.swapBodies = false;
        return checks.ToString();
    }

    // The axis set through the base class, on whatever kind the joint is.
    public static void SetAxis(Joint joint, Vector3 axis) { joint.axis = axis; }

    // Every class's members on a missing receiver.
    public static string MissingReceivers()
    {
        Checks checks = new Checks();
        checks.Add("joint", Raises(() => { Joint j = null; j.breakForce = 1.0F; }));
        checks.Add("jointAxis", Raises(() => { Joint j = null; j.axis = Vector3.up; }));
        checks.Add("hinge", Raises(() => { HingeJoint j = null; JointMotor m = j.motor; }));
        checks.Add("spring", Raises(() => { SpringJoint j = null; j.maxDistance = 1.0F; }));
        checks.Add("character", Raises(() => { CharacterJoint j = null; SoftJointLimit l = j.swing1Limit; }));
        checks.Add("configurable", Raises(() => { ConfigurableJoint j = null; j.xMotion = ConfigurableJointMotion.Free; }));
        checks.Add("wheel", Raises(() => { WheelCollider w = null; w.motorTorque = 1.0F; }));
        checks.Add("wheelHit", Raises(() => { WheelCollider w = null; WheelHit h; w.GetGroundHit(out h); }));
        return checks.ToString();
    }

    // The stored settings, and the inputs that need the kit's wheel shape.
    public static string Wheel(WheelCollider wheel)
    {
        Checks checks = new Checks();
        wheel.center = new Vector3(0, -0.25F, 0); checks.Add("center", Text(wheel.center));
        wheel.radius = 0.4F; checks.Add("radius", wheel.radius);
        wheel.suspensionDistance = 0.3F; checks.Add("suspensionDistance", wheel.suspensionDistance);
        JointSpring spring = new JointSpring();
        spring.spring = 35000.0F; spring.damper = 4500.0F; spring.targetPosition = 0.5F;
        wheel.suspensionSpring = spring; checks.Add("suspensionSpring", Text(wheel.suspensionSpring));
        wheel.mass = 20.0F; checks.Add("mass", wheel.mass);
        WheelFrictionCurve curve = new WheelFrictionCurve();
        curve.extremumSlip = 1.5F; curve.extremumValue = 20000.0F; curve.asymptoteSlip = 2.5F; curve.asymptoteValue = 10000.0F; curve.stiffness = 0.75F;
        wheel.forwardFriction = curve; checks.Add("forwardFriction", Text(wheel.forwardFriction));
        curve.stiffness = 0.5F;
        wheel.sidewaysFriction = curve; checks.Add("sidewaysFriction", Text(wheel.sidewaysFriction));
        wheel.motorTorque = 150.0F; wheel.brakeTorque = 75.0F; wheel.steerAngle = 30.0F;
        checks.Add("inputs", wheel.motorTorque + " " + wheel.brakeTorque + " " + wheel.steerAngle.ToString("F3"));
        wheel.motorTorque = 0.0F; wheel.brakeTorque = 0.0F; wheel.steerAngle = 0.0F;
        return checks.ToString();
    }

    // The ground contact into a record filled beforehand: left alone off the ground.
    public static string GroundHit(WheelCollider wheel)
    {
        WheelHit hit = new WheelHit();
        hit.force = 123.0F;
        hit.point = new Vector3(7, 8, 9);
        bool found = wheel.GetGroundHit(out hit);
        return found + " " + wheel.isGrounded + " " + Id(hit.collider) + " " + hit.force.ToString("F1") + " " + Text(hit.point) + " " + wheel.rpm.ToString("F1");
    }

    // The ground contact as the script's record, for the test to compare with the engine's bytes.
    public static object GroundHitRecord(WheelCollider wheel)
    {
        WheelHit hit;
        return wheel.GetGroundHit(out hit) ? (object)hit : null;
    }

    public static void Drive(WheelCollider wheel, float motorTorque) { wheel.motorTorque = motorTorque; }
}
