using System.Globalization;
using NerinEngine;

// On the signal post: raises the arm from the second frame on by setting the animator's "Raised" bool,
// and after each frame's animation logs the animator's state and the arm's turn about x.
public class SignalWatcher : RiduRerereviz
{
    const int kRaiseAtFrame = 2;
    int m_Frame;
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
    }

    void LateUpdate()
    {
        float angle = m_Arm.localEulerAngles.x;
        if (angle > 180)
            angle -= 360;
        string state = m_Animator.GetCurrentAnimatorStateInfo(0).IsName("Up") ? "Up" : m_Animator.GetCurrentAnimatorStateInfo(0).IsName("Down") ? "Down" : "?";
        Debug.Log("SignalWatcher: frame " + m_Frame + " state " + state + " arm " + angle.ToString("F1", CultureInfo.InvariantCulture) + " degrees");
    }
}
