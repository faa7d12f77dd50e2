using System;
using System.Reflection;
using NerinEngine;

// The Physics and Rigidbody bindings as scripts call them, each case reported under its own label.
public static class PhysicsScripts
{
    static int Id(NerinEngine.Object o) { return o != null ? o.GetInstanceID() : 0; }
    static string Text(Vector3 v) { return v.x.ToString("F3") + " " + v.y.ToString("F3") + " " + v.z.ToString("F3"); }
    static string Text(Quaternion q) { return q.x.ToString("F3") + " " + q.y.ToString("F3") + " " + q.z.ToString("F3") + " " + q.w.ToString("F3"); }
    // A miss reports only its null collider: the binding clears that field and leaves the others alone.
    static string Hit(bool found, RaycastHit hit)
    {
        if (!found)
            return "False " + Id(hit.collider);
        return found + " " + Id(hit.collider) + " " + hit.distance.ToString("F3") + " " + Text(hit.point) + " " + Text(hit.normal);
    }
    static string Hits(RaycastHit[] hits)
    {
        string text = hits.Length.ToString();
        foreach (RaycastHit hit in hits)
            text += " " + Id(hit.collider) + "@" + hit.distance.ToString("F3");
        return text;
    }
    static string Ids(Collider[] colliders)
    {
        string text = colliders.Length.ToString();
        foreach (Collider collider in colliders)
            text += " " + Id(collider);
        return text;
    }

    // A wall (half size 1) stands at z = 10; nothing else is in the world.
    public static string Queries()
    {
        Checks checks = new Checks();
        Vector3 origin = Vector3.zero;
        RaycastHit hit;
        bool found = Physics.Raycast(origin, new Vector3(0, 0, 2), out hit, 100.0F);
        checks.Add("ray", Hit(found, hit));
        found = Physics.Raycast(origin, Vector3.zero, out hit, 100.0F);
        checks.Add("rayZero", Hit(found, hit));
        found = Physics.Raycast(origin, new Vector3(0, 0, 0.00001F), out hit, 100.0F);
        checks.Add("rayEpsilon", Hit(found, hit));
        found = Physics.Raycast(origin, new Vector3(0, 0, 0.00002F), out hit, 100.0F);
        checks.Add("rayJustLonger", Hit(found, hit));
        checks.Add("rayInfinite", Hit(Physics.Raycast(origin, Vector3.forward, out hit, float.PositiveInfinity), hit));
        checks.Add("rayShort", Hit(Physics.Raycast(origin, Vector3.forward, out hit, 5.0F), hit));
        checks.Add("rayMasked", Physics.Raycast(origin, Vector3.forward, 100.0F, 1 << 3));
        checks.Add("test", Physics.Raycast(origin, new Vector3(0, 0, 7), float.PositiveInfinity));
        checks.Add("testZero", Physics.Raycast(origin, Vector3.zero, float.PositiveInfinity));
        checks.Add("all", Hits(Physics.RaycastAll(origin, new Vector3(0, 0, 3), float.PositiveInfinity)));
        checks.Add("allZero", Hits(Physics.RaycastAll(origin, Vector3.zero, 100.0F)));
        found = Physics.SphereCast(origin, 0.5F, new Vector3(0, 0, 4), out hit, float.PositiveInfinity);
        checks.Add("sphereCast", Hit(found, hit));
        found = Physics.CapsuleCast(origin, new Vector3(0, 1, 0), 0.5F, Vector3.zero, out hit);
        checks.Add("capsuleZero", Hit(found, hit));
        checks.Add("capsuleAll", Hits(Physics.CapsuleCastAll(origin, new Vector3(0, 1, 0), 0.5F, Vector3.forward)));
        checks.Add("capsuleAllZero", Hits(Physics.CapsuleCastAll(origin, new Vector3(0, 1, 0), 0.5F, Vector3.zero)));
        checks.Add("overlapNone", Ids(Physics.OverlapSphere(new Vector3(0, 50, 0), 1.0F)));
        checks.Add("overlapWall", Ids(Physics.OverlapSphere(new Vector3(0, 0, 8.5F), 1.0F)));
        checks.Add("overlapType", Physics.OverlapSphere(new Vector3(0, 50, 0), 1.0F).GetType().GetElementType().Name);
        checks.Add("checkSphere", Physics.CheckSphere(new Vector3(0, 0, 8.5F), 1.0F) + " " + Physics.CheckSphere(origin, 1.0F));
        checks.Add("checkCapsule", Physics.CheckCapsule(new Vector3(0, 0, 8.5F), new Vector3(0, 3, 8.5F), 1.0F) + " " +
                   Physics.CheckCapsule(origin, new Vector3(0, 3, 0), 1.0F));
        return checks.ToString();
    }

