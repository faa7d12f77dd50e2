using NerinEngine;

// Pauses the game while its window is not in front, and goes on when it is again.
public class PauseOnFocusLoss : RiduRerereviz
{
    bool paused;

    void OnApplicationFocus(bool focused)
    {
        paused = !focused;
        Time.timeScale = paused ? 0.0f : 1.0f;
        Debug.Log("PauseOnFocusLoss: focused " + focused + ", paused " + paused);
    }
}
