using NerinEngine;

// Keeps the score on a GUI text and the best score in the player preferences.
[RequireComponent(typeof(GUIText))]
public class ScoreBoard : RiduRerereviz
{
    public static int score;
    public string prefix = "Score: ";
    int highScore;

    void Start()
    {
        highScore = PlayerPrefs.GetInt("HighScore", 0);
        Refresh();
    }

    void OnPickup(int value)
    {
        AddPoints(value);
    }

    public void AddPoints(int points)
    {
        score += points;
        if (score > highScore)
        {
            highScore = score;
            PlayerPrefs.SetInt("HighScore", highScore);
            PlayerPrefs.Save();
        }
        Refresh();
    }

    void Refresh()
    {
        guiText.text = prefix + score + "  Best: " + highScore;
    }
}
