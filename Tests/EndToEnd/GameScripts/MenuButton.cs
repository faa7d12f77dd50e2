using NerinEngine;

// A button in the world: it lights up under the pointer, and a click starts the game (or quits).
[RequireComponent(typeof(Collider))]
public class MenuButton : RiduRerereviz
{
    public Color normalColor = Color.white;
    public Color hoverColor = Color.yellow;
    public int levelToLoad = -1;
    public bool quitButton;

    void Start()
    {
        if (renderer != null)
            renderer.material.color = normalColor;
        Debug.Log("Menu ready");
    }

    void OnMouseEnter()
    {
        if (renderer != null)
            renderer.material.color = hoverColor;
        Debug.Log("Pointer over " + name);
    }

    void OnMouseExit()
    {
        if (renderer != null)
            renderer.material.color = normalColor;
        Debug.Log("Pointer left " + name);
    }

    void OnMouseDown()
    {
        Debug.Log(name + " pressed");
    }

    void OnMouseUpAsButton()
    {
        Debug.Log(name + " clicked");
        if (levelToLoad >= 0)
            Application.LoadLevel(levelToLoad);
        else if (quitButton || levelToLoad < 0)
            Application.Quit();
    }
}
