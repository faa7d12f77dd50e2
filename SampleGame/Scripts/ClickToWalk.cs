using System.Globalization;
using NerinEngine;

// On the yard's walker, a navigation agent: a click on the ground (the left mouse button, not over the
// panel) sends it there over the navigation mesh, round the wall when the wall is in the way; the red
// marker shows where it was sent. Logs each destination and the arrival.
public class ClickToWalk : RiduRerereviz
{
    NavMeshAgent m_Agent;
    Transform m_Marker;
    bool m_Walking;
    Vector3 m_Goal;
    const float kArrivedWithin = 0.15F;

    void Start()
    {
        m_Agent = GetComponent<NavMeshAgent>();
        GameObject marker = GameObject.Find("Target");
        if (marker != null)
            m_Marker = marker.transform;
    }

    void Update()
    {
        if (m_Agent == null)
            return;
        if (Input.GetMouseButtonDown(0) && !ShowcasePanel.IsOverPanel(Input.mousePosition) && ShowcasePanel.View != null)
        {
            RaycastHit hit;
            if (Physics.Raycast(ShowcasePanel.View.ScreenPointToRay(Input.mousePosition), out hit, 200.0F))
                SendTo(hit.point);
        }
        Vector3 left = m_Goal - transform.position;
        left.y = 0.0F;
        if (m_Walking && left.magnitude <= kArrivedWithin)
        {
            m_Walking = false;
            // Standing still at the goal rather than coasting past it.
            m_Agent.Stop();
            Debug.Log("ClickToWalk: arrived at " + Format(transform.position));
        }
    }

    void SendTo(Vector3 point)
    {
        m_Agent.Resume();
        bool accepted = m_Agent.SetDestination(point);
        Debug.Log("ClickToWalk: clicked " + Format(point) + (accepted ? ", walking there" : ", which the walker cannot reach"));
        if (!accepted)
            return;
        m_Walking = true;
        m_Goal = point;
        if (m_Marker != null)
            m_Marker.position = new Vector3(point.x, 0.01F, point.z);
    }

    static string Format(Vector3 v)
    {
        return v.x.ToString("F2", CultureInfo.InvariantCulture) + " " + v.y.ToString("F2", CultureInfo.InvariantCulture) + " "
               + v.z.ToString("F2", CultureInfo.InvariantCulture);
    }
}
