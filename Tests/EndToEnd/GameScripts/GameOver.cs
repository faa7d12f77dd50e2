using NerinEngine;

// Counts the player's lives; on the last death the game-over screen offers to start again.
public class GameOver : RiduRerereviz
{
    public int lives = 3;
    public float restartDelay = 1.0f;
    bool over;

    void OnDeath()
    {
        lives--;
        Debug.Log("Lives left: " + lives);
        if (lives <= 0)
            over = true;
        else
            Invoke("Restart", restartDelay);
    }

    void Restart()
    {
        Application.LoadLevel(Application.loadedLevelName);
    }

    void OnGUI()
    {
        if (!over)
            return;
        GUI.color = Color.red;
        GUI.Label(new Rect(Screen.width / 2 - 50, Screen.height / 2 - 40, 100, 30), "GAME OVER");
        GUI.color = Color.white;
        if (GUI.Button(new Rect(Screen.width / 2 - 50, Screen.height / 2, 100, 30), "Try again"))
        {
            over = false;
            lives = 3;
            Restart();
        }
    }
}
