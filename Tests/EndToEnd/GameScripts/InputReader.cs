using NerinEngine;

// Reads the controls once a frame, before anything that uses them (its execution order comes first).
public class InputReader : RiduRerereviz
{
    public static float steer;
    public static int readFrame = -1;

    void Awake()
    {
        Debug.Log("InputReader awake");
    }

    void Update()
    {
        steer = Input.GetAxis("Horizontal");
        readFrame = Time.frameCount;
        if (Time.frameCount <= 2)
            Debug.Log("InputReader update " + Time.frameCount);
    }
}
