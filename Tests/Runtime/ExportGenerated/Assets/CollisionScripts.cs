using NerinEngine;

// What a collision message's script sees of the Collision it receives.
public static class CollisionScripts
{
    static int Id(Object o) { return o != null ? o.GetInstanceID() : 0; }
    static string Text(Vector3 v) { return v.x.ToString("F2") + " " + v.y.ToString("F2") + " " + v.z.ToString("F2"); }

    public static string Describe(Collision collision)
    {
        Checks checks = new Checks();
        checks.Add("relativeVelocity", Text(collision.relativeVelocity)).Add("rigidbody", Id(collision.rigidbody))
            .Add("collider", Id(collision.collider)).Add("gameObject", Id(collision.gameObject))
            .Add("contacts", collision.contacts.Length);
        for (int i = 0; i < collision.contacts.Length; ++i)
        {
            ContactPoint point = collision.contacts[i];
            checks.Add("point" + i, Text(point.point)).Add("normal" + i, Text(point.normal))
                .Add("this" + i, Id(point.thisCollider)).Add("other" + i, Id(point.otherCollider));
        }
        return checks.ToString();
    }
}

// A behaviour that keeps what its last collision message carried.
public class CollisionListener : RiduRerereviz
{
    static string s_Last = "";

    void OnCollisionEnter(Collision collision) { s_Last = "message=enter\n" + CollisionScripts.Describe(collision); }

    public static string Last() { string last = s_Last; s_Last = ""; return last; }
}
