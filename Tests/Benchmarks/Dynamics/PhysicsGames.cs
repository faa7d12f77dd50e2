using System;
using System.Globalization;
using Stopwatch = System.Diagnostics.Stopwatch;
using NerinEngine;

// The behaviours of the physics benchmark games (run_physics_games.py).
//
// BenchPhysicsSteps, on the timer of the step games: steps at 1/60 s and runs the frame clock at 60 frames
// a second (one fixed step a frame), times 600 frames from its first Update and logs the microseconds per
// frame, then the height of "Box999" when the game has it, and quits.
public class BenchPhysicsSteps : RiduRerereviz
{
    int m_Frames = -1;
    Stopwatch m_Watch;

    static string F(double value) { return value.ToString("F3", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.fixedDeltaTime = 1.0F / 60.0F;
        Time.captureFramerate = 60;
    }

    void Update()
    {
        if (m_Frames < 0)
        {
            m_Watch = Stopwatch.StartNew();
            m_Frames = 0;
            return;
        }
        if (++m_Frames < 600)
            return;
        Debug.Log("bench frame-us " + F(m_Watch.Elapsed.TotalMilliseconds * 1000.0 / m_Frames));
        GameObject last = GameObject.Find("Box999");
        if (last != null)
            Debug.Log("bench last-box-height " + F(last.transform.position.y));
        Application.Quit();
    }
}

// BenchRays, on the timer of the ray game: from the second frame on, casts the benchmark's 10,000 rays
// (10 to 20 m above a field of 1,000 boxes, down with a slant, 50 m long; the same sequence as
// RaycastBenchmarks.cpp) once a frame with Physics.Raycast, times each batch, and after 50 batches logs
// the fastest batch in milliseconds and the hits of a batch, and quits.
public class BenchRays : RiduRerereviz
{
    const int kRays = 10000;
    Vector3[] m_Origins = new Vector3[kRays];
    Vector3[] m_Directions = new Vector3[kRays];
    int m_Frames;
    double m_Fastest = double.MaxValue;
    int m_Hits;
    uint m_State = 12345;

    float Next()
    {
        m_State = unchecked(m_State * 1664525U + 1013904223U);
        return (float)(m_State >> 8) / (float)(1U << 24);
    }

    void Start()
    {
        Time.captureFramerate = 60;
        for (int i = 0; i < kRays; ++i)
        {
            float x = -5.0F + 110.0F * Next();
            float y = 10.0F + 10.0F * Next();
            float z = -5.0F + 72.0F * Next();
            m_Origins[i] = new Vector3(x, y, z);
            float sx = Next() * 2.0F - 1.0F;
            float sz = Next() * 2.0F - 1.0F;
            m_Directions[i] = new Vector3(sx, -1.0F - Next(), sz).normalized;
        }
    }

    void Update()
    {
        if (++m_Frames < 2)
            return;
        int hits = 0;
        RaycastHit hit;
        Stopwatch watch = Stopwatch.StartNew();
        for (int i = 0; i < kRays; ++i)
            if (Physics.Raycast(m_Origins[i], m_Directions[i], out hit, 50.0F))
                ++hits;
        m_Fastest = Math.Min(m_Fastest, watch.Elapsed.TotalMilliseconds);
        m_Hits = hits;
        if (m_Frames < 51)
            return;
        Debug.Log("bench rays-ms " + m_Fastest.ToString("F3", CultureInfo.InvariantCulture));
        Debug.Log("bench ray-hits " + m_Hits);
        Application.Quit();
    }
}
