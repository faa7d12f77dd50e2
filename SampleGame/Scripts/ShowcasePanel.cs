using System.Globalization;
using NerinEngine;

// The showcase's panel at the upper left: the frame rate, toggles for pause, slow motion and the camera's
// orbit (dragging with the right mouse button, or the left one away from the panel while the orbit is on,
// turns the camera round the middle of the yard), a button that drops the crate again, and Quit. In a
// window it loads the grounds (the second level) into the first one as the game starts; a load or the
// barrel's download that lasts more than a second shows its progress below the panel. The ears of the
// level follow the camera.
public class ShowcasePanel : RiduRerereviz
{
    const float kShowProgressAfter = 1.0F;
    const float kSlowMotion = 0.25F;
    static readonly Rect kPanel = new Rect(10, 40, 280, 190);
    static readonly Vector3 kOrbitCentre = new Vector3(0.0F, 0.0F, 0.0F);

    public static Camera View;

    bool m_Paused, m_Slow, m_Orbit;
    float m_FramesCounted, m_CountStart, m_FrameRate;
    float m_Yaw, m_Pitch = 10.0F, m_Distance;
    AsyncOperation m_GroundsLoad;
    float m_WaitStart = -1.0F;
    Transform m_Ears;

    // Whether a screen point (pixels from the lower left, as Input.mousePosition gives) is on the panel.
    public static bool IsOverPanel(Vector3 screenPoint)
    {
        return kPanel.Contains(new Vector2(screenPoint.x, Screen.height - screenPoint.y));
    }

    void Start()
    {
        GameObject view = GameObject.Find("Main Camera");
        if (view != null)
            View = view.GetComponent<Camera>();
        GameObject ears = GameObject.Find("Ears");
        if (ears != null)
            m_Ears = ears.transform;
        if (View != null)
        {
            Vector3 offset = View.transform.position - kOrbitCentre;
            m_Distance = offset.magnitude;
            m_Yaw = Mathf.Atan2(offset.x, -offset.z) * Mathf.Rad2Deg;
        }
        m_CountStart = Time.realtimeSinceStartup;
        if (!ShowcaseMode.Batch && Application.levelCount > 1)
        {
            m_GroundsLoad = Application.LoadLevelAdditiveAsync(1);
            Debug.Log("ShowcasePanel: loading the grounds");
        }
    }

    void Update()
    {
        m_FramesCounted++;
        float now = Time.realtimeSinceStartup;
        if (now - m_CountStart >= 0.5F)
        {
            m_FrameRate = m_FramesCounted / (now - m_CountStart);
            m_FramesCounted = 0;
            m_CountStart = now;
        }
        if (m_GroundsLoad != null && m_GroundsLoad.isDone)
        {
            m_GroundsLoad = null;
            Debug.Log("ShowcasePanel: the grounds are loaded");
        }
        bool waiting = m_GroundsLoad != null || PlayerController.download != null;
        if (!waiting)
            m_WaitStart = -1.0F;
        else if (m_WaitStart < 0.0F)
            m_WaitStart = now;

        if (View != null && m_Orbit)
        {
            bool dragging = Input.GetMouseButton(1) || (Input.GetMouseButton(0) && !IsOverPanel(Input.mousePosition));
            if (dragging)
            {
                m_Yaw += Input.GetAxis("Mouse X") * 4.0F;
                m_Pitch = Mathf.Clamp(m_Pitch - Input.GetAxis("Mouse Y") * 2.0F, 5.0F, 60.0F);
            }
            else
                m_Yaw += 6.0F * Time.deltaTime;
            Quaternion turn = Quaternion.Euler(m_Pitch, m_Yaw, 0.0F);
            View.transform.position = kOrbitCentre + turn * new Vector3(0.0F, 0.0F, -m_Distance) + new Vector3(0.0F, 1.3F, 0.0F);
            View.transform.rotation = turn;
        }
    }

    void LateUpdate()
    {
        if (m_Ears != null && View != null)
        {
            m_Ears.position = View.transform.position;
            m_Ears.rotation = View.transform.rotation;
        }
    }

    void OnGUI()
    {
        GUI.Box(kPanel, "Showcase");
        GUI.Label(new Rect(kPanel.x + 10, kPanel.y + 22, 260, 20), "Frames a second: " + m_FrameRate.ToString("F0", CultureInfo.InvariantCulture));
        bool paused = GUI.Toggle(new Rect(kPanel.x + 10, kPanel.y + 46, 260, 20), m_Paused, " Pause");
        bool slow = GUI.Toggle(new Rect(kPanel.x + 10, kPanel.y + 70, 260, 20), m_Slow, " Slow motion");
        m_Orbit = GUI.Toggle(new Rect(kPanel.x + 10, kPanel.y + 94, 260, 20), m_Orbit, " Orbit the camera (drag)");
        if (paused != m_Paused || slow != m_Slow)
        {
            m_Paused = paused;
            m_Slow = slow;
            Time.timeScale = m_Paused ? 0.0F : m_Slow ? kSlowMotion : 1.0F;
        }
        if (GUI.Button(new Rect(kPanel.x + 10, kPanel.y + 122, 260, 24), "Drop the crate again"))
        {
            CrateWatcher crate = (CrateWatcher)FindObjectOfType(typeof(CrateWatcher));
            if (crate != null)
                crate.Drop();
        }
        if (GUI.Button(new Rect(kPanel.x + 10, kPanel.y + 154, 260, 24), "Quit"))
            Application.Quit();
        GUI.Label(new Rect(kPanel.x, kPanel.y + kPanel.height + 6, 400, 20), "Click the ground to send the walker there.");

        // What was waited for may have ended since the last update: the download, or the grounds' load.
        bool stillWaiting = PlayerController.download != null || m_GroundsLoad != null;
        if (stillWaiting && m_WaitStart >= 0.0F && Time.realtimeSinceStartup - m_WaitStart > kShowProgressAfter)
        {
            string what;
            float progress;
            if (PlayerController.download != null)
            {
                what = "Downloading the barrel";
                progress = PlayerController.download.progress;
            }
            else
            {
                what = "Loading the grounds";
                // Data still streaming in holds the load back; then the load itself.
                float streamed = Application.GetStreamProgressForLevel(1);
                progress = streamed < 1.0F ? streamed : m_GroundsLoad.progress;
            }
            Rect bar = new Rect(Screen.width / 2 - 150, Screen.height - 60, 300, 24);
            GUI.Box(bar, "");
            GUI.Box(new Rect(bar.x, bar.y, bar.width * Mathf.Clamp01(progress), bar.height), "");
            GUI.Label(new Rect(bar.x, bar.y - 22, 300, 20), what + ": " + (progress * 100.0F).ToString("F0", CultureInfo.InvariantCulture) + "%");
        }
    }
}
