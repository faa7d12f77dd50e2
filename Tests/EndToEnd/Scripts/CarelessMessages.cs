using System.Collections;
using NerinEngine;

// Sends messages and starts coroutines with arguments their methods cannot take (a string, a game object
// and an array to a number or a bool), and some they can; every refused one is an exception in the log,
// and the game plays on: ten frames later it logs what arrived and quits.
public class CarelessMessages : RiduRerereviz
{
    int frames;
    int damage;
    int counted;

    void TakeDamage(int amount) { damage += amount; }
    void SetAlive(bool alive) { Debug.Log("CarelessMessages: alive " + alive); }
    IEnumerator CountTo(int last)
    {
        for (int i = 0; i < last; ++i)
        {
            ++counted;
            yield return null;
        }
    }

    void Start()
    {
        SendMessage("TakeDamage", "ten");
        BroadcastMessage("TakeDamage", gameObject);
        SendMessageUpwards("SetAlive", new int[] { 1 });
        StartCoroutine("CountTo", "three");
        SendMessage("SetAlive", "yes");
        // Those the methods take: an int, a float made an int, a bool.
        SendMessage("TakeDamage", 5);
        BroadcastMessage("TakeDamage", 2.5f);
        SendMessageUpwards("SetAlive", true);
        StartCoroutine("CountTo", 3);
    }

    void Update()
    {
        if (++frames < 10)
            return;
        Debug.Log("CarelessMessages: playing at frame " + frames + ", damage " + damage + ", counted " + counted);
        Application.Quit();
    }
}
