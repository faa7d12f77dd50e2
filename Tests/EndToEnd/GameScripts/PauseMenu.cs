using NerinEngine;

// Escape pauses the game (time stops, the cursor comes back) and shows a small window to resume or quit.
public class PauseMenu : RiduRerereviz
{
    public KeyCode pauseKey = KeyCode.Escape;
    Rect windowRect = new Rect(20, 20, 180, 110);
    bool paused;
    float savedTimeScale = 1.0f;

    void Update()
    {
        if (Input.GetKeyDown(pauseKey))
            SetPaused(!paused);
    }

    void SetPaused(bool pause)
    {
        paused = pause;
        if (pause)
        {
            savedTimeScale = Time.timeScale;
            Time.timeScale = 0.0f;
        }
        else
            Time.timeScale = savedTimeScale;
        Screen.showCursor = pause;
        AudioListener.pause = pause;
    }

    void OnGUI()
    {
        if (!paused)
            return;
        windowRect = GUI.Window(0, windowRect, DrawWindow, "Paused");
    }

    void DrawWindow(int id)
    {
        if (GUI.Button(new Rect(10, 30, 160, 30), "Resume"))
            SetPaused(false);
        if (GUI.Button(new Rect(10, 70, 160, 30), "Quit"))
            Application.Quit();
        GUI.DragWindow();
    }
}
