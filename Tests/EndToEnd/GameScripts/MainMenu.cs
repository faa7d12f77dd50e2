using NerinEngine;

// The title screen: a box in the middle of the screen with the game's buttons, laid out automatically.
public class MainMenu : RiduRerereviz
{
    public GUISkin skin;
    public string title = "Marble Run";
    public int firstLevel = 1;
    public float width = 200.0f;
    public float height = 160.0f;
    bool showCredits;

    void OnGUI()
    {
        if (skin != null)
            GUI.skin = skin;
        GUILayout.BeginArea(new Rect((Screen.width - width) / 2, (Screen.height - height) / 2, width, height));
        GUILayout.BeginVertical("box");
        GUILayout.Label(title);
        if (GUILayout.Button("Play"))
            Application.LoadLevel(firstLevel);
        if (GUILayout.Button(showCredits ? "Hide credits" : "Credits"))
            showCredits = !showCredits;
        if (showCredits)
            GUILayout.Label("Made with love", GUILayout.ExpandWidth(true));
        GUILayout.FlexibleSpace();
        if (GUILayout.Button("Quit", GUILayout.Height(30)))
            Application.Quit();
        GUILayout.EndVertical();
        GUILayout.EndArea();
    }
}