    public static string Settings()
    {
        Checks checks = new Checks();
        Physics.penetrationPenaltyForce = 7.5F;
        checks.Add("penalty", Physics.penetrationPenaltyForce);
        Physics.solverIterationCount = 0;
        checks.Add("solverLow", Physics.solverIterationCount);
        Physics.solverIterationCount = 500;
        checks.Add("solverHigh", Physics.solverIterationCount);
        Physics.solverIterationCount = 12;
        checks.Add("solver", Physics.solverIterationCount);
        Physics.gravity = new Vector3(0, -3, 1);
        checks.Add("gravity", Text(Physics.gravity));
        Physics.bounceThreshold = 3.0F;
        checks.Add("bounce", Physics.bounceThreshold);
        Physics.sleepVelocity = 0.25F;
        checks.Add("sleep", Physics.sleepVelocity);
        Physics.sleepAngularVelocity = 0.5F;
        checks.Add("sleepAngular", Physics.sleepAngularVelocity);
        Physics.maxAngularVelocity = 9.0F;
        checks.Add("maxAngular", Physics.maxAngularVelocity);
        Physics.minPenetrationForPenalty = 0.125F;
        checks.Add("minPenetration", Physics.minPenetrationForPenalty);
        Physics.IgnoreLayerCollision(3, 5, true);
        checks.Add("ignoreLayers", Physics.GetIgnoreLayerCollision(5, 3) + " " + Physics.GetIgnoreLayerCollision(3, 4));
        Physics.IgnoreLayerCollision(3, 5, false);
        checks.Add("ignoreLayersCleared", Physics.GetIgnoreLayerCollision(3, 5));
        checks.Add("ignoreLayerOutOfRange", Physics.GetIgnoreLayerCollision(40, 3));
        return checks.ToString();
    }

    static string Raises(Action action)
    {
        try { action(); return "none"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().Name; }
        catch (Exception e) { return e.GetType().Name; }
    }

    // IgnoreCollision with a missing collider, and SweepTest called with no receiver at all.
    public static string MissingArguments(Collider wall)
    {
        Checks checks = new Checks();
        checks.Add("ignoreFirst", Raises(() => Physics.IgnoreCollision(null, wall, true)));
        checks.Add("ignoreSecond", Raises(() => Physics.IgnoreCollision(wall, null, true)));
        checks.Add("ignoreBoth", Raises(() => Physics.IgnoreCollision(wall, wall, false)));
        MethodInfo sweep = typeof(Rigidbody).GetMethod("INTERNAL_CALL_SweepTest", BindingFlags.NonPublic | BindingFlags.Static);
        object[] zero = { null, Vector3.zero, new RaycastHit(), 10.0F };
        object result = null;
        checks.Add("sweepNullZero", Raises(() => result = sweep.Invoke(null, zero)) + " " + result);
        object[] along = { null, Vector3.forward, new RaycastHit(), 10.0F };
        checks.Add("sweepNull", Raises(() => sweep.Invoke(null, along)));
        MethodInfo sweepAll = typeof(Rigidbody).GetMethod("INTERNAL_CALL_SweepTestAll", BindingFlags.NonPublic | BindingFlags.Static);
        checks.Add("sweepAllNullZero", Raises(() => result = sweepAll.Invoke(null, new object[] { null, Vector3.zero, 10.0F })) + " " +
                   ((RaycastHit[])result).Length);
        checks.Add("sweepAllNull", Raises(() => sweepAll.Invoke(null, new object[] { null, Vector3.forward, 10.0F })));
        checks.Add("bodyNull", Raises(() => { Rigidbody body = null; body.mass = 1.0F; }));
        return checks.ToString();
    }

