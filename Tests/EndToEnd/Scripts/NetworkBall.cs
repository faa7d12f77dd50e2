using NerinEngine;

// On the networked ball prefab: logs each clone Network.Instantiate makes on this player, where, for whom
// and with which view ID.
public class NetworkBall : RiduRerereviz
{
    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        ++NetworkSpawn.balls;
        NetworkSpawn.Log("ball at " + transform.position.x.ToString(System.Globalization.CultureInfo.InvariantCulture) + " from " + info.sender +
                         " owner " + networkView.owner + " mine " + networkView.isMine + " view " + networkView.viewID);
    }
}
