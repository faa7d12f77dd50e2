using System;
using System.Collections;
using System.IO;
using NerinEngine;
using Object = NerinEngine.Object;

// The fuzz tool's game: one behaviour that does what the environment asks, logs every outcome as
// "FuzzGame: ..." and quits by itself.
//   NERIN_FUZZ_MODE     bundle-file   mounts the bundle file NERIN_FUZZ_TARGET names with CreateFromFile
//                       bundle-memory reads it and mounts its bytes with CreateFromMemory
//                       www           fetches the URL NERIN_FUZZ_TARGET with WWW and reads it as bytes, text,
//                                     texture and bundle
//                       cache         fetches it with WWW.LoadFromCacheOrDownload and reads its bundle
//                       server        runs a server on 127.0.0.1 port NERIN_FUZZ_PORT until the time limit
//                       client        connects to "ip:port" NERIN_FUZZ_SERVER, calls the server, leaves
//   NERIN_FUZZ_SECONDS  how long the game plays at most (default 10)
// A fetch that is not done at the time limit is logged as "FuzzGame: not done after ...".
public class FuzzGame : RiduRerereviz
{
    string m_Mode;
    float m_Limit;
    bool m_Quitting;
    int m_Counter;
    int m_Calls;
    int m_Sent;
    float m_ConnectedAt;

    static string Setting(string name)
    {
        string value = Environment.GetEnvironmentVariable(name);
        return value == null ? "" : value;
    }

    static void Log(string text)
    {
        Debug.Log("FuzzGame: " + text);
    }

    void Quit(string why)
    {
        if (m_Quitting)
            return;
        m_Quitting = true;
        Log("quit " + why);
        Application.Quit();
    }

    static string Safely(Func<string> read)
    {
        try
        {
            return read();
        }
        catch (Exception e)
        {
            return "exception " + e.GetType().Name + ": " + e.Message;
        }
    }

    void Start()
    {
        m_Mode = Setting("NERIN_FUZZ_MODE");
        string seconds = Setting("NERIN_FUZZ_SECONDS");
        m_Limit = seconds.Length > 0 ? float.Parse(seconds) : 10;
        Log("mode " + m_Mode);
        if (m_Mode == "bundle-file" || m_Mode == "bundle-memory")
            StartCoroutine(Bundle());
        else if (m_Mode == "www" || m_Mode == "cache")
            StartCoroutine(Fetch());
        else if (m_Mode == "server")
            Log("initialize " + Network.InitializeServer(32, int.Parse(Setting("NERIN_FUZZ_PORT")), false));
        else if (m_Mode == "client")
        {
            string address = Setting("NERIN_FUZZ_SERVER");
            int colon = address.LastIndexOf(':');
            Log("connect " + Network.Connect(address.Substring(0, colon), int.Parse(address.Substring(colon + 1))));
        }
        else
            Quit("unknown mode");
    }

    void Update()
    {
        if (Time.realtimeSinceStartup > m_Limit)
            Quit("at the time limit");
        // A client calls the server for two seconds after connecting, then leaves.
        if (m_Mode == "client" && m_ConnectedAt > 0 && !m_Quitting)
        {
            if (Time.realtimeSinceStartup > m_ConnectedAt + 2)
            {
                Network.Disconnect();
                Quit("done");
            }
            else if (m_Sent++ < 30)
                networkView.RPC("Note", RPCMode.Server, "call " + m_Sent);
        }
    }

    static string Describe(AssetBundle bundle)
    {
        if (bundle == null)
            return "null bundle";
        string text = "main asset " + Safely(() => bundle.mainAsset == null ? "none" : bundle.mainAsset.name);
        text += ", all " + Safely(() => bundle.LoadAll().Length.ToString());
        text += ", cube " + Safely(() => { Object cube = bundle.Load("assets/cube"); return cube == null ? "none" : cube.name; });
        text += ", placed " + Safely(() => {
            GameObject main = bundle.mainAsset as GameObject;
            if (main == null)
                return "nothing";
            Object copy = Object.Instantiate(main);
            return copy == null ? "null" : copy.name;
        });
        return text;
    }

    IEnumerator Bundle()
    {
        string path = Setting("NERIN_FUZZ_TARGET");
        AssetBundle bundle = null;
        if (m_Mode == "bundle-file")
        {
            Log("from file " + Safely(() => { bundle = AssetBundle.CreateFromFile(path); return bundle == null ? "null" : "mounted"; }));
        }
        else
        {
            AssetBundleCreateRequest request = null;
            Log("from memory " + Safely(() => { request = AssetBundle.CreateFromMemory(File.ReadAllBytes(path)); return request == null ? "null" : "requested"; }));
            if (request != null)
            {
                while (!request.isDone && Time.realtimeSinceStartup < m_Limit)
                    yield return null;
                if (!request.isDone)
                {
                    Log("not done after " + m_Limit + " s, progress " + request.progress);
                    Quit("unfinished mount");
                    yield break;
                }
                bundle = request.assetBundle;
            }
        }
        Log("bundle " + Safely(() => Describe(bundle)));
        if (bundle != null)
        {
            AssetBundleRequest load = null;
            Log("load async " + Safely(() => { load = bundle.LoadAsync("assets/sphere", typeof(GameObject)); return "started"; }));
            if (load != null)
            {
                while (!load.isDone && Time.realtimeSinceStartup < m_Limit)
                    yield return null;
                Log("loaded async " + Safely(() => load.isDone ? (load.asset == null ? "none" : load.asset.name) : "not done"));
            }
            Log("unload " + Safely(() => { bundle.Unload(true); return "done"; }));
        }
        Quit("done");
    }