    // A body with a sphere of radius 0.5 at the origin, the wall ahead.
    public static string Body(Rigidbody body)
    {
        Checks checks = new Checks();
        RaycastHit hit;
        checks.Add("sweep", Hit(body.SweepTest(new Vector3(0, 0, 5), out hit, float.PositiveInfinity), hit));
        checks.Add("sweepZero", Hit(body.SweepTest(Vector3.zero, out hit), hit));
        checks.Add("sweepAll", Hits(body.SweepTestAll(new Vector3(0, 0, 0.5F))));
        checks.Add("sweepAllZero", Hits(body.SweepTestAll(Vector3.zero)));
        body.mass = 2.5F; checks.Add("mass", body.mass);
        body.drag = 0.75F; checks.Add("drag", body.drag);
        body.angularDrag = 0.125F; checks.Add("angularDrag", body.angularDrag);
        body.useGravity = false; checks.Add("useGravity", body.useGravity);
        body.freezeRotation = true; checks.Add("freezeRotation", body.freezeRotation);
        body.freezeRotation = false;
        body.constraints = RigidbodyConstraints.FreezePositionY; checks.Add("constraints", (int)body.constraints);
        body.constraints = RigidbodyConstraints.None;
        body.collisionDetectionMode = CollisionDetectionMode.Continuous; checks.Add("collisionDetectionMode", (int)body.collisionDetectionMode);
        body.interpolation = RigidbodyInterpolation.Extrapolate; checks.Add("interpolation", (int)body.interpolation);
        body.interpolation = RigidbodyInterpolation.None;
        body.detectCollisions = false; checks.Add("detectCollisions", body.detectCollisions);
        body.detectCollisions = true;
        body.useConeFriction = true; checks.Add("useConeFriction", body.useConeFriction);
        body.solverIterationCount = 20; checks.Add("solverIterationCount", body.solverIterationCount);
        body.sleepVelocity = 0.5F; checks.Add("sleepVelocity", body.sleepVelocity);
        body.sleepAngularVelocity = 0.25F; checks.Add("sleepAngularVelocity", body.sleepAngularVelocity);
        body.maxAngularVelocity = 3.5F; checks.Add("maxAngularVelocity", body.maxAngularVelocity);
        body.centerOfMass = new Vector3(0, 0.25F, 0); checks.Add("centerOfMass", Text(body.centerOfMass));
        checks.Add("worldCenterOfMass", Text(body.worldCenterOfMass));
        body.inertiaTensor = new Vector3(1, 2, 3); checks.Add("inertiaTensor", Text(body.inertiaTensor));
        body.inertiaTensorRotation = Quaternion.identity; checks.Add("inertiaTensorRotation", Text(body.inertiaTensorRotation));
        body.centerOfMass = Vector3.zero;
        body.velocity = new Vector3(1, 0, 0); checks.Add("velocity", Text(body.velocity));
        body.angularVelocity = new Vector3(0, 2, 0); checks.Add("angularVelocity", Text(body.angularVelocity));
        checks.Add("pointVelocity", Text(body.GetPointVelocity(new Vector3(0, 0, 1))));
        checks.Add("relativePointVelocity", Text(body.GetRelativePointVelocity(new Vector3(0, 0, 1))));
        body.angularVelocity = Vector3.zero;
        body.velocity = Vector3.zero;
        body.AddForce(new Vector3(0, 0, 3), ForceMode.VelocityChange);
        body.AddRelativeForce(Vector3.zero, ForceMode.Impulse);
        body.AddTorque(Vector3.zero);
        body.AddRelativeTorque(Vector3.zero, ForceMode.Acceleration);
        body.AddForceAtPosition(Vector3.zero, Vector3.zero);
        body.AddExplosionForce(0.0F, new Vector3(0, -5, 0), 1.0F, 0.0F, ForceMode.Force);
        checks.Add("closestPoint", Text(body.ClosestPointOnBounds(new Vector3(0, 10, 0))));
        body.position = new Vector3(0, 1, 0); checks.Add("position", Text(body.position));
        body.rotation = new Quaternion(0, 0, 0, 1); checks.Add("rotation", Text(body.rotation));
        body.MovePosition(new Vector3(0, 1, 0));
        body.MoveRotation(Quaternion.identity);
        body.WakeUp(); checks.Add("awake", body.IsSleeping());
        body.Sleep(); checks.Add("asleep", body.IsSleeping());
        body.WakeUp();
        body.SetDensity(1.0F);
        body.isKinematic = true; checks.Add("isKinematic", body.isKinematic);
        body.isKinematic = false;
        return checks.ToString();
    }

