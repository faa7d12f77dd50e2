using System;
using System.Globalization;
using System.Text;
using NerinEngine;

// The observer of a level of the game-script corpus, set up by the environment variable CORPUS_WATCH:
// ';'-separated settings, each "key=value":
//   tag=<object>:<tag>     tags the object in Awake (before any script's Start)
//   add=<object>:<class>   adds the script class to the object in Awake
//   at=<frame>[,<frame>]   reports the watched objects after these frames' Updates
//   watch=<object>[,<object>]
//                          what a report lists: position, Euler angles, forward axis, active flag,
//                          how many objects have the name, and the GUI text of each object, or that it
//                          is gone
//   frames=<n>             quits after n frames (the clock runs at 50 frames a second)
//   seconds=<s>            quits after that much real time instead (for windowed runs)
//   level=<n>              holds the frame count before the first report until level n is loaded, so
//                          that a level loaded in the background is in however fast the frames run
public class CorpusWatch : RiduRerereviz
{
    int frames;
    int quitFrame = 150;
    float quitSeconds = -1.0f;
    int[] reportFrames = new int[0];
    string[] watched = new string[0];
    int awaitedLevel = -1;

    static string Format(Vector3 v)
    {
        return "(" + v.x.ToString("F2", CultureInfo.InvariantCulture) + ", " + v.y.ToString("F2", CultureInfo.InvariantCulture) + ", " +
               v.z.ToString("F2", CultureInfo.InvariantCulture) + ")";
    }

    // The level's start resets the clock after the Awake calls.
    void Start()
    {
        Time.captureFramerate = 50;
    }

    void Awake()
    {
        string settings = Environment.GetEnvironmentVariable("CORPUS_WATCH") ?? "";
        foreach (string setting in settings.Split(';'))
        {
            int equals = setting.IndexOf('=');
            if (equals < 0)
                continue;
            string key = setting.Substring(0, equals), value = setting.Substring(equals + 1);
            string[] pair = value.Split(':');
            if (key == "tag" && pair.Length == 2)
                GameObject.Find(pair[0]).tag = pair[1];
            else if (key == "add" && pair.Length == 2)
                Debug.Log("Watch added " + GameObject.Find(pair[0]).AddComponent(FindType(pair[1])).GetType().Name + " to " + pair[0]);
            else if (key == "at")
                reportFrames = Array.ConvertAll(value.Split(','), int.Parse);
            else if (key == "watch")
                watched = value.Split(',');
            else if (key == "frames")
                quitFrame = int.Parse(value);
            else if (key == "level")
                awaitedLevel = int.Parse(value);
            else if (key == "seconds")
                quitSeconds = float.Parse(value, CultureInfo.InvariantCulture);
        }
        DontDestroyOnLoad(gameObject);
    }

    // A class of the game's assemblies: one that no level uses has no script of the data folder to be
    // found by name, so it is added by type.
    static Type FindType(string name)
    {
        foreach (System.Reflection.Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
        {
            Type type = assembly.GetType(name);
            if (type != null)
                return type;
        }
        return null;
    }

    void LateUpdate()
    {
        // A background load waits for no frame count; a minute of real time ends the wait all the same.
        if (awaitedLevel >= 0 && Application.loadedLevel != awaitedLevel && reportFrames.Length > 0 &&
            frames + 1 >= reportFrames[0] && Time.realtimeSinceStartup < 60.0f)
            return;
        frames++;
        if (Array.IndexOf(reportFrames, frames) >= 0)
            Report();
        if (quitSeconds > 0.0f ? Time.realtimeSinceStartup > quitSeconds : frames >= quitFrame)
        {
            Debug.Log("Watch quits after " + frames + " frames");
            Application.Quit();
        }
    }

    void Report()
    {
        foreach (string name in watched)
        {
            int count;
            GameObject go = FindIncludingInactive(name, out count);
            StringBuilder line = new StringBuilder("Watch " + name + " at frame " + frames + ": ");
            if (go == null)
                line.Append("gone");
            else
            {
                Transform t = go.transform;
                line.Append("position ").Append(Format(t.position)).Append(" euler ").Append(Format(t.eulerAngles));
                line.Append(" forward ").Append(Format(t.forward)).Append(go.activeInHierarchy ? " active" : " inactive");
                line.Append(" count ").Append(count);
                if (go.guiText != null)
                    line.Append(" text \"").Append(go.guiText.text).Append("\"");
            }
            Debug.Log(line.ToString());
        }
    }

    // The first scene object of that name, inactive ones included (GameObject.Find sees only active
    // ones), and how many there are.
    static GameObject FindIncludingInactive(string name, out int count)
    {
        GameObject first = null;
        count = 0;
        foreach (GameObject go in Resources.FindObjectsOfTypeAll<GameObject>())
        {
            if (go.name != name)
                continue;
            if (first == null)
                first = go;
            count++;
        }
        return first;
    }
}
