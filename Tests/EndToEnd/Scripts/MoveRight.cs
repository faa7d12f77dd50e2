using NerinEngine;

// Moves along world x: half a unit in the first frame, then to 4 units from where the level placed it,
// and stays there. A trail renderer on the same game object records where its object moved to, so it
// draws from the first frame's place to the current one.
public class MoveRight : RiduRerereviz
{
    int frames;
    Vector3 start;

    void Start()
    {
        start = transform.position;
    }

    void Update()
    {
        ++frames;
        transform.position = start + new Vector3(frames == 1 ? 0.5f : 4.0f, 0.0f, 0.0f);
    }
}
