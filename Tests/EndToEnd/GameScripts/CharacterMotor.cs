// Uses: InputReader.cs
using NerinEngine;

// Moves the character by the controls read this frame.
public class CharacterMotor : RiduRerereviz
{
    public float speed = 4.0f;

    void Awake()
    {
        Debug.Log("CharacterMotor awake");
    }

    void Update()
    {
        transform.Translate(InputReader.steer * speed * Time.deltaTime, 0, 0);
        if (Time.frameCount <= 2)
            Debug.Log("CharacterMotor update " + Time.frameCount + ", controls read this frame " + (InputReader.readFrame == Time.frameCount));
    }
}
