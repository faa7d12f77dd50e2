using System;
using System.IO;
using System.Threading;
using NerinEngine;

// Leaves work for every step of the quit: a preference stored in the first frame and one stored while
// the player quits, a log line from OnApplicationQuit, a foreground thread that writes its file only once
// the quit was announced, a finalizer and a process-exit handler that write theirs while the script
// runtime shuts down. Quits at frame 3. The files go to the folder named by NERIN_TEST_QUIT_FOLDER.
public class SaveAtQuit : RiduRerereviz
{
    static readonly ManualResetEvent s_QuitAnnounced = new ManualResetEvent(false);
    int m_Frames;

    class WritesWhenFinalized
    {
        ~WritesWhenFinalized() { Write("finalizer.txt", "finalizer ran\n"); }
    }

    static void Write(string name, string text)
    {
        File.WriteAllText(Path.Combine(Environment.GetEnvironmentVariable("NERIN_TEST_QUIT_FOLDER"), name), text);
    }

    static void MakeGarbage()
    {
        new WritesWhenFinalized();
    }

    void Start()
    {
        AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
            Write("process-exit.txt", "process exit ran\n");
            Console.WriteLine("process exit handler: last line");
        };
        Thread worker = new Thread(() => {
            s_QuitAnnounced.WaitOne();
            Write("thread.txt", "thread finished\n");
        });
        worker.IsBackground = false;
        worker.Start();
        MakeGarbage();
    }

    void Update()
    {
        m_Frames++;
        if (m_Frames == 1)
            PlayerPrefs.SetInt("set-in-frame", 42);
        if (m_Frames == 3)
            Application.Quit();
    }

    void OnApplicationQuit()
    {
        PlayerPrefs.SetString("set-at-quit", "saved");
        s_QuitAnnounced.Set();
        Debug.Log("OnApplicationQuit: preferences set");
    }
}
