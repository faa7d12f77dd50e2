using System;
using Stopwatch = System.Diagnostics.Stopwatch;
using NerinEngine;

// The behaviours of the end-to-end benchmark games. BenchTimer is in every game: at its first Update it
// logs the milliseconds since the runner started the program (the runner's clock, passed in
// NERIN_BENCH_T0 as Unix seconds), then times 1,000 frames (NERIN_BENCH_FRAMES when set) between its
// own Updates and quits.
public class BenchTimer : RiduRerereviz
{
    int m_FrameCount = 1000;
    int m_Frames = -1;
    Stopwatch m_Watch;

    void Update()
    {
        if (m_Frames < 0)
        {
            string frames = Environment.GetEnvironmentVariable("NERIN_BENCH_FRAMES");
            if (!string.IsNullOrEmpty(frames))
                m_FrameCount = Math.Max(1, int.Parse(frames, System.Globalization.CultureInfo.InvariantCulture));
            string t0 = Environment.GetEnvironmentVariable("NERIN_BENCH_T0");
            if (!string.IsNullOrEmpty(t0))
            {
                double now = (DateTime.UtcNow - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;
                double started = double.Parse(t0, System.Globalization.CultureInfo.InvariantCulture);
                Debug.Log("bench first-frame-ms " + ((now - started) * 1000.0).ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
            }
            m_Watch = Stopwatch.StartNew();
            m_Frames = 0;
            return;
        }
        if (++m_Frames == m_FrameCount)
        {
            double us = m_Watch.Elapsed.TotalMilliseconds * 1000.0 / m_FrameCount;
            Debug.Log("bench frame-us " + us.ToString("F3", System.Globalization.CultureInfo.InvariantCulture));
            Application.Quit();
        }
    }
}

// Frames as fast as the player runs them (no vertical sync, the highest target rate): a frame then takes
// the time of its work, not of the pacing that a batch-mode frame otherwise sleeps out.
public class BenchUnpaced : RiduRerereviz
{
    void Awake()
    {
        QualitySettings.vSyncCount = 0;
        Application.targetFrameRate = 1000;
    }
}

// One Update that only counts: the cost of a script call.
public class BenchCounter : RiduRerereviz
{
    int m_Count;
    void Update() { m_Count++; }
}

// One Update that moves its transform a little: a call, a transform read and a transform write.
public class BenchMover : RiduRerereviz
{
    void Update()
    {
        Vector3 p = transform.position;
        p.x += 0.001f;
        transform.position = p;
    }
}

// Logs the runner's clock (Unix milliseconds) when the game is told to quit: the quit benchmark's mark
// between the signal and the end of the process.
public class BenchQuitClock : RiduRerereviz
{
    void OnApplicationQuit()
    {
        double now = (DateTime.UtcNow - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalMilliseconds;
        Debug.Log("bench quit-unix-ms " + now.ToString("F3", System.Globalization.CultureInfo.InvariantCulture));
    }
}

// The GUI frame: 200 labels and 50 buttons, each with a text of its own, in a grid over the screen.
public class BenchGUI : RiduRerereviz
{
    string[] m_Labels;
    string[] m_Buttons;

    void Start()
    {
        m_Labels = new string[200];
        for (int i = 0; i < m_Labels.Length; ++i)
            m_Labels[i] = "Label " + i;
        m_Buttons = new string[50];
        for (int i = 0; i < m_Buttons.Length; ++i)
            m_Buttons[i] = "Button " + i;
    }

    void OnGUI()
    {
        for (int i = 0; i < m_Labels.Length; ++i)
            GUI.Label(new Rect(10 + (i % 10) * 100, 10 + (i / 10) * 25, 95, 22), m_Labels[i]);
        for (int i = 0; i < m_Buttons.Length; ++i)
            if (GUI.Button(new Rect(10 + (i % 10) * 100, 530 + (i / 10) * 40, 95, 34), m_Buttons[i]))
                Debug.Log("clicked " + i);
    }
}
