using System.Globalization;
using NerinEngine;

// On a door, an off-mesh link that starts closed: three seconds into the level the keeper opens it.
public class DoorKeeper : RiduRerereviz
{
    const float kOpenAt = 3.0F;

    OffMeshLink m_Door;
    bool m_Opened;

    void Start()
    {
        m_Door = GetComponent<OffMeshLink>();
        if (m_Door == null)
        {
            Debug.Log("DoorKeeper: needs an off-mesh link");
            m_Opened = true;
            return;
        }
        Debug.Log("DoorKeeper: the door is " + (m_Door.activated ? "open" : "closed"));
    }

    void Update()
    {
        if (m_Opened || Time.time < kOpenAt)
            return;
        m_Door.activated = true;
        m_Opened = true;
        Debug.Log("DoorKeeper: opened the door at " + Time.time.ToString("F3", CultureInfo.InvariantCulture) + " s");
    }
}
