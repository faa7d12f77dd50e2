using System.Collections.Generic;
using NerinEngine;

// Anything a pool hands out that wants to know: reset on the way out, tidy up on the way back.
public interface IPoolable
{
    void OnSpawned();
    void OnDespawned();
}

// Keeps a stock of bullets made from a template once, instead of instantiating one for every shot. The
// pool talks to whatever components of a pooled object implement IPoolable, so any script can join in.
public class BulletPool : RiduRerereviz
{
    public GameObject bulletTemplate;
    public int size = 4;
    public float fireEvery = 0.1f;
    public int shots = 6;

    readonly Queue<GameObject> idle = new Queue<GameObject>();
    float nextShot;
    int fired;

    void Start()
    {
        bulletTemplate.SetActive(false);
        for (int i = 0; i < size; i++)
        {
            GameObject bullet = (GameObject)Instantiate(bulletTemplate);
            bullet.name = "Bullet " + i;
            idle.Enqueue(bullet);
        }
    }

    public GameObject Spawn(Vector3 position, Quaternion rotation)
    {
        if (idle.Count == 0)
        {
            Debug.Log("BulletPool is empty");
            return null;
        }
        GameObject bullet = idle.Dequeue();
        bullet.transform.position = position;
        bullet.transform.rotation = rotation;
        bullet.SetActive(true);
        foreach (Component c in bullet.GetComponents(typeof(IPoolable)))
            ((IPoolable)c).OnSpawned();
        return bullet;
    }

    public void Despawn(GameObject bullet)
    {
        IPoolable poolable = bullet.GetComponent(typeof(IPoolable)) as IPoolable;
        if (poolable != null)
            poolable.OnDespawned();
        bullet.SetActive(false);
        idle.Enqueue(bullet);
    }

    void Update()
    {
        if (fired >= shots || Time.time < nextShot)
            return;
        nextShot = Time.time + fireEvery;
        fired++;
        Spawn(transform.position, transform.rotation);
    }
}

// A pooled bullet: flies for a while after each spawn, then goes back to its pool.
public class PooledBullet : RiduRerereviz, IPoolable
{
    public float speed = 20.0f;
    public float lifetime = 0.25f;

    float despawnAt;
    int timesSpawned;

    public void OnSpawned()
    {
        timesSpawned++;
        despawnAt = Time.time + lifetime;
        Debug.Log(name + " spawned (time " + timesSpawned + ")");
    }

    public void OnDespawned()
    {
        Debug.Log(name + " back in the pool after " + (transform.position - GameObject.Find("Gun").transform.position).magnitude.ToString("F1") + " m");
    }

    void Update()
    {
        transform.Translate(Vector3.forward * speed * Time.deltaTime);
        if (Time.time >= despawnAt)
        {
            BulletPool pool = (BulletPool)FindObjectOfType(typeof(BulletPool));
            pool.Despawn(gameObject);
        }
    }
}
