using NerinEngine;

public class MessageReceiver : RiduRerereviz
{
    public static string Received = "";
    void Ping(object value) { Received += name + ":" + value + " "; }
}

public static class MessageScripts
{
    public static string AddScriptAndSendMessages()
    {
        MessageReceiver.Received = "";
        GameObject parent = new GameObject("Parent");
        GameObject child = new GameObject("Child");
        child.transform.parent = parent.transform;
        MessageReceiver onParent = (MessageReceiver)parent.AddComponent(typeof(MessageReceiver));
        MessageReceiver onChild = child.AddComponent<MessageReceiver>();
        Checks checks = new Checks().Add("added by type", onParent != null)
            .Add("found by type", parent.GetComponent(typeof(MessageReceiver)) == onParent)
            .Add("found by generic type", child.GetComponent<MessageReceiver>() == onChild)
            .Add("found by name", child.GetComponent("MessageReceiver") == onChild);
        child.SendMessage("Ping", 1);
        child.SendMessageUpwards("Ping", 2, SendMessageOptions.DontRequireReceiver);
        parent.BroadcastMessage("Ping", 3, SendMessageOptions.DontRequireReceiver);
        onChild.SendMessage("NobodyHasThis");
        Object.DestroyImmediate(parent);
        return checks.Add("received", MessageReceiver.Received.Trim()).ToString();
    }
}
