using System.Globalization;
using NerinEngine;

// On the signal post: raises the arm from the second frame on by setting the animator's "Raised" bool,
// and after each frame's animation of the first seconds logs the animator's state and the arm's turn
// about x. In a window the arm goes down and up again every few seconds.
public class SignalWatcher : RiduRerereviz
{
    const int kRaiseAtFrame = 2;
    const float kChangeEvery = 2.5F;
    int m_Frame;
    float m_NextChange = kChangeEvery;
    Animator m_Animator;
    Transform m_Arm;

    void Start()
    {
        m_Animator = GetComponent<Animator>();
        m_Arm = transform.Find("SignalArm");
    }

    void Update()
    {
        m_Frame++;
        if (m_Frame == kRaiseAtFrame)
            m_Animator.SetBool("Raised", true);
        if (!ShowcaseMode.Batch && Time.time >= m_NextChange)
        {
            m_Animator.SetBool("Raised", !m_Animator.GetBool("Raised"));
            m_NextChange += kChangeEvery;
        }
    }

    void LateUpdate()
    {
        if (Time.time >= ShowcaseMode.kLoggedSeconds)
            return;
        float angle = m_Arm.localEulerAngles.x;
        if (angle > 180)
            angle -= 360;
        string state = m_Animator.GetCurrentAnimatorStateInfo(0).IsName("Up") ? "Up" : m_Animator.GetCurrentAnimatorStateInfo(0).IsName("Down") ? "Down" : "?";
        Debug.Log("SignalWatcher: frame " + m_Frame + " state " + state + " arm " + angle.ToString("F1", CultureInfo.InvariantCulture) + " degrees");
    }
}
