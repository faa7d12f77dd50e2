using System;
using System.Globalization;
using NerinEngine;

// On "Director": runs the frame clock at 50 frames a second and logs every rigid body's position and
// velocity every ten frames and at the last, then quits. The game object's name sets the run:
// "Director <last frame> [iterations <n>] [cone] [push <x> <y> <z>] [brake <torque>] [drag <x> <y> <z>]":
// the solver iteration count and cone friction of every body, the velocity the bodies whose names start
// with "Push" get at the start, the brake torque of every wheel collider, and the velocity the kinematic
// bodies whose names start with "Drag" are moved at for the first second. At the last frame every
// interactive cloth logs whether it tore, how many of its vertices lie between 0.6 and 2.4 along z, how
// far along z it reaches and the height of its highest vertex.
public class PhysicsTrack : RiduRerereviz
{
    int frames;
    int last = 100;
    Rigidbody[] bodies;
    Vector3 drag;

    static string F(float value) { return value.ToString("F4", CultureInfo.InvariantCulture); }
    static float N(string word) { return float.Parse(word, CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
        FindBodies();
        string[] words = name.Split(' ');
        if (words.Length > 1)
            last = int.Parse(words[1], CultureInfo.InvariantCulture);
        for (int i = 2; i < words.Length; ++i)
        {
            if (words[i] == "iterations")
            {
                int count = int.Parse(words[++i], CultureInfo.InvariantCulture);
                foreach (Rigidbody body in bodies)
                    body.solverIterationCount = count;
                Debug.Log("iterations " + bodies[0].solverIterationCount);
            }
            else if (words[i] == "cone")
            {
                foreach (Rigidbody body in bodies)
                    body.useConeFriction = true;
            }
            else if (words[i] == "brake")
            {
                float torque = N(words[++i]);
                foreach (NerinEngine.Object wheel in FindObjectsOfType(typeof(WheelCollider)))
                    ((WheelCollider)wheel).brakeTorque = torque;
            }
            else if (words[i] == "drag")
            {
                drag = new Vector3(N(words[i + 1]), N(words[i + 2]), N(words[i + 3]));
                i += 3;
            }
            else if (words[i] == "push")
            {
                Vector3 velocity = new Vector3(N(words[i + 1]), N(words[i + 2]), N(words[i + 3]));
                i += 3;
                foreach (Rigidbody body in bodies)
                    if (body.name.StartsWith("Push"))
                        body.velocity = velocity;
            }
        }
    }

    void FindBodies()
    {
        NerinEngine.Object[] found = FindObjectsOfType(typeof(Rigidbody));
        bodies = new Rigidbody[found.Length];
        for (int i = 0; i < found.Length; ++i)
            bodies[i] = (Rigidbody)found[i];
        Array.Sort(bodies, (a, b) => string.CompareOrdinal(a.name, b.name));
    }

    void FixedUpdate()
    {
        if (frames >= 50 || drag == Vector3.zero)
            return;
        foreach (Rigidbody body in bodies)
            if (body.name.StartsWith("Drag"))
                body.MovePosition(body.position + drag * Time.fixedDeltaTime);
    }

    void LateUpdate()
    {
        ++frames;
        if (frames % 10 == 0 || frames == last)
            foreach (Rigidbody body in bodies)
            {
                Vector3 p = body.position, v = body.velocity;
                Debug.Log("track " + frames + " " + body.name + " p " + F(p.x) + " " + F(p.y) + " " + F(p.z) + " v " + F(v.x) + " " + F(v.y) + " " + F(v.z));
            }
        if (frames >= last)
        {
            foreach (NerinEngine.Object found in FindObjectsOfType(typeof(InteractiveCloth)))
            {
                InteractiveCloth cloth = (InteractiveCloth)found;
                int between = 0;
                float reach = float.NegativeInfinity, top = float.NegativeInfinity;
                foreach (Vector3 v in cloth.vertices)
                {
                    if (v.z > 0.6F && v.z < 2.4F)
                        ++between;
                    reach = Math.Max(reach, v.z);
                    top = Math.Max(top, v.y);
                }
                Debug.Log("cloth " + cloth.name + " teared " + cloth.isTeared + " between " + between + " reach " + F(reach) + " top " + F(top));
            }
            Application.Quit();
        }
    }
}