    IEnumerator Fetch()
    {
        string url = Setting("NERIN_FUZZ_TARGET");
        WWW www = null;
        if (m_Mode == "cache")
        {
            while (!Caching.ready && Time.realtimeSinceStartup < m_Limit)
                yield return null;
            Log("cache ready " + Caching.ready);
            Log("cached download " + Safely(() => { www = WWW.LoadFromCacheOrDownload(url, 1); return "started"; }));
        }
        else
            Log("download " + Safely(() => { www = new WWW(url); return "started"; }));
        if (www == null)
        {
            Quit("no download");
            yield break;
        }
        while (!www.isDone && Time.realtimeSinceStartup < m_Limit)
            yield return null;
        if (!www.isDone)
        {
            Log("not done after " + m_Limit + " s, progress " + Safely(() => www.progress.ToString()) + ", error " +
                Safely(() => www.error == null ? "none" : www.error));
            Safely(() => { www.Dispose(); return ""; });
            Quit("unfinished download");
            yield break;
        }
        Log("error " + Safely(() => www.error == null ? "none" : "'" + www.error + "'"));
        Log("progress " + Safely(() => www.progress.ToString()));
        if (m_Mode == "www")
        {
            Log("bytes " + Safely(() => www.bytes == null ? "null" : www.bytes.Length.ToString()));
            Log("text " + Safely(() => www.text == null ? "null" : www.text.Length.ToString()));
            Log("headers " + Safely(() => www.responseHeaders.Count.ToString()));
            Log("texture " + Safely(() => { Texture2D t = www.texture; return t == null ? "null" : t.width + "x" + t.height; }));
        }
        Log("bundle " + Safely(() => Describe(www.assetBundle)));
        Safely(() => { www.Dispose(); return ""; });
        Quit("done");
    }

    void OnServerInitialized(NetworkPlayer player)
    {
        Log("server running on port " + Network.player.port);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Log("player connected " + player + " of " + Network.connections.Length);
        networkView.RPC("Hello", RPCMode.Others, "welcome", 42);
        networkView.RPC("Note", RPCMode.AllBuffered, "buffered by the server");
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Log("player left " + player);
    }

    void OnConnectedToServer()
    {
        Log("connected as " + Network.player);
        m_ConnectedAt = Time.realtimeSinceStartup;
        networkView.RPC("Note", RPCMode.Server, "to the server");
        networkView.RPC("Note", RPCMode.OthersBuffered, "buffered by a client");
        Network.RemoveRPCs(Network.player);
        Network.RemoveRPCs(networkView.viewID);
        Network.SetSendingEnabled(1, false);
        Network.SetSendingEnabled(1, true);
    }

    void OnFailedToConnect(NetworkConnectionError error)
    {
        Log("failed to connect " + error);
        Quit("failed");
    }

    void OnDisconnectedFromServer(NetworkDisconnection info)
    {
        Log("disconnected " + info);
        Quit("disconnected");
    }

    [RPC]
    void Hello(string text, int number, NetworkMessageInfo info)
    {
        Log("hello " + text + " " + number);
        networkView.RPC("Note", RPCMode.Server, "thanks");
    }

    [RPC]
    void Note(string text, NetworkMessageInfo info)
    {
        if (++m_Calls <= 20)
            Log("note " + text + " from " + info.sender);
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
    }
}

// The behaviour of the stored cases' seeds: plays a few frames of the first level, loads the second when
// there is one (kept across the load), plays a few more, reading back a few things a game reads
// (particles, the ground, the objects it finds) in each, and quits by itself, in a window too.
public class FuzzWorld : RiduRerereviz
{
    public int frames = 12;
    int m_Played;

    void Start()
    {
        DontDestroyOnLoad(gameObject);
    }

    static void Log(string text)
    {
        Debug.Log("FuzzWorld: " + text);
    }

    static void Safely(string what, Action read)
    {
        try
        {
            read();
        }
        catch (Exception e)
        {
            Log(what + ": exception " + e.GetType().Name + ": " + e.Message);
        }
    }

    void Touch()
    {
        Safely("particles", () => {
            foreach (ParticleSystem system in (ParticleSystem[])FindObjectsOfType(typeof(ParticleSystem)))
            {
                ParticleSystem.Particle[] particles = new ParticleSystem.Particle[Math.Min(system.particleCount, 64)];
                Log("particles " + system.GetParticles(particles));
            }
        });
        Safely("ground", () => {
            RaycastHit hit;
            Log("ground " + Physics.Raycast(new Vector3(0, 50, 0), Vector3.down, out hit, 100));
        });
        Safely("terrain", () => {
            foreach (Terrain terrain in (Terrain[])FindObjectsOfType(typeof(Terrain)))
                Log("terrain height " + terrain.SampleHeight(Vector3.zero));
        });
        Safely("objects", () => Log("game objects " + FindObjectsOfType(typeof(GameObject)).Length));
        Safely("meshes", () => {
            foreach (MeshFilter filter in (MeshFilter[])FindObjectsOfType(typeof(MeshFilter)))
                if (filter.sharedMesh != null)
                    Log("mesh " + filter.sharedMesh.name + " " + filter.sharedMesh.vertexCount + " " + filter.sharedMesh.bounds.size);
        });
    }

    void Update()
    {
        ++m_Played;
        if (m_Played == 3 || m_Played == frames / 2 + 3)
            Touch();
        if (m_Played == frames / 2 && Application.levelCount > 1)
            Safely("level", () => Application.LoadLevel(1));
        if (m_Played >= Math.Min(frames, 600) || Time.realtimeSinceStartup > 30)
        {
            Log("quit after " + m_Played + " frames");
            Application.Quit();
            enabled = false;
        }
    }
}
