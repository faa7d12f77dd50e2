using NerinEngine;

// A player whose owner steers it and whose copies on the other peers follow the owner's position
// smoothly; a remote call announces the player's name to everybody.
[RequireComponent(typeof(NetworkView))]
public class NetworkedPlayer : RiduRerereviz
{
    public float speed = 5.0f;
    public string playerName = "Player";
    Vector3 receivedPosition;
    Quaternion receivedRotation = Quaternion.identity;

    void Start()
    {
        receivedPosition = transform.position;
        if (networkView.isMine)
            networkView.RPC("SetName", RPCMode.AllBuffered, playerName);
    }

    void Update()
    {
        if (networkView.isMine)
        {
            Vector3 move = new Vector3(Input.GetAxis("Horizontal"), 0, Input.GetAxis("Vertical"));
            transform.Translate(move * speed * Time.deltaTime);
        }
        else
        {
            transform.position = Vector3.Lerp(transform.position, receivedPosition, Time.deltaTime * 10.0f);
            transform.rotation = Quaternion.Slerp(transform.rotation, receivedRotation, Time.deltaTime * 10.0f);
        }
    }

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        Vector3 position = transform.position;
        Quaternion rotation = transform.rotation;
        stream.Serialize(ref position);
        stream.Serialize(ref rotation);
        if (stream.isReading)
        {
            receivedPosition = position;
            receivedRotation = rotation;
        }
    }

    [RPC]
    void SetName(string newName, NetworkMessageInfo info)
    {
        name = newName;
        Debug.Log("Player named " + newName + " by " + info.sender);
    }
}
