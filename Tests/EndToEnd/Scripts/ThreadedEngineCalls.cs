using System.Threading;
using NerinEngine;

// A thread makes, moves, finds and destroys game objects 1,000 times while the main thread does the same
// in its frames; every call of the thread is refused with an exception, and it logs how many were. The
// main thread's objects are as it left them.
public class ThreadedEngineCalls : RiduRerereviz
{
    const int kRounds = 1000;
    GameObject shared;
    Thread thread;
    volatile int refused;
    volatile int other;
    volatile bool done;
    string first;
    int frames;

    void Refused(System.Action call)
    {
        try
        {
            call();
            ++other;
        }
        catch (NerinException e)
        {
            if (e.Message.Contains("can only be called from the main thread"))
                ++refused;
            else
                ++other;
            if (first == null)
                first = e.Message.Split('\n')[0];
        }
        catch (System.Exception)
        {
            ++other;
        }
    }

    void Start()
    {
        shared = new GameObject("Shared");
        shared.transform.position = new Vector3(1, 2, 3);
        thread = new Thread(() =>
        {
            for (int i = 0; i < kRounds; ++i)
            {
                Refused(() => new GameObject("From the thread"));
                Refused(() => { shared.transform.position = new Vector3(i, 0, 0); });
                Refused(() => GameObject.Find("Shared"));
                Refused(() => Object.Destroy(shared));
            }
            done = true;
        });
        thread.Start();
    }

    void Update()
    {
        ++frames;
        // The main thread's own making, moving and destroying meanwhile.
        GameObject mine = new GameObject("Mine");
        mine.transform.position = new Vector3(frames, 0, 0);
        Object.Destroy(mine);
        if (!done)
            return;
        thread.Join();
        Debug.Log("ThreadedEngineCalls: " + refused + " of " + 4 * kRounds + " refused, " + other + " others; first: " + first);
        Debug.Log("ThreadedEngineCalls: shared at " + shared.transform.position + ", from the thread " + (GameObject.Find("From the thread") != null));
        Application.Quit();
    }
}
