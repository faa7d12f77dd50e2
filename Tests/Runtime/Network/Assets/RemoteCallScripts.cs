using System;
using System.Collections;
using System.Text;
using NerinEngine;

// What the scripts received, one line per call, taken by the tests.
public static class Trace
{
    static StringBuilder s_Lines = new StringBuilder();

    public static void Add(string line) { s_Lines.Append(line).Append('\n'); }

    public static string Take()
    {
        string lines = s_Lines.ToString();
        s_Lines.Length = 0;
        return lines;
    }

    // A managed argument array for the tests: the values in order.
    public static object[] Arguments(object a) { return new object[] { a }; }
}

public class Receiver : RiduRerereviz
{
    [RPC]
    void Hit(int damage, NetworkMessageInfo info)
    {
        Trace.Add("Receiver.Hit " + damage + " from " + info.sender + (info.timestamp > 0 ? " timed" : " untimed"));
    }

    [RPC]
    void Values(bool flag, float number, string text, NetworkPlayer player, NetworkViewID id, Vector3 position,
                Quaternion rotation, int count, byte[] bytes)
    {
        Trace.Add("Values " + flag + " " + number.ToString("R") + " " + text + " " + player + " " +
                  position.x + "," + position.y + "," + position.z + " " +
                  rotation.x + "," + rotation.y + "," + rotation.z + "," + rotation.w + " " + count + " " +
                  BitConverter.ToString(bytes));
    }

    [RPC]
    void Text(string text)
    {
        Trace.Add("Text " + Encoding.UTF8.GetByteCount(text) + " " + (text.Length > 0 ? text.Substring(text.Length - 1) : ""));
    }

    [RPC]
    void Bytes(byte[] bytes) { Trace.Add("Bytes " + bytes.Length); }

    [RPC]
    IEnumerator Later(int value)
    {
        Trace.Add("Later started " + value);
        yield return null;
        Trace.Add("Later resumed " + value);
    }

    [RPC]
    void Colour(Color colour) {}

    [RPC]
    void Floats(float[] numbers) {}

    [RPC]
    void Throws(int value) { throw new InvalidOperationException("remote call " + value); }

    void Plain(int value) {}
}

// A second script with the same remote call: both run on the receiver.
public class Second : RiduRerereviz
{
    [RPC]
    void Hit(int damage) { Trace.Add("Second.Hit " + damage); }
}

// A script whose declaration of the call does not match the first one's.
public class Mismatched : RiduRerereviz
{
    [RPC]
    void Hit(string damage) {}
}

// On the prefabs the tests instantiate.
public class Spawned : RiduRerereviz
{
    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        Trace.Add("OnNetworkInstantiate from " + info.sender);
    }
}

// A state serializer: the stream it is handed is empty again once the method returned.
public class Serialized : RiduRerereviz
{
    public static BitStream s_Kept;

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        s_Kept = stream;
        Trace.Add("OnSerializeNetworkView from " + info.sender);
    }
}
