using NerinEngine;

// A faulty lamp: the light's intensity wavers, and now and then it goes out for a moment.
[RequireComponent(typeof(Light))]
public class FlickeringLight : RiduRerereviz
{
    public float baseIntensity = 1.0f;
    public float flicker = 0.2f;
    public float outageInterval = 0.5f;
    int outages;

    void Start()
    {
        InvokeRepeating("Outage", outageInterval, outageInterval);
    }

    void Update()
    {
        if (light.enabled)
            light.intensity = baseIntensity + Random.Range(-flicker, flicker);
    }

    void Outage()
    {
        light.enabled = !light.enabled;
        outages++;
        if (outages == 4)
            Debug.Log("Light flickered " + outages + " times, on " + light.enabled + ", type " + light.type);
    }
}
