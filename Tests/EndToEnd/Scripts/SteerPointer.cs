using System.Globalization;
using NerinEngine;

// On a dial whose animator blends four clips by the floats X and Y, each clip holding the child "Pointer"
// at one end of a cross: steers to the right, then up, then halfway between them, 25 frames each at 50
// frames a second, and logs where the pointer stands at the end of each; then quits.
public class SteerPointer : RiduRerereviz
{
    static readonly Vector2[] Directions = { new Vector2(1, 0), new Vector2(0, 1), new Vector2(0.70710678f, 0.70710678f) };
    Animator animator;
    Transform pointer;
    int frames;

    static string F(float v) { return v.ToString("F3", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
        animator = GetComponent<Animator>();
        pointer = transform.Find("Pointer");
    }

    void Update()
    {
        int step = frames / 25;
        if (step < Directions.Length)
        {
            animator.SetFloat("X", Directions[step].x);
            animator.SetFloat("Y", Directions[step].y);
        }
    }

    void LateUpdate()
    {
        ++frames;
        if (frames % 25 != 0)
            return;
        Vector2 steer = Directions[frames / 25 - 1];
        Vector3 p = pointer.localPosition;
        Debug.Log(name + ": steered " + F(steer.x) + " " + F(steer.y) + " pointer at " + F(p.x) + " " + F(p.y) + " " + F(p.z));
        if (frames / 25 == Directions.Length)
            Application.Quit();
    }
}
