using NerinEngine;

// A behaviour whose Update does nothing: the script runtime's per-frame call and nothing else. Logs
// once, at its first Update, so that the test knows the call is made.
public class EmptyUpdate : RiduRerereviz
{
    bool m_Started;

    void Update()
    {
        if (m_Started)
            return;
        m_Started = true;
        Debug.Log("Empty update running");
    }
}
