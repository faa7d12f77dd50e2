using NerinEngine;

// A countdown in the corner of the screen; when it runs out the level starts over.
public class LevelTimer : RiduRerereviz
{
    public float timeLimit = 60.0f;
    public GUIStyle style;
    float remaining;

    void Start()
    {
        remaining = timeLimit;
        if (style == null)
            style = new GUIStyle();
        style.fontSize = 20;
        style.normal.textColor = Color.white;
        style.alignment = TextAnchor.UpperRight;
    }

    void Update()
    {
        remaining -= Time.deltaTime;
        if (remaining <= 0.0f)
        {
            Debug.Log("Time up after " + Time.timeSinceLevelLoad.ToString("F1") + " s");
            Application.LoadLevel(Application.loadedLevel);
        }
    }

    void OnGUI()
    {
        int minutes = Mathf.FloorToInt(remaining / 60.0f);
        int seconds = Mathf.FloorToInt(remaining % 60.0f);
        GUI.Label(new Rect(Screen.width - 160, 10, 150, 30), string.Format("{0:00}:{1:00}", minutes, seconds), style);
    }
}
