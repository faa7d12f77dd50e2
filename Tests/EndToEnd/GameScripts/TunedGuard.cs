using System.Collections.Generic;
using NerinEngine;

public enum GuardMood { Calm, Alert, Furious }

[System.Serializable]
public class GuardGear
{
    public int ammo = 10;
    public string weapon = "stick";
}

// A guard tuned in the scene rather than in code: its numbers, its patrol route and the objects it
// watches come from its serialized fields, as an author sets them on each copy; an untuned copy keeps
// the values its class gives it.
public class TunedGuard : RiduRerereviz
{
    public int lives = 3;
    public float speed = 1.5f;
    public bool sleepy = true;
    public string callSign = "nobody";
    public GuardMood mood = GuardMood.Calm;
    public Vector3 lookOffset = new Vector3(0, 1, 0);
    public Color badge = Color.white;
    public GameObject alarm;
    public Transform post;
    public TunedGuard buddy;
    public int[] shifts = { 8 };
    public Transform[] route;
    [SerializeField] float nerve = 0.5f;
    public GuardGear gear = new GuardGear();
    public List<Transform> lookouts = new List<Transform>();
    public AudioClip whistle;

    void Start()
    {
        string[] stops = new string[route == null ? 0 : route.Length];
        for (int i = 0; i < stops.Length; ++i)
            stops[i] = route[i] != null ? route[i].name : "null";
        string[] hours = System.Array.ConvertAll(shifts, h => h.ToString());
        Debug.Log("TunedGuard " + name + ": lives " + lives + ", speed " + speed + ", sleepy " + sleepy + ", call sign " + callSign
                  + ", mood " + mood + ", look offset " + lookOffset + ", badge " + badge + ", alarm " + (alarm != null ? alarm.name : "none")
                  + ", post " + (post != null ? post.name : "none") + ", buddy " + (buddy != null ? buddy.name : "none")
                  + ", shifts " + string.Join("/", hours) + ", route " + string.Join(" > ", stops) + ", nerve " + nerve
                  + ", gear " + gear.ammo + " " + gear.weapon + ", lookouts " + lookouts.Count
                  + (lookouts.Count > 0 && lookouts[0] != null ? " from " + lookouts[0].name : "")
                  + ", whistle " + (whistle != null ? whistle.name : "none"));
    }
}
