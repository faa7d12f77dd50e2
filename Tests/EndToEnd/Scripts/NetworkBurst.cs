using System;
using System.Collections.Generic;
using NerinEngine;

// Many remote calls in one frame, each role its own player process (the environment says which):
//   NERIN_NET_ROLE     server or client
//   NERIN_NET_SERVER   "ip:port": the client connects there
//   NERIN_NET_SECONDS  how long the game runs at most (default 60)
// Once the client has joined, each end sends the other 50 numbered calls "Tally" a frame for 10 frames
// and counts those it receives in order. The client also allocates view IDs: 25 every tenth of a second
// until 1000 were handed out (asking the server for batches as it goes; or until none came for ten
// seconds), then calls "AllAsked" on the server, which answers "AllAnswered". Both travel the reliable
// ordered stream behind the batch requests and their answers, so once the answer is in, every batch the
// client asked for has come: it then allocates 99 in one frame, as many as it holds. The server answers
// the last call it expected with "Finished"; the client then (or ten seconds after its last allocation,
// whatever it has) logs what it saw, leaves and quits, and the server logs what it saw when its player
// has left and quits. Every step goes to the log as "NetBurst <role>: ...".
// The waits are long because a lossy link stalls an ordered stream for as long as its resends back off:
// a datagram lost twice in a row holds everything behind it for seconds on a busy machine.
public class NetworkBurst : RiduRerereviz
{
    const int kCallsPerFrame = 50;
    const int kCallFrames = 10;
    const int kCalls = kCallsPerFrame * kCallFrames;
    const float kPatienceSeconds = 10;

    string m_Role;
    float m_Limit;
    int m_SendFrames;
    int m_Sent;
    int m_Received;
    int m_OutOfOrder;
    bool m_Finished;
    bool m_Allocating;
    bool m_AskedAll;
    bool m_AllAnswered;
    float m_NextAllocation;
    int m_Allocated;
    int m_Waited;
    int m_LastFrameRefused = -1;
    float m_LastAllocationAt;
    float m_LastHandedOutAt;
    Dictionary<string, bool> m_Distinct = new Dictionary<string, bool>();
    long m_LowestID = long.MaxValue;
    long m_HighestID = long.MinValue;
    bool m_Leaving;

    void Log(string text)
    {
        Debug.Log("NetBurst " + m_Role + ": " + text);
    }

    static string Setting(string name)
    {
        string value = Environment.GetEnvironmentVariable(name);
        return value == null ? "" : value;
    }

    void Quit(string why)
    {
        Log("quit " + why);
        Application.Quit();
    }

    void Start()
    {
        m_Role = Setting("NERIN_NET_ROLE");
        string seconds = Setting("NERIN_NET_SECONDS");
        m_Limit = seconds.Length > 0 ? float.Parse(seconds) : 60;
        if (m_Role == "server")
        {
            Log("initialize " + Network.InitializeServer(4, 0, false));
            return;
        }
        string address = Setting("NERIN_NET_SERVER");
        int colon = address.LastIndexOf(':');
        Log("connect " + Network.Connect(address.Substring(0, colon), int.Parse(address.Substring(colon + 1))));
    }

    // One allocated ID: false when none was left to hand out.
    bool Allocate()
    {
        NetworkViewID id = Network.AllocateViewID();
        if (id == NetworkViewID.unassigned)
            return false;
        string text = id.ToString();
        m_Distinct[text] = true;
        // "AllocatedID: <n>": the server hands this client consecutive batches, so that the IDs it was
        // given form one run unless a batch went missing.
        long value = long.Parse(text.Substring(text.LastIndexOf(' ') + 1));
        m_LowestID = Math.Min(m_LowestID, value);
        m_HighestID = Math.Max(m_HighestID, value);
        return true;
    }

    void Update()
    {
        if (Time.realtimeSinceStartup > m_Limit)
        {
            Log("calls " + m_Received + " of " + kCalls + " out of order " + m_OutOfOrder + ", view IDs " + m_Allocated);
            Quit("timed out");
            return;
        }
        if (m_SendFrames > 0)
        {
            --m_SendFrames;
            for (int i = 0; i < kCallsPerFrame; ++i)
                networkView.RPC("Tally", m_Role == "server" ? RPCMode.Others : RPCMode.Server, m_Sent++);
        }
        if (m_Allocating && Time.realtimeSinceStartup >= m_NextAllocation)
        {
            if (m_Allocated < 1000 && Time.realtimeSinceStartup < m_LastHandedOutAt + kPatienceSeconds)
            {
                m_NextAllocation = Time.realtimeSinceStartup + 0.1F;
                for (int i = 0; i < 25 && m_Allocated < 1000; ++i)
                {
                    if (Allocate())
                    {
                        ++m_Allocated;
                        m_LastHandedOutAt = Time.realtimeSinceStartup;
                    }
                    else
                        ++m_Waited;
                }
            }
            else
            {
                m_Allocating = false;
                m_AskedAll = true;
                m_LastAllocationAt = Time.realtimeSinceStartup;
                networkView.RPC("AllAsked", RPCMode.Server);
            }
        }
        if (m_AllAnswered)
        {
            m_AllAnswered = false;
            m_LastFrameRefused = 0;
            m_LastAllocationAt = Time.realtimeSinceStartup;
            for (int i = 0; i < 99; ++i)
            {
                if (Allocate())
                    ++m_Allocated;
                else
                    ++m_LastFrameRefused;
            }
        }
        bool allCame = m_Received == kCalls && m_Finished;
        bool lastFrameDone = m_LastFrameRefused >= 0;
        bool waitedEnough = Time.realtimeSinceStartup > m_LastAllocationAt + kPatienceSeconds;
        if (m_Role == "client" && m_AskedAll && (lastFrameDone && allCame || waitedEnough) && !m_Leaving)
        {
            m_Leaving = true;
            Log("calls " + m_Received + " of " + kCalls + " out of order " + m_OutOfOrder + ", view IDs " + m_Allocated + " distinct " +
                m_Distinct.Count + " in a run of " + (m_HighestID - m_LowestID + 1) + ", refused in the last frame " + m_LastFrameRefused +
                " (waited " + m_Waited + " before)");
            Network.Disconnect();
            Quit("done");
        }
    }

    void OnServerInitialized(NetworkPlayer player)
    {
        Log("running port " + Network.player.port);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Log("player connected " + player);
        m_SendFrames = kCallFrames;
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Log("player left " + player + " after calls " + m_Received + " of " + kCalls + " out of order " + m_OutOfOrder);
        Quit("done");
    }

    void OnConnectedToServer()
    {
        Log("connected as " + Network.player);
        m_SendFrames = kCallFrames;
        m_Allocating = true;
        m_LastHandedOutAt = Time.realtimeSinceStartup;
    }

    void OnFailedToConnect(NetworkConnectionError error)
    {
        Log("failed to connect " + error);
        Quit("failed");
    }

    [RPC]
    void Tally(int number)
    {
        if (number == m_Received)
            ++m_Received;
        else
            ++m_OutOfOrder;
        if (m_Role == "server" && m_Received == kCalls && number == kCalls - 1)
            networkView.RPC("Finished", RPCMode.Others);
    }

    [RPC]
    void AllAsked()
    {
        networkView.RPC("AllAnswered", RPCMode.Others);
    }

    [RPC]
    void AllAnswered()
    {
        m_AllAnswered = true;
    }

    [RPC]
    void Finished()
    {
        m_Finished = true;
    }
}
