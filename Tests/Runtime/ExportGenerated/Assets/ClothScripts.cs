using System;
using System.Reflection;
using NerinEngine;

// The cloth members called as a game script calls them.
public static class ClothScripts
{
    static string Raises(Action action)
    {
        try { action(); return "none"; }
        catch (TargetInvocationException e) { return e.InnerException.GetType().Name; }
        catch (Exception e) { return e.GetType().Name; }
    }

    // An interactive cloth on a mesh, a box collider, and a cloth without a mesh.
    public static string Interactive(InteractiveCloth cloth, Collider box, InteractiveCloth bare, ClothRenderer renderer)
    {
        Checks checks = new Checks();
        cloth.thickness = -1.0f;
        checks.Add("thickness", cloth.thickness);
        cloth.externalAcceleration = new Vector3(1, 2, 3);
        checks.Add("external", cloth.externalAcceleration.x + " " + cloth.externalAcceleration.z);
        cloth.useGravity = false;
        checks.Add("gravity", cloth.useGravity);
        cloth.pressure = 2.0f;
        checks.Add("pressure", cloth.pressure);
        checks.Add("teared", cloth.isTeared);
        checks.Add("vertices", cloth.vertices.Length + " " + cloth.normals.Length);
        checks.Add("bareVertices", bare.vertices != null ? bare.vertices.Length.ToString() : "null");
        checks.Add("mesh", cloth.mesh != null);
        checks.Add("bareMesh", bare.mesh == null);
        checks.Add("attach", Raises(() => cloth.AttachToCollider(box, false, false)));
        checks.Add("detach", Raises(() => cloth.DetachFromCollider(box)));
        checks.Add("attachNull", Raises(() => cloth.AttachToCollider(null, false, false)));
        checks.Add("force", Raises(() => cloth.AddForceAtPosition(Vector3.up, Vector3.zero, 1.0f, ForceMode.Impulse)));
        cloth.enabled = false;
        checks.Add("enabled", cloth.enabled);
        renderer.pauseWhenNotVisible = false;
        checks.Add("pause", renderer.pauseWhenNotVisible);
        InteractiveCloth missing = null;
        checks.Add("missing", Raises(() => missing.friction = 1.0f));
        return checks.ToString();
    }

    public static string Skinned(SkinnedCloth cloth)
    {
        Checks checks = new Checks();
        ClothSkinningCoefficient[] stored = cloth.coefficients;
        checks.Add("count", stored.Length);
        ClothSkinningCoefficient[] shorter = new ClothSkinningCoefficient[stored.Length - 1];
        checks.Add("shorter", Raises(() => cloth.coefficients = shorter));
        checks.Add("null", Raises(() => cloth.coefficients = null));
        stored[0].maxDistance = 0.25f;
        cloth.coefficients = stored;
        ClothSkinningCoefficient[] back = cloth.coefficients;
        checks.Add("first", back[0].maxDistance + " " + back[1].maxDistance + " " + back[1].collisionSphereRadius);
        cloth.worldVelocityScale = 2.0f;
        checks.Add("velocityScale", cloth.worldVelocityScale);
        cloth.SetEnabledFading(false, 0.0f);
        checks.Add("fading", cloth.enabled);
        return checks.ToString();
    }
}
