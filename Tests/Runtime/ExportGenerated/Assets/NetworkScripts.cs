using System;
using NerinEngine;

// The networking bindings from scripts: settings and addresses, view IDs on a server, a network view's
// fields, pings, and the state stream written, read and kept after its serializer returned.
public static class NetworkScripts
{
    public static string Settings()
    {
        Checks c = new Checks();
        Network.natFacilitatorIP = "127.0.0.1";
        Network.natFacilitatorPort = 50005;
        c.Add("facilitator", Network.natFacilitatorIP);
        c.Add("facilitatorPort", Network.natFacilitatorPort);
        Network.connectionTesterIP = "127.0.0.2";
        Network.connectionTesterPort = 50006;
        c.Add("tester", Network.connectionTesterIP + " " + Network.connectionTesterPort);
        Network.proxyIP = "127.0.0.3";
        Network.proxyPort = 50007;
        Network.useProxy = true;
        Network.proxyPassword = "relay";
        c.Add("proxy", Network.proxyIP + " " + Network.proxyPort + " " + Network.useProxy + " " + Network.proxyPassword);
        Network.useProxy = false;
        MasterServer.ipAddress = "localhost";
        MasterServer.port = 50008;
        c.Add("master", MasterServer.ipAddress + " " + MasterServer.port);
        Network.sendRate = -3;
        c.Add("negativeRate", Network.sendRate);
        Network.sendRate = 0;
        c.Add("zeroRate", Network.sendRate);
        Network.minimumAllocatableViewIDs = 40;
        c.Add("minimumViewIDs", Network.minimumAllocatableViewIDs);
        Network.incomingPassword = "secret";
        c.Add("password", Network.incomingPassword);
        Network.logLevel = NetworkLogLevel.Informational;
        c.Add("logLevel", Network.logLevel);
        Network.maxConnections = 7;
        c.Add("maxConnections", Network.maxConnections);
        MasterServer.updateRate = 3;
        MasterServer.dedicatedServer = true;
        c.Add("masterFields", MasterServer.updateRate + " " + MasterServer.dedicatedServer);
        c.Add("hosts", MasterServer.PollHostList().Length);
        c.Add("peerType", Network.peerType);
        c.Add("connections", Network.connections.Length);
        c.Add("unassigned", NetworkViewID.unassigned == new NetworkViewID());
        c.Add("messageQueue", Network.isMessageQueueRunning);
        return c.ToString();
    }

    public static string ServerViewIDs()
    {
        Checks c = new Checks();
        c.Add("server", Network.InitializeServer(4, 0, false));
        c.Add("isServer", Network.isServer + " " + Network.isClient + " " + Network.peerType);
        NetworkViewID first = Network.AllocateViewID();
        NetworkViewID second = Network.AllocateViewID();
        c.Add("mine", first.isMine);
        c.Add("owner", first.owner);
        c.Add("text", first.ToString());
#pragma warning disable 1718 // the operator's answer for one identifier on both sides is what is asked
        c.Add("equal", (first == second) + " " + (first == first) + " " + first.Equals(second));
#pragma warning restore 1718
        c.Add("find", NetworkView.Find(first) == null);
        c.Add("player", Network.player);
        c.Add("connections", Network.connections.Length);
        double time = Network.time;
        c.Add("time", time >= 0);
        Network.incomingPassword = "secret";
        Network.InitializeSecurity();
        Network.Disconnect();
        c.Add("after", Network.peerType);
        c.Add("passwordAfter", "[" + Network.incomingPassword + "]");
        return c.ToString();
    }

    // Starts a punch-through connection to the server of that GUID through a facilitator on a port where
    // nothing answers.
    public static string ConnectByGuid(string guid)
    {
        Network.natFacilitatorIP = "127.0.0.1";
        Network.natFacilitatorPort = 9;
        return new Checks().Add("connect", Network.Connect(guid)).Add("useNat", Network.useNat).ToString();
    }

