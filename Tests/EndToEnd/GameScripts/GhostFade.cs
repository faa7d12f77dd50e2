using System.Collections;
using NerinEngine;

// Turns the object into a ghost: its material switches to a transparent shader found by name and fades
// to half its opacity; a sphere made from code marks where it stood.
public class GhostFade : RiduRerereviz
{
    public string ghostShader = "Transparent/Diffuse";
    public float fadeTime = 0.5f;

    IEnumerator Start()
    {
        Shader ghost = Shader.Find(ghostShader);
        if (ghost == null)
        {
            Debug.Log("GhostFade: the shader " + ghostShader + " is not in the game");
            yield break;
        }
        renderer.material.shader = ghost;
        Color color = renderer.material.color;
        for (float t = 0.0f; t < 1.0f; t += Time.deltaTime / fadeTime)
        {
            color.a = Mathf.Lerp(1.0f, 0.5f, t);
            renderer.material.color = color;
            yield return null;
        }
        GameObject marker = GameObject.CreatePrimitive(PrimitiveType.Sphere);
        marker.transform.position = transform.position + Vector3.up;
        Debug.Log("GhostFade: " + name + " is drawn with " + renderer.material.shader.name + ", its marker with "
                  + marker.renderer.sharedMaterial.shader.name);
    }
}
