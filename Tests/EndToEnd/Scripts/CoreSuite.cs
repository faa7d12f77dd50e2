using System;
using System.Collections;
using System.Collections.Generic;
using NerinEngine;
using Object = NerinEngine.Object;
using Random = NerinEngine.Random;

// A component the suite adds, finds and clones.
public class Probe : RiduRerereviz
{
    public int awakeCount;
    void Awake() { awakeCount++; }
}

// The suite of the engine's core classes, run by the player on the data folder of the end-to-end test:
// scene "Suite" (mainData) holds this behaviour and "Fixture" with its child "FixtureChild"; scene
// "Second" (level0) holds "SecondMarker" and scene "Third" (level1) holds "ThirdMarker". Every failed
// check is logged as "CoreSuite FAIL: <what>"; the last line is "CoreSuite done: <checks> checks, <failures>
// failed", after which the suite quits the player.
public class CoreSuite : RiduRerereviz
{
    int m_Checks;
    int m_Failures;

    // Time across frames: what Update and FixedUpdate saw while the suite watches.
    bool m_WatchTime;
    int m_FixedSteps;
    int m_FixedStepsWithWrongTime;
    List<int> m_LevelsLoaded = new List<int>();

    void Check(bool ok, string what)
    {
        m_Checks++;
        if (!ok)
        {
            m_Failures++;
            Debug.LogError("CoreSuite FAIL: " + what);
        }
    }