    public static string ViewFields()
    {
        Checks c = new Checks();
        GameObject go = new GameObject("view");
        NetworkView view = go.AddComponent<NetworkView>();
        view.observed = go.transform;
        c.Add("observed", view.observed == go.transform);
        view.observed = null;
        c.Add("cleared", view.observed == null);
        view.stateSynchronization = (NetworkStateSynchronization)7;
        c.Add("sync", (int)view.stateSynchronization);
        view.group = 3;
        c.Add("group", view.group);
        c.Add("scope", view.SetScope(new NetworkPlayer(), true));
        c.Add("networkView", go.networkView == view);
        c.Add("viewID", view.viewID == NetworkViewID.unassigned);
        try { Network.Instantiate(null, Vector3.zero, Quaternion.identity, 0); c.Add("instantiate", "no exception"); }
        catch (NullReferenceException) { c.Add("instantiate", "NullReferenceException"); }
        NerinEngine.Object.DestroyImmediate(go);
        return c.ToString();
    }

    public static string PingLifetime()
    {
        Checks c = new Checks();
        Ping ping = new Ping("127.0.0.1");
        c.Add("ip", ping.ip);
        ping.DestroyPing();
        c.Add("done", ping.isDone);
        c.Add("time", ping.time);
        c.Add("released", ping.ip.Length);
        ping.DestroyPing();
        return c.ToString();
    }

    static BitStream s_Kept;

    public static void WriteValues(BitStream stream)
    {
        s_Kept = stream;
        bool flag = true;
        char character = '\u0141';
        short small = -2;
        int number = 70000;
        float real = 1.5F;
        string text = "hi";
        string none = null;
        stream.Serialize(ref flag);
        stream.Serialize(ref character);
        stream.Serialize(ref small);
        stream.Serialize(ref number);
        stream.Serialize(ref real);
        stream.Serialize(ref text);
        stream.Serialize(ref none);
    }

    public static string ReadValues(BitStream stream)
    {
        Checks c = new Checks();
        bool flag = false;
        char character = '\u7700';
        short small = 0;
        int number = 0;
        float real = 0;
        string text = "before";
        string none = "before";
        c.Add("reading", stream.isReading + " " + stream.isWriting);
        stream.Serialize(ref flag);
        stream.Serialize(ref character);
        stream.Serialize(ref small);
        stream.Serialize(ref number);
        stream.Serialize(ref real);
        stream.Serialize(ref text);
        stream.Serialize(ref none);
        c.Add("flag", flag);
        c.Add("character", ((int)character).ToString("x4"));
        c.Add("small", small);
        c.Add("number", number);
        c.Add("real", real);
        c.Add("text", text);
        c.Add("none", "[" + none + "]");
        return c.ToString();
    }

    // Every member of the stream kept from WriteValues, called after its serializer returned.
    public static string KeptStream()
    {
        Checks c = new Checks();
        Action[] members = {
            () => { bool v = false; s_Kept.Serialize(ref v); },
            () => { char v = 'a'; s_Kept.Serialize(ref v); },
            () => { short v = 0; s_Kept.Serialize(ref v); },
            () => { int v = 0; s_Kept.Serialize(ref v); },
            () => { float v = 0; s_Kept.Serialize(ref v); },
            () => { Quaternion v = Quaternion.identity; s_Kept.Serialize(ref v); },
            () => { Vector3 v = Vector3.zero; s_Kept.Serialize(ref v); },
            () => { NetworkViewID v = NetworkViewID.unassigned; s_Kept.Serialize(ref v); },
            () => { string v = ""; s_Kept.Serialize(ref v); },
            () => { bool v = s_Kept.isReading; },
            () => { bool v = s_Kept.isWriting; },
        };
        for (int i = 0; i < members.Length; ++i)
        {
            try { members[i](); c.Add("member" + i, "no exception"); }
            catch (NullReferenceException e) { c.Add("member" + i, "[" + e.Message + "]"); }
        }
        return c.ToString();
    }
}
