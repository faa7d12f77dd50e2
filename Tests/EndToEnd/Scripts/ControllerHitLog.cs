using System.Globalization;
using NerinEngine;

// On a character controller: walks it along +x at 2 units a second with SimpleMove, 50 frames a second,
// logs the first hit of every collider it touches (with the hit's normal) and, after 200 frames, the
// highest it stood and where it stands; then quits.
public class ControllerHitLog : RiduRerereviz
{
    int frames;
    float highest = float.MinValue;
    CharacterController controller;
    System.Collections.Generic.List<string> touched = new System.Collections.Generic.List<string>();

    static string F(float v) { return v.ToString("F2", CultureInfo.InvariantCulture); }

    void Start()
    {
        Time.captureFramerate = 50;
        controller = GetComponent<CharacterController>();
    }

    void Update()
    {
        controller.SimpleMove(new Vector3(2, 0, 0));
        if (frames > 10)
            highest = Mathf.Max(highest, transform.position.y);
        if (++frames == 200)
        {
            Vector3 p = transform.position;
            Debug.Log(name + ": stood at most at y " + F(highest));
            Debug.Log(name + ": stands at x " + F(p.x) + " y " + F(p.y) + " grounded " + controller.isGrounded);
            Application.Quit();
        }
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        string other = hit.collider != null ? hit.collider.gameObject.name : "nothing";
        if (touched.Contains(other))
            return;
        touched.Add(other);
        Debug.Log(name + ": OnControllerColliderHit " + other + " normal " + F(hit.normal.x) + " " + F(hit.normal.y) + " " + F(hit.normal.z)
                  + " at y " + F(transform.position.y));
    }
}
