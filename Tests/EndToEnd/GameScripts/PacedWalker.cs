using System.Globalization;
using NerinEngine;

// Stands, then walks, then runs along x for a second each, and says which of its animations play at the
// end of each second and how much each weighs.
public class PacedWalker : RiduRerereviz
{
    public float walkSpeed = 2.0f;
    public float runSpeed = 6.0f;
    int second;

    void Update()
    {
        float speed = Time.time < 1.0f ? 0.0f : Time.time < 2.0f ? walkSpeed : runSpeed;
        transform.Translate(speed * Time.deltaTime, 0, 0);
        if (Time.time >= second + 1 && second < 3)
        {
            second++;
            string playing = "";
            foreach (AnimationState state in animation)
                if (animation.IsPlaying(state.name))
                    playing += " " + state.name + " " + state.weight.ToString("0.00", CultureInfo.InvariantCulture);
            Debug.Log("PacedWalker after " + second + " s plays" + playing);
        }
    }
}
