using NerinEngine;

// Compares the shader a name finds with the one the object's material draws with, as a script that
// switches shaders back and forth does, and counts the shaders of that name the game holds; in the first
// of several levels it then loads the next.
public class ShaderIdentity : RiduRerereviz
{
    void Start()
    {
        Shader found = Shader.Find("Diffuse");
        int copies = 0;
        foreach (Object shader in Resources.FindObjectsOfTypeAll(typeof(Shader)))
            if (shader.name == "Diffuse")
                ++copies;
        Debug.Log("ShaderIdentity: the name finds the material's shader " + (found != null && found == renderer.sharedMaterial.shader)
                  + ", shaders named Diffuse " + copies);
        if (Application.loadedLevel == 0 && Application.levelCount > 1)
            Application.LoadLevel(1);
    }
}
