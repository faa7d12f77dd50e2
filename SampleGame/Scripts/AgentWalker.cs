using System.Globalization;
using NerinEngine;

// On a navigation agent: sends it to the game object "Goal" as the level starts, logs where it stands
// every tenth of a second of game time, and once it stands at the goal logs its arrival and ends the game.
// An agent that has not arrived after twenty seconds ends the game too, saying so.
public class AgentWalker : RiduRerereviz
{
    const float kLogInterval = 0.1F;
    const float kArrivedWithin = 0.1F;
    const float kGiveUpAfter = 20.0F;

    NavMeshAgent m_Agent;
    Vector3 m_Goal;
    float m_NextLog;
    bool m_Done;

    void Start()
    {
        m_Agent = GetComponent<NavMeshAgent>();
        GameObject goal = GameObject.Find("Goal");
        if (m_Agent == null || goal == null)
        {
            Debug.Log("AgentWalker: needs a navigation agent and a game object named Goal");
            m_Done = true;
            Application.Quit();
            return;
        }
        m_Goal = goal.transform.position;
        bool accepted = m_Agent.SetDestination(m_Goal);
        Debug.Log("AgentWalker: heading for " + Format(m_Goal) + (accepted ? "" : ", which the agent refused"));
    }

    void Update()
    {
        if (m_Done)
            return;
        Vector3 at = transform.position;
        if (Time.time >= m_NextLog)
        {
            Debug.Log("AgentWalker: at " + Format(Time.time) + " s stands at " + Format(at));
            m_NextLog += kLogInterval;
        }
        Vector3 left = m_Goal - at;
        left.y = 0.0F;
        if (left.magnitude <= kArrivedWithin)
        {
            Debug.Log("AgentWalker: arrived at " + Format(at) + " after " + Format(Time.time) + " s");
            m_Done = true;
            Application.Quit();
        }
        else if (Time.time > kGiveUpAfter)
        {
            Debug.Log("AgentWalker: did not arrive, stands at " + Format(at) + " after " + Format(Time.time) + " s");
            m_Done = true;
            Application.Quit();
        }
    }

    static string Format(float value)
    {
        return value.ToString("F3", CultureInfo.InvariantCulture);
    }

    static string Format(Vector3 v)
    {
        return Format(v.x) + " " + Format(v.y) + " " + Format(v.z);
    }
}
