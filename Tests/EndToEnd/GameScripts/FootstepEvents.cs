using NerinEngine;

// The animation events of the character's clips: a foot set down (which foot), the stride's length, the
// beat of the run, the dust a step raises, and a breath with all its parameters.
public class FootstepEvents : RiduRerereviz
{
    void FootDown(string foot)
    {
        Debug.Log("FootstepEvents: " + foot + " foot down");
    }

    void Stride(float length)
    {
        Debug.Log("FootstepEvents: stride " + length.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture));
    }

    void Beat(int count)
    {
        Debug.Log("FootstepEvents: beat " + count);
    }

    void Dust(Object what)
    {
        Debug.Log("FootstepEvents: dust from " + (what != null ? what.name : "nothing"));
    }

    void Breathe(AnimationEvent breath)
    {
        Debug.Log("FootstepEvents: breathe " + breath.stringParameter + ", " + breath.intParameter + " in " + breath.animationState.name);
    }
}
