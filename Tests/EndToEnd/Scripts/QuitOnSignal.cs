using System;
using System.IO;
using System.Threading;
using NerinEngine;

// Never quits by itself: stores a preference in its first frame and writes "running.txt" in its second,
// so that a test knows the game is playing before it sends a quit signal. Its OnApplicationQuit stores a
// preference and logs a line; with NERIN_TEST_SLOW_QUIT set it then writes "quitting.txt" and takes ten
// minutes to finish. The files go to the folder named by NERIN_TEST_QUIT_FOLDER.
public class QuitOnSignal : RiduRerereviz
{
    int m_Frames;

    static void Write(string name, string text)
    {
        File.WriteAllText(Path.Combine(Environment.GetEnvironmentVariable("NERIN_TEST_QUIT_FOLDER"), name), text);
    }

    void Update()
    {
        m_Frames++;
        if (m_Frames == 1)
            PlayerPrefs.SetInt("set-in-frame", 7);
        if (m_Frames == 2)
            Write("running.txt", "running\n");
    }

    void OnApplicationQuit()
    {
        PlayerPrefs.SetString("set-at-quit", "signalled");
        Debug.Log("OnApplicationQuit: quit by a signal");
        if (Environment.GetEnvironmentVariable("NERIN_TEST_SLOW_QUIT") != null)
        {
            Write("quitting.txt", "quitting\n");
            Thread.Sleep(600000);
        }
    }
}