    public static string Velocity(Rigidbody body) { return Text(body.velocity); }

    // Reads back every field of the hits a test converted from engine records.
    public static string Fields(RaycastHit[] hits)
    {
        Checks checks = new Checks();
        checks.Add("count", hits.Length);
        for (int i = 0; i < hits.Length; ++i)
            checks.Add("hit" + i, Text(hits[i].point) + " " + Text(hits[i].normal) + " " + hits[i].triangleIndex + " " +
                       hits[i].distance.ToString("F3") + " " + hits[i].barycentricCoordinate.x.ToString("F3") + " " +
                       hits[i].barycentricCoordinate.y.ToString("F3") + " " + Id(hits[i].collider));
        return checks.ToString();
    }

    static string Name(NerinEngine.Object o) { return o != null ? o.name : "null"; }

    // The wall's material read as a private copy, then the shared reference set and cleared.
    public static string Materials(BoxCollider wall)
    {
        Checks checks = new Checks();
        checks.Add("sharedBefore", Name(wall.sharedMaterial));
        PhysicMaterial first = wall.material;
        checks.Add("first", Name(first));
        checks.Add("again", ReferenceEquals(first, wall.material));
        checks.Add("sharedAfter", ReferenceEquals(first, wall.sharedMaterial));
        PhysicMaterial ice = new PhysicMaterial("Ice");
        ice.dynamicFriction = 0.125F; ice.staticFriction = 0.25F; ice.bounciness = 0.5F;
        ice.dynamicFriction2 = 0.375F; ice.staticFriction2 = 0.625F;
        ice.frictionDirection2 = new Vector3(0, 0, 1);
        ice.frictionCombine = PhysicMaterialCombine.Minimum; ice.bounceCombine = PhysicMaterialCombine.Maximum;
        checks.Add("ice", ice.name + " " + ice.dynamicFriction + " " + ice.staticFriction + " " + ice.bounciness + " " + ice.dynamicFriction2 +
                   " " + ice.staticFriction2 + " " + Text(ice.frictionDirection2) + " " + ice.frictionCombine + " " + ice.bounceCombine);
        wall.sharedMaterial = ice;
        checks.Add("sharedIce", ReferenceEquals(ice, wall.sharedMaterial));
        PhysicMaterial copy = wall.material;
        checks.Add("iceCopy", Name(copy) + " " + ReferenceEquals(copy, ice) + " " + copy.dynamicFriction + " " + ReferenceEquals(copy, wall.sharedMaterial));
        wall.material = null;
        checks.Add("cleared", Name(wall.sharedMaterial));
        return checks.ToString();
    }

