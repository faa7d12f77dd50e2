using System.Globalization;
using NerinEngine;

// The world-classes level's script, on "Director". It runs the frame clock at 50 frames a second and,
// after three seconds, logs where the balls on the mesh colliders rest, how far the weight on its spring
// joint and the rocket under its constant force have moved, where the top fixed to the base is beside
// it, what the reverb zone holds, and the lighting the level's light probes give inside their hull and
// outside it; then it quits.
public class WorldClassesLog : RiduRerereviz
{
    int frames;
    Vector3 weightStart, rocketStart;

    static string F(float value) { return value.ToString("F2", CultureInfo.InvariantCulture); }
    static string F(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }

    void Start()
    {
        Time.captureFramerate = 50;
        weightStart = GameObject.Find("Weight").transform.position;
        rocketStart = GameObject.Find("Rocket").transform.position;
    }

    // The light of the level's probes at a position, as the colour a surface lit alike from every side gets.
    static string Light(LightProbes probes, Vector3 position)
    {
        float[] sh = new float[27];
        probes.GetInterpolatedLightProbe(position, null, sh);
        return F(sh[0] * 0.28209478F) + " " + F(sh[1] * 0.28209478F) + " " + F(sh[2] * 0.28209478F);
    }

    void Update()
    {
        if (++frames != 150)
            return;
        SpringJoint spring = GameObject.Find("Weight").GetComponent<SpringJoint>();
        Debug.Log("spring to " + spring.connectedBody.name + " spring " + F(spring.spring) + " dropped "
                  + F(weightStart.y - spring.transform.position.y));
        FixedJoint fixedJoint = GameObject.Find("Top").GetComponent<FixedJoint>();
        Transform baseTransform = GameObject.Find("Base").transform;
        Debug.Log("fixed to " + fixedJoint.connectedBody.name + " base at " + F(baseTransform.position) + " top beside it "
                  + F(fixedJoint.transform.position - baseTransform.position));
        ConstantForce force = GameObject.Find("Rocket").GetComponent<ConstantForce>();
        Debug.Log("constant force " + F(force.force) + " rose " + F(force.transform.position.y - rocketStart.y));
        Debug.Log("ball rests at " + F(GameObject.Find("Ball").transform.position.y) + " on a "
                  + GameObject.Find("Pedestal").GetComponent<Collider>().GetType().Name);
        Debug.Log("marble rests at " + F(GameObject.Find("Marble").transform.position.y));
        AudioReverbZone zone = GameObject.Find("Hall").GetComponent<AudioReverbZone>();
        Debug.Log("reverb zone " + zone.reverbPreset + " min " + F(zone.minDistance) + " max " + F(zone.maxDistance));
        LightProbes probes = LightmapSettings.lightProbes;
        if (probes == null)
            Debug.Log("no light probes");
        else
            Debug.Log("light probes " + probes.count + " cells " + probes.cellCount + " inside " + Light(probes, new Vector3(1, 1, 1))
                      + " outside " + Light(probes, new Vector3(12, 1, 1)));
        Application.Quit();
    }
}