    static bool Near(float a, float b) { return Math.Abs(a - b) <= 1e-4F; }
    static bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        StartCoroutine(Run());
    }

    void FixedUpdate()
    {
        if (!m_WatchTime)
            return;
        m_FixedSteps++;
        if (Time.deltaTime != Time.fixedDeltaTime || Time.time != Time.fixedTime)
            m_FixedStepsWithWrongTime++;
    }

    void OnLevelWasLoaded(int level)
    {
        m_LevelsLoaded.Add(level);
    }

    // Runs one group of checks; an exception counts as a failure of the group.
    void Group(string name, Action checks)
    {
        try
        {
            checks();
        }
        catch (Exception e)
        {
            Check(false, name + " threw " + e.GetType().Name + ": " + e.Message);
        }
    }

    IEnumerator Run()
    {
        Debug.Log("CoreSuite: started in level " + Application.loadedLevel);
        Group("objects", ObjectChecks);
        Group("components", ComponentChecks);
        Group("transforms", TransformChecks);
        Group("math", MathChecks);
        Group("random", RandomChecks);
        Group("application", ApplicationChecks);
        Group("log", LogChecks);
        Group("garbage", GarbageChecks);

        // Destroy is carried out at the end of the frame; DestroyImmediate at once.
        GameObject doomed = new GameObject("Doomed");
        Object.Destroy(doomed);
        Check(doomed != null && GameObject.Find("Doomed") == doomed, "a destroyed object lives until the end of the frame");
        yield return null;
        Check(doomed == null && !doomed && !object.ReferenceEquals(doomed, null), "a destroyed object equals null after the frame");
        Check(GameObject.Find("Doomed") == null, "a destroyed object is not found");

        Debug.Log("CoreSuite: time");
        yield return StartCoroutine(TimeChecks());
        Debug.Log("CoreSuite: behaviours");
        yield return StartCoroutine(BehaviourChecks());
        Debug.Log("CoreSuite: levels");
        yield return StartCoroutine(LevelChecks());

        Debug.Log("CoreSuite done: " + m_Checks + " checks, " + m_Failures + " failed");
        Application.Quit();
    }

    void ObjectChecks()
    {
        GameObject fixture = GameObject.Find("Fixture");
        Check(fixture != null, "the scene's game object is found by name");
        Check(fixture != null && fixture.name == "Fixture", "the found game object has its name");
        Check(GameObject.Find("NoSuchObject") == null, "an unknown name finds nothing");

        GameObject made = new GameObject("Made");
        Check(GameObject.Find("Made") == made, "a new game object is found");
        Check(made.GetComponent<Transform>() != null && made.transform == made.GetComponent<Transform>(), "a new game object has a transform");
        Check(made.tag == "Untagged" && made.CompareTag("Untagged"), "a new game object is untagged");
        Check(made.GetInstanceID() != 0 && made.GetInstanceID() != fixture.GetInstanceID(), "instance IDs differ");
        Check(made == GameObject.Find("Made") && made != fixture && !made.Equals(fixture), "objects compare by identity");

        made.name = "Renamed";
        Check(made.name == "Renamed" && GameObject.Find("Renamed") == made && GameObject.Find("Made") == null, "a renamed object is found by its new name");

        GameObject clone = (GameObject)Object.Instantiate(made);
        Check(clone != null && clone != made, "a clone is a new object");
        Check(clone.name == "Renamed(Clone)", "a clone is named after its original: " + clone.name);
        GameObject cloneOfClone = (GameObject)Object.Instantiate(clone);
        Check(cloneOfClone.name == "Renamed(Clone)(Clone)", "a clone of a clone: " + cloneOfClone.name);

        Object.DestroyImmediate(clone);
        Check(clone == null, "an immediately destroyed object equals null");
        Check(!clone, "an immediately destroyed object is false");
        Check(!object.ReferenceEquals(clone, null), "the managed reference itself stays");
        bool raised = false;
        try
        {
            string unused = clone.name;
        }
        catch (NullReferenceException e)
        {
            // The exception raised inside the engine's call is an ordinary one, stack trace included.
            raised = e.ToString().Contains("NullReferenceException");
        }
        Check(raised, "using a destroyed object raises a null reference");

        made.SetActive(false);
        Check(!made.activeSelf && !made.activeInHierarchy, "a deactivated object is inactive");
        Check(GameObject.Find("Renamed") == null, "an inactive object is not found");
        made.SetActive(true);
        Check(made.activeSelf && GameObject.Find("Renamed") == made, "a reactivated object is found again");

        Object.DestroyImmediate(made);
        Object.DestroyImmediate(cloneOfClone);
        Check(GameObject.Find("Renamed") == null && GameObject.Find("Renamed(Clone)(Clone)") == null, "destroyed objects are gone");
    }

    void ComponentChecks()
    {
        GameObject holder = new GameObject("Holder");
        Check(holder.GetComponent<Probe>() == null, "a missing component is null");
        Probe probe = holder.AddComponent<Probe>();
        Check(probe != null && probe.awakeCount == 1, "an added script component is awake");
        Check(holder.GetComponent<Probe>() == probe && holder.GetComponent(typeof(Probe)) == probe, "an added component is found");
        Check(holder.GetComponent("Probe") == probe, "a component is found by its class name");
        Check(probe.gameObject == holder && probe.transform == holder.transform, "a component knows its game object");
        Check(holder.GetComponents<Probe>().Length == 1, "one component of the class");
        Probe second = (Probe)holder.AddComponent(typeof(Probe));
        Check(second != null && second != probe && holder.GetComponents<Probe>().Length == 2, "a second component of the class");

        GameObject clone = (GameObject)Object.Instantiate(holder);
        Probe[] cloned = clone.GetComponents<Probe>();
        Check(cloned.Length == 2 && cloned[0] != probe && cloned[0].gameObject == clone, "a clone has its own components");

        Check(GameObject.Find("Fixture").GetComponent<Probe>() == null, "another object has none");

        Object.DestroyImmediate(second);
        Check(second == null && holder.GetComponents<Probe>().Length == 1, "a destroyed component leaves the others");
        Object.DestroyImmediate(holder);
        Check(probe == null, "destroying the game object destroys its components");
        Object.DestroyImmediate(clone);
    }

    void TransformChecks()
    {
        Transform fixture = GameObject.Find("Fixture").transform;
        Transform child = fixture.Find("FixtureChild");
        Check(child != null && fixture.childCount == 1 && fixture.GetChild(0) == child, "the scene's hierarchy");
        Check(child != null && child.parent == fixture && child.root == fixture, "a child's parent and root");
        Check(Near(fixture.position, new Vector3(10F, 0F, 0F)), "the stored position");
        Check(child != null && Near(child.position, new Vector3(11F, 2F, 3F)), "a child's world position adds its parent's");

        GameObject moved = new GameObject("Moved");
        Transform t = moved.transform;
        t.position = new Vector3(1F, 1F, 1F);
        t.Translate(new Vector3(0F, 2F, 0F));
        Check(Near(t.position, new Vector3(1F, 3F, 1F)), "translate moves the position");

        t.parent = fixture;
        Check(t.parent == fixture && fixture.childCount == 2, "parenting adds the child");
        Check(Near(t.position, new Vector3(1F, 3F, 1F)) && Near(t.localPosition, new Vector3(-9F, 3F, 1F)), "parenting keeps the world position");

        fixture.rotation = Quaternion.Euler(0F, 90F, 0F);
        Check(Near(fixture.TransformDirection(Vector3.forward), new Vector3(1F, 0F, 0F)), "a quarter turn about y turns forward to right");
        Check(Near(t.position, new Vector3(11F, 3F, 9F)), "a child turns with its parent: " + t.position);
        Check(Near(fixture.InverseTransformPoint(t.position), t.localPosition), "inverse transform undoes the parent");
        fixture.rotation = Quaternion.identity;

        t.localScale = new Vector3(2F, 2F, 2F);
        Check(Near(t.lossyScale, new Vector3(2F, 2F, 2F)), "scale");
        t.rotation = Quaternion.identity;
        t.Rotate(new Vector3(0F, 0F, 90F));
        Check(Near(t.TransformDirection(Vector3.right), Vector3.up), "rotate a quarter turn about z");
        t.position = Vector3.zero;
        t.LookAt(new Vector3(0F, 0F, -5F));
        Check(Near(t.TransformDirection(Vector3.forward), new Vector3(0F, 0F, -1F)), "look at turns forward toward the target");

        t.parent = null;
        Check(t.parent == null && fixture.childCount == 1 && t.root == t, "unparenting");
        Object.DestroyImmediate(moved);
    }

    void MathChecks()
    {
        Check(Mathf.Clamp(5F, 0F, 3F) == 3F && Mathf.Clamp(-1F, 0F, 3F) == 0F && Mathf.Clamp01(0.25F) == 0.25F, "clamp");
        Check(Mathf.Lerp(2F, 4F, 0.5F) == 3F && Mathf.Lerp(2F, 4F, 2F) == 4F, "lerp clamps its factor");
        Check(Mathf.NextPowerOfTwo(100) == 128 && Mathf.NextPowerOfTwo(64) == 64, "next power of two");
        Check(Mathf.ClosestPowerOfTwo(100) == 128 && Mathf.ClosestPowerOfTwo(90) == 64, "closest power of two");
        Check(Mathf.IsPowerOfTwo(64) && !Mathf.IsPowerOfTwo(96), "is power of two");
        float linear = Mathf.GammaToLinearSpace(0.5F);
        Check(linear > 0.21F && linear < 0.22F && Near(Mathf.LinearToGammaSpace(linear), 0.5F), "gamma and linear space: " + linear);
        Quaternion q = Quaternion.AngleAxis(90F, Vector3.up);
        Check(Near(q.eulerAngles, new Vector3(0F, 90F, 0F)), "angle-axis to Euler angles: " + q.eulerAngles);
        Check(Near(Quaternion.Slerp(Quaternion.identity, q, 0.5F).eulerAngles, new Vector3(0F, 45F, 0F)), "slerp halfway");
    }

    void RandomChecks()
    {
        // The generator's exact sequence for a seed.
        Random.seed = 12345;
        float[] expected = { 0.586850703F, 0.899560571F, 0.53251642F, 0.91548574F };
        for (int i = 0; i < expected.Length; ++i)
        {
            float value = Random.value;
            Check(value == expected[i], "random value " + i + " of seed 12345: " + value.ToString("R"));
        }
        Random.seed = 42;
        int[] ranges = { -2, -3, 2 };
        for (int i = 0; i < ranges.Length; ++i)
        {
            int value = Random.Range(-3, 3);
            Check(value == ranges[i], "random range " + i + " of seed 42: " + value);
        }
        Check(Random.Range(7, 7) == 7, "an empty range gives its end");
        for (int i = 0; i < 100; ++i)
        {
            float f = Random.Range(1F, 2F);
            if (f < 1F || f > 2F)
            {
                Check(false, "float range out of bounds: " + f);
                break;
            }
        }
    }

    void ApplicationChecks()
    {
        Check(Application.isPlaying && !Application.isEditor, "the player plays");
        Check(Application.levelCount == 3, "three levels in the build: " + Application.levelCount);
        Check(Application.loadedLevel == 0 && Application.loadedLevelName == "Suite", "the first level is loaded: " + Application.loadedLevelName);
        Check(Application.CanStreamedLevelBeLoaded("Third") && Application.CanStreamedLevelBeLoaded(2), "a level of the build can be loaded");
        Check(!Application.CanStreamedLevelBeLoaded("Nope") && !Application.CanStreamedLevelBeLoaded(3), "an unknown level cannot");
    }

    void LogChecks()
    {
        // The test reads these from the player log.
        Debug.Log("CoreSuite log: plain message");
        Debug.LogWarning("CoreSuite log: warning message");
        Debug.LogError("CoreSuite log: error message");
        Debug.Log(null);
    }

    // Collections run while the engine's own threads (the loading thread) are attached to the runtime.
    void GarbageChecks()
    {
        int kept = 0;
        for (int i = 0; i < 20000; ++i)
            kept += new int[64].Length;
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Check(kept == 20000 * 64 && GC.CollectionCount(0) > 0, "the script runtime collects its garbage");
    }

    IEnumerator TimeChecks()
    {
        // A capture frame rate makes every frame exactly a tenth of a second of game time.
        Time.captureFramerate = 10;
        yield return null;
        m_WatchTime = true;
        m_FixedSteps = 0;
        int startFrame = Time.frameCount;
        float startTime = Time.time;
        int framesWithWrongDelta = 0, framesWithFixedTimeAhead = 0;
        const int kFrames = 10;
        for (int i = 0; i < kFrames; ++i)
        {
            yield return null;
            if (!Near(Time.deltaTime, 0.1F))
                framesWithWrongDelta++;
            if (Time.fixedTime > Time.time + 1e-4F || Time.time - Time.fixedTime > Time.fixedDeltaTime + 1e-4F)
                framesWithFixedTimeAhead++;
        }
        m_WatchTime = false;
        Check(Time.frameCount - startFrame == kFrames, "one frame count per frame: " + (Time.frameCount - startFrame));
        Check(framesWithWrongDelta == 0, "captured frames last a tenth of a second (" + framesWithWrongDelta + " did not)");
        Check(Math.Abs(Time.time - startTime - 1.0F) < 1e-3F, "ten captured frames are one second: " + (Time.time - startTime));
        Check(Near(Time.fixedDeltaTime, 0.02F), "the stored fixed step");
        Check(Math.Abs(m_FixedSteps - 50) <= 1, "five fixed steps per tenth of a second: " + m_FixedSteps);
        Check(m_FixedStepsWithWrongTime == 0, "fixed steps see the fixed time and step (" + m_FixedStepsWithWrongTime + " did not)");
        Check(framesWithFixedTimeAhead == 0, "the fixed time trails the frame time by less than a step");

        Time.timeScale = 0.5F;
        yield return null;
        yield return null;
        Check(Near(Time.deltaTime, 0.05F), "a time scale of one half halves the frame: " + Time.deltaTime);
        Time.timeScale = 1F;
        Debug.Log("CoreSuite: waiting for seconds");
        float before = Time.time;
        yield return new WaitForSeconds(0.35F);
        Check(Time.time - before >= 0.35F - 1e-4F && Time.time - before < 0.45F + 1e-4F, "a wait of 0.35 s lasts four captured frames: " + (Time.time - before));
        Time.captureFramerate = 0;
        Check(Time.realtimeSinceStartup > 0F, "real time runs");
    }

    int m_Invoked, m_Repeated, m_Pings, m_PingValue, m_NamedSteps, m_Updates;
    bool m_CountUpdates;
    void Invoked() { m_Invoked++; }
    void Repeated() { m_Repeated++; }
    void OnPinged(int value) { m_Pings++; m_PingValue = value; }
    void Update() { if (m_CountUpdates) m_Updates++; }
    IEnumerator Named()
    {
        for (;;)
        {
            m_NamedSteps++;
            yield return null;
        }
    }

    // Invocations, messages and the coroutine waits in the player's own frame loop, a tenth of a second
    // of game time per frame.
    IEnumerator BehaviourChecks()
    {
        Time.captureFramerate = 10;
        yield return null;

        Invoke("Invoked", 0.25F);
        Check(IsInvoking("Invoked") && m_Invoked == 0, "an invoke waits for its time");
        for (int i = 0; i < 5; ++i)
            yield return null;
        Check(m_Invoked == 1 && !IsInvoking("Invoked"), "an invoke runs once: " + m_Invoked);

        InvokeRepeating("Repeated", 0.1F, 0.1F);
        for (int i = 0; i < 10; ++i)
            yield return null;
        CancelInvoke("Repeated");
        int repeated = m_Repeated;
        Check(repeated >= 9 && repeated <= 11, "a repeating invoke runs every tenth of a second: " + repeated);
        yield return null;
        yield return null;
        Check(m_Repeated == repeated && !IsInvoking(), "a cancelled invoke stops");

        SendMessage("OnPinged", 5);
        Check(m_Pings == 1 && m_PingValue == 5, "a message reaches its method with its argument");
        gameObject.SendMessage("NoSuchMethod", SendMessageOptions.DontRequireReceiver);

        int frame = Time.frameCount;
        yield return new WaitForEndOfFrame();
        Check(Time.frameCount == frame, "waiting for the end of the frame resumes in the same frame");
        yield return new WaitForFixedUpdate();
        Check(Time.time == Time.fixedTime, "waiting for a fixed step resumes after one, in fixed time");

        StartCoroutine("Named");
        yield return null;
        yield return null;
        StopCoroutine("Named");
        int steps = m_NamedSteps;
        yield return null;
        yield return null;
        Check(steps >= 2 && m_NamedSteps == steps, "a coroutine stopped by name takes no more steps: " + steps);

        m_CountUpdates = true;
        yield return null;
        yield return null;
        enabled = false;
        int updates = m_Updates;
        yield return null;
        yield return null;
        Check(updates >= 1 && m_Updates == updates, "a disabled behaviour gets no Update");
        enabled = true;
        yield return null;
        yield return null;
        Check(m_Updates > updates, "an enabled behaviour gets its Update again");
        m_CountUpdates = false;
        Time.captureFramerate = 0;
    }

    IEnumerator LevelChecks()
    {
        // A level that is not in the build is refused with an error.
        Check(Application.LoadLevelAsync("Nope") == null, "an unknown level gives no operation");

        GameObject fixture = GameObject.Find("Fixture");
        Application.LoadLevel(1);
        yield return null;
        Check(Application.loadedLevel == 1 && Application.loadedLevelName == "Second", "LoadLevel is done in the next frame: " + Application.loadedLevelName);
        Check(GameObject.Find("SecondMarker") != null, "the loaded level's objects are there");
        Check(fixture == null, "the previous level's objects are gone");
        Check(this != null && GameObject.Find("Suite") == gameObject, "an object kept on load survives");
        Check(m_LevelsLoaded.Count == 1 && m_LevelsLoaded[0] == 1, "OnLevelWasLoaded with the level's index");
        Check(Time.timeSinceLevelLoad < 0.5F, "the level's time starts again: " + Time.timeSinceLevelLoad);

        // An additive background load held before activation: its progress stops at 0.9 until allowed.
        AsyncOperation additive = Application.LoadLevelAdditiveAsync("Third");
        Check(additive != null, "an additive load gives an operation");
        if (additive == null)
            yield break;
        additive.allowSceneActivation = false;
        Check(!additive.allowSceneActivation, "activation can be held back");
        float last = additive.progress, deadline = Time.realtimeSinceStartup + 30F;
        bool decreased = false;
        while (additive.progress < 0.9F && Time.realtimeSinceStartup < deadline)
        {
            yield return null;
            if (additive.progress < last)
                decreased = true;
            last = additive.progress;
        }
        Check(!decreased, "progress never goes back");
        Check(Near(additive.progress, 0.9F) && !additive.isDone, "a held load waits at 0.9: " + additive.progress);
        for (int i = 0; i < 3; ++i)
            yield return null;
        Check(Near(additive.progress, 0.9F) && !additive.isDone && GameObject.Find("ThirdMarker") == null, "a held load stays held");
        additive.allowSceneActivation = true;
        yield return additive;
        Check(additive.isDone && additive.progress == 1F, "a coroutine yielding the operation resumes when it is done");
        Check(GameObject.Find("ThirdMarker") != null && GameObject.Find("SecondMarker") != null, "an additive load keeps the loaded level's objects");
        Check(Application.loadedLevel == 1, "an additive load keeps the loaded level: " + Application.loadedLevel);

        // A background load replacing the level.
        AsyncOperation replace = Application.LoadLevelAsync(2);
        Check(replace != null && replace.progress < 1F && !replace.isDone, "a background load starts unfinished");
        if (replace == null)
            yield break;
        yield return replace;
        Check(replace.isDone && replace.progress == 1F, "the background load is done");
        Check(Application.loadedLevel == 2 && Application.loadedLevelName == "Third", "the background load's level is loaded: " + Application.loadedLevelName);
        Check(GameObject.Find("SecondMarker") == null && GameObject.Find("ThirdMarker") != null, "the background load replaced the level");
        Check(m_LevelsLoaded.Count == 2 && m_LevelsLoaded[1] == 2, "OnLevelWasLoaded after each load that replaces the level: " + string.Join(",", m_LevelsLoaded.ConvertAll(l => l.ToString()).ToArray()));
    }
}
