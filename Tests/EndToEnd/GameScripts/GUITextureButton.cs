using NerinEngine;

// A screen button made of a GUI texture: it tints under the pointer and loads a level when clicked.
[RequireComponent(typeof(GUITexture))]
public class GUITextureButton : RiduRerereviz
{
    public Color normal = new Color(0.5f, 0.5f, 0.5f, 0.5f);
    public Color hover = new Color(0.8f, 0.8f, 0.8f, 0.5f);
    public string levelName = "";

    void Update()
    {
        bool over = guiTexture.HitTest(Input.mousePosition);
        guiTexture.color = over ? hover : normal;
    }

    void OnMouseDown()
    {
        Debug.Log("Screen button " + name + " pressed at " + Input.mousePosition);
    }

    void OnMouseUp()
    {
        if (levelName.Length > 0 && guiTexture.HitTest(Input.mousePosition))
            Application.LoadLevel(levelName);
    }
}
