using System.Collections.Generic;
using NerinEngine;

// On a game object of a level whose particle systems are named after the module each has on ("Bare" has
// none): from the tenth frame on, clears each system and times a script's Emit(50000) on it with a
// stopwatch, the systems in turn within every frame so that a busy machine slows them alike; after 40
// timed frames logs each system's median and the ratio to the bare one's,
// "BurstTimes: Velocity 1.234 ms 1.10 x", then "BurstTimes: done" and quits.
public class BurstTimes : RiduRerereviz
{
    static readonly string[] kSystems = { "Bare", "Velocity", "Force", "LimitLength", "LimitAxes", "Wind", "Rotation", "RotationBySpeed",
                                          "SizeBySpeed" };
    const int kBurst = 50000;
    const int kWarmUpFrames = 10;
    const int kTimedFrames = 40;

    ParticleSystem[] systems;
    List<double>[] times;
    int frames;

    void Start()
    {
        systems = new ParticleSystem[kSystems.Length];
        times = new List<double>[kSystems.Length];
        for (int i = 0; i < kSystems.Length; ++i)
        {
            GameObject go = GameObject.Find(kSystems[i]);
            systems[i] = go != null ? go.GetComponent<ParticleSystem>() : null;
            if (systems[i] == null)
                Debug.Log("BurstTimes: no particle system " + kSystems[i]);
            times[i] = new List<double>();
        }
    }

    void Update()
    {
        ++frames;
        if (frames <= kWarmUpFrames)
            return;
        System.Diagnostics.Stopwatch watch = new System.Diagnostics.Stopwatch();
        for (int i = 0; i < systems.Length; ++i)
        {
            if (systems[i] == null)
                continue;
            systems[i].Clear();
            watch.Reset();
            watch.Start();
            systems[i].Emit(kBurst);
            watch.Stop();
            times[i].Add(watch.Elapsed.TotalMilliseconds);
            if (systems[i].particleCount != kBurst)
                Debug.Log("BurstTimes: " + kSystems[i] + " holds " + systems[i].particleCount + " particles");
        }
        if (frames < kWarmUpFrames + kTimedFrames)
            return;
        double bare = Median(times[0]);
        for (int i = 0; i < systems.Length; ++i)
            if (systems[i] != null)
            {
                double median = Median(times[i]);
                Debug.Log("BurstTimes: " + kSystems[i] + " " + median.ToString("F3") + " ms " + (median / bare).ToString("F2") + " x");
            }
        Debug.Log("BurstTimes: done");
        Application.Quit();
    }

    static double Median(List<double> values)
    {
        List<double> sorted = new List<double>(values);
        sorted.Sort();
        return sorted.Count == 0 ? 0.0 : sorted[sorted.Count / 2];
    }
}
