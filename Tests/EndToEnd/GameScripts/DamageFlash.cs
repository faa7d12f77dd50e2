using System.Collections;
using NerinEngine;

// Flashes the object red for a moment whenever it takes damage, then fades back to its own colour.
public class DamageFlash : RiduRerereviz
{
    public Color flashColor = Color.red;
    public float fadeTime = 0.3f;
    Color originalColor;

    void Start()
    {
        originalColor = renderer.material.color;
    }

    void ApplyDamage(float amount)
    {
        StopCoroutine("Flash");
        StartCoroutine("Flash");
    }

    IEnumerator Flash()
    {
        Material material = renderer.material;
        for (float t = 0.0f; t < 1.0f; t += Time.deltaTime / fadeTime)
        {
            material.color = Color.Lerp(flashColor, originalColor, t);
            yield return null;
        }
        material.color = originalColor;
    }
}
