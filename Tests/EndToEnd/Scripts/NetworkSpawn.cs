using System;
using NerinEngine;

// Two players making networked balls with Network.Instantiate, each role its own player process:
//   NERIN_NET_ROLE    server or client
//   NERIN_NET_SERVER  "ip:port": the client connects there
// The ball prefab is an asset of the shared assets, listed in the network manager's prefab table and in the
// resources as "Prefabs/Ball". The server makes a ball at x = 2 once its player has joined and lifts it; the
// client makes one at x = -2 once connected, and leaves when it has both balls and has seen the server's
// rise through the state its network view sends. The server quits when its player has left; either quits
// after 60 seconds. Every step goes to the log as "NetSpawn <role>: ...".
public class NetworkSpawn : RiduRerereviz
{
    public static string role = "";
    public static int balls;
    GameObject m_Prefab;
    GameObject m_Mine;
    bool m_Leaving;
    float m_Lifted;

    public static void Log(string text)
    {
        Debug.Log("NetSpawn " + role + ": " + text);
    }

    static string Setting(string name)
    {
        string value = Environment.GetEnvironmentVariable(name);
        return value == null ? "" : value;
    }

    void Start()
    {
        role = Setting("NERIN_NET_ROLE");
        m_Prefab = (GameObject)Resources.Load("Prefabs/Ball");
        Log(m_Prefab == null ? "no prefab" : "prefab " + m_Prefab.name);
        if (role == "server")
            Log("initialize " + Network.InitializeServer(2, 0, false));
        else
        {
            string address = Setting("NERIN_NET_SERVER");
            int colon = address.LastIndexOf(':');
            Log("connect " + Network.Connect(address.Substring(0, colon), int.Parse(address.Substring(colon + 1))));
        }
    }

    void Make(float x)
    {
        m_Mine = (GameObject)Network.Instantiate(m_Prefab, new Vector3(x, 0, 0), Quaternion.identity, 0);
        Log(m_Mine == null ? "instantiate gave null" : "made " + m_Mine.name + " view " + m_Mine.GetComponent<NetworkView>().viewID);
    }

    void OnServerInitialized() { Log("running port " + Network.player.port); }
    void OnPlayerConnected(NetworkPlayer player) { Log("player connected " + player); Make(2); }
    void OnConnectedToServer() { Log("connected as " + Network.player); Make(-2); }
    void OnFailedToConnect(NetworkConnectionError error) { Log("failed " + error); Application.Quit(); }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Log("player left " + player);
        Application.Quit();
    }

    void Update()
    {
        if (Time.realtimeSinceStartup > 60)
        {
            Log("quit timed out");
            Application.Quit();
            return;
        }
        // The server lifts its own ball; its network view sends the transform.
        if (role == "server" && m_Mine != null && m_Lifted < 3)
        {
            m_Lifted = Mathf.Min(3, m_Lifted + Time.deltaTime * 3);
            m_Mine.transform.position = new Vector3(2, m_Lifted, 0);
        }
        if (role == "client" && !m_Leaving && balls == 2)
            foreach (NetworkBall ball in FindObjectsOfType(typeof(NetworkBall)))
                if (ball.networkView != null && ball.networkView.owner.ToString() == "0" && ball.transform.position.y > 2.99f)
                {
                    Log("saw the server's ball rise to " + ball.transform.position.y.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture));
                    m_Leaving = true;
                    Network.Disconnect();
                    Application.Quit();
                }
    }
}
