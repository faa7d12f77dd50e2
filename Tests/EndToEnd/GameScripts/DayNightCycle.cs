using NerinEngine;

// Turns the sun round the sky once per day and dims the ambient light at night.
public class DayNightCycle : RiduRerereviz
{
    public float dayLength = 120.0f;
    public Color dayAmbient = new Color(0.4f, 0.4f, 0.4f);
    public Color nightAmbient = new Color(0.05f, 0.05f, 0.1f);
    public Light sun;

    void Start()
    {
        if (sun == null)
            sun = light != null ? light : (FindObjectOfType(typeof(Light)) as Light);
    }

    void Update()
    {
        if (sun == null)
            return;
        sun.transform.Rotate(Vector3.right, 360.0f / dayLength * Time.deltaTime);
        float height = Vector3.Dot(sun.transform.forward, Vector3.down);
        RenderSettings.ambientLight = Color.Lerp(nightAmbient, dayAmbient, Mathf.Clamp01(height * 2.0f));
        sun.intensity = Mathf.Clamp01(height) * 0.8f;
    }
}
