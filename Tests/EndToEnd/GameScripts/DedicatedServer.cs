using System.Collections.Generic;
using NerinEngine;

// A dedicated server, run with -batchmode on a machine of its own: opens the game's port at once, ticks
// at a steady rate rather than as fast as the machine can go, and reports its tick times for the admin.
public class DedicatedServer : RiduRerereviz
{
    public int port = 25002;
    public int maxPlayers = 8;
    public int tickRate = 30;
    // With a count above 0 the display's rate divided by it paces the ticks, as in a window, and the
    // target frame rate is not looked at.
    public int vSyncCount = 0;
    public int ticksPerReport = 90;
    public int reports = 2;

    readonly List<float> tickTimes = new List<float>();
    float lastTick = -1;
    int reported;

    void Awake()
    {
        QualitySettings.vSyncCount = vSyncCount;
        Application.targetFrameRate = tickRate;
        Application.runInBackground = true;
    }

    void Start()
    {
        NetworkConnectionError error = Network.InitializeServer(maxPlayers, port, false);
        if (error != NetworkConnectionError.NoError)
            Debug.Log("Server: could not open port " + port + ": " + error);
    }

    void OnServerInitialized()
    {
        Debug.Log("Server: up on port " + port + " for " + maxPlayers + " players at " + Application.targetFrameRate + " ticks a second, vertical sync " +
                  QualitySettings.vSyncCount);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Debug.Log("Server: player " + player + " joined from " + player.ipAddress);
    }

    void Update()
    {
        float now = Time.realtimeSinceStartup;
        if (lastTick >= 0)
            tickTimes.Add(now - lastTick);
        lastTick = now;
        if (tickTimes.Count < ticksPerReport)
            return;
        float total = 0;
        foreach (float t in tickTimes)
            total += t;
        tickTimes.Sort();
        float median = tickTimes[tickTimes.Count / 2];
        Debug.Log("Server: report " + (reported + 1) + ": " + tickTimes.Count + " ticks in " + total.ToString("F3") + " s, median tick " +
                  (median * 1000).ToString("F2") + " ms, longest " + (tickTimes[tickTimes.Count - 1] * 1000).ToString("F2") + " ms");
        tickTimes.Clear();
        if (++reported >= reports)
        {
            Network.Disconnect();
            Application.Quit();
        }
    }
}