    // The wall's own members: its ray names the very object called, the shape settings round trip.
    public static string Colliders(BoxCollider wall)
    {
        Checks checks = new Checks();
        RaycastHit hit;
        bool found = wall.Raycast(new Ray(Vector3.zero, Vector3.forward), out hit, 100.0F);
        checks.Add("ownRay", found + " " + ReferenceEquals(hit.collider, wall) + " " + hit.distance.ToString("F3"));
        checks.Add("ownRayMiss", wall.Raycast(new Ray(Vector3.zero, Vector3.back), out hit, 100.0F) + " " + Id(hit.collider));
        checks.Add("texCoordNull", hit.textureCoord.x + " " + hit.textureCoord.y);
        found = Physics.Raycast(Vector3.zero, Vector3.forward, out hit);
        checks.Add("texCoordBox", hit.textureCoord.x + " " + hit.textureCoord.y);
        Bounds bounds = wall.bounds;
        checks.Add("bounds", Text(bounds.center) + " " + Text(bounds.extents));
        checks.Add("closest", Text(wall.ClosestPointOnBounds(new Vector3(0, 5, 10))));
        checks.Add("attached", Id(wall.attachedRigidbody));
        wall.isTrigger = true; checks.Add("isTrigger", wall.isTrigger);
        wall.isTrigger = false;
        wall.enabled = false; checks.Add("enabled", wall.enabled);
        checks.Add("rayDisabled", Physics.Raycast(Vector3.zero, Vector3.forward, 100.0F));
        wall.enabled = true;
        wall.center = new Vector3(0, 0, 0.5F); checks.Add("boxCenter", Text(wall.center));
        wall.size = new Vector3(4, 4, 4); checks.Add("boxSize", Text(wall.size));
        checks.Add("rayMoved", Hit(Physics.Raycast(Vector3.zero, Vector3.forward, out hit), hit));
        return checks.ToString();
    }

    public static string Shapes(SphereCollider sphere, CapsuleCollider capsule, RaycastCollider segment, MeshCollider mesh)
    {
        Checks checks = new Checks();
        sphere.center = new Vector3(1, 2, 3); sphere.radius = 1.5F;
        checks.Add("sphere", Text(sphere.center) + " " + sphere.radius);
        capsule.center = new Vector3(0, 1, 0); capsule.radius = 0.25F; capsule.height = 3.0F; capsule.direction = 2;
        checks.Add("capsule", Text(capsule.center) + " " + capsule.radius + " " + capsule.height + " " + capsule.direction);
        segment.center = new Vector3(0, 0.5F, 0); segment.length = 2.5F;
        checks.Add("segment", Text(segment.center) + " " + segment.length);
        checks.Add("meshNone", Name(mesh.sharedMesh));
        mesh.convex = true; mesh.smoothSphereCollisions = true;
        checks.Add("mesh", mesh.convex + " " + mesh.smoothSphereCollisions);
        return checks.ToString();
    }

    public static string Controller(CharacterController controller)
    {
        Checks checks = new Checks();
        controller.radius = 0.4F; controller.height = 1.8F; controller.center = new Vector3(0, 0.9F, 0);
        controller.slopeLimit = 30.0F; controller.stepOffset = 0.2F; controller.detectCollisions = false;
        checks.Add("settings", controller.radius + " " + controller.height + " " + Text(controller.center) + " " + controller.slopeLimit + " " +
                   controller.stepOffset + " " + controller.detectCollisions);
        controller.detectCollisions = true;
        CollisionFlags flags = controller.Move(new Vector3(0, 0, 1));
        checks.Add("move", (int)flags + " " + (int)controller.collisionFlags + " " + controller.isGrounded);
        return checks.ToString();
    }

    public static string SetForce(ConstantForce force)
    {
        force.force = new Vector3(0, 0, 10); force.relativeForce = new Vector3(1, 0, 0);
        force.torque = new Vector3(0, 2, 0); force.relativeTorque = new Vector3(0, 0, 3);
        string text = Text(force.force) + " " + Text(force.relativeForce) + " " + Text(force.torque) + " " + Text(force.relativeTorque);
        force.relativeForce = Vector3.zero; force.torque = Vector3.zero; force.relativeTorque = Vector3.zero;
        return text;
    }
}
