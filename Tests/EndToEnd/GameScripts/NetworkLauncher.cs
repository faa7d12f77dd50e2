using NerinEngine;

// Starts a server (or joins one) from a small menu, and makes the local player once connected.
public class NetworkLauncher : RiduRerereviz
{
    public string address = "127.0.0.1";
    public int port = 25001;
    public int maxConnections = 4;
    public GameObject playerPrefab;
    public bool startServerAtOnce;

    void Start()
    {
        if (startServerAtOnce)
            Network.InitializeServer(maxConnections, port, !Network.HavePublicAddress());
    }

    void OnGUI()
    {
        if (Network.peerType != NetworkPeerType.Disconnected)
        {
            GUILayout.Label("Connections: " + Network.connections.Length);
            if (GUILayout.Button("Disconnect"))
                Network.Disconnect();
            return;
        }
        if (GUILayout.Button("Start server"))
            Network.InitializeServer(maxConnections, port, false);
        address = GUILayout.TextField(address);
        if (GUILayout.Button("Join"))
            Network.Connect(address, port);
    }

    void OnServerInitialized() { Debug.Log("Server up on port " + port); SpawnPlayer(); }
    void OnConnectedToServer() { SpawnPlayer(); }
    void OnFailedToConnect(NetworkConnectionError error) { Debug.Log("Could not connect: " + error); }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Network.RemoveRPCs(player);
        Network.DestroyPlayerObjects(player);
    }

    void SpawnPlayer()
    {
        if (playerPrefab != null)
            Network.Instantiate(playerPrefab, transform.position, transform.rotation, 0);
    }
}
