using System;
using NerinEngine;

// A two-player game over the network, each role its own player process. The environment says which:
//   NERIN_NET_ROLE         server or client
//   NERIN_NET_MASTER       "ip:port" of the master server (the server registers there, the client lists)
//   NERIN_NET_FACILITATOR  "ip:port" of the NAT facilitator
//   NERIN_NET_NAT          "1": the server takes connections by NAT punch-through
//   NERIN_NET_GUID         the client connects to the server of that GUID
//   NERIN_NET_SERVER       "ip:port": the client connects there directly
//   NERIN_NET_LIST_ONLY    "1": the client only lists the master server's hosts, never connects
//   NERIN_NET_SECONDS      how long the game runs at most (default 60)
// The server greets each player by a remote call and streams a counter, a vector and a text through
// "OnSerializeNetworkView"; the client answers the greeting and, once it has seen the third state, leaves;
// the server quits when its player has left. Every step goes to the log as "NetGame <role>: ...".
public class NetworkGame : RiduRerereviz
{
    string m_Role;
    bool m_Listing;
    bool m_ListOnly;
    float m_NextList;
    float m_Limit;
    int m_Counter;
    bool m_Replied;
    float m_RepliedAt;
    int m_StateSeen;
    bool m_Leaving;

    void Log(string text)
    {
        Debug.Log("NetGame " + m_Role + ": " + text);
    }

    static string Setting(string name)
    {
        string value = Environment.GetEnvironmentVariable(name);
        return value == null ? "" : value;
    }

    static bool Split(string address, out string ip, out int port)
    {
        int colon = address.LastIndexOf(':');
        ip = colon > 0 ? address.Substring(0, colon) : "";
        port = colon > 0 ? int.Parse(address.Substring(colon + 1)) : 0;
        return colon > 0;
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
        m_ListOnly = Setting("NERIN_NET_LIST_ONLY") == "1";
        Network.logLevel = NetworkLogLevel.Informational;
        string ip;
        int port;
        if (Split(Setting("NERIN_NET_MASTER"), out ip, out port))
        {
            MasterServer.ipAddress = ip;
            MasterServer.port = port;
            MasterServer.updateRate = 1;
        }
        if (Split(Setting("NERIN_NET_FACILITATOR"), out ip, out port))
        {
            Network.natFacilitatorIP = ip;
            Network.natFacilitatorPort = port;
        }
        if (m_Role == "server")
        {
            if (Setting("NERIN_NET_MASTER").Length > 0)
                MasterServer.RegisterHost("NerinNetGame", "Too early", "");
            Log("initialize " + Network.InitializeServer(4, 0, Setting("NERIN_NET_NAT") == "1"));
        }
        else if (Setting("NERIN_NET_MASTER").Length > 0)
            m_Listing = true;
        else if (Setting("NERIN_NET_GUID").Length > 0)
            Log("connect by GUID " + Network.Connect(Setting("NERIN_NET_GUID")));
        else if (Split(Setting("NERIN_NET_SERVER"), out ip, out port))
            Log("connect " + Network.Connect(ip, port));
    }

    void Update()
    {
        if (Time.realtimeSinceStartup > m_Limit)
        {
            Quit("timed out");
            return;
        }
        if (m_Listing && Time.realtimeSinceStartup >= m_NextList)
        {
            m_NextList = Time.realtimeSinceStartup + 0.5F;
            HostData[] hosts = MasterServer.PollHostList();
            if (hosts.Length > 0 && !m_ListOnly)
            {
                m_Listing = false;
                HostData host = hosts[0];
                Log("host " + host.gameName + "|" + host.comment + "|" + host.connectedPlayers + "|" + host.playerLimit + "|" +
                    host.port + "|" + host.guid + "|" + host.useNat + "|" + host.passwordProtected + "|" + host.gameType + "|" +
                    (host.ip.Length > 0));
                // The host's own addresses are this machine's; the test keeps to the loopback one.
                Log("connect to host " + Network.Connect("127.0.0.1", host.port));
            }
            else
                MasterServer.RequestHostList("NerinNetGame");
        }
        if (m_Role == "client" && m_Replied && m_StateSeen >= 3 && !m_Leaving && Time.realtimeSinceStartup > m_RepliedAt + 0.5F)
        {
            m_Leaving = true;
            Network.Disconnect();
            Quit("done");
        }
    }

    void OnServerInitialized(NetworkPlayer player)
    {
        Log("running port " + Network.player.port + " guid " + Network.player.guid + " player " + player);
        if (Setting("NERIN_NET_MASTER").Length > 0)
            MasterServer.RegisterHost("NerinNetGame", "Room one", "a comment");
    }

    void OnMasterServerEvent(MasterServerEvent e)
    {
        Log("master " + e);
        if (e == MasterServerEvent.HostListReceived && m_ListOnly)
            Log("hosts " + MasterServer.PollHostList().Length);
    }

    void OnFailedToConnectToMasterServer(NetworkConnectionError error)
    {
        Log("master failed " + error);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Log("player connected " + player + " of " + Network.connections.Length);
        networkView.RPC("Hello", RPCMode.Others, "welcome", 42);
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Log("player left " + player);
        Quit("done");
    }

    void OnConnectedToServer()
    {
        Log("connected as " + Network.player);
    }

    void OnFailedToConnect(NetworkConnectionError error)
    {
        Log("failed to connect " + error + " (" + (int)error + ")");
        Quit("failed");
    }

    void OnDisconnectedFromServer(NetworkDisconnection info)
    {
        Log("disconnected " + info);
    }

    [RPC]
    void Hello(string text, int number, NetworkMessageInfo info)
    {
        Log("hello " + text + " " + number + " from " + info.sender);
        networkView.RPC("Reply", RPCMode.Server, "thanks");
        m_Replied = true;
        m_RepliedAt = Time.realtimeSinceStartup;
    }

    [RPC]
    void Reply(string text, NetworkMessageInfo info)
    {
        Log("reply " + text + " from " + info.sender);
    }

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        int counter = 0;
        Vector3 position = Vector3.zero;
        string text = "";
        if (stream.isWriting)
        {
            counter = ++m_Counter;
            position = new Vector3(counter, 2, 3);
            text = "tick" + counter;
        }
        stream.Serialize(ref counter);
        stream.Serialize(ref position);
        stream.Serialize(ref text);
        if (stream.isReading && ++m_StateSeen == 3)
            Log("state " + counter + " " + position.x + "," + position.y + "," + position.z + " " + text + " from " + info.sender);
    }
}
