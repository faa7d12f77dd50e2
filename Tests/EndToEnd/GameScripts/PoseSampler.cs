using System.Globalization;
using NerinEngine;

// The photo mode of a character viewer: poses the character from a clip at chosen times without playing
// it, and lists where each of its parts then is.
public class PoseSampler : RiduRerereviz
{
    public AnimationClip pose;
    public float[] times = { 0.0f, 0.5f, 1.0f };
    int shown;

    static string Format(Vector3 v)
    {
        return "(" + v.x.ToString("F2", CultureInfo.InvariantCulture) + ", " + v.y.ToString("F2", CultureInfo.InvariantCulture) + ", " +
               v.z.ToString("F2", CultureInfo.InvariantCulture) + ")";
    }

    void Update()
    {
        if (shown >= times.Length)
            return;
        AnimationClip clip = pose != null ? pose : animation.clip;
        float time = times[shown++];
        gameObject.SampleAnimation(clip, time);
        string line = "PoseSampler at " + time.ToString("F2", CultureInfo.InvariantCulture) + ":";
        foreach (Transform part in GetComponentsInChildren<Transform>())
            if (part != transform)
                line += " " + part.name + " at " + Format(part.localPosition) + " turned " + Format(part.localEulerAngles);
        Debug.Log(line);
    }
}
